#pragma once
// Inside platform/records only: one SQLite connection to a folder's store file, with its prepared
// statements, its transactions and its busy handling.

#ifndef PTL_RECORDS_INSIDE
#error "the SQLite side of the stores is private to platform/records"
#endif

#include "platform/base/store_files.h"
#include "platform/records/driver.h"
#include "platform/records/sqlite/statement.h"
#include "platform/records/sqlite/store_hold.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ptl::detail {

// The collation of case-insensitive keys ("PTLNOCASE"); every connection that reads a store's
// indexes needs it.
void registerNoCase(sqlite3* db);

class SqliteConnection final : public Connection {
public:
  // How a store file is opened.
  struct Opening {
    bool create = true;    // a missing file is made
    bool readOnly = false; // read, never written: every write is refused, saying why
    // Read-only in a folder where no file can be made: the store's log cannot be shared with a
    // writer, and nobody can be writing the store there.
    bool folderWritable = true;
  };
  // Opens the store file `path`.
  static std::unique_ptr<SqliteConnection> open(const std::string& path, DbResult* result,
                                                const Opening& how);
  // Whether every write is refused.
  bool readOnly() const { return m_readOnly; }
  ~SqliteConnection() override;

  SqliteStatement& prepare(const std::string& sql) override;
  DbResult exec(const std::string& sql) override;
  DbResult lastError() const override;
  std::int64_t changes() const override { return sqlite3_changes64(m_db); }
  void stepWrite(Statement& s) override;
  std::int64_t insertedPosition(Statement&) const override {
    return sqlite3_last_insert_rowid(m_db);
  }
  // One statement numbers its records one after the other, each after the highest number the
  // table ever held (AUTOINCREMENT): the last one's ends the run.
  void insertedPositions(Statement&, std::size_t count,
                         const std::function<void(std::int64_t)>& take) const override {
    const std::int64_t first =
        sqlite3_last_insert_rowid(m_db) - static_cast<std::int64_t>(count) + 1;
    for (std::size_t i = 0; i < count; ++i)
      take(first + static_cast<std::int64_t>(i));
  }

  void setBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(m_db, milliseconds); }
  // Calls `tick` every `instructions` steps of the driver.
  void setProgressHandler(int instructions, std::function<bool()> tick) override;

  std::vector<std::string> tableNames() override;
  DbResult findTable(const std::string& table) override;
  std::vector<std::string> columnNames(const std::string& table) override;
  std::vector<std::string> keyIndexNames(const std::string& table) override;
  std::int64_t bytesUsed(const std::string& table) override;
  DbResult checkTable(const std::string& table, std::vector<std::string>& problems) override;
  // The table's own row number carries on after the highest one by itself.
  DbResult positionsCopied(const std::string&) override { return DbResult::ok(); }

  std::string positionColumn() const override { return "_pos INTEGER PRIMARY KEY AUTOINCREMENT"; }
  std::string columnType(const FieldDesc& f, bool noCase) const override;
  // A case-insensitive column compares by its own collation; a key that minds case over it says
  // so. Row-value seeks use an index only when the index and the comparison agree on it.
  std::string orderExpr(const std::string& column, bool foldCase, bool noCase) const override {
    return !foldCase && noCase ? column + " COLLATE BINARY" : column;
  }
  std::string orderParam(bool foldCase, bool noCase) const override {
    return !foldCase && noCase ? "? COLLATE BINARY" : "?";
  }
  std::string rowValueColumn(const std::string& column, bool) const override { return column; }
  std::string exactText(const std::string& column) const override {
    return column + " COLLATE BINARY";
  }
  std::string realParam() const override { return "?"; }
  // Every index ends with the row number already.
  bool positionEndsIndexes() const override { return false; }
  // A record read or written costs no round trip here.
  int recordsPerStatement(int) const override { return 1; }
  // A statement's start and end outweigh a record's own work in a batch of inserts; a few hundred
  // records a statement keep its values within the driver's limit and its text small.
  int insertsPerStatement(int values) const override {
    return std::clamp(kMostValues / std::max(1, values), 1, 256);
  }
  bool takesBackParts() const override { return true; }
  std::string typedParam(FieldType) const override { return "?"; }
  std::string insertSuffix() const override { return ""; }
  std::string rebuildIndexSql(const std::string& index) const override {
    return "REINDEX " + index;
  }
  DbResult giveBackSpace() override;

  sqlite3* handle() const { return m_db; }

  // The texts of the statements this connection keeps prepared, and the plan the driver chose
  // for one of them (a line a step of it).
  std::vector<std::string> preparedTexts() const;
  std::vector<std::string> queryPlan(const std::string& sql);

private:
  DbResult writeRefusal() const override;
  DbResult startWriting() override;
  DbResult startReading() override;
  void readEnding() override;

  SqliteConnection() = default;
  // The values one statement may carry (the driver's default limit).
  static constexpr int kMostValues = 32766;
  // A statement that found the store busy is tried again as a transaction would be.
  bool retryWhenBusy(int rc);

  sqlite3* m_db = nullptr;
  std::map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
  // What prepare() hands out for a text that failed; it lives as long as the connection, so a
  // caller holding it never holds a dangling statement.
  std::unique_ptr<SqliteStatement> m_unprepared;
  bool m_readOnly = false; // opened for reading only (see Opening)
  std::function<bool()> m_progress;
  // The gate refuses the store's files under any name while it is open.
  std::unique_ptr<HeldStoreFile> m_held;
  // The process's hold on the store file, let go of after the connection has closed.
  std::shared_ptr<StoreHold> m_hold;
};

// The SQLite connection behind a store; null when the store is not kept by SQLite.
SqliteConnection* sqliteOf(Database& db);

} // namespace ptl::detail
