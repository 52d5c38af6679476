#include "platform/records/snapshot.h"

#include "platform/records/sqlite/connection.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace ptl {

namespace {

constexpr int kSnapshotBusyMs = 5000;

using DbHandle = detail::HeldSqlite;

DbResult failure(sqlite3* db, int rc) {
  return {rc == SQLITE_BUSY ? DbStatus::Busy : DbStatus::Error,
          db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

// Why copying the pages failed. The copying leaves its error in neither connection's message
// (the store's says "not an error"): its code tells it, in the system's words where the system
// gave them, so that a full disk says "No space left on device".
DbResult copyFailure(sqlite3* from, sqlite3* to, int rc) {
  std::string text = sqlite3_errstr(rc);
  if ((rc & 0xff) == SQLITE_FULL) {
    text = std::strerror(ENOSPC);
  } else if ((rc & 0xff) == SQLITE_IOERR) {
    for (sqlite3* db : {to, from})
      if (const int error = sqlite3_system_errno(db); error != 0) {
        text = std::strerror(error);
        break;
      }
  }
  return {rc == SQLITE_BUSY ? DbStatus::Busy : DbStatus::Error, text, rc};
}

DbResult openHandle(const std::string& path, int flags, DbHandle& out) {
  const int rc = detail::openHeld(path, flags, out);
  if (rc != SQLITE_OK)
    return failure(out.get(), rc);
  sqlite3_busy_timeout(out.get(), kSnapshotBusyMs);
  return DbResult::ok();
}

// The one number that `sql` reads, with `text` bound to its parameter when given.
DbResult readNumber(sqlite3* db, const std::string& sql, const std::string* text,
                    std::int64_t& value) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  if (rc == SQLITE_OK && text)
    rc = sqlite3_bind_text(raw, 1, text->c_str(), -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK)
    rc = sqlite3_step(raw);
  if (rc != SQLITE_ROW)
    return failure(db, rc);
  value = sqlite3_column_int64(raw, 0);
  return DbResult::ok();
}

// The records of `table` in the store `db`; 0 when it has no such table.
DbResult countRecords(sqlite3* db, const std::string& table, std::int64_t& count) {
  count = 0;
  std::int64_t tables = 0;
  DbResult r = readNumber(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1",
                          &table, tables);
  if (!r || tables == 0)
    return r;
  return readNumber(db, "SELECT count(*) FROM " + detail::quoteName(table), nullptr, count);
}

// Makes the copy `file` a single file again, with no journal beside it.
DbResult travelAlone(const std::string& file) {
  DbHandle copy;
  DbResult r = openHandle(file, SQLITE_OPEN_READWRITE, copy);
  if (!r)
    return r;
  char* error = nullptr;
  const int rc = sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    r = {DbStatus::Error, error ? error : sqlite3_errstr(rc), rc};
    sqlite3_free(error);
  }
  return r;
}

} // namespace

DbResult snapshotStore(const std::string& directory, const std::string& file,
                       const std::string& table, std::int64_t& count,
                       const std::function<DbResult(Database& copy)>& amend) {
  namespace fs = std::filesystem;
  DbResult r = snapshotStore(directory, file, table, count);
  if (!r || !amend)
    return r;
  const fs::path copy(file);
  if (copy.filename() != kStoreFileName) {
    r = {DbStatus::Error, file + " is not named as a store file is", 0};
  } else {
    // Opened as any store is, and closed again (its log written into it) before it is handed on.
    const std::string folder = copy.has_parent_path() ? copy.parent_path().string() : ".";
    DbResult opened;
    if (auto db = Database::open(folder, &opened, {}, MissingStore::Refuse))
      r = amend(*db);
    else
      r = opened;
    if (r)
      r = travelAlone(file);
  }
  if (!r) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
      fs::remove(file + suffix, ec);
  }
  return r;
}

DbResult snapshotStore(const std::string& directory, const std::string& file,
                       const std::string& table, std::int64_t& count) {
  count = 0;
  DbResult r = snapshotStore(directory, file);
  if (!r)
    return r;
  // Counted in the copy itself, which holds exactly what one read transaction of the live
  // store saw.
  DbHandle copy;
  r = openHandle(file, SQLITE_OPEN_READONLY, copy);
  if (r)
    r = countRecords(copy.get(), table, count);
  if (!r) {
    copy.reset();
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  return r;
}

DbResult snapshotStore(const std::string& directory, const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(directory.empty() ? "." : directory) / kStoreFileName;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec))
    return {DbStatus::Missing, "the folder " + directory + " holds no store", 0};
  // Reading a store on a network file system is no safer than writing it: its log is not seen.
  if (const FolderPlace place = probeFolder(directory.empty() ? "." : directory); place.network)
    return {DbStatus::Error, networkFolderReason(directory, place), 0};
  fs::remove(file, ec);

  DbHandle from, to;
  // Read-only, so the copy can never change the live store.
  if (DbResult r = openHandle(source.string(), SQLITE_OPEN_READONLY, from); !r)
    return r;
  if (DbResult r = openHandle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, to); !r)
    return r;
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!backup)
    return failure(to.get(), sqlite3_errcode(to.get()));
  // All pages in one step: one read transaction, so the copy is of one moment.
  int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    DbResult r = copyFailure(from.get(), to.get(), rc);
    to.reset();
    fs::remove(file, ec);
    return r;
  }
  // The copy travels alone: a rollback journal needs no file beside it, unlike the live WAL.
  char* error = nullptr;
  rc = sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    DbResult r{DbStatus::Error, error ? error : sqlite3_errstr(rc), rc};
    sqlite3_free(error);
    to.reset();
    fs::remove(file, ec);
    return r;
  }
  return DbResult::ok();
}

} // namespace ptl
