#include "platform/windows/print_dialog.h"

#include <QAbstractButton>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>

namespace ptl {

PrintDialog::PrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
  // Before the dialog is first shown: that is when it adds the file printer, unless told not to.
  setOption(QAbstractPrintDialog::PrintToFile, false);
  // The output file's entry completes names from a listing of the home folder, which tells each
  // file's type by looking inside it once the listing reaches the event loop: gone before it does.
  for (QLineEdit* entry : findChildren<QLineEdit*>()) {
    QPointer<QCompleter> names = entry->completer();
    if (!names)
      continue;
    QPointer<QAbstractItemModel> listing = names->model();
    entry->setCompleter(nullptr); // deletes a completer of the entry's own
    delete names.data();
    delete listing.data();
  }
  // The output file's entry and the "..." beside it are hidden without a file printer; they stay
  // out of reach should anything show them.
  if (auto* name = findChild<QLineEdit*>("filename"))
    name->setEnabled(false);
  if (auto* choose = findChild<QAbstractButton*>("fileBrowser")) {
    choose->setEnabled(false);
    disconnect(choose, nullptr, nullptr, nullptr);
  }
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::accept() {
  QPrintDialog::accept();
  // Whatever the printer held before, it prints to a printer: never to a file.
  if (QPrinter* p = printer(); p && !p->outputFileName().isEmpty())
    p->setOutputFileName(QString());
}

} // namespace ptl
