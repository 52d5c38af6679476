#pragma once
// A window whose list shows one data file: sort orders on tabs, a locator, the Select, Insert,
// Change, Delete and Close buttons with the same entries on the right-click menu, and either an
// update form or editing in the list itself.
//
// Editing in the list: the list's delegate gives one line edit to the cell being edited; Tab and
// Shift+Tab move between the editable cells, Enter (or Tab past the last cell) completes the row,
// Down and Up complete it and go on in the next or previous row, Esc puts the row back, and a
// click elsewhere in the window completes it too. A completed row is written when the completion
// test lets it. A window adds what its cells do through the hooks below.

#include "platform/windows/column_strips.h"
#include "platform/windows/ordered_list.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/record_list.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ptl {

class CellEditDelegate;

// How a column is edited in the list.
struct ColumnEdit {
  bool editable = true;
  bool upperCase = false; // the code is upper-cased when its cell is left by a key
  // A day-number field edited as the date itself, through this picture ("@d17"); empty for the
  // other fields.
  std::string date = {};
  // The row is not written while the cell is blank (or 0): the user is told, naming the column,
  // and the row stays in editing in that cell.
  bool required = false;
  // The cell's name in messages where its heading alone does not say what it holds (a code under
  // a group's heading): the English text, translated as the window's text "CellName<column>".
  std::string name = {};
};

struct EditInPlace {
  std::vector<ColumnEdit> columns;               // one per list column
  std::function<bool(const void* row)> complete; // the row may be written
  // The column whose cell keeps the row from being written (-1 when the row may be written): set,
  // it stands for `complete` and the required cells, and a refused row is told naming that
  // column's heading and stays in editing there, as typed.
  std::function<int(const void* row)> wanting;
  // Shown (the product's title) when it may not, in the user's language: the English text,
  // translated as the window's text "IncompleteRow".
  std::string incompleteMessage;
  // Why a complete row may still not be written, in the user's language (nothing when it may): a
  // value its record's rules refuse, whatever the cells let through. Told under the window's
  // title; nothing is written and the row stays to be put right (a changed one as it was read).
  std::function<std::optional<std::string>(const void* row)> refusal;
  // The record's field the refusal names (-1: none): the row stays in editing in its cell, not in
  // the one the user left, so what is typed next puts the named value right.
  std::function<int(const void* row)> refusedField;
};

enum class BrowseButton { Select, Insert, Change, Delete, Close, Help };

struct BrowseButtons {
  std::string select = "&Select", insert = "&Insert", change = "&Change", remove = "&Delete",
              close = "Close", help = "Help";
  // Tips, where the window has them: select, insert, change, delete, close, help.
  std::vector<std::string> tips;
  // The window's own names for some of the buttons (else "?Select", "?Insert", "?Change",
  // "?Delete", "?Close", "?Help").
  std::vector<std::pair<BrowseButton, std::string>> names = {};
  // Buttons the window never shows.
  std::vector<BrowseButton> hidden = {};
};

class BrowseWindow : public ProcedureWindow {
  Q_OBJECT

public:
  BrowseWindow(Session& session, WindowIdentity identity, FileManager& file,
               std::vector<ListColumn> columns, std::vector<BrowseOrder> orders,
               QWidget* parent = nullptr);

  // Editing in the list instead of an update form.
  void setEditInPlace(EditInPlace eip);
  // The update form run for Insert, Change and Delete (with the request set in the session); its
  // response comes back. Without one, Delete deletes through the relation manager after asking.
  // A form that is a procedure of its own names it: the user's right to it is asked each time.
  void setUpdateForm(std::function<BYTE(Session&)> form, std::string procedure = {}) {
    m_form = std::move(form);
    m_formProcedure = std::move(procedure);
  }
  // Runs the update form with `request` on the record in the file's buffer, as Insert, Change and
  // Delete do, and gives its response; cancelled without a form.
  BYTE runForm(BYTE request);
  // Whether the user may insert, change or delete the list's records: the right to the update
  // form's procedure, when the form names one (a refusal is told). Every way the list or a window
  // built on it changes a record asks it first, in place or by form, in a picker too.
  bool mayChangeRecords();
  void setButtons(BrowseButtons buttons) { m_buttonTexts = std::move(buttons); }
  void setStatusText(std::string text) { m_statusText = std::move(text); }
  void setFileLoaded(bool loaded) { m_fileLoaded = loaded; }

  QTableView* list() const { return m_list; }
  // One of the list's own buttons (null before the window is built).
  QPushButton* button(BrowseButton which) const;
  RecordListModel* model() const { return m_model; }
  int currentRow() const;
  // The highlighted row's record; null when no row is highlighted.
  template <class R> const R* highlighted() const {
    const int row = currentRow();
    return row >= 0 ? static_cast<const R*>(model()->record(row)) : nullptr;
  }
  // Whether the window holds a button of that control name and it is on.
  bool buttonEnabled(const char* name) const;
  void selectRow(int row);
  // Positions the list by the current order's locator as if `text` had been typed.
  void locate(const std::string& text);
  bool editing() const { return m_editRow >= 0; }
  // The cell being edited (-1 when none), and its row's record as typed so far.
  int editColumn() const { return editing() ? m_editColumn : -1; }
  int editRow() const { return m_editRow; }
  void* editRecord();

  // Headings over groups of the list's columns, in a strip just above the list.
  ColumnGroups* addColumnGroups(std::vector<ColumnGroups::Group> groups);
  // Fields under the list's columns (their totals), in a strip just below the list.
  ColumnFields* addColumnFields();

  // A button of the window's own, placed after Delete; its action runs when it is pressed.
  QPushButton* addButton(const std::string& text, const char* name, std::function<void()> action,
                         const std::string& tip = "");
  // Calls `row` for every record of the current tab's view (its order, range and filter), whatever
  // part of it the list shows: the totals of a totals panel come from here. With `fields`, only
  // those (and the tab's key) are read and the others are blank: they must include every field
  // the tab's filter looks at. False when the view could not be read to its end: the error
  // handler has said why, and what `row` was given is not the whole view (store no totals then).
  bool forEachInView(const std::function<void(const void* record)>& row,
                     const std::vector<int>& fields = {});
  // Reads the list again from its first row, with the range its tab gives now: a list re-sorted
  // by a column keeps that sort, over the new range (after the window's choice of range changed).
  // Then listReset().
  void readFromTop();
  // Takes in now what was committed to the list's file (the list follows it on its own once the
  // event loop runs): for a caller that reads the rows right after a write.
  void refresh();

  // Actions of the buttons and keys (public for tests and the frame's toolbar). The keys Insert,
  // Enter and Delete do what their buttons do, and nothing while a button is off or hidden.
  void selectCurrent();
  // Insert, Change, Delete and Close, however they are asked for (a button, a key, the list's
  // menu, a double click): the list's own, through the update form or editing in the list. A
  // window that writes its records its own way (a posting, a purge) overrides them.
  virtual void insertRecord();
  virtual void changeRecord();
  virtual void deleteRecord();
  virtual void closeWindow();

protected:
  bool init() override;
  void kill() override;
  // Closed by its frame, Ctrl+F4 or the program while a row is edited: a row with changes asks
  // first whether to save them (Cancel keeps the window open and the row in edit).
  void closeEvent(QCloseEvent* event) override;
  int defaultWidth() const override;
  QWidget* keysTarget() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The list was read again (a tab, a write, a lookup): windows with totals recompute them here.
  virtual void listReset() {}
  // Calls `follow` whenever another row is highlighted: what depends on the row (its buttons, a
  // panel of its details) follows it. Set from init(), once the list is built.
  void followHighlight(std::function<void()> follow);

  // ---- editing in the list: the hooks of a window's cells ----

  // How a cell is left: the keys Tab, Shift+Tab, Enter, Down and Up.
  enum class Leave { None, Forward, Backward, Complete, Next, Previous };
  // The user leaves `column` by `how` having typed `text` (a date cell's text is its day number).
  // The hook may change the text (a code replaced by the stored one) and how the cell is left
  // (leaving a cell completes the row); false keeps the user in the cell.
  virtual bool leavingCell(int /*column*/, Leave& /*how*/, std::string& /*text*/) { return true; }
  // The row is about to be completed, by a key (`byKey`) or by a click elsewhere: values derived
  // from others are filled in `row` here. False keeps the user in the cell (only by a key).
  virtual bool finishingRow(void* /*row*/, bool /*byKey*/) { return true; }
  // `column` of the edited row is about to be edited: a default for it may be put in `row` here.
  virtual void enteringCell(int /*column*/, void* /*row*/) {}
  // A key pressed in the cell being edited, before the keys the list knows; true when taken.
  virtual bool cellKey(int /*column*/, QKeyEvent& /*key*/) { return false; }
  // Writes a completed row (a copy of what was typed; `position` is the stored record's, 0 for a
  // new row). By default the completion test, then an insert or a change through the relation
  // manager; the list's follower takes the write in once the row is complete, around the row. A
  // window whose rows are postings writes them its own way; its lists follow the posting the
  // same way. True when the list wrote the row: Down and Up go on editing the next row.
  virtual bool writeRow(const void* row, std::int64_t position, bool isNew);
  // The edit ended without writing anything (Esc).
  virtual void editCancelled() {}
  // The cell being edited changed, or the edit ended: what describes the cell follows it.
  virtual void editMoved() {}

  // Down and Up end the editing with the row they complete, instead of going on to the next (a
  // window whose rows are postings reads its lists afresh after each).
  void setEditEndsWithRow(bool on) { m_editEndsWithRow = on; }
  // Puts `text` into the edited row's field of `column`, as typed; a value the field cannot hold
  // is told (once a keystroke), leaves the field as it was and gives false.
  bool storeText(int column, const std::string& text);
  // Keeps editing in the cell the user tried to leave.
  void stayInCell();
  // From writeRow(): the completed row that was not written shows as it was read again, a new one
  // leaves the list (nothing was written: nothing is read).
  void putBackRow(bool isNew);
  // From writeRow(): the completed row that was refused (and told) stays in editing as typed, in
  // `column` for the user to put right (-1: the cell the user left it from); false when it is gone.
  bool keepRow(int column = -1);
  // From writeRow(): another window or user changed or deleted the completed row's record since
  // the list read it, and nothing was written (the posting's refusal told it): the row shows the
  // record as stored now, or leaves the list when it is gone.
  void showStoredRow();
  // The column editable in the list that shows the record's `field`, -1 for none: where a refusal
  // naming the field keeps the row.
  int editableColumnOf(int field) const;
  // From writeRow(): the edited row's record as it was read when its edit began (a new row's as
  // it was first filled), for a window whose posting refuses a row changed since by another user.
  const void* rowAsRead() const { return m_editOriginal.data(); }
  // Tells the user that the date cell of `column` wants a date, naming its column and the form
  // the cell reads.
  void tellDateWanted(int column);
  int nextEditableColumn(int column, int step) const;
  QLineEdit* editor() const;

private:
  void buildControls();
  // In-place editing.
  void startEdit(int row, int column, bool isNew);
  void showEditor();
  void closeEditor();
  // The text a cell being edited shows for its field's text `value` (a date cell shows the date of
  // the day number), what the cell shows of the row, and the field's text of what was typed.
  std::string shownText(int column, const std::string& value) const;
  std::string cellText(int column) const;
  // Nothing for a date cell's text that is no date (told).
  std::optional<std::string> typedValue(int column, const std::string& typed);
  // Puts what the cell being edited holds into its row; a value refused is told and keeps the
  // user in the cell with what was typed (false). `text` is the field's text of what was typed.
  bool takeTypedCell(std::string& text);
  bool editorEvent(QEvent* event);
  bool leaveByKey(Leave asked);
  void leaveCell(const std::string& text, bool byKey);
  bool completeRow();
  // Ends the edit as the window closes: a row as it was read goes without a word; one with
  // changes asks "Save the changes?". False when the row stays in edit (Cancel, or a save that
  // was refused).
  bool leaveEditToClose();
  // Puts `record` in the list's row, as the row's record shown.
  void showInRow(int row, const void* record);
  // The list's row edited but not written goes back to what was read; a new one leaves the list.
  void putBack(int row, bool isNew);
  void cancelEdit();
  // The message of a row that is not written for want of what the cell of `column` holds.
  std::string wantedCellMessage(const void* row, int column) const;
  // The column of the row's cell that keeps it from being written (-1 for none).
  int wantedColumn(const void* row) const;
  const ColumnEdit* columnEdit(int column) const;
  // The least width of a column: as designed, and a date cell edited in the list as wide as the
  // form it reads.
  int leastColumnWidth(int column) const;

  FileManager& m_file;
  std::vector<ListColumn> m_columns;
  std::vector<BrowseOrder> m_orders; // until the list is built, which takes them
  std::optional<EditInPlace> m_eip;
  std::string m_incompleteText; // the incomplete row's message in the user's language
  std::vector<std::string> m_cellNames; // the cells' names in messages, translated ("": heading)
  std::function<BYTE(Session&)> m_form;
  std::string m_formProcedure;
  BrowseButtons m_buttonTexts;
  std::string m_statusText;
  bool m_fileLoaded = false;

  // The list and its tabs; its view and model, as the list built them.
  OrderedList* m_rows = nullptr;
  QTableView* m_list = nullptr;
  RecordListModel* m_model = nullptr;
  QHBoxLayout* m_buttonRow = nullptr;
  int m_ownButtons = 0;
  QPushButton *m_select = nullptr, *m_insert = nullptr, *m_change = nullptr, *m_delete = nullptr,
              *m_close = nullptr, *m_help = nullptr;

  // The row being edited in place: its list row, column, whether it is new, and its record as read.
  int m_editRow = -1;
  int m_editColumn = 0;
  bool m_editNew = false;
  std::vector<char> m_editOriginal;
  // The text the cell being edited was given, to tell a value typed over it from one put there.
  QString m_cellFilled;
  CellEditDelegate* m_delegate = nullptr;
  bool m_completing = false;
  // The list row being written by completeRow, -1 otherwise, and whether it is new.
  int m_completedRow = -1;
  bool m_completingNew = false;
  bool m_editEndsWithRow = false;
};

// Takes the widgets and layouts out of a window's layout, which goes: for a window that arranges
// what its list built (the list, its strips, its rows of buttons) anew.
void takeLayoutItems(QWidget* window, std::vector<QWidget*>& widgets,
                     std::vector<QLayout*>& layouts);

} // namespace ptl
