#pragma once
// One connection to a directory's store, and its transactions and reads at one moment.

#include "platform/base/folder_place.h"
#include "platform/base/store_files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ptl {

// Unreachable: the server a data set is kept on cannot be reached, or the connection to it was
// lost; nothing was written, and the next use connects again. ReadOnly: a write to a store that can
// be read but not written. Damaged: a store file that is not a store of data at all (or whose first
// page is damaged), found when it is opened.
enum class DbStatus { Ok, NotFound, Duplicate, Busy, Missing, OldLayout, Error, ReadOnly, Damaged, Unreachable };

// What opening a folder without a store does: make a new, empty one, or refuse (Missing). Only a
// data set being made anew gets a store; one that has lost its store is restored, never made
// again empty beside its backups.
enum class MissingStore { Create, Refuse };

struct DbResult {
  DbStatus status = DbStatus::Ok;
  std::string text; // the driver's error text
  // The driver's number for the failure, shown with its text; callers go by the status.
  int code = 0;
  explicit operator bool() const { return status == DbStatus::Ok; }
  static DbResult ok() { return {}; }
};

class Database;

namespace detail {
class Connection;
class Statement;
Connection& connectionOf(Database& db);
} // namespace detail

// One connection to one directory's store. Not shared between threads at the same time.
class Database : public std::enable_shared_from_this<Database> {
public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the store of `directory`, making it when it is missing unless `missing` says Refuse.
  // The directory must exist. A store file is never kept on a network file system, where two
  // computers writing it damage it: such a folder is refused, saying why. A store whose folder or
  // file this program cannot write is opened for reading only: every write to it is refused as
  // ReadOnly, saying why (`probe` tells where the folder lies and whether it can be written;
  // unset, the file system is asked). A file that is not a store of data is refused as Damaged.
  static std::shared_ptr<Database> open(const std::string& directory, DbResult* result = nullptr,
                                        const FolderProbe& probe = {},
                                        MissingStore missing = MissingStore::Create);

  // A store of `directory` that could not be opened, for `why`: every use of it fails with that
  // reason, and it holds no tables. What was handed it reads and writes nothing, and says why.
  static std::shared_ptr<Database> unopened(const std::string& directory, DbResult why);

  const std::string& directory() const { return m_dir; }
  // Whether the store can be read but not written (see open).
  bool readOnly() const;
  // Why the last operation on this connection failed.
  DbResult lastError() const;

  // Transactions nest: the outermost holds the store for writing (waiting up to 2 s for another
  // connection to let go of it); inner ones can be rolled back alone.
  DbResult begin();
  DbResult commit();
  void rollback();
  int transactionDepth() const;
  // Counts the rollbacks of this connection. A table created inside a transaction that was rolled
  // back is gone again: whoever took a table to exist before the count changed asks afresh.
  std::uint64_t rollbacks() const;

  // A read at one moment: until the matching endRead(), every read through this connection sees
  // the store as it stood when the read began. What other connections commit meanwhile is not
  // seen, and they are not held up by it (the store's write-ahead log keeps the pages the read
  // still needs). Reads nest; one begun inside a write transaction joins it and sees what it has
  // written. While a read that began outside a transaction lasts, the connection writes nothing:
  // a transaction cannot begin and a write fails, both saying the data set is being read.
  DbResult beginRead();
  void endRead();
  bool readingAtOneMoment() const;

  std::vector<std::string> tableNames();

  // Gives the room that deleted records took back to the file system, so that a store that held
  // a great many records for a while (a scale file's rows) shrinks again. Done only outside a
  // transaction and a read at one moment (ok, doing nothing, inside one); nothing on a server,
  // which reclaims the room itself.
  DbResult giveBackSpace();

  // When another connection holds the store for longer than the wait, a transaction cannot begin
  // and a write outside a transaction cannot be made. The handler is then asked whether to try
  // again (true) or give up; without one, or when it says no, the operation fails as busy, with a
  // text that says the data set is in use.
  void setBusyHandler(std::function<bool()> handler);
  // How long a busy store is waited for before it counts as busy.
  void setBusyTimeout(int milliseconds);

private:
  friend detail::Connection& detail::connectionOf(Database& db);
  Database(std::string dir, std::unique_ptr<detail::Connection> connection);

  std::string m_dir;
  std::unique_ptr<detail::Connection> m_conn;
};

// An RAII transaction: rolled back when it goes out of scope without commit().
class Transaction {
public:
  explicit Transaction(Database& db) : m_db(&db) {
    m_result = db.begin();
    m_open = static_cast<bool>(m_result);
  }
  ~Transaction() {
    if (m_open)
      m_db->rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Whether BEGIN succeeded, and why not.
  const DbResult& began() const { return m_result; }
  DbResult commit() {
    if (!m_open)
      return {DbStatus::Error, "no open transaction", 0};
    m_open = false;
    return m_db->commit();
  }
  void rollback() {
    if (m_open) {
      m_open = false;
      m_db->rollback();
    }
  }

private:
  Database* m_db;
  DbResult m_result;
  bool m_open = false;
};

// An RAII read at one moment (Database::beginRead): a report or an export that reads a file in
// many batches sees one state of the store throughout. Ended when it goes out of scope.
class ReadTransaction {
public:
  explicit ReadTransaction(Database& db) : m_db(&db) {
    m_result = db.beginRead();
    m_open = static_cast<bool>(m_result);
  }
  ~ReadTransaction() { end(); }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

  // Whether the read began, and why not.
  const DbResult& began() const { return m_result; }
  Database& db() const { return *m_db; }
  void end() {
    if (m_open) {
      m_open = false;
      m_db->endRead();
    }
  }

private:
  Database* m_db;
  DbResult m_result;
  bool m_open = false;
};

} // namespace ptl
