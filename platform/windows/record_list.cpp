/*
 * Holds a window of a data file's rows, each a copy of its record with its position, read through
 * a cursor that viewCursor builds from the current SortOrder. reload reads from the start of the
 * order and reloadAt reads around given key values; fetchMore and fetchUp then add one page at
 * either end as the view scrolls. A file-loaded list reads every row at once and never pages. A
 * reading the store breaks off is told once through tellReading, and the rows already shown stay
 * when they were read under the same range bounds. Computed cell texts are remembered in m_shown
 * by record position and column, and the texts of records no longer among the rows are dropped at
 * each model reset.
 */
#include "platform/windows/record_list.h"

#include "platform/base/picture.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/read_failure.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace ptl {

// The FileManager is held by reference, so it must outlive the model.
RecordListModel::RecordListModel(FileManager& file, std::vector<ListColumn> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_file(file), m_columns(std::move(columns)) {}

// Only stores the order: the rows already read stay until reload, reloadAt, locate or reloadAround
// reads them again.
void RecordListModel::setOrder(SortOrder order) {
  m_order = std::move(order);
}

// Both bounds are cleared before the range fills them, so bytes the range leaves alone are the
// same on every call, and two readings of one range compare equal in keepsRowsAfterFailedRead.
RangeBounds rangeBounds(const FileDesc& file, const SortOrder& order) {
  RangeBounds b;
  if (order.rangeComponents <= 0 || !order.range)
    return b;
  b.low.resize(file.recordSize);
  b.high.resize(file.recordSize);
  clearRecord(file, b.low.data());
  clearRecord(file, b.high.data());
  order.range(b.low.data(), b.high.data());
  return b;
}

// Two orders without a range both give empty bounds and so count as the same range.
bool RecordListModel::keepsRowsAfterFailedRead(const RangeBounds& read) const {
  return !m_rows.empty() && read == m_rowsRange;
}

// A success rearms the report. For the readings fail, fail, succeed, fail, the failure is told on
// the first and the fourth.
void RecordListModel::tellReading(bool failed) {
  if (!failed) {
    m_failureTold = false;
    return;
  }
  if (m_failureTold)
    return;
  m_failureTold = true;
  reportReadFailure(m_file, m_readFailure);
}

Cursor viewCursor(Table& table, const SortOrder& order) {
  // Fields chosen by the caller take precedence over the key index.
  Cursor c = order.fields.empty() ? Cursor(table, order.key) : Cursor(table, order.fields);
  if (RangeBounds b = rangeBounds(table.desc(), order); !b.low.empty())
    c.setRange(order.rangeComponents, b.low.data(), b.high.data());
  if (!order.tests.empty())
    c.setTests(order.tests);
  if (order.filter)
    c.setFilter(order.filter);
  return c;
}

Cursor RecordListModel::cursor() const {
  return viewCursor(m_file.table(), m_order);
}

// Each row keeps its own copy of the record buffer, with the position the cursor reports after the
// read. NotFound ends the reading as the end of the rows; any other status is a failure and is
// kept for tellReading.
int RecordListModel::readInto(Cursor& c, bool forward, int rows, std::vector<Row>& out,
                              bool* failed) const {
  std::vector<char> rec(m_file.desc().recordSize);
  int n = 0;
  if (rows > 0)
    c.setBatch(rows); // read no more than the list will show
  while (rows <= 0 || n < rows) {
    const DbResult r = forward ? c.next(rec.data()) : c.previous(rec.data());
    if (!r) {
      if (r.status != DbStatus::NotFound) {
        m_readFailure = r;
        if (failed)
          *failed = true;
      }
      break;
    }
    out.push_back({c.position(), rec});
    ++n;
  }
  return n;
}

// With a file-loaded list, want is 0, so every row is read and atEnd is set. Otherwise one page is
// read. With 60 rows to a page, 42 read sets atEnd; exactly 60 leaves it unset, and the next
// fetchMore reads none and sets it.
void RecordListModel::reload() {
  std::vector<Row> rows;
  bool atEnd = true, failed = false;
  RangeBounds range = rangeBounds(m_file.desc(), m_order);
  // When the file cannot be used, the list is emptied with no failure told.
  if (m_file.useFile() == Level::Benign) {
    Cursor c = cursor();
    int want = m_fileLoaded ? 0 : m_pageSize;
    int got = readInto(c, true, want, rows, &failed);
    atEnd = m_fileLoaded || got < want;
  }
  tellReading(failed);
  // A reading the store broke off (its server out of reach) leaves the rows shown as they were:
  // an empty list would say the records are gone. Rows of another range go: they would show
  // under the range chosen now as if they were its own.
  if (failed && keepsRowsAfterFailedRead(range))
    return;
  beginResetModel();
  m_rows.assign(rows.begin(), rows.end());
  m_rowsRange = std::move(range);
  // The rows were read from the order's start, so nothing lies above them.
  m_atStart = true;
  m_atEnd = atEnd;
  forgetShownBeyondRows();
  endResetModel();
}

// Returns -1 when the list ends up empty or a failed reading left the old rows in place.
int RecordListModel::reloadAt(const void* keyRecord, std::int64_t position) {
  const bool storedOrder = m_order.key < 0 && m_order.fields.empty();
  // Among records of equal key values (and in stored order, which has none) a record's place is
  // its position: the rows are read from the record at `position` on, not from the first record
  // of its key values, so a list of one sales group's animals keeps its row on any page.
  const bool uniqueKey = !storedOrder && m_order.fields.empty() &&
                         m_file.desc().keys[static_cast<std::size_t>(m_order.key)].unique;
  // An order on chosen fields counts as non-unique, so a given position is always used there.
  const bool byPosition = position > 0 && !uniqueKey;
  // Here the rows come from reload, either every row (file-loaded) or the first page (stored order
  // with no position), and the wanted row is looked up among them.
  if (m_fileLoaded || (storedOrder && !byPosition)) {
    reload();
    if (const int shown = rowOf(position); position > 0 && shown >= 0)
      return shown;
    if (storedOrder) {
      // In stored order the first row at or past the position is taken. With none, the last row is
      // taken when a position was given, else the first.
      for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].position >= position)
          return static_cast<int>(i);
      return m_rows.empty() ? -1 : (byPosition ? static_cast<int>(m_rows.size()) - 1 : 0);
    }
    // The first row not below the key values.
    Cursor probe = cursor();
    if (byPosition)
      probe.seekAfter(keyRecord, position - 1);
    else
      probe.seek(keyRecord);
    std::vector<char> rec(m_file.desc().recordSize);
    if (!probe.next(rec.data()))
      return m_rows.empty() ? -1 : static_cast<int>(m_rows.size()) - 1;
    return rowOf(probe.position());
  }
  std::vector<Row> before, after;
  bool atStart = m_atStart, atEnd = m_atEnd, failed = false;
  RangeBounds range = rangeBounds(m_file.desc(), m_order);
  if (m_file.useFile() == Level::Benign) {
    Cursor down = cursor();
    if (byPosition)
      down.seekAfter(keyRecord, position - 1); // from the record at `position` on
    else
      down.seek(keyRecord);
    int got = readInto(down, true, m_pageSize, after, &failed);
    atEnd = got < m_pageSize;
    // A few rows above the found one, so the list does not start at it.
    Cursor up = cursor();
    // The upward reading starts just after the first found row. When nothing was found at or after
    // the key, a whole page is read upwards instead of a quarter (15 of 60 rows).
    if (!after.empty())
      up.seekAfter(after.front().record.data(), after.front().position);
    else
      up.toStart();
    int above = after.empty() ? m_pageSize : m_pageSize / 4;
    // After the downward reading failed, nothing more is read.
    int gotUp = failed ? 0 : readInto(up, false, above, before, &failed);
    atStart = gotUp < above;
  }
  tellReading(failed);
  // As in reload(): a broken-off reading leaves the rows shown, if they are of this range.
  if (failed && keepsRowsAfterFailedRead(range))
    return -1;
  beginResetModel();
  m_rows.clear();
  m_rowsRange = std::move(range);
  m_atStart = atStart;
  m_atEnd = atEnd;
  // The rows above were read nearest first, so they are put in reversed.
  for (auto it = before.rbegin(); it != before.rend(); ++it)
    m_rows.push_back(std::move(*it));
  // The found row follows the rows above. With none found, the last row above is used, and that
  // index is -1 when both readings are empty.
  int found = after.empty() ? static_cast<int>(m_rows.size()) - 1 : static_cast<int>(m_rows.size());
  for (auto& r : after)
    m_rows.push_back(std::move(r));
  forgetShownBeyondRows();
  endResetModel();
  return m_rows.empty() ? -1 : found;
}

// `from` is taken by value, so the caller's record is not changed by the text put in. No position
// is given, so the first record of the typed values is found.
int RecordListModel::locate(int field, const std::string& text, std::vector<char> from) {
  const FileDesc& d = m_file.desc();
  if (from.empty()) {
    from.resize(d.recordSize);
    clearRecord(d, from.data());
  }
  setFieldText(d, from.data(), field, text);
  return reloadAt(from.data());
}

// For position 0, an unusable file or an unreadable record, the list is read from its start and
// row 0 is returned. Otherwise the record's own key values and position locate it; rowOf gives -1
// when the record no longer passes the order's range or filter.
int RecordListModel::reloadAround(std::int64_t position) {
  std::vector<char> rec(m_file.desc().recordSize);
  if (position == 0 || m_file.useFile() != Level::Benign ||
      !m_file.table().read(position, rec.data())) {
    reload();
    return m_rows.empty() ? -1 : 0;
  }
  reloadAt(rec.data(), position);
  return rowOf(position);
}

const void* RecordListModel::record(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].record.data() : nullptr;
}

// 0 is also the position of blank rows added by insertBlankRow, which have not been written.
std::int64_t RecordListModel::position(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].position : 0;
}

// A linear scan over the rows.
int RecordListModel::rowOf(std::int64_t position) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].position == position)
      return static_cast<int>(i);
  return -1;
}

// A file-loaded list already holds every row. A failed reading is not told here: it just ends the
// rows added and marks the start.
int RecordListModel::fetchUp() {
  if (m_atStart || m_rows.empty() || m_fileLoaded)
    return 0;
  Cursor up = cursor();
  up.seekAfter(m_rows.front().record.data(), m_rows.front().position);
  std::vector<Row> before;
  int got = readInto(up, false, m_pageSize, before);
  m_atStart = got < m_pageSize;
  if (got == 0)
    return 0;
  beginInsertRows({}, 0, got - 1);
  // Rows read backwards come nearest first, so pushing each to the front leaves them in file
  // order.
  for (auto& r : before)
    m_rows.push_front(std::move(r));
  endInsertRows();
  return got;
}

// `blank` must hold at least the file's recordSize bytes, which are copied in.
int RecordListModel::insertBlankRow(int at, const void* blank) {
  if (at < 0 || at > static_cast<int>(m_rows.size()))
    at = static_cast<int>(m_rows.size());
  Row row{0, std::vector<char>(m_file.desc().recordSize)};
  std::memcpy(row.record.data(), blank, row.record.size());
  beginInsertRows({}, at, at);
  m_rows.insert(m_rows.begin() + at, std::move(row));
  endInsertRows();
  return at;
}

void RecordListModel::removeListRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size()))
    return;
  beginRemoveRows({}, row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
}

void* RecordListModel::editableRecord(int row) {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].record.data() : nullptr;
}

// Signals every column of the row, so views repaint after writes through editableRecord.
void RecordListModel::rowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool RecordListModel::canFetchMore(const QModelIndex& parent) const {
  // An empty list never fetches, since fetchMore seeks from its last row.
  return !parent.isValid() && !m_atEnd && !m_rows.empty();
}

void RecordListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent))
    return;
  Cursor down = cursor();
  down.seekAfter(m_rows.back().record.data(), m_rows.back().position);
  std::vector<Row> after;
  int got = readInto(down, true, m_pageSize, after);
  m_atEnd = got < m_pageSize;
  if (got == 0)
    return;
  int first = static_cast<int>(m_rows.size());
  beginInsertRows({}, first, first + got - 1);
  for (auto& r : after)
    m_rows.push_back(std::move(r));
  endInsertRows();
}

std::string RecordListModel::text(int row, int column) const {
  const void* rec = record(row);
  if (!rec || column < 0 || column >= static_cast<int>(m_columns.size()))
    return {};
  const ListColumn& c = m_columns[column];
  const FileDesc& d = m_file.desc();
  // The picture is parsed again on each call.
  Picture pic = Picture::parse(columnPicture(c, d));
  std::string out;
  if (c.number || c.compute) {
    // Computed whenever the cell is painted, which the user does not ask for: a reading that
    // fails meanwhile (the data set's server out of reach) tells nothing, and the cell keeps the
    // text it showed last.
    ErrorHandler::Unasked unasked;
    out = computedText(c, pic, rec);
    const std::pair<std::int64_t, int> cell{position(row), column};
    // When a failure was carried, the text last shown for this cell is kept, or else the fresh
    // text, untrimmed.
    if (unasked.carried()) {
      auto kept = m_shown.find(cell);
      return kept != m_shown.end() ? kept->second : out;
    }
    out = trimmedText(out);
    // Blank rows share position 0, so their texts are not remembered.
    if (cell.first != 0)
      m_shown[cell] = out;
    return out;
  } else if (c.field < 0) {
    return {};
  } else {
    out = fieldValueText(d, rec, c.field, pic);
  }
  return trimmedText(out);
}

std::string RecordListModel::computedText(const ListColumn& c, const Picture& pic,
                                          const void* rec) {
  if (c.number) {
    std::optional<Number> n = c.number(rec);
    if (!n)
      return {};
    // The number is scaled to the picture's decimal places and formatted with them. A picture that
    // is not numeric gives 0 places.
    const int places = pic.kind == Picture::Kind::Number ? pic.places : 0;
    return formatNumber(pic, static_cast<std::int64_t>(n->scaledTo(places)), places);
  }
  std::string out = c.compute(rec);
  // A text picture with a size gives the text that size.
  if (pic.kind == Picture::Kind::Text && pic.size > 0)
    out = formatText(pic, out);
  return out;
}

std::string RecordListModel::trimmedText(const std::string& out) {
  // Lists align their columns themselves.
  auto b = out.find_first_not_of(' ');
  auto e = out.find_last_not_of(' ');
  // A text of spaces only gives an empty string; "  12 " gives "12".
  return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

void RecordListModel::forgetShownBeyondRows() {
  std::set<std::int64_t> kept;
  for (const Row& r : m_rows)
    kept.insert(r.position);
  std::erase_if(m_shown, [&](const auto& shown) { return !kept.contains(shown.first.first); });
}

std::string columnPicture(const ListColumn& column, const FileDesc& file) {
  // A computed column (field -1) keeps its own picture even when it is empty.
  if (!column.picture.empty() || column.field < 0)
    return column.picture;
  return file.fields[static_cast<std::size_t>(column.field)].picture;
}

std::string RecordListModel::fieldValueText(const FileDesc& d, const void* rec, int field,
                                            const Picture& pic) {
  const FieldDesc& f = d.fields[field];
  FieldValue v = getField(d, rec, field);
  std::string out;
  // Strings come first, then Decimal fields (integers with the field's places), then reals. Other
  // integers are shown as dates or times by the picture's kind, or else as whole numbers.
  if (auto* s = std::get_if<std::string>(&v))
    out = formatText(pic, *s);
  else if (f.type == FieldType::Decimal)
    out = formatNumber(pic, std::get<std::int64_t>(v), f.places);
  else if (auto* r = std::get_if<double>(&v))
    out = formatNumber(pic, *r);
  else if (pic.kind == Picture::Kind::Date)
    out = formatDate(pic, static_cast<std::int32_t>(std::get<std::int64_t>(v)));
  else if (pic.kind == Picture::Kind::Time)
    out = formatTime(pic, static_cast<std::int32_t>(std::get<std::int64_t>(v)));
  else
    out = formatNumber(pic, std::get<std::int64_t>(v), 0);
  return out;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Only the decoration role of that column is signalled.
void RecordListModel::setColumnIcon(int column, std::function<QIcon(const void* record)> icon) {
  if (column < 0 || column >= static_cast<int>(m_columns.size()))
    return;
  m_columns[column].icon = std::move(icon);
  if (!m_rows.empty())
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DecorationRole});
}

// Read-only columns are listed once each: marking a column twice adds no duplicate.
void RecordListModel::setColumnEditable(int column, bool editable) {
  auto at = std::find(m_readOnlyColumns.begin(), m_readOnlyColumns.end(), column);
  if (editable && at != m_readOnlyColumns.end())
    m_readOnlyColumns.erase(at);
  else if (!editable && at == m_readOnlyColumns.end())
    m_readOnlyColumns.push_back(column);
}

bool RecordListModel::columnEditable(int column) const {
  return std::find(m_readOnlyColumns.begin(), m_readOnlyColumns.end(), column) ==
         m_readOnlyColumns.end();
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // A cell is editable only when the whole list is editable and its column is not read-only.
  return m_editable && index.isValid() && columnEditable(index.column()) ? f | Qt::ItemIsEditable
                                                                         : f;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  if (role == Qt::DisplayRole)
    return QString::fromStdString(text(index.row(), index.column()));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(m_columns[index.column()].align | Qt::AlignVCenter);
  if (role == Qt::DecorationRole && m_columns[index.column()].icon) {
    const void* rec = record(index.row());
    QIcon icon = rec ? m_columns[index.column()].icon(rec) : QIcon();
    // A null icon shows no decoration.
    if (!icon.isNull())
      return icon;
  }
  return {};
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns.size()))
    return {};
  if (role == Qt::DisplayRole)
    return QString::fromStdString(m_columns[section].header);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(m_columns[section].align | Qt::AlignVCenter);
  return {};
}

// Edit and display roles both set the header text.
bool RecordListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(m_columns.size()) ||
      (role != Qt::EditRole && role != Qt::DisplayRole))
    return false;
  m_columns[section].header = value.toString().toStdString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

} // namespace ptl
