#pragma once
// The raw SQLite baseline of the benchmarks: the data set's store opened directly, with the
// collation our no-case keys are declared with, so that a raw query orders rows as our keys do.

#include "platform/records/store.h"

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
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

} // namespace bench
