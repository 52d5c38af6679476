#pragma once
// Editing the table browse's records in the list itself (the edit mode "Edit-In-Place"). Insert
// puts an empty row at the insertion point and edits it; Change (Enter, F2, a double click) edits
// the highlighted row. A row is edited a cell at a time: Tab and Shift+Tab move between its cells
// and write nothing. The row is written when the user leaves it: by Enter, an arrow key, Tab in
// its last cell or the edit losing the focus, each as its edit-in-place action says (write it,
// drop the changes, or ask; then end the edit or go on in the next row). A new row is inserted
// and a changed one changed through the browser's record writes, under the relation rules and in
// one transaction, as the record form writes them. A row a rule refuses stays in the list as it
// was typed, with the rule's message, for the user to correct; Esc drops it.

#include "platform/base/attempt.h"
#include "platform/base/types.h"
#include "platform/windows/cell_edit_delegate.h"
#include "tablebrowser/settings/global_settings.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <string>
#include <vector>

class QLineEdit;
class QTableView;

namespace ptl {

class TableBrowseWindow;
enum Response : BYTE;

class InListEdit : public QObject {
public:
  // Edits in `list` and, for its column `fixedColumn`, in `fixed`, the view that keeps that
  // column in place (null when there is none).
  InListEdit(TableBrowseWindow& window, QTableView* list, QTableView* fixed, int fixedColumn,
             const EipActions& actions);

  const EipActions& actions() const { return m_actions; }
  void setActions(const EipActions& actions) { m_actions = actions; }

  bool editing() const { return row() >= 0; }
  // The list row being edited (-1 when none), the cell being edited and whether the row is new.
  int row() const;
  int column() const { return editing() ? m_column : -1; }
  bool editingNewRow() const { return editing() && m_new; }
  // The cell's editor while one is open.
  QLineEdit* editor() const { return m_editor; }

  // Insert: an empty row, with the file's defaults, at the insertion point, edited from its first
  // cell that may be edited. False when nothing could be edited.
  bool insertRow();
  // Change: row `row` edited from `column`, or from its first cell that may be edited when that
  // one may not.
  bool editRow(int row, int column);
  // The row being edited is left as the focus-loss action says, before something else takes the
  // list over (a tool, a button, closing the window). False when it is still being edited: the
  // write was refused, or the user chose to go on editing.
  bool leaveRow();
  // Esc: the row's changes are dropped (a new row leaves the list) and the edit ends.
  void cancelRow();

  // Delete of the highlighted record, which is in the file's buffer, by the delete action:
  // "Always" deletes it alone at once (refused while records depend on it), "Prompted" asks the
  // browse's question, "Never" deletes nothing.
  Response deleteHighlighted();

private:
  // Where the edit goes once the row is left.
  enum class Then { Stop, NextRow, RowUp, RowDown };

  QTableView* viewOf(int column) const;
  bool cellEditable(int row, int column) const;
  int editableColumn(int row, int from, int step) const;
  void startRow(int row, bool isNew);
  void openCell(int column);
  void closeCell();
  // The cell's text into the row's field; the field's refusal gives the message to show.
  Attempt storeCell();
  void stayInCell();
  bool moveTo(int column);
  bool leave(int save, Then then);
  bool write();
  void endRow();
  void goOn(Then then, int anchor, bool anchorGone, bool wroteNew, int column);

  // What the list's delegate asks and tells.
  CellEditDelegate::Owner delegateOwner();
  void editorOpened(QLineEdit* editor, int row, int column);
  bool keyPressed(int key);
  void focusLeft(const std::string& text);
  void afterFocusLeft();

  TableBrowseWindow& m_window;
  QTableView* m_list;
  QTableView* m_fixed;
  int m_fixedColumn;
  EipActions m_actions;
  CellEditDelegate* m_delegate;

  QPersistentModelIndex m_row;
  int m_column = -1;
  bool m_new = false;
  std::vector<char> m_original;
  QPointer<QLineEdit> m_editor;
  // The text of a cell whose editor the list let go of (another cell clicked).
  std::string m_pendingText;
  bool m_pending = false;
  bool m_checkQueued = false;
  // Opening a cell, writing or leaving: the editor's own comings and goings are ours.
  bool m_busy = false;
};

} // namespace ptl
