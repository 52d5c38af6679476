#pragma once
// Record files. Every directory that holds data files has one store, "pastrel.db"; a file's disk
// name picks the directory (its store) and the table. Database, Table, Cursor, Transaction and
// ReadTransaction are the only way in: SQL, the driver's handles and its result codes stay inside
// this folder, so that another driver (a server, for yards with several machines on one data
// set) can take SQLite's place behind them. Values always travel as bound parameters.

#include "platform/base/folder_place.h"
#include "platform/base/store_files.h"
#include "platform/records/descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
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

// One data file's table in a store: created from its descriptor, read and written by position
// (the record's stable row number) and by key.
class Table {
public:
  Table(std::shared_ptr<Database> db, const FileDesc& desc, std::string tableName);

  const FileDesc& desc() const { return *m_desc; }
  Database& db() const { return *m_db; }
  const std::string& name() const { return m_name; }

  // Whether the table is there, and whether its stored layout is the descriptor's.
  DbResult check();
  // Creates the table with its key indexes and records its layout. A table another connection
  // made meanwhile is taken as it is (check() tells whether its layout is the descriptor's).
  DbResult create();
  // Brings a table stored in an older layout to the descriptor's, keeping every record: fields are
  // matched by name, added fields get blank values, widened fields keep theirs. All or nothing: a
  // failure (say, values that collide under a new unique key) leaves the old table as it was.
  // A missing table is created. `converted` tells whether an old table was converted.
  DbResult upgrade(bool* converted = nullptr);
  // The stored layout of the table (signature, version), or nullopt when none is recorded.
  std::optional<std::pair<std::string, int>> storedLayout();

  DbResult insert(const void* record, std::int64_t* position = nullptr);
  // Inserts the records, all or none: one refused leaves the table (and the transaction the
  // insert was made in) as it was. Where the store gains by it, several go in one statement.
  DbResult insertAll(const std::vector<const void*>& records);
  DbResult update(std::int64_t position, const void* record);
  DbResult remove(std::int64_t position);
  DbResult read(std::int64_t position, void* record);
  // The first record (in key order, then position) whose key values equal those in `record`.
  DbResult fetch(int key, void* record, std::int64_t* position = nullptr);
  // The first record of a key whose first `components` values equal those in `values`.
  DbResult fetchPrefix(int key, int components, const void* values, void* record,
                       std::int64_t* position = nullptr);
  // Which unique key the record's values collide with (excluding the record at `self`), or -1.
  int duplicateKey(const void* record, std::int64_t self = 0);
  std::int64_t count();
  // The number of records, counted no further than `limit`: whether a file is small, without
  // reading a large one through.
  std::int64_t countUpTo(std::int64_t limit);
  // The bytes the table and its key indexes take in the store (the record count times the record
  // length where the driver cannot tell).
  std::int64_t bytesUsed();
  DbResult removeAll();
  // Highest stored value of a numeric field (0 when the file is empty).
  std::int64_t maxValue(int field);

  // Rebuilds every key of the table from its records, key by key, then checks the table and its
  // keys, all in one write transaction: other connections go on reading the file as it was, but
  // none can write to the store until the rebuild ends. A store that another connection holds
  // for writing beyond the wait is refused as busy before anything starts. A rebuild that is
  // stopped or fails (values that collide under a unique key, a failed check) changes nothing.
  struct RebuildStep {
    int key = 0;           // the key being rebuilt (its number in the descriptor)
    int keysDone = 0;      // keys already rebuilt
    bool starting = false; // the key's rebuild begins; otherwise it is under way
  };
  // `progress` is told as each key begins and every so often while it is rebuilt; false from it
  // stops the rebuild (the result then says "stopped").
  DbResult rebuildKeys(const std::function<bool(const RebuildStep&)>& progress = {});

private:
  friend class Cursor;
  detail::Connection& connection() const { return detail::connectionOf(*m_db); }
  std::string columnList() const { return m_columns; }
  std::string columnList(const std::vector<int>& fields) const;
  // A key's component as the key orders and compares it, and the parameter compared with it.
  std::string keyExpr(int key, int component) const;
  std::string keyParam(int key, int component) const;
  bool foldsCase(int key, int component) const;
  // A key's component, and a field, as a row value names it: the driver's seek on the key's
  // index is kept only when the column is named as the index names it, the comparison's rules
  // going on the bound values (see Connection::rowValueColumn).
  std::string keyColumn(int key, int component) const;
  std::string fieldColumn(int field) const;
  // A field as its column's keys order it, and the parameter compared with it.
  std::string fieldExpr(int field) const;
  std::string fieldParam(int field) const;
  void readRow(detail::Statement& s, void* record, int firstColumn = 1) const;
  // Reads the columns of `fields` only, in that order; the record's other fields are untouched.
  void readFields(detail::Statement& s, void* record, const std::vector<int>& fields,
                  int firstColumn = 1) const;
  void bindKey(detail::Statement& s, int firstParam, int key, int components,
               const void* record) const;
  void bindRecord(detail::Statement& s, const void* record, int firstParam = 1) const;
  // insertAll one record at a time.
  DbResult insertEach(const std::vector<const void*>& records);
  DbResult fail(DbStatus st = DbStatus::Error) const;

  std::shared_ptr<Database> m_db;
  const FileDesc* m_desc;
  std::string m_name;
  std::string m_quoted;
  std::string m_columns;
  // Text columns that a case-insensitive key uses compare without regard to case by default, so
  // that row-value seeks on their keys can use the index.
  std::vector<bool> m_noCaseColumn;
  // The statements of the accesses made record by record, kept by the connection; the fetches by
  // key and number of components.
  detail::Statement* m_insert = nullptr;
  detail::Statement* m_update = nullptr;
  detail::Statement* m_remove = nullptr;
  detail::Statement* m_read = nullptr;
  std::vector<std::vector<detail::Statement*>> m_fetch;
};

// A field compared with a constant, for the store to test as it reads. Texts compare byte by byte
// without trailing spaces, numbers by value (a decimal's constant in its unscaled units, so
// fractions beyond its places compare exactly as a double).
struct FieldTest {
  enum class Compare { Eq, Ne, Lt, Le, Gt, Ge };
  int field = 0;
  Compare compare = Compare::Eq;
  // Texts for text fields; int64 or double (scaled like the field's stored value) for numbers.
  std::variant<std::int64_t, double, std::string> value;
};

// Key-ordered (or record-ordered, key -1) reading with read-ahead batches.
class Cursor {
public:
  Cursor(Table& table, int key);
  // An order of the caller's choosing over fields that no key has (a list re-sorted by a column):
  // the fields in turn, then the record position.
  Cursor(Table& table, std::vector<int> fields);

  // At the ends of the file: next() gives the first record, previous() the last.
  void toStart();
  // next() gives the first record whose key is >= the key values in `record`; previous() the last
  // one <= them.
  void seek(const void* record);
  // Continue after the record at `position` whose key values are in `record` (a RESET to a read
  // record).
  void seekAfter(const void* record, std::int64_t position);

  // Restricts reading to records whose first `components` key values lie between those of `low` and
  // `high` (inclusive). components 0 removes the range.
  void setRange(int components, const void* low, const void* high);
  // Skips records for which it returns false.
  void setFilter(std::function<bool(const void*)> filter) { m_filter = std::move(filter); }
  // Records that fail any of these tests are passed over by the store itself, before the filter
  // sees them. Empty: none.
  void setTests(std::vector<FieldTest> tests);
  // Reads only these fields (and those of the order) from the file; the other fields of the
  // records it gives are blank. A filter may look at these fields only. For long scans that need
  // a few fields of wide records.
  void readOnly(std::vector<int> fields);

  // After the file was written: go on from the record last read, reading afresh.
  void refresh();

  DbResult next(void* record);
  DbResult previous(void* record);
  std::int64_t position() const { return m_currentPos; }
  void setBatch(int rows) { m_batchSize = m_rowsAhead = rows; }

private:
  enum class Anchor { Ends, AtValues, AfterRecord };
  DbResult step(void* record, bool forward);
  DbResult fill(bool forward);
  std::string orderBy(bool forward) const;
  // The range and the store's tests. `after` says which end of the range a continuation of the
  // read (forward: after its last row; backward: before it) already bounds: that end is left
  // out, so the driver seeks on the continuation rather than on the range's start.
  enum class Bound { Both, High, Low };
  std::string rangeWhere(Bound bound) const;
  // The first `components` order fields as a row value, and as many bound values.
  std::string rowValue(int components) const;
  std::string params(int components) const;
  void recycle();
  void bindFields(detail::Statement& s, int firstParam, int components, const void* record) const;
  void bindRange(detail::Statement& s, int& param, Bound bound) const;

  Table& m_table;
  // The order: its fields, their expressions, the parameters compared with them, and whether
  // their values are unique; the columns as row values name them.
  std::vector<int> m_fields;
  std::vector<std::string> m_exprs;
  std::vector<std::string> m_columns;
  std::vector<std::string> m_params;
  bool m_unique = false;
  Anchor m_anchor = Anchor::Ends;
  std::vector<char> m_anchorRec;
  std::int64_t m_anchorPos = 0;
  // The anchor is the last row of a batch this cursor read, so it lies within the range.
  bool m_anchorInRange = false;
  std::vector<char> m_current; // the record last read
  std::int64_t m_currentPos = 0;
  bool m_hitEnd = false; // the last read ran off the end in its direction
  int m_rangeComponents = 0;
  std::vector<char> m_low, m_high;
  std::function<bool(const void*)> m_filter;
  std::vector<FieldTest> m_tests;
  std::vector<int> m_only; // the fields read, when not all of them
  // Read-ahead: rows already fetched in the current direction.
  bool m_batchForward = true;
  std::vector<std::pair<std::int64_t, std::vector<char>>> m_batch;
  std::size_t m_batchAt = 0;
  std::vector<std::vector<char>> m_spare;
  bool m_batchEnd = false;
  bool m_lastBatch = false; // the batch held is the last in its direction
  static constexpr int kMaxReadAhead = 1024;
  int m_batchSize = 64;
  int m_rowsAhead = 64;
};

// Case-insensitive comparison used by keys that ignore case: folds ASCII and the accented Latin
// letters, ignores trailing spaces.
int compareNoCase(std::string_view a, std::string_view b);

} // namespace ptl
