#pragma once

#include "platform/records/table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ptl {

// A field compared with a constant, for the store to test as it reads. Texts compare byte by byte
// without trailing spaces, numbers by value (a decimal's constant in its unscaled units, so
// fractions beyond its places compare exactly as a double).
struct FieldTest {
  enum class Compare { Eq, Ne, Lt, Le, Gt, Ge };
  int field = 0;
  Compare compare = Compare::Eq;
  // Texts for text fields; int64 or double (scaled like the field's stored value) for numbers.
  std::variant<std::int64_t, double, std::string> value;
};

// Key-ordered (or record-ordered, key -1) reading with read-ahead batches.
class Cursor {
public:
  Cursor(Table& table, int key);
  // An order of the caller's choosing over fields that no key has (a list re-sorted by a column):
  // the fields in turn, then the record position.
  Cursor(Table& table, std::vector<int> fields);

  // At the ends of the file: next() gives the first record, previous() the last.
  void toStart();
  // next() gives the first record whose key is >= the key values in `record`; previous() the last
  // one <= them.
  void seek(const void* record);
  // Continue after the record at `position` whose key values are in `record` (a RESET to a read
  // record).
  void seekAfter(const void* record, std::int64_t position);

  // Restricts reading to records whose first `components` key values lie between those of `low` and
  // `high` (inclusive). components 0 removes the range.
  void setRange(int components, const void* low, const void* high);
  // Skips records for which it returns false.
  void setFilter(std::function<bool(const void*)> filter) { m_filter = std::move(filter); }
  // Records that fail any of these tests are passed over by the store itself, before the filter
  // sees them. Empty: none.
  void setTests(std::vector<FieldTest> tests);
  // Reads only these fields (and those of the order) from the file; the other fields of the
  // records it gives are blank. A filter may look at these fields only. For long scans that need
  // a few fields of wide records.
  void readOnly(std::vector<int> fields);

  // After the file was written: go on from the record last read, reading afresh.
  void refresh();

  DbResult next(void* record);
  DbResult previous(void* record);
  std::int64_t position() const { return m_currentPos; }
  void setBatch(int rows) { m_batchSize = m_rowsAhead = rows; }

private:
  enum class Anchor { Ends, AtValues, AfterRecord };
  DbResult step(void* record, bool forward);
  DbResult fill(bool forward);
  std::string orderBy(bool forward) const;
  // The range and the store's tests. `after` says which end of the range a continuation of the
  // read (forward: after its last row; backward: before it) already bounds: that end is left
  // out, so the driver seeks on the continuation rather than on the range's start.
  enum class Bound { Both, High, Low };
  std::string rangeWhere(Bound bound) const;
  // The first `components` order fields as a row value, and as many bound values.
  std::string rowValue(int components) const;
  std::string params(int components) const;
  void recycle();
  void bindFields(detail::Statement& s, int firstParam, int components, const void* record) const;
  void bindRange(detail::Statement& s, int& param, Bound bound) const;

  Table& m_table;
  // The order: its fields, their expressions, the parameters compared with them, and whether
  // their values are unique; the columns as row values name them.
  std::vector<int> m_fields;
  std::vector<std::string> m_exprs;
  std::vector<std::string> m_columns;
  std::vector<std::string> m_params;
  bool m_unique = false;
  Anchor m_anchor = Anchor::Ends;
  std::vector<char> m_anchorRec;
  std::int64_t m_anchorPos = 0;
  // The anchor is the last row of a batch this cursor read, so it lies within the range.
  bool m_anchorInRange = false;
  std::vector<char> m_current; // the record last read
  std::int64_t m_currentPos = 0;
  bool m_hitEnd = false; // the last read ran off the end in its direction
  int m_rangeComponents = 0;
  std::vector<char> m_low, m_high;
  std::function<bool(const void*)> m_filter;
  std::vector<FieldTest> m_tests;
  std::vector<int> m_only; // the fields read, when not all of them
  // Read-ahead: rows already fetched in the current direction.
  bool m_batchForward = true;
  std::vector<std::pair<std::int64_t, std::vector<char>>> m_batch;
  std::size_t m_batchAt = 0;
  std::vector<std::vector<char>> m_spare;
  bool m_batchEnd = false;
  bool m_lastBatch = false; // the batch held is the last in its direction
  static constexpr int kMaxReadAhead = 1024;
  int m_batchSize = 64;
  int m_rowsAhead = 64;
};

// Reads the record after the cursor's (readNext) or before it (readPrevious) into `record`: true
// when one was read, false at the end of the file and false when the read failed, the failure
// then left in `failed`. A walk that writes afterwards must not take a failed read for the end of
// the file:   while (readNext(c, &rec, r)) ...;   if (!r) return r;
bool readNext(Cursor& c, void* record, DbResult& failed);
bool readPrevious(Cursor& c, void* record, DbResult& failed);

} // namespace ptl
