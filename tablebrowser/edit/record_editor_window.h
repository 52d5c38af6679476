#pragma once
// The record editor's window: the record as a list of "Column" and "Value", the value of the
// current row edited in place with its picture (a multi-line control for long texts), Export,
// Save (or OK) and Cancel (or Close), and a status bar with the row, its type and its picture.
// What it shows and what Save and Cancel decide is the editor's form (record_editor.h); the
// window only shows it and passes the user's keys and clicks on.

#include "platform/base/types.h"
#include "tablebrowser/edit/record_editor.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace ptl {

class Services;
class UserPort;

class RecordEditWindow : public QDialog {
  Q_OBJECT
public:
  // `port` shows the messages (null: message boxes over this window).
  RecordEditWindow(RecordEditForm& form, UserPort* port, QWidget* parent = nullptr);
  ~RecordEditWindow() override;

  // EDIT's result once the window has closed.
  BYTE result() const { return m_result; }

  // Asks where the export goes (caption, offered name); blank when cancelled. Unset, a save
  // dialog asks the user.
  std::function<std::string(const std::string& caption, const std::string& fileName)>
      chooseExportFile;

  // The row being edited (from 0).
  int currentRow() const { return m_row; }
  // Moves the editor to `row`, storing what was typed on the row it leaves; false when that
  // value was refused (the editor stays).
  bool moveTo(int row);

  void save();
  void cancel();
  void exportRecord();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;

private:
  QString shownValue(const RecordEditRow& row) const;
  void fillRow(int row);
  // Stores the editor's text into the current row; refused, it gives the message to show.
  Attempt storeCurrent();
  void openEditor();
  void placeEditor();
  void showStatus();
  void keepPlacement();
  UserPort* port();

  RecordEditForm& m_form;
  UserPort* m_port;
  std::unique_ptr<UserPort> m_ownPort;
  QTableWidget* m_list = nullptr;
  QLineEdit* m_value = nullptr;
  QPlainTextEdit* m_text = nullptr;
  QPushButton* m_export = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QLabel* m_status[3] = {nullptr, nullptr, nullptr};
  int m_row = -1;
  QString m_opened; // the editor's text when it was opened on the row
  BYTE m_result = kEditNothing;
  bool m_moving = false;
};

// Shows a form in the window, modal, and gives EDIT's result.
BYTE runRecordEditWindow(RecordEditForm& form, UserPort* port = nullptr, QWidget* parent = nullptr);
// The window as the editor's form runner.
RecordFormRunner recordEditWindowRunner(UserPort* port = nullptr, QWidget* parent = nullptr);
// Makes the window the form of every editor that has none of its own, for the sessions handed
// `services`.
void installRecordEditWindow(Services& services);

} // namespace ptl
