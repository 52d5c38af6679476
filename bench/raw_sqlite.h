#pragma once
// The raw SQLite baseline of the benchmarks: the data set's store opened directly, with the
// collation our no-case keys are declared with, so that a raw query orders rows as our keys do.

#include "platform/records/store.h"

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

inline int collateNoCase(void*, int la, const void* a, int lb, const void* b) {
  return ptl::compareNoCase({static_cast<const char*>(a), static_cast<std::size_t>(la)},
                            {static_cast<const char*>(b), static_cast<std::size_t>(lb)});
}

inline sqlite3* openRawStore(const std::filesystem::path& file,
                             int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  sqlite3_create_collation(db, "PTLNOCASE", SQLITE_UTF8, nullptr, collateNoCase);
  return db;
}

// Every column of a row taken out, as a list row reads its whole record.
inline std::string rawListRow(sqlite3_stmt* st) {
  std::string out;
  for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
      out += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    else
      out += static_cast<char>(sqlite3_column_int64(st, c) & 0x3f);
  }
  return out;
}

// Every column of a row taken out as text, as the table browser shows every field.
inline std::string rawTextRow(sqlite3_stmt* st) {
  std::string out;
  for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
    const unsigned char* t = sqlite3_column_text(st, c);
    if (t)
      out += reinterpret_cast<const char*>(t);
  }
  return out;
}

// The rows of `sql`, its numbered parameters bound to `values` in turn, each taken out by `row`.
inline std::string rawRows(sqlite3* db, const char* sql, std::initializer_list<int> values,
                           std::string (*row)(sqlite3_stmt*)) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int n = 0;
  for (int v : values)
    sqlite3_bind_int(st, ++n, v);
  std::string shown;
  while (sqlite3_step(st) == SQLITE_ROW)
    shown += row(st);
  sqlite3_finalize(st);
  return shown;
}

// The raw locator: `page` rows from a key on and a quarter page before it, in the order of the
// key's column and then `more` columns; every row taken out by `row`.
class RawLocator {
public:
  RawLocator(sqlite3* db, const std::string& select, const std::string& column,
             std::initializer_list<const char*> more, std::string (*row)(sqlite3_stmt*))
      : m_row(row) {
    std::string ascending = column, descending = column + " DESC";
    for (const char* c : more) {
      ascending += std::string(", ") + c;
      descending += std::string(", ") + c + " DESC";
    }
    sqlite3_prepare_v2(
        db, (select + " WHERE " + column + " >= ? ORDER BY " + ascending + " LIMIT ?").c_str(), -1,
        &m_down, nullptr);
    sqlite3_prepare_v2(
        db, (select + " WHERE " + column + " < ? ORDER BY " + descending + " LIMIT ?").c_str(), -1,
        &m_up, nullptr);
  }
  RawLocator(const RawLocator&) = delete;
  RawLocator& operator=(const RawLocator&) = delete;
  ~RawLocator() {
    sqlite3_finalize(m_down);
    sqlite3_finalize(m_up);
  }

  std::string pageAround(const std::string& key, int page) {
    std::string shown;
    for (sqlite3_stmt* st : {m_down, m_up}) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 2, st == m_down ? page : page / 4);
      while (sqlite3_step(st) == SQLITE_ROW)
        shown += m_row(st);
      sqlite3_reset(st);
    }
    return shown;
  }

private:
  sqlite3_stmt* m_down = nullptr;
  sqlite3_stmt* m_up = nullptr;
  std::string (*m_row)(sqlite3_stmt*);
};

} // namespace bench
