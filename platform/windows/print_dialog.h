#pragma once
// The one print dialog of the programs: Qt's, with printers only. Qt's own offers a printer "Print
// to File (PDF)" whose output file is typed, or chosen in a file dialog of Qt's; the one writes
// over whatever file is named (a store's file too), the other opens and closes every file it lists
// to tell its type, which drops this process's locks on its stores. Neither is offered here, and
// nothing the dialog builds lists a folder; documents are saved as PDF through Save as, which
// passes the one gate.

#include <QPrintDialog>

namespace ptl {

class PrintDialog : public QPrintDialog {
  Q_OBJECT
public:
  explicit PrintDialog(QPrinter* printer, QWidget* parent = nullptr);
  ~PrintDialog() override;

public slots:
  void accept() override;
};

} // namespace ptl
