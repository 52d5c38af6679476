#pragma once
// The column picker P1$WINDOW of the dictionary description (SELECTFIELD): the files on the left,
// the chosen file's columns on the right, and what to give: one column, the table, or all columns
// from the chosen one on (joined by ", ", each on a new line when asked), with or without the
// table's name. The browse tools open it where a column's label goes into a text, so that the
// user picks the column instead of typing its label.

#include "tablebrowser/catalogue/pro_dictionary.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QRadioButton;
class QTreeWidget;

namespace ptl {

class UserPort;
struct FileDesc;

class SelectFieldWindow : public QDialog {
  Q_OBJECT

public:
  SelectFieldWindow(SelectFieldForm& form, QWidget* parent = nullptr);

  // The file button and the select button (public for tests).
  void selectFile();
  void select();

private:
  void showFields();
  void setType(SelectFieldType type);

  SelectFieldForm& m_form;
  QTreeWidget* m_files = nullptr;
  QTreeWidget* m_fields = nullptr;
  QCheckBox* m_onNewLine = nullptr;
  QCheckBox* m_attachTable = nullptr;
};

// SELECTFIELD's window, modal to `parent`.
SelectFieldRunner selectFieldWindowRunner(QWidget* parent);

// The picker over the columns of `desc`, for a browse tool: opened on that file, the label of the
// chosen column ("A01:AnimalCode"), or nothing when the picker was closed.
std::optional<std::string> pickColumn(const FileDesc& desc, UserPort* port, QWidget* parent);

} // namespace ptl
