/*
 * Wraps one prepared SQLite statement. The constructor prepares the text. A statement left without
 * a handle, from a failed or empty text or from unprepared(), turns every bind, reset and finish
 * into a no-op, and its step() reports the prepare's code. Strings bound through bind() are
 * copied. Record text bound through bindField() is bound in place, so the record must outlive the
 * run. Results are read a column at a time, or a whole record at a time through readFields(),
 * which hands each column to putColumn with readers for text, real and integer.
 */
#include "platform/records/sqlite/statement.h"

#include <cstring>

namespace ptl::detail {

namespace {

// The bytes are copied rather than read through a cast pointer, so a field at any offset of the
// record is read without an alignment demand.
template <class T> T load(const void* record, std::size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) {
  // On failure SQLite leaves m_stmt null; m_rc keeps the prepare's code either way.
  m_rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr);
  if (!m_stmt)
    m_prepareRc = m_rc == SQLITE_OK ? SQLITE_MISUSE : m_rc; // an empty text prepares to nothing
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(m_stmt);
}

// Both codes become rc, so ok() is false at once and every later step() returns rc again.
void SqliteStatement::unprepared(int rc) {
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  m_rc = m_prepareRc = rc;
}

// Without a handle the driver's calls would dereference nothing: every call below is a no-op then,
// and step() gives the prepare's error.
void SqliteStatement::reset() {
  if (!m_stmt)
    return;
  // Resetting the run and then clearing the bindings leaves every parameter NULL until it is bound
  // again, so no value of a previous use reaches the next. m_rc goes back to OK so ok() holds.
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
  m_rc = SQLITE_OK;
}

// Unlike reset(), this keeps the bindings and m_rc, so ok() still tells how the run ended.
void SqliteStatement::finish() {
  if (m_stmt)
    sqlite3_reset(m_stmt);
}

void SqliteStatement::bind(int i, std::int64_t v) {
  if (m_stmt)
    sqlite3_bind_int64(m_stmt, i, v);
}

void SqliteStatement::bind(int i, double v) {
  if (m_stmt)
    sqlite3_bind_double(m_stmt, i, v);
}

void SqliteStatement::bind(int i, const std::string& v) {
  if (m_stmt)
    sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindField(int i, const FieldDesc& f, const void* record) {
  if (!m_stmt)
    return;
  const char* at = static_cast<const char*>(record) + f.offset;
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString: {
    // The view points into the record and is bound with SQLITE_STATIC. The record must stay alive
    // and unchanged until the statement is reset.
    std::string_view text = storedText(f, at);
    // A blank text is an empty one, never NULL (which a view of nothing would bind).
    sqlite3_bind_text(m_stmt, i, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
    return;
  }
  case FieldType::Decimal:
    sqlite3_bind_int64(m_stmt, i, load<std::int64_t>(record, f.offset));
    return;
  case FieldType::Byte:
    sqlite3_bind_int64(m_stmt, i, load<BYTE>(record, f.offset));
    return;
  case FieldType::Short:
    sqlite3_bind_int64(m_stmt, i, load<SHORT>(record, f.offset));
    return;
  case FieldType::UShort:
    sqlite3_bind_int64(m_stmt, i, load<USHORT>(record, f.offset));
    return;
  case FieldType::Long:
    sqlite3_bind_int64(m_stmt, i, load<LONG>(record, f.offset));
    return;
  case FieldType::ULong:
    sqlite3_bind_int64(m_stmt, i, load<ULONG>(record, f.offset));
    return;
  // The single-precision real is widened to double, the one real type SQLite binds.
  case FieldType::SReal:
    sqlite3_bind_double(m_stmt, i, static_cast<double>(load<SREAL>(record, f.offset)));
    return;
  case FieldType::Real:
    sqlite3_bind_double(m_stmt, i, load<REAL>(record, f.offset));
    return;
  }
}

// Gives true only while a row is ready. SQLITE_DONE and an error both give false, and ok() tells
// them apart.
bool SqliteStatement::step() {
  if (!m_stmt) {
    m_rc = m_prepareRc;
    return false;
  }
  m_rc = sqlite3_step(m_stmt);
  return m_rc == SQLITE_ROW;
}

std::int64_t SqliteStatement::columnInt(int i) const {
  return sqlite3_column_int64(m_stmt, i);
}

double SqliteStatement::columnReal(int i) const {
  return sqlite3_column_double(m_stmt, i);
}

// A NULL column gives a null pointer and reads as an empty string. The byte count is asked for
// after the text, so the length matches the text returned.
std::string SqliteStatement::columnText(int i) const {
  auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
  return t ? std::string(t, sqlite3_column_bytes(m_stmt, i)) : std::string();
}

namespace {

// One column of a row into its field: this runs for every field of every row a list or a total
// reads, so it goes straight into the record.
void readColumn(sqlite3_stmt* st, int col, const FileDesc& d, int field, char* rec) {
  putColumn(
      d, field, rec,
      [&] {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return std::string_view(text ? text : "", text ? sqlite3_column_bytes(st, col) : 0);
      },
      [&] { return sqlite3_column_double(st, col); },
      [&] { return std::int64_t{sqlite3_column_int64(st, col)}; });
}

} // namespace

// Columns are taken in order from firstColumn, so the select's column order must match. Without a
// list, column firstColumn+i fills field i. With a list, it fills field (*fields)[i]: fields {3,0}
// with firstColumn 1 put column 1 into field 3 and column 2 into field 0.
void SqliteStatement::readFields(const FileDesc& d, const std::vector<int>* fields, void* record,
                                 int firstColumn) const {
  char* rec = static_cast<char*>(record);
  if (!fields) {
    const int n = static_cast<int>(d.fields.size());
    for (int i = 0; i < n; ++i)
      readColumn(m_stmt, firstColumn + i, d, i, rec);
    return;
  }
  for (std::size_t i = 0; i < fields->size(); ++i)
    readColumn(m_stmt, firstColumn + static_cast<int>(i), d, (*fields)[i], rec);
}

} // namespace ptl::detail
