#pragma once
// Inside platform/records only: one SQLite connection to a store, with its prepared statements,
// its transactions and its busy handling. Database is its face to the rest of the program.

#ifndef PTL_RECORDS_INSIDE
#error "the SQLite side of the stores is private to platform/records"
#endif

#include "platform/records/sqlite/statement.h"
#include "platform/records/record_changes.h"
#include "platform/records/store.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ptl::detail {

// What a refusal because another connection holds the store says.
inline constexpr const char* kInUseText = "the data set is in use";
// What a write says while its connection reads at one moment.
inline constexpr const char* kReadingText =
    "the data set is being read at one moment and cannot be written until the read ends";

// A table, column or index name as SQL names it.
std::string quoteName(const std::string& name);

// The collation of case-insensitive keys ("PTLNOCASE"); every connection that reads a store's
// indexes needs it.
void registerNoCase(sqlite3* db);

class Connection {
public:
  // Opens (creating when missing) the store file `path`.
  static std::unique_ptr<Connection> open(const std::string& path, DbResult* result);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Cached prepared statement for this text; reset and cleared of bindings. A text that does not
  // prepare (its table is not there, say) is not cached: the statement returned then steps to its
  // error, and the next prepare of the text tries afresh.
  Statement& prepare(const std::string& sql);
  DbResult exec(const std::string& sql);
  DbResult lastError() const;
  std::int64_t lastInsertPosition() const { return sqlite3_last_insert_rowid(m_db); }
  std::int64_t changes() const { return sqlite3_changes64(m_db); }

  DbResult begin();
  DbResult commit();
  void rollback();
  int depth() const { return m_depth; }
  std::uint64_t rollbacks() const { return m_rollbacks; }

  // A read at one moment (see Database::beginRead). Reads nest; inside a write transaction they
  // join it.
  DbResult beginRead();
  void endRead();
  bool readingAtOneMoment() const { return m_readOpen; }

  void setBusyHandler(std::function<bool()> handler) { m_busyHandler = std::move(handler); }
  void setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }
  // Calls `tick` every `instructions` steps of the driver while statements run; false from it
  // interrupts the statement running. An empty tick removes the handler.
  void setProgressHandler(int instructions, std::function<bool()> tick);
  // Steps a statement that writes; a write outside a transaction that finds the store busy is
  // offered to the busy handler and made again when it says so.
  void stepWrite(Statement& s);

  std::vector<std::string> tableNames();

  // The records changed (see setChangeListener): noted after each write that succeeded, told
  // when they are committed, forgotten when rolled back.
  void noteChange(RecordChange change);
  void setChangeListener(std::function<void(const std::vector<RecordChange>&)> listener) {
    m_changeListener = std::move(listener);
  }

  // The texts of the statements this connection keeps prepared, and the plan the driver chose
  // for one of them (a line a step of it).
  std::vector<std::string> preparedTexts() const;
  std::vector<std::string> queryPlan(const std::string& sql);

private:
  Connection() = default;
  bool retryWhenBusy(int rc);

  sqlite3* m_db = nullptr;
  std::map<std::string, std::unique_ptr<Statement>> m_statements;
  // What prepare() hands out for a text that failed; it lives as long as the connection, so a
  // caller holding it never holds a dangling statement.
  std::unique_ptr<Statement> m_unprepared;
  int m_depth = 0;
  std::uint64_t m_rollbacks = 0;
  int m_reads = 0;         // read guards open on this connection
  bool m_readOpen = false; // the outermost of them began a read transaction of its own
  std::function<bool()> m_busyHandler;
  std::function<bool()> m_progress;
  std::function<void(const std::vector<RecordChange>&)> m_changeListener;
  // The changes not yet committed, one list per open transaction level (outermost first).
  std::vector<std::vector<RecordChange>> m_pending;
};

// The connection behind a store.
Connection& connectionOf(Database& db);

} // namespace ptl::detail
