#pragma once
// Inside platform/records only: this process's hold on a store file, which nothing else it opens
// or closes can drop, and which a restore finds even when the data set's lock file was renamed
// away.
//
// SQLite's own locks are the system's record locks: closing any descriptor of the file in the
// process drops them all. The hold is a shared lock of the other kind (flock) on a descriptor of
// its own, which the system keeps until that descriptor itself is closed, and which shows in the
// system's list of locks (/proc/locks) under the store file's identity, where storeOpenElsewhere
// (set_replace.h) looks. One descriptor serves every connection of the process to one store file:
// it is opened by the first and closed only after the last has closed, so its closing never
// drops a lock SQLite still holds on the file.

#ifndef PTL_RECORDS_INSIDE
#error "the SQLite side of the stores is private to platform/records"
#endif

#include <sqlite3.h>

#include <memory>
#include <string>

namespace ptl::detail {

class StoreHold {
public:
  // The hold on the store file at `path`, shared with every other holder of the same file (by
  // device and inode). Taken after SQLite has opened the file, so that it exists. Null when the
  // file cannot be opened; the store then works as before, without the hold.
  static std::shared_ptr<StoreHold> take(const std::string& path);

  ~StoreHold();
  StoreHold(const StoreHold&) = delete;
  StoreHold& operator=(const StoreHold&) = delete;

private:
  StoreHold() = default;
  int m_fd = -1;
  unsigned long long m_device = 0;
  unsigned long long m_inode = 0;
};

// A connection of SQLite's own to a store file (a copy, a check), with the process's hold on the
// file, let go of once the connection has closed.
struct CloseHeld {
  std::shared_ptr<StoreHold> hold;
  void operator()(sqlite3* db) {
    sqlite3_close_v2(db);
    hold.reset();
  }
};
using HeldSqlite = std::unique_ptr<sqlite3, CloseHeld>;

// sqlite3_open_v2 of `path` into `out`, held as soon as it is open; SQLite's result code.
int openHeld(const std::string& path, int flags, HeldSqlite& out);

} // namespace ptl::detail
