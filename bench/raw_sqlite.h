#pragma once
// The raw SQLite baseline of the benchmarks: the data set's store opened directly, with the
// collation our no-case keys are declared with, so that a raw query orders rows as our keys do.

#include "platform/records/store.h"

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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

// The raw locator's page: `page` rows from `key` on (`down`) and a quarter page before it (`up`),
// both statements taking the key and the row count; every row taken out by `row`.
inline std::string rawPageAround(sqlite3_stmt* down, sqlite3_stmt* up, const std::string& key,
                                 int page, std::string (*row)(sqlite3_stmt*)) {
  std::string shown;
  for (sqlite3_stmt* st : {down, up}) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, st == down ? page : page / 4);
    while (sqlite3_step(st) == SQLITE_ROW)
      shown += row(st);
    sqlite3_reset(st);
  }
  return shown;
}

} // namespace bench
