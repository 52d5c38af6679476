#include "tablebrowser/browse/in_list_edit_window.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/user_port.h"
#include "platform/windows/cell_edit_delegate.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/edit/record_writes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cstring>

namespace ptl {

InListEdit::InListEdit(TableBrowseWindow& window, QTableView* list, QTableView* fixed,
                       int fixedColumn, const EipActions& actions)
    : QObject(&window), m_window(window), m_list(list), m_fixed(fixed), m_fixedColumn(fixedColumn),
      m_actions(actions), m_delegate(new CellEditDelegate(delegateOwner(), this)) {
  setObjectName("EipEditing");
  m_list->setItemDelegate(m_delegate);
  if (m_fixed)
    m_fixed->setItemDelegate(m_delegate);
  // The list read again under a row being edited (it should not be) leaves nothing half-done.
  connect(m_window.list().model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    if (!m_busy && editing()) {
      closeCell();
      endRow();
    }
  });
}

// Each cell being edited gets a line edit of its own; the editing is told what happens to it: the
// keys typed in it, its losing the focus, and the list letting go of it (another cell clicked).
CellEditDelegate::Owner InListEdit::delegateOwner() {
  CellEditDelegate::Owner owner;
  // One row at a time: a cell of another row is not opened while a row is being edited.
  owner.mayOpen = [this](const QModelIndex& index) { return !editing() || index.row() == row(); };
  owner.opened = [this](QLineEdit& e, const QModelIndex& index) {
    e.setProperty("row", index.row());
    e.setProperty("column", index.column());
    const auto& columns = m_window.list().columns();
    if (index.column() >= 0 && index.column() < static_cast<int>(columns.size()))
      showDateForm(&e, columns[static_cast<std::size_t>(index.column())].FIELDPICTURE);
    editorOpened(&e, index.row(), index.column());
  };
  owner.fill = [](QLineEdit& e, const QModelIndex& index) {
    if (e.property("original").isValid())
      return;
    const QString text = index.data(Qt::DisplayRole).toString();
    e.setProperty("original", text);
    e.setText(text);
    e.selectAll();
  };
  owner.closed = [this](QLineEdit& e) {
    // The list closed the editor itself: another cell was clicked, or the list was read again.
    if (!e.property("left").toBool() && &e == m_editor) {
      e.setProperty("left", true);
      focusLeft(e.text().toStdString());
    }
  };
  owner.event = [this](QLineEdit& e, QEvent* event) -> std::optional<bool> {
    if (e.property("left").toBool() || &e != m_editor)
      return std::nullopt;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != 0)
        return false;
      return keyPressed(key->key());
    }
    if (event->type() == QEvent::FocusOut) {
      // A message box, a pop-up or another program taking the focus leaves the cell edited.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        focusLeft(e.text().toStdString());
      return false;
    }
    return std::nullopt;
  };
  return owner;
}

int InListEdit::row() const {
  return m_row.isValid() ? m_row.row() : -1;
}

QTableView* InListEdit::viewOf(int column) const {
  return column == m_fixedColumn && m_fixed && m_fixed->isVisible() ? m_fixed : m_list;
}

bool InListEdit::cellEditable(int row, int column) const {
  const QAbstractItemModel* m = m_list->model();
  return row >= 0 && row < m->rowCount() && column >= 0 &&
         column < static_cast<int>(m_window.list().columns().size()) &&
         !m_list->isColumnHidden(column) && (m->flags(m->index(row, column)) & Qt::ItemIsEditable);
}

int InListEdit::editableColumn(int row, int from, int step) const {
  for (int c = from; c >= 0 && c < m_list->model()->columnCount(); c += step)
    if (cellEditable(row, c))
      return c;
  return -1;
}

bool InListEdit::insertRow() {
  if (editing() && !leaveRow())
    return false;
  FileManager& file = m_window.file();
  if (!RecordWrites(file).writable())
    return false;
  // The new row shows the file's defaults; it is numbered afresh when it is written.
  if (file.primeRecord() != Level::Benign)
    return false;
  file.cancelAutoInc();
  RecordListModel* model = m_window.list().model();
  const int at = eipInsertRow(m_actions.insert, m_window.currentRow(), model->rowCount());
  const int row = model->insertBlankRow(at, file.buffer());
  const int column = editableColumn(row, 0, 1);
  if (column < 0) {
    model->removeListRow(row);
    return false;
  }
  startRow(row, true);
  openCell(column);
  return true;
}

bool InListEdit::editRow(int row, int column) {
  if (editing()) {
    if (row == this->row())
      return cellEditable(row, column) && moveTo(column);
    if (!leaveRow())
      return false;
  }
  if (!m_window.browser().ALLOWCHANGE || m_window.browser().READONLY)
    return false;
  if (!cellEditable(row, column))
    column = editableColumn(row, 0, 1);
  if (column < 0)
    return false;
  startRow(row, false);
  openCell(column);
  return true;
}

void InListEdit::startRow(int row, bool isNew) {
  RecordListModel* model = m_window.list().model();
  const auto* record = static_cast<const char*>(model->record(row));
  if (!record)
    return;
  m_row = QPersistentModelIndex(model->index(row, 0));
  m_new = isNew;
  m_original.assign(record, record + m_window.file().desc().recordSize);
  m_pending = false;
}

void InListEdit::openCell(int column) {
  m_busy = true;
  m_column = column;
  const QModelIndex index = m_list->model()->index(row(), column);
  m_list->setCurrentIndex(index);
  m_list->scrollTo(index);
  QTableView* view = viewOf(column);
  view->edit(index);
  m_busy = false;
  if (m_editor)
    m_editor->setFocus(Qt::OtherFocusReason);
}

void InListEdit::editorOpened(QLineEdit* editor, int row, int column) {
  // A cell the list opened by itself starts the edit of its row.
  if (!editing())
    startRow(row, false);
  m_column = column;
  m_editor = editor;
  m_pending = false;
}

void InListEdit::closeCell() {
  QLineEdit* e = m_editor;
  m_editor = nullptr;
  if (!e)
    return;
  const bool busy = m_busy;
  m_busy = true;
  e->setProperty("left", true);
  // The view the editor lies in (on its viewport) lets go of it; the other view has no part in it.
  QWidget* viewport = e->parentWidget();
  if (auto* view = qobject_cast<QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr))
    QMetaObject::invokeMethod(
        view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, e),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  m_busy = busy;
}

Attempt InListEdit::storeCell() {
  if (!editing() || m_column < 0)
    return Attempt::failedQuietly(); // no cell to store
  std::string text;
  bool changed = false;
  if (m_editor) {
    text = m_editor->text().toStdString();
    changed = m_editor->text() != m_editor->property("original").toString();
  } else if (m_pending) {
    text = m_pendingText;
    RecordListModel* model = m_window.list().model();
    changed = text != model->index(row(), m_column).data().toString().toStdString();
  }
  if (!changed)
    return Attempt::done();
  const ColumnNameQType& c = m_window.list().columns()[static_cast<std::size_t>(m_column)];
  RecordListModel* model = m_window.list().model();
  void* record = model->editableRecord(row());
  if (Attempt stored =
          storeFieldText(m_window.file().desc(), record, c.COLFIELDNO, text, c.FIELDPICTURE);
      !stored)
    return stored;
  model->rowChanged(row());
  m_pending = false;
  if (m_editor) {
    // The cell shows the value as stored from now on.
    const QString shown = model->index(row(), m_column).data().toString();
    m_editor->setProperty("original", shown);
    m_editor->setText(shown);
  }
  return Attempt::done();
}

void InListEdit::stayInCell() {
  if (!editing())
    return;
  if (!m_editor) {
    // The list let go of the editor: the cell is opened again on what was typed.
    const std::string typed = m_pendingText;
    const bool pending = m_pending;
    openCell(m_column);
    if (m_editor && pending)
      m_editor->setText(QString::fromStdString(typed));
  }
  if (m_editor) {
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
  }
}

bool InListEdit::moveTo(int column) {
  if (const Attempt stored = storeCell(); !stored) {
    showInvalidValue(m_window.browser().port(), stored);
    stayInCell();
    return false;
  }
  closeCell();
  openCell(column);
  return true;
}

bool InListEdit::keyPressed(int key) {
  switch (key) {
  case Qt::Key_Escape:
    cancelRow();
    return true;
  case Qt::Key_Tab: {
    // Between the cells of a row nothing is written; at the row's end the tab action decides.
    if (const int next = editableColumn(row(), m_column + 1, 1); next >= 0) {
      moveTo(next);
      return true;
    }
    const EipActionParts tab = splitEipAction(m_actions.tab);
    leave(tab.save, tab.remain ? Then::NextRow : Then::Stop);
    return true;
  }
  case Qt::Key_Backtab:
    if (const int previous = editableColumn(row(), m_column - 1, -1); previous >= 0)
      moveTo(previous);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter: {
    const EipActionParts enter = splitEipAction(m_actions.enter);
    leave(enter.save, enter.remain ? Then::NextRow : Then::Stop);
    return true;
  }
  case Qt::Key_Up:
  case Qt::Key_Down:
    leave(splitEipAction(m_actions.arrow).save, key == Qt::Key_Down ? Then::RowDown : Then::RowUp);
    return true;
  default:
    return false;
  }
}

void InListEdit::focusLeft(const std::string& text) {
  if (m_busy || !editing())
    return;
  if (!m_editor || m_editor->property("left").toBool()) {
    m_pendingText = text;
    m_pending = true;
    m_editor = nullptr;
  }
  if (m_checkQueued)
    return;
  m_checkQueued = true;
  // Decided once the click that took the focus has moved the list's current cell.
  QTimer::singleShot(0, this, [this] { afterFocusLeft(); });
}

void InListEdit::afterFocusLeft() {
  m_checkQueued = false;
  if (m_busy || !editing())
    return;
  // A click on another cell of the same row moves the edit there.
  const QModelIndex current = m_list->currentIndex();
  QWidget* focus = QApplication::focusWidget();
  const bool inList = focus && (focus == m_list || focus == m_fixed || m_list->isAncestorOf(focus));
  if (inList && current.row() == row() && current.column() != m_column &&
      cellEditable(current.row(), current.column())) {
    moveTo(current.column());
    return;
  }
  leave(m_actions.focusLoss & 7, Then::Stop);
}

bool InListEdit::leaveRow() {
  if (!editing())
    return true;
  return leave(m_actions.focusLoss & 7, Then::Stop);
}

void InListEdit::cancelRow() {
  if (!editing())
    return;
  const int at = row();
  closeCell();
  RecordListModel* model = m_window.list().model();
  if (m_new) {
    model->removeListRow(at);
  } else if (void* record = model->editableRecord(at)) {
    std::memcpy(record, m_original.data(), m_original.size());
    model->rowChanged(at);
  }
  endRow();
  m_window.selectRow(std::min(at, model->rowCount() - 1));
  m_list->setFocus(Qt::OtherFocusReason);
}

void InListEdit::endRow() {
  m_row = QPersistentModelIndex();
  m_column = -1;
  m_new = false;
  m_pending = false;
  m_original.clear();
}

bool InListEdit::leave(int save, Then then) {
  if (!editing())
    return true;
  if (const Attempt stored = storeCell(); !stored) {
    showInvalidValue(m_window.browser().port(), stored);
    stayInCell();
    return false;
  }
  RecordListModel* model = m_window.list().model();
  const int at = row();
  const int column = m_column;
  const bool isNew = m_new;
  const bool changed = std::memcmp(model->record(at), m_original.data(), m_original.size()) != 0;
  bool keep = changed;
  if (changed && save == EipNever) {
    keep = false;
  } else if (changed && save == EipPrompted) {
    UserPort* port = m_window.browser().port();
    const Button answer =
        port ? port->message("Save the changes?", m_window.windowTitle().toStdString(),
                             Icon::Question, ButtonYes | ButtonNo | ButtonCancel, ButtonYes)
             : ButtonYes;
    if (answer == ButtonCancel) {
      stayInCell();
      return false;
    }
    keep = answer == ButtonYes;
  }
  if (keep) {
    if (!write())
      return false;
    const int written = model->rowOf(m_window.file().position());
    goOn(then, written, written < 0, isNew, column);
    return true;
  }
  // Nothing to write: the row shows what it held, and a new row leaves the list.
  closeCell();
  if (isNew)
    model->removeListRow(at);
  else if (changed) {
    std::memcpy(model->editableRecord(at), m_original.data(), m_original.size());
    model->rowChanged(at);
  }
  endRow();
  goOn(then, at, isNew, false, column);
  return true;
}

bool InListEdit::write() {
  RecordListModel* model = m_window.list().model();
  const int at = row();
  const auto* edited = static_cast<const char*>(model->record(at));
  const std::vector<char> row(edited, edited + m_original.size());
  const std::int64_t position = model->position(at);
  closeCell();
  m_busy = true;
  const PostingResult written =
      writeEditedRow(m_window.file(), row.data(), m_original.data(), position);
  m_busy = false;
  if (!written) {
    // Refused: the row stays as typed, in the cell the user was in, to be put right.
    stayInCell();
    return false;
  }
  endRow();
  m_busy = true;
  m_window.showWritten(m_window.file().position());
  m_busy = false;
  return true;
}

void InListEdit::goOn(Then then, int anchor, bool anchorGone, bool wroteNew, int column) {
  const int rows = m_window.list().model()->rowCount();
  // The row after the one left: a row that left the list was followed by the one now in its place.
  const int below = anchorGone ? anchor : anchor + 1;
  switch (then) {
  case Then::Stop:
    break;
  case Then::NextRow:
    // Remaining in the edit after a new row goes on with another; after a change, the next row.
    if (wroteNew) {
      insertRow();
      return;
    }
    if (anchor >= 0 && below < rows) {
      editRow(below, editableColumn(below, 0, 1));
      return;
    }
    break;
  case Then::RowUp:
  case Then::RowDown: {
    if (anchor < 0)
      break;
    const int target = then == Then::RowDown ? below : anchor - 1;
    if (target < 0 || target >= rows)
      break;
    m_window.selectRow(target);
    const EipActionParts arrow = splitEipAction(m_actions.arrow);
    if (arrow.remain) {
      editRow(target, arrow.retainColumn ? column : editableColumn(target, 0, 1));
      return;
    }
    break;
  }
  }
  if (anchor >= 0 && then == Then::Stop && !anchorGone)
    m_window.selectRow(anchor);
  else if (anchorGone && rows > 0 && then == Then::Stop)
    m_window.selectRow(std::min(anchor, rows - 1));
  m_list->setFocus(Qt::OtherFocusReason);
}

Response InListEdit::deleteHighlighted() {
  if (m_actions.deleteAction == EipPrompted)
    return deleteHighlightedRecord(m_window.file(), m_window.browser().port());
  if (m_actions.deleteAction == EipNever)
    return RequestCancelled;
  return RecordWrites(m_window.file()).remove(WriteRule::Plain) ? RequestCompleted
                                                                : RequestCancelled;
}

} // namespace ptl
