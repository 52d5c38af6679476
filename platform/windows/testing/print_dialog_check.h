#pragma once
// What a print dialog offers that reaches a file: a printer that prints to one, an output file to
// type or choose, and anything that lists a folder to do so (a file dialog, a file listing behind
// a completer). A print dialog of the programs offers none of them.

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>

#include <string>
#include <vector>

namespace ptl::test {

// Each way `dialog` reaches a file, in words; empty when it offers none. Looked at as the user
// would find it, so the dialog should be showing.
inline std::vector<std::string> fileOffersOf(const QPrintDialog& dialog) {
  std::vector<std::string> found;
  if (dialog.testOption(QAbstractPrintDialog::PrintToFile))
    found.push_back("printing to a file is an option");
  for (const QComboBox* printers : dialog.findChildren<QComboBox*>()) {
    for (int i = 0; i < printers->count(); ++i) {
      const QString item = printers->itemText(i);
      if (item == QPrintDialog::tr("Print to File (PDF)") ||
          item.contains("File", Qt::CaseInsensitive))
        found.push_back("the printer \"" + item.toStdString() + "\"");
    }
  }
  for (const QLineEdit* entry : dialog.findChildren<QLineEdit*>()) {
    if (entry->objectName() == "filename" && entry->isVisible() && entry->isEnabled())
      found.push_back("an output file to type");
    if (entry->completer())
      found.push_back("a completer on the entry \"" + entry->objectName().toStdString() + "\"");
  }
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->objectName() == "fileBrowser" && (button->isVisible() || button->isEnabled()))
      found.push_back("the \"...\" that opens a file dialog");
  if (!dialog.findChildren<QFileSystemModel*>().isEmpty())
    found.push_back("a listing of a folder");
  if (!dialog.findChildren<QFileDialog*>().isEmpty())
    found.push_back("a file dialog");
  return found;
}

} // namespace ptl::test
