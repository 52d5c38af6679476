#pragma once
// The rows of a list over one data file, in the order of a key: read a page at a time (only what is
// shown, plus a read-ahead page), or all at once for a file-loaded list.

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

struct ListColumn {
  std::string header;
  std::string picture;
  int field = -1; // the file's field shown; -1 for a computed column
  int width = 0;  // dialog units
  Qt::Alignment align = Qt::AlignLeft;
  // A computed column's text from the row's record; a text picture cuts it to its width.
  std::function<std::string(const void* record)> compute;
  // A computed number, shown through the column's picture like a field; nothing shows blank.
  std::function<std::optional<Number>(const void* record)> number = {};
  // A picture beside the row's text (a tag's tick or cross); a null icon shows none.
  std::function<QIcon(const void* record)> icon = {};
};

// The picture a column shows its values through: its own, else its field's.
std::string columnPicture(const ListColumn& column, const FileDesc& file);

// One sort order of a list: a key, an optional range on its first components and a filter.
struct SortOrder {
  int key = -1;
  int rangeComponents = 0;
  std::function<void(void* low, void* high)> range; // fills the range's bounds
  std::function<bool(const void* record)> filter;
  // Comparisons the store makes before the filter sees a record (a filter's simple part).
  std::vector<FieldTest> tests = {};
  // Instead of a key, fields of the caller's choosing (a list re-sorted by a column header).
  std::vector<int> fields = {};
};

// The bounds of an order's range over the records of `file`: two records cleared and filled by
// the order's range (both empty when it has none).
struct RangeBounds {
  std::vector<char> low, high;
  bool operator==(const RangeBounds&) const = default;
};
RangeBounds rangeBounds(const FileDesc& file, const SortOrder& order);

// A cursor over `order` on `table`, at its start: its key (or fields), its range, the store's
// tests and its filter. Every reading of a view (a list's rows, the totals over all of them)
// is built here, so that each reads the same records.
Cursor viewCursor(Table& table, const SortOrder& order);

class RecordListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  RecordListModel(FileManager& file, std::vector<ListColumn> columns, QObject* parent = nullptr);

  FileManager& file() { return m_file; }
  const std::vector<ListColumn>& columns() const { return m_columns; }
  // Puts a picture beside the texts of a column (see ListColumn::icon).
  void setColumnIcon(int column, std::function<QIcon(const void* record)> icon);

  void setOrder(SortOrder order);
  const SortOrder& order() const { return m_order; }
  void setFileLoaded(bool loaded) { m_fileLoaded = loaded; }
  // The rows are edited in the list itself (its window decides which cells, and when).
  void setEditable(bool editable) { m_editable = editable; }
  // A column that is never edited in the list, even when the rows are (all are, at first).
  void setColumnEditable(int column, bool editable);
  bool columnEditable(int column) const;
  void setPageSize(int rows) { m_pageSize = rows; }

  // Reads the list afresh from the start of the order. A reading the store breaks off (a damaged
  // table, a column gone, its server out of reach) is told through the file's error handler, once
  // until a reading succeeds again: an empty list would say the file holds no records.
  void reload();
  // Reads the list afresh from the first row whose key is not below the values in `keyRecord`
  // (with a few rows before it), and returns that row's number (-1 when the order has none).
  // Given the record's `position`, among records of equal key values (and in stored order, which
  // has no key values) the rows are read from that record on, not from the first of its values.
  int reloadAt(const void* keyRecord, std::int64_t position = 0);
  // What every locator does with what was typed: reads the list afresh from the first row whose
  // `field` is not below `text` (as reloadAt), searching from `from` (a range's low bound, with
  // the text put in; a cleared record when empty).
  int locate(int field, const std::string& text, std::vector<char> from = {});
  // Reads afresh around the record at `position` (after a write), returning its row or -1.
  int reloadAround(std::int64_t position);

  // A cursor over the list's order, range and filter, at their start: for reading on beyond the
  // rows loaded (a search through the whole list).
  Cursor cursor() const;

  const void* record(int row) const;
  std::int64_t position(int row) const;
  int rowOf(std::int64_t position) const;
  // Reads rows before the first one; returns how many were added at the top.
  int fetchUp();

  // Rows edited in the list itself: a blank row put in before `at` (at the end when out of range),
  // and the row's record as typed so far.
  int insertBlankRow(int at, const void* blank);
  void removeListRow(int row);
  void* editableRecord(int row);
  void rowChanged(int row);

  // The column's text of a row, through its picture.
  std::string text(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The translator puts the headers' translations here.
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

private:
  struct Row {
    std::int64_t position;
    std::vector<char> record;
  };
  static std::string fieldValueText(const FileDesc& d, const void* rec, int field,
                                    const Picture& pic);
  static std::string computedText(const ListColumn& c, const Picture& pic, const void* rec);
  static std::string trimmedText(const std::string& text);
  // Forgets the computed texts of records no longer among the rows.
  void forgetShownBeyondRows();
  // After a reading the store broke off: whether the rows shown stay. They do when they are of
  // the range read (an empty list would say its records are gone), never under another range's.
  bool keepsRowsAfterFailedRead(const RangeBounds& read) const;
  // Reads up to `rows` rows (all when 0) into `out`; `failed` (when given) is set when the store
  // broke the reading off, rather than the rows coming to an end.
  int readInto(Cursor& c, bool forward, int rows, std::vector<Row>& out,
               bool* failed = nullptr) const;
  // Tells the failure of the last reading (when one failed and has not been told yet), or
  // notes that reading works again.
  void tellReading(bool failed);

  FileManager& m_file;
  std::vector<ListColumn> m_columns;
  SortOrder m_order;
  bool m_fileLoaded = false;
  bool m_editable = false;
  std::vector<int> m_readOnlyColumns;
  int m_pageSize = 60;
  std::deque<Row> m_rows;
  RangeBounds m_rowsRange; // the range the rows were read in
  bool m_atEnd = true;
  bool m_atStart = true;
  mutable DbResult m_readFailure; // why the last reading broke off
  bool m_failureTold = false;
  // The text each computed cell showed last, by its record's position and its column.
  mutable std::map<std::pair<std::int64_t, int>, std::string> m_shown;
};

} // namespace ptl
