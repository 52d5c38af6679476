/*
 * Reads a table's records in an order through SQL, a batch at a time. The order is a key's
 * components or the caller's fields, always ending with the record position `_pos`. Where reading
 * goes on is kept as an anchor: the ends of the file, a seek's key values, or a record at a
 * position. `fill` builds one or two SELECTs from the anchor, the range, the store's tests, the
 * order and a LIMIT, and then moves the anchor to the last row it read. `step` hands rows out of
 * that batch, refills it, turns round when the direction changes and applies the filter. Changing
 * the range or the tests calls `toStart`, so reading then begins again from the ends.
 */
#include "platform/records/cursor.h"

#include "platform/records/driver.h"

#include <algorithm>
#include <cstring>

namespace ptl {

using detail::quoteName;
using detail::Statement;

namespace {

// The error number shown with the end-of-file text.
constexpr int kNoMoreRecordsCode = 33;

// In `rangeWhere` only these columns are wrapped in the connection's `exactText`; number columns
// are compared as stored.
bool isText(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

} // namespace

// A negative key leaves `m_fields` empty, so the order is `_pos` alone: `seek` then acts like
// `toStart`, and `setRange` keeps no range.
Cursor::Cursor(Table& table, int key) : m_table(table) {
  if (key < 0)
    return;
  const KeyDesc& k = table.desc().keys[key];
  m_fields = k.components;
  // `m_exprs`, `m_columns` and `m_params` run parallel to `m_fields`, one entry per component;
  // `rowValue`, `params` and `fill` index them together.
  for (std::size_t c = 0; c < k.components.size(); ++c) {
    m_exprs.push_back(table.keyExpr(key, static_cast<int>(c)));
    m_columns.push_back(table.keyColumn(key, static_cast<int>(c)));
    m_params.push_back(table.keyParam(key, static_cast<int>(c)));
  }
  m_unique = k.unique;
}

// `m_unique` stays false here, so continuing after a record always first asks for the rows with
// equal values.
Cursor::Cursor(Table& table, std::vector<int> fields)
    : m_table(table), m_fields(std::move(fields)) {
  for (int f : m_fields) {
    m_exprs.push_back(table.fieldExpr(f));
    m_columns.push_back(table.fieldColumn(f));
    m_params.push_back(table.fieldParam(f));
  }
}

// For columns a and b with `components` 2 this gives "(a,b)". `components` must not exceed the
// number of order fields.
std::string Cursor::rowValue(int components) const {
  std::string s = "(";
  for (int c = 0; c < components; ++c)
    s += (c ? "," : "") + m_columns[c];
  return s + ")";
}

std::string Cursor::params(int components) const {
  std::string s = "(";
  for (int c = 0; c < components; ++c)
    s += (c ? "," : "") + m_params[c];
  return s + ")";
}

// Binds parameters `firstParam` up to `firstParam+components-1` from the record's order fields, in
// order.
void Cursor::bindFields(Statement& s, int firstParam, int components, const void* record) const {
  for (int c = 0; c < components; ++c)
    s.bindField(firstParam + c, m_table.desc().fields[m_fields[c]], record);
}

// The order fields are added because every query compares and sorts by them. Example: fields {5,2}
// with order {2,7} become {2,5,7}.
void Cursor::readOnly(std::vector<int> fields) {
  fields.insert(fields.end(), m_fields.begin(), m_fields.end());
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  m_only = std::move(fields);
  recycle();
  m_spare.clear(); // buffers of whole records would carry fields no longer read
  m_batchAt = 0;
  m_batchEnd = false;
  m_lastBatch = false;
}

// Resetting `m_rowsAhead` makes the first read from a fresh position a small one.
void Cursor::toStart() {
  m_rowsAhead = m_batchSize;
  m_anchor = Anchor::Ends;
  recycle();
  m_batchAt = 0;
  m_batchEnd = false;
  m_lastBatch = false;
  m_hitEnd = false;
}

void Cursor::seek(const void* record) {
  toStart();
  if (m_fields.empty())
    return;
  m_anchor = Anchor::AtValues;
  m_anchorRec.assign(static_cast<const char*>(record),
                     static_cast<const char*>(record) + m_table.desc().recordSize);
}

// `m_current` is set as well, so a turn or a `refresh` before the next read goes on from this
// record. The record is not known to lie in the range, so `fill` bounds both ends of it.
void Cursor::seekAfter(const void* record, std::int64_t position) {
  toStart();
  m_anchor = Anchor::AfterRecord;
  m_anchorRec.assign(static_cast<const char*>(record),
                     static_cast<const char*>(record) + m_table.desc().recordSize);
  m_anchorPos = position;
  m_anchorInRange = false;
  m_current = m_anchorRec;
  m_currentPos = position;
}

// With no record read yet, only the batch is dropped and the anchor is kept: after a `seek`, the
// next read runs that seek afresh.
void Cursor::refresh() {
  if (m_current.empty()) {
    recycle();
    m_batchAt = 0;
    m_batchEnd = false;
    m_lastBatch = false;
    return;
  }
  seekAfter(m_current.data(), m_currentPos);
}

// Both bound records are copied whole, `recordSize` bytes each, so the caller's buffers need not
// outlive the call.
void Cursor::setRange(int components, const void* low, const void* high) {
  m_rangeComponents = m_fields.empty() ? 0 : components;
  std::size_t n = m_table.desc().recordSize;
  if (m_rangeComponents > 0) {
    m_low.assign(static_cast<const char*>(low), static_cast<const char*>(low) + n);
    m_high.assign(static_cast<const char*>(high), static_cast<const char*>(high) + n);
  }
  toStart();
}

// `_pos` comes last, so rows with equal values keep record order. Example: expressions a and b
// read backward give " ORDER BY a DESC,b DESC,_pos DESC".
std::string Cursor::orderBy(bool forward) const {
  const char* dir = forward ? "" : " DESC";
  std::string o;
  for (const auto& e : m_exprs)
    o += e + dir + ",";
  return " ORDER BY " + o + "_pos" + dir;
}

// The placeholders go in this order: low values, high values, then one per test. `bindRange` must
// bind in the same order. `ops` is indexed by `Compare`, so the two must list the comparisons
// alike.
std::string Cursor::rangeWhere(Bound bound) const {
  std::string where;
  if (m_rangeComponents > 0) {
    const std::string rv = rowValue(m_rangeComponents);
    const std::string values = params(m_rangeComponents);
    if (bound != Bound::High)
      where += " AND " + rv + ">=" + values;
    if (bound != Bound::Low)
      where += " AND " + rv + "<=" + values;
  }
  for (const FieldTest& t : m_tests) {
    static const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    const FieldDesc& f = m_table.desc().fields[t.field];
    const std::string column = quoteName(f.name);
    const detail::Connection& c = m_table.connection();
    where += " AND " + (isText(f) ? c.exactText(column) : column) +
             ops[static_cast<int>(t.compare)] +
             (std::holds_alternative<double>(t.value) ? c.realParam() : "?");
  }
  return where;
}

// `param` is advanced in place, so the caller's numbering carries on past the range and the tests.
void Cursor::bindRange(Statement& s, int& param, Bound bound) const {
  if (m_rangeComponents > 0) {
    if (bound != Bound::High) {
      bindFields(s, param, m_rangeComponents, m_low.data());
      param += m_rangeComponents;
    }
    if (bound != Bound::Low) {
      bindFields(s, param, m_rangeComponents, m_high.data());
      param += m_rangeComponents;
    }
  }
  for (const FieldTest& t : m_tests) {
    if (auto* i = std::get_if<std::int64_t>(&t.value))
      s.bind(param++, *i);
    else if (auto* d = std::get_if<double>(&t.value))
      s.bind(param++, *d);
    else
      s.bind(param++, std::get<std::string>(t.value));
  }
}

void Cursor::setTests(std::vector<FieldTest> tests) {
  m_tests = std::move(tests);
  toStart();
}

DbResult Cursor::fill(bool forward) {
  recycle();
  m_batchAt = 0;
  m_batchForward = forward;
  const Table& t = m_table;
  std::string select = "SELECT _pos," + (m_only.empty() ? t.columnList() : t.columnList(m_only)) +
                       " FROM " + t.m_quoted;
  int n = static_cast<int>(m_fields.size());
  // Going on after a row of the range, the continuation bounds that end of it.
  const Bound bound = m_anchor != Anchor::AfterRecord || !m_anchorInRange ? Bound::Both
                      : forward                                             ? Bound::High
                                                                            : Bound::Low;
  // The equal-values query still needs both ends of the range; only the query for keys strictly
  // beyond uses `rest`.
  const std::string range = rangeWhere(Bound::Both);
  const std::string rest = rangeWhere(bound);
  // A long run in one direction reads ahead in growing batches; a fresh position starts small,
  // so a browse page costs one small read.
  int rows = m_rowsAhead;
  // With the default batch of 64, successive batches read 64, 128, 256, 512, then 1024 each time
  // after that.
  m_rowsAhead = std::min(m_rowsAhead * 2, std::max(m_batchSize, kMaxReadAhead));
  std::string limit = " LIMIT " + std::to_string(rows);

  auto run = [&](Statement& s) -> DbResult {
    while (s.step()) {
      // Rows read before lend their buffers: a long scan allocates nothing per row.
      std::vector<char> rec;
      // A reused buffer skips `clearRecord`; `readOnly` empties `m_spare`, so no buffer keeps
      // fields from a wider read.
      if (!m_spare.empty()) {
        rec = std::move(m_spare.back());
        m_spare.pop_back();
      } else {
        // The fields not read stay blank in every record this buffer carries.
        rec.resize(t.desc().recordSize);
        clearRecord(t.desc(), rec.data());
      }
      if (m_only.empty())
        t.readRow(s, rec.data());
      else
        t.readFields(s, rec.data(), m_only);
      m_batch.emplace_back(s.columnInt(0), std::move(rec));
    }
    if (s.ok())
      return DbResult::ok();
    // Rows read before the failure are dropped: a read tried again starts where this one did and
    // must not give them twice.
    DbResult failed = m_table.connection().lastError();
    recycle();
    return failed;
  };

  if (m_anchor == Anchor::Ends || (n == 0 && m_anchor == Anchor::AtValues)) {
    Statement& s =
        m_table.connection().prepare(select + " WHERE TRUE" + range + orderBy(forward) + limit);
    Statement::Scope scope(s);
    int p = 1;
    bindRange(s, p, Bound::Both);
    if (DbResult r = run(s); !r)
      return r;
  } else if (m_anchor == Anchor::AtValues) {
    // A seek reads forward from values >= the anchor's, or backward from values <= them.
    Statement& s =
        m_table.connection().prepare(select + " WHERE " + rowValue(n) + (forward ? ">=" : "<=") +
                                     params(n) + range + orderBy(forward) + limit);
    Statement::Scope scope(s);
    bindFields(s, 1, n, m_anchorRec.data());
    int p = 1 + n;
    bindRange(s, p, Bound::Both);
    if (DbResult r = run(s); !r)
      return r;
  } else { // AfterRecord
    const char* cmp = forward ? ">" : "<";
    // In record order a continuation is simply the positions beyond the anchor's.
    if (n == 0) {
      Statement& s = m_table.connection().prepare(select + " WHERE _pos" + cmp + "?" + range +
                                                  orderBy(forward) + limit);
      Statement::Scope scope(s);
      s.bind(1, m_anchorPos);
      int p = 2;
      bindRange(s, p, Bound::Both);
      if (DbResult r = run(s); !r)
        return r;
    } else {
      // Equal key values beyond the record's position first, then the keys beyond. Both are
      // ordered by the whole key, so the planner walks the key's index rather than the rows.
      if (!m_unique) {
        std::string eq;
        for (int c = 0; c < n; ++c)
          eq += m_exprs[c] + "=" + m_params[c] + " AND ";
        Statement& s = m_table.connection().prepare(select + " WHERE " + eq + "_pos" + cmp + "?" +
                                                    range + orderBy(forward) + limit);
        Statement::Scope scope(s);
        bindFields(s, 1, n, m_anchorRec.data());
        s.bind(n + 1, m_anchorPos);
        int p = n + 2;
        bindRange(s, p, Bound::Both);
        if (DbResult r = run(s); !r)
          return r;
      }
      // The second query runs only when the first left room under the limit. A unique key skips
      // the first query, because no other row shares the anchor's values.
      if (static_cast<int>(m_batch.size()) < rows) {
        Statement& s = m_table.connection().prepare(select + " WHERE " + rowValue(n) + cmp +
                                                    params(n) + rest + orderBy(forward) + limit);
        Statement::Scope scope(s);
        bindFields(s, 1, n, m_anchorRec.data());
        int p = 1 + n;
        bindRange(s, p, bound);
        if (DbResult r = run(s); !r)
          return r;
      }
    }
  }
  m_lastBatch = static_cast<int>(m_batch.size()) < rows;
  // Each query has its own LIMIT. Example: with `rows` 64, 40 equal rows and 64 beyond give 104,
  // cut to 64. The first rows kept come first in the order, and the anchor becomes the last row
  // kept.
  if (static_cast<int>(m_batch.size()) > rows)
    m_batch.resize(rows);
  m_batchEnd = m_batch.empty();
  // The next batch goes on after the last row read ahead.
  if (!m_batch.empty()) {
    m_anchor = Anchor::AfterRecord;
    m_anchorRec = m_batch.back().second;
    m_anchorPos = m_batch.back().first;
    m_anchorInRange = true;
  }
  return DbResult::ok();
}

DbResult Cursor::step(void* record, bool forward) {
  // Example: after `next` ran off the end, `previous` starts again from the ends and so gives the
  // last record.
  if (m_batchForward != forward && (!m_batch.empty() || m_batchEnd)) {
    // Turning round: go on from the record last handed out; after running off one end, the
    // other direction starts again from that end.
    if (m_hitEnd || m_current.empty())
      toStart();
    else
      seekAfter(m_current.data(), m_currentPos);
  }
  m_batchForward = forward;
  for (;;) {
    if (m_batchAt >= m_batch.size()) {
      // A short batch ends reading without another query.
      if (!m_batchEnd && m_lastBatch) {
        // The batch just used came back short of its limit: nothing lies beyond it, and
        // asking again would cost a read (two, after a record whose key has equals).
        recycle();
        m_batchAt = 0;
        m_batchEnd = true;
      } else if (!m_batchEnd) {
        if (DbResult r = fill(forward); !r)
          return r;
      }
      if (m_batch.empty() || m_batchEnd) {
        m_batchEnd = true;
        m_hitEnd = true;
        return {DbStatus::NotFound, "no more records", kNoMoreRecordsCode};
      }
    }
    // `m_current` moves even for rows the filter then rejects, so a turn or a `refresh` goes on
    // from there.
    auto& row = m_batch[m_batchAt++];
    m_current.assign(row.second.begin(), row.second.end());
    m_currentPos = row.first;
    m_hitEnd = false;
    if (m_filter && !m_filter(row.second.data()))
      continue;
    // Copies a whole stored record, `recordSize` bytes, so `record` must be that large.
    std::memcpy(record, row.second.data(), row.second.size());
    return DbResult::ok();
  }
}

// Moves the batch's buffers into `m_spare` so the next `fill` can reuse them.
void Cursor::recycle() {
  for (auto& row : m_batch)
    m_spare.push_back(std::move(row.second));
  m_batch.clear();
}

DbResult Cursor::next(void* record) {
  return step(record, true);
}
DbResult Cursor::previous(void* record) {
  return step(record, false);
}

namespace {

// At the end of the file `failed` is left untouched and keeps whatever the caller set; only
// another failure overwrites it.
bool readStep(Cursor& c, void* record, DbResult& failed, bool forward) {
  DbResult got = forward ? c.next(record) : c.previous(record);
  if (got)
    return true;
  if (got.status != DbStatus::NotFound)
    failed = got;
  return false;
}

} // namespace

bool readNext(Cursor& c, void* record, DbResult& failed) {
  return readStep(c, record, failed, true);
}

bool readPrevious(Cursor& c, void* record, DbResult& failed) {
  return readStep(c, record, failed, false);
}

} // namespace ptl
