#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"
#include "platform/framework/product_title.h"
#include "platform/windows/browse_window.h"

#include "platform/windows/list_follower.h"
#include "platform/windows/shown_text.h"

#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/windows/cell_edit_delegate.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstring>

namespace ptl {

QLineEdit* BrowseWindow::editor() const {
  return m_delegate ? m_delegate->editor() : nullptr;
}

void* BrowseWindow::editRecord() {
  return editing() ? m_model->editableRecord(m_editRow) : nullptr;
}

int BrowseWindow::leastColumnWidth(int column) const {
  if (column < 0 || column >= static_cast<int>(m_columns.size()))
    return 0;
  const int unit = m_list->fontMetrics().averageCharWidth();
  int least = m_columns[column].width > 0 ? m_columns[column].width * unit / 4 + 8 : 0;
  if (const ColumnEdit* e = columnEdit(column); e && e->editable && !e->date.empty()) {
    // The empty cell shows the form the date is typed in, in either language.
    const Picture picture = Picture::parse(e->date);
    for (bool afrikaans : {false, true})
      least =
          std::max(least, entryRoom(m_list, QString::fromStdString(dateForm(picture, afrikaans))));
    least =
        std::max(least, entryRoom(m_list, QString()) + valueWidth(m_list->fontMetrics(), e->date));
  }
  return least;
}

const ColumnEdit* BrowseWindow::columnEdit(int column) const {
  if (!m_eip || column < 0 || column >= static_cast<int>(m_eip->columns.size()))
    return nullptr;
  return &m_eip->columns[column];
}

int BrowseWindow::nextEditableColumn(int column, int step) const {
  if (!m_eip)
    return -1;
  for (int c = column + step; c >= 0 && c < static_cast<int>(m_columns.size()); c += step) {
    const ColumnEdit* e = columnEdit(c);
    if ((!e || e->editable) && m_columns[c].field >= 0)
      return c;
  }
  return -1;
}

void BrowseWindow::startEdit(int row, int column, bool isNew) {
  if (!m_eip || column < 0)
    return;
  if (isNew) {
    // A new row starts from the file's defaults.
    if (m_file.primeRecord() != Level::Benign)
      return;
    m_file.cancelAutoInc();
    row = m_model->insertBlankRow(row, m_file.buffer());
  }
  const void* rec = m_model->record(row);
  if (!rec)
    return;
  m_editRow = row;
  m_editColumn = column;
  m_editNew = isNew;
  m_editOriginal.assign(static_cast<const char*>(rec),
                        static_cast<const char*>(rec) + m_file.desc().recordSize);
  selectRow(row);
  showEditor();
}

void BrowseWindow::showEditor() {
  closeEditor();
  // The kept editor starts the cell as given it, not as typed in the cell before.
  if (QLineEdit* e = editor())
    e->setModified(false);
  enteringCell(m_editColumn, m_model->editableRecord(m_editRow));
  QModelIndex index = m_model->index(m_editRow, m_editColumn);
  m_list->scrollTo(index);
  m_list->edit(index);
  if (QLineEdit* e = editor()) {
    // One editor serves every cell: a date cell shows the form it reads, another cell nothing.
    const ColumnEdit* ce = columnEdit(m_editColumn);
    showDateForm(e, ce ? ce->date : std::string());
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
  }
  editMoved();
}

void BrowseWindow::closeEditor() {
  if (m_delegate)
    m_delegate->release();
}

std::string BrowseWindow::shownText(int column, const std::string& value) const {
  const ColumnEdit* e = columnEdit(column);
  if (!e || e->date.empty())
    return value;
  // The user sees and types the date itself, not the day number the field holds.
  std::int32_t day = std::atoi(value.c_str());
  return day == 0 ? std::string() : trimmed(formatDate(e->date, day));
}

std::string BrowseWindow::cellText(int column) const {
  const void* row = m_model->record(m_editRow);
  if (!row || column < 0 || column >= static_cast<int>(m_columns.size()))
    return {};
  const int field = m_columns[column].field;
  const ColumnEdit* e = columnEdit(column);
  if (e && !e->date.empty()) {
    FieldValue v = getField(m_file.desc(), row, field);
    const std::int64_t* day = std::get_if<std::int64_t>(&v);
    return shownText(column, std::to_string(day ? *day : 0));
  }
  return fieldText(m_file.desc(), row, field);
}

std::optional<std::string> BrowseWindow::typedValue(int column, const std::string& typed) {
  const ColumnEdit* e = columnEdit(column);
  if (!e || e->date.empty())
    return typed;
  const Picture picture = Picture::parse(e->date);
  if (std::optional<std::int32_t> day = parseDate(picture, typed))
    return std::to_string(*day);
  // A text that is no date is told; the row keeps the day it had.
  tellNotADate(session(), trimmed(typed), picture,
               m_list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
  return std::nullopt;
}

namespace {

// Whether the list's own rules refuse `row` with a value below 0 in `field` that they take at 0:
// the numbers the cell takes then start at 0.
bool refusesBelowZero(const EditInPlace& eip, const FileDesc& d, const void* row, int field) {
  if (!eip.refusal || !row)
    return false;
  std::vector<char> probe(static_cast<const char*>(row),
                          static_cast<const char*>(row) + d.recordSize);
  if (!setFieldText(d, probe.data(), field, "0") || eip.refusal(probe.data()))
    return false;
  return setFieldText(d, probe.data(), field, "-1") && eip.refusal(probe.data()).has_value();
}

} // namespace

bool BrowseWindow::storeText(int column, const std::string& text) {
  void* row = editRecord();
  if (!row || column < 0 || column >= static_cast<int>(m_columns.size()) ||
      m_columns[column].field < 0)
    return true;
  // A value the field cannot hold keeps what the row had, and the user is told, as a form tells:
  // once a keystroke, which may both leave the cell and write the row.
  const int field = m_columns[column].field;
  const FieldType type = m_file.desc().fields[field].type;
  static QPointer<BrowseWindow> telling;
  const bool stored = setFieldText(m_file.desc(), row, field, text) || type == FieldType::String ||
                      type == FieldType::CString;
  if (!stored && telling != this) {
    telling = this;
    // The numbers the hint offers are those the list takes: from 0 where it refuses less.
    if (UserPort* port = session().userPort())
      port->message(
          unfitNumberMessage(
              trimmed(text), m_file.desc().fields[field], Picture::parse(m_columns[column].picture),
              userReadsAfrikaans(),
              m_list->model()->headerData(column, Qt::Horizontal).toString().toStdString(), {},
              m_eip && refusesBelowZero(*m_eip, m_file.desc(), row, field)),
          productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    // Queued once the box is gone: its own event loop would otherwise end the keystroke early.
    QTimer::singleShot(0, this, [] { telling = nullptr; });
  }
  // A refused value changed nothing: the cell keeps showing what was typed.
  if (stored)
    m_model->rowChanged(m_editRow);
  return stored;
}

void BrowseWindow::tellDateWanted(int column) {
  const ColumnEdit* e = columnEdit(column);
  tellNotADate(session(), {}, Picture::parse(e && !e->date.empty() ? e->date : "@d17"),
               m_list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
}

bool BrowseWindow::takeTypedCell(std::string& text) {
  const std::optional<std::string> typed =
      typedValue(m_editColumn, editor() ? editor()->text().toStdString() : std::string());
  if (!typed || !storeText(m_editColumn, *typed)) {
    // Told: the row stays in editing, the cell holding what was typed.
    stayInCell();
    return false;
  }
  text = *typed;
  return true;
}

void BrowseWindow::stayInCell() {
  if (QLineEdit* e = editor()) {
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
  }
}

void BrowseWindow::leaveCell(const std::string& text, bool byKey) {
  const ColumnEdit* e = columnEdit(m_editColumn);
  storeText(m_editColumn, byKey && e && e->upperCase ? upperAscii(text) : text);
}

bool BrowseWindow::editorEvent(QEvent* event) {
  if (!editing())
    return false;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (cellKey(m_editColumn, *key)) {
      editMoved();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      cancelEdit();
      editCancelled();
      editMoved();
      return true;
    }
    Leave asked = Leave::None;
    switch (key->key()) {
    case Qt::Key_Tab:
      asked = Leave::Forward;
      break;
    case Qt::Key_Backtab:
      asked = Leave::Backward;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      asked = Leave::Complete;
      break;
    case Qt::Key_Down:
      asked = Leave::Next;
      break;
    case Qt::Key_Up:
      asked = Leave::Previous;
      break;
    default:
      return false;
    }
    leaveByKey(asked);
    editMoved();
    return true;
  }
  if (event->type() == QEvent::FocusOut && !m_completing) {
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Clicking another control of the window completes the row; a message box or a look-up
    // window does not, nor the window's frame, nor Close, which asks whether to save it.
    QWidget* to = QApplication::focusWidget();
    const bool inWindow = to && isAncestorOf(to) && to != static_cast<QWidget*>(m_close);
    if (inWindow && (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                     reason == Qt::BacktabFocusReason)) {
      std::string text;
      if (!takeTypedCell(text))
        return false;
      finishingRow(editRecord(), false);
      leaveCell(text, false);
      completeRow();
      editMoved();
    }
  }
  return false;
}

bool BrowseWindow::leaveByKey(Leave asked) {
  const int column = m_editColumn;
  Leave how = asked;
  const std::optional<std::string> typed = typedValue(column, editor()->text().toStdString());
  if (!typed) {
    // Told: the cell keeps what was typed, for the user to put right or take back with Esc.
    stayInCell();
    return false;
  }
  std::string text = *typed;
  bool go = leavingCell(column, how, text);
  if (!editing())
    return false;
  if (QString shown = QString::fromStdString(shownText(column, text)); editor()->text() != shown)
    editor()->setText(shown);
  if (!go) {
    storeText(column, text);
    stayInCell();
    return false;
  }
  // A value the field cannot hold is told once and keeps the row in editing, the cell holding
  // what was typed: neither the row nor the next cell takes the value the row had.
  if (!storeText(column, text)) {
    stayInCell();
    return false;
  }
  bool completes = how == Leave::Complete || how == Leave::Next || how == Leave::Previous ||
                   (how == Leave::Forward && nextEditableColumn(column, 1) < 0);
  if (completes) {
    if (!finishingRow(editRecord(), true)) {
      stayInCell();
      return false;
    }
  }
  leaveCell(text, true);
  switch (how) {
  case Leave::Forward:
    if (int next = nextEditableColumn(column, 1); next >= 0) {
      m_editColumn = next;
      showEditor();
      return true;
    }
    return completeRow();
  case Leave::Backward:
    if (int previous = nextEditableColumn(column, -1); previous >= 0)
      m_editColumn = previous;
    showEditor();
    return true;
  case Leave::Next:
  case Leave::Previous: {
    const int row = m_editRow;
    const std::int64_t position = m_model->position(row);
    if (!completeRow() || m_editEndsWithRow)
      return false;
    // Go on editing the next (or previous) row, in the same cell.
    int now = position ? m_model->rowOf(position) : currentRow();
    int target = (now < 0 ? row : now) + (how == Leave::Next ? 1 : -1);
    if (target >= 0 && target < m_model->rowCount())
      startEdit(target, column, false);
    return true;
  }
  default:
    return completeRow();
  }
}

void BrowseWindow::closeEvent(QCloseEvent* event) {
  if (editing() && !leaveEditToClose()) {
    event->ignore();
    return;
  }
  ProcedureWindow::closeEvent(event);
}

bool BrowseWindow::leaveEditToClose() {
  // What the cell holds counts as the row's, as a click elsewhere would take it; a value refused
  // keeps the window open with the row in editing.
  std::string text;
  if (!takeTypedCell(text))
    return false;
  const void* row = m_model->record(m_editRow);
  if (!row || std::memcmp(row, m_editOriginal.data(), m_editOriginal.size()) == 0) {
    cancelEdit();
    return true;
  }
  UserPort* port = session().userPort();
  const Button answer =
      port ? port->message(userText("Save the changes?"), productTitle(), Icon::Question,
                           ButtonYes | ButtonNo | ButtonCancel, ButtonYes)
           : ButtonYes;
  if (answer == ButtonCancel) {
    stayInCell();
    return false;
  }
  if (answer != ButtonYes) {
    cancelEdit();
    editCancelled();
    return true;
  }
  finishingRow(editRecord(), false);
  leaveCell(text, false);
  const bool written = completeRow();
  editMoved();
  // A row the store refused has been told; the window stays with it.
  return written;
}

bool BrowseWindow::completeRow() {
  if (m_editRow < 0 || m_completing)
    return false;
  m_completing = true;
  const FileDesc& d = m_file.desc();
  const auto* edited = static_cast<const char*>(m_model->record(m_editRow));
  std::vector<char> row(edited, edited + d.recordSize);
  std::int64_t position = m_model->position(m_editRow);
  bool isNew = m_editNew;
  m_completingNew = isNew;
  closeEditor();
  m_completedRow = m_editRow;
  m_editRow = -1;
  bool written = writeRow(row.data(), position, isNew);
  m_completedRow = -1;
  m_completing = false;
  ListFollower::catchUp(m_model);
  return written;
}

bool BrowseWindow::writeRow(const void* row, std::int64_t position, bool isNew) {
  int wanted = wantedColumn(row);
  if (wanted >= 0 || (!m_eip->wanting && m_eip->complete && !m_eip->complete(row))) {
    // Every cell there, yet the list's own check refuses the row: what is wrong is told, the
    // list's refusal where it has one, else a value below 0 by its cell; the list's general text
    // only where neither says more.
    std::optional<std::string> text;
    if (wanted < 0 && m_eip->refusal) {
      text = m_eip->refusal(row);
      if (text && m_eip->refusedField)
        wanted = editableColumnOf(m_eip->refusedField(row));
    }
    for (int c = 0; wanted < 0 && !text && c < static_cast<int>(m_columns.size()); ++c) {
      const ColumnEdit* e = columnEdit(c);
      if (!e || !e->editable || m_columns[c].field < 0)
        continue;
      const FieldValue v = getField(m_file.desc(), row, m_columns[c].field);
      const auto* whole = std::get_if<std::int64_t>(&v);
      const auto* real = std::get_if<double>(&v);
      if ((whole && *whole < 0) || (real && *real < 0.0))
        wanted = c;
    }
    if (!text)
      text = wanted >= 0 ? wantedCellMessage(row, wanted) : m_incompleteText;
    if (UserPort* port = session().userPort())
      port->message(*text, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    // Nothing written, nothing lost: the row stays as typed, in the cell to put right.
    if (keepRow(wanted))
      return false;
    putBackRow(isNew);
    m_list->setFocus();
    return false;
  }
  if (std::optional<std::string> refused = m_eip->refusal ? m_eip->refusal(row) : std::nullopt) {
    if (session().userPort())
      session().userPort()->message(*refused, productTitle(), Icon::Exclamation, ButtonOk,
                                    ButtonOk);
    // Refused as typed: the row stays, to be put right or taken out with Esc, in the cell the
    // refusal names.
    if (isNew)
      m_file.cancelAutoInc();
    if (keepRow(m_eip->refusedField ? editableColumnOf(m_eip->refusedField(row)) : -1))
      return false;
    putBackRow(isNew);
    m_list->setFocus();
    return false;
  }
  // Only the cells the user changed are written, onto the record as it is stored now: what
  // another window or user wrote meanwhile to the other fields stays, and a changed cell that
  // they wrote too is "Record Changed", with nothing written.
  const FileDesc& d = m_file.desc();
  Level level = m_file.takeEdits(isNew ? 0 : position, row, m_editOriginal.data());
  if (level == Level::Notify && !isNew) {
    // The record went meanwhile: the list shows it gone while the user is told.
    m_model->removeListRow(m_completedRow);
    m_list->setFocus();
    ErrorHandler::Context c;
    c.file = m_file.name();
    m_file.errors().report(Msg::RecordChanged, c);
    return false;
  }
  bool storedShown = false;
  if (level == Level::Benign) {
    level = isNew ? m_file.insert() : session().relation(d).update({}, [&] {
      // Changed meanwhile: the row shows what is stored now while "Record Changed" is told.
      showInRow(m_completedRow, m_file.buffer());
      storedShown = true;
    });
    if (isNew && level != Level::Benign)
      m_file.cancelAutoInc();
  }
  // Not stored (its key is on file already, the store or its server cannot be written now): the
  // row stays as typed, in the cell the user was in, to be saved again, put right or put back
  // with Esc. A row changed meanwhile by another user shows what is stored instead.
  if (level != Level::Benign && !storedShown && keepRow())
    return false;
  // Not written and not kept: the row shows the record as it was read, even where the list
  // cannot be read again (its server out of reach) and keeps its rows.
  if (level != Level::Benign && !isNew && !storedShown)
    showInRow(m_completedRow, m_editOriginal.data());
  // The list takes in the write through its follower once the row is complete, around the record.
  ListFollower::catchUp(m_model, level == Level::Benign ? m_file.position() : position);
  m_list->setFocus();
  return level == Level::Benign;
}

void BrowseWindow::putBackRow(bool isNew) {
  putBack(m_completedRow, isNew);
}

void BrowseWindow::putBack(int row, bool isNew) {
  if (isNew)
    m_model->removeListRow(row);
  else
    showInRow(row, m_editOriginal.data());
}

void BrowseWindow::showInRow(int row, const void* record) {
  void* shown = m_model->editableRecord(row);
  if (!shown)
    return;
  std::memcpy(shown, record, m_file.desc().recordSize);
  m_model->rowChanged(row);
}

void BrowseWindow::showStoredRow() {
  const int at = m_completedRow;
  const std::int64_t position = at >= 0 ? m_model->position(at) : 0;
  std::vector<char> stored(m_file.desc().recordSize);
  const DbResult read =
      position != 0 && m_file.useFile() == Level::Benign
          ? m_file.table().read(position, stored.data())
          : DbResult{DbStatus::Error, {}, 0};
  if (read)
    showInRow(at, stored.data());
  else if (read.status == DbStatus::NotFound)
    m_model->removeListRow(at);
  else
    // It cannot be read now: the row shows the record as it was read, not what was typed.
    showInRow(at, m_editOriginal.data());
  m_list->setFocus();
}

bool BrowseWindow::keepRow(int column) {
  const int at = m_completedRow;
  if (at < 0 || !m_model->record(at))
    return false;
  m_editRow = at;
  // Still new while it has not been written; the edit of a stored row goes on as it was.
  m_editNew = m_completingNew;
  if (column >= 0 && column < static_cast<int>(m_columns.size()))
    m_editColumn = column;
  selectRow(at);
  showEditor();
  return true;
}

int BrowseWindow::editableColumnOf(int field) const {
  if (field < 0)
    return -1;
  for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
    const ColumnEdit* e = columnEdit(c);
    if (m_columns[c].field == field && e && e->editable)
      return c;
  }
  return -1;
}

int BrowseWindow::wantedColumn(const void* row) const {
  if (m_eip->wanting)
    return m_eip->wanting(row);
  for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
    const ColumnEdit* e = columnEdit(c);
    if (!e || !e->required || m_columns[c].field < 0)
      continue;
    const FieldValue v = getField(m_file.desc(), row, m_columns[c].field);
    const auto* whole = std::get_if<std::int64_t>(&v);
    const auto* real = std::get_if<double>(&v);
    const auto* text = std::get_if<std::string>(&v);
    if ((whole && *whole == 0) || (real && *real == 0.0) || (text && trimmed(*text).empty()))
      return c;
  }
  return -1;
}

std::string BrowseWindow::wantedCellMessage(const void* row, int column) const {
  const std::string heading =
      column < static_cast<int>(m_cellNames.size()) && !m_cellNames[column].empty()
          ? m_cellNames[column]
          : trimmed(m_list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
  const int field = column < static_cast<int>(m_columns.size()) ? m_columns[column].field : -1;
  std::string value;
  if (field >= 0) {
    const FieldValue v = getField(m_file.desc(), row, field);
    const auto* whole = std::get_if<std::int64_t>(&v);
    const auto* real = std::get_if<double>(&v);
    if (!(whole && *whole == 0) && !(real && *real == 0.0))
      value = trimmed(shownText(column, fieldText(m_file.desc(), row, field)));
  }
  if (value.empty())
    return userText("%1: the row is not saved without it.", {heading});
  if (field >= 0) {
    const FieldValue v = getField(m_file.desc(), row, field);
    const auto* whole = std::get_if<std::int64_t>(&v);
    const auto* real = std::get_if<double>(&v);
    if ((whole && *whole < 0) || (real && *real < 0.0))
      return userText("%1: %2 cannot be below 0.", {heading, value});
  }
  return userText("%1: \"%2\" cannot be saved.", {heading, value});
}

void BrowseWindow::cancelEdit() {
  if (m_editRow < 0)
    return;
  closeEditor();
  putBack(m_editRow, m_editNew);
  m_editRow = -1;
  m_list->setFocus();
  ListFollower::catchUp(m_model);
}

} // namespace ptl
