#pragma once
// Inside platform/records only: what the store asks of a driver. One connection to a store, with
// its prepared statements, its transactions and its busy handling, and the few pieces of SQL in
// which the drivers differ. SQLite (sqlite/) keeps a folder's store in a file; PostgreSQL
// (postgres/) keeps a data set's store in a schema on a server. Database, Table and Cursor speak
// to either through this face alone.

#ifndef PTL_RECORDS_INSIDE
#error "the drivers of the stores are private to platform/records"
#endif

#include "platform/base/message_texts.h"
#include "platform/records/record_changes.h"
#include "platform/records/store.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl::detail {

// What a refusal because another connection holds the store says.
inline constexpr const char* kInUseText = "the data set is in use";
// What a write says while its connection reads at one moment.
inline constexpr const char* kReadingText =
    "the data set is being read at one moment and cannot be written until the read ends";
// What a write to a store that can be read but not written says, in the user's language.
inline std::string readOnlyText() {
  return userText("the data set can be read but not saved: its folder or store file cannot be "
                  "written");
}
// What a store file the disk refused to read or write says (the file made read-only or taken
// away under the program, a full or failing disk), in the user's language.
inline std::string diskRefusedText() {
  return userText("the disk refused to read or write the data set's store file (the file was made "
                  "read-only or taken away, or the disk is full or failing)");
}
// The number a stopped statement gives with its text (the file driver's own).
inline constexpr int kStoppedCode = 9;

// A table, column or index name as SQL names it.
std::string quoteName(const std::string& name);

// One prepared statement, reset when its user is done. Parameters are written "?" and numbered
// from 1 in the order they stand; columns are numbered from 0.
class Statement {
public:
  virtual ~Statement() = default;

  // Whether the statement was prepared. One that was not takes no bindings and steps to the
  // error of its failed prepare.
  virtual bool valid() const = 0;
  // Resets the statement when the scope ends: a statement left stepping would hold its read
  // snapshot open, and the connection would not see other connections' writes.
  class Scope {
  public:
    explicit Scope(Statement& s) : m_s(s) {}
    ~Scope() { m_s.finish(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Statement& m_s;
  };
  // Ends a run, keeping the bindings.
  virtual void finish() = 0;
  // Ends a run and clears the bindings.
  virtual void reset() = 0;
  virtual void bind(int i, std::int64_t v) = 0;
  virtual void bind(int i, double v) = 0;
  virtual void bind(int i, const std::string& v) = 0;
  // One field of a record. The record must stay as it is until the statement's last step.
  virtual void bindField(int i, const FieldDesc& f, const void* record) = 0;
  // true while a row is available; false at the end (check ok()).
  virtual bool step() = 0;
  virtual bool ok() const = 0;
  virtual std::int64_t columnInt(int i) const = 0;
  virtual double columnReal(int i) const = 0;
  virtual std::string columnText(int i) const = 0;
  // Reads the row's columns from `firstColumn` on into the fields `fields` of `record`, in that
  // order (every field of the descriptor when null); the other fields are left as they are.
  virtual void readFields(const FileDesc& d, const std::vector<int>* fields, void* record,
                          int firstColumn) const = 0;
};

// What the text field `f` at `at` in its record holds, without the blanks after it: a text its
// whole width, a C string up to its NUL.
inline std::string_view storedText(const FieldDesc& f, const char* at) {
  return clipped(
      std::string_view(at, f.type == FieldType::String ? f.width : strnlen(at, f.width + 1u)));
}

// Puts a column of a row in `field` of `record`, as the field keeps its value: a text cut at a
// whole character and padded as its kind pads, a real as a float or a double, a decimal's scaled
// number as it stands. Whole numbers go through setField, which checks them against the field's
// range. The column is read the one way its field needs: text() (a string_view valid for the call),
// real() or whole().
template <class Text, class Real, class Whole>
void putColumn(const FileDesc& d, int field, char* record, Text text, Real real, Whole whole) {
  const FieldDesc& f = d.fields[field];
  char* at = record + f.offset;
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString: {
    const std::string_view v = text();
    const std::size_t n = fitUtf8(v, f.width);
    std::memcpy(at, v.data(), n);
    if (f.type == FieldType::String)
      std::memset(at + n, ' ', f.width - n);
    else
      std::memset(at + n, 0, f.width + 1u - n);
    break;
  }
  case FieldType::SReal: {
    const float v = static_cast<float>(real());
    std::memcpy(at, &v, sizeof v);
    break;
  }
  case FieldType::Real: {
    const double v = real();
    std::memcpy(at, &v, sizeof v);
    break;
  }
  case FieldType::Decimal: {
    const std::int64_t v = whole();
    std::memcpy(at, &v, sizeof v);
    break;
  }
  default:
    setField(d, record, field, std::int64_t{whole()});
    break;
  }
}

class Connection {
public:
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // ---- statements ----

  // Cached prepared statement for this text; reset and cleared of bindings. A text that does not
  // prepare (its table is not there, say) is not cached: the statement returned then steps to its
  // error, and the next prepare of the text tries afresh.
  virtual Statement& prepare(const std::string& sql) = 0;
  virtual DbResult exec(const std::string& sql) = 0;
  virtual DbResult lastError() const = 0;
  // The records the last write changed.
  virtual std::int64_t changes() const = 0;
  // Steps a statement that writes; a write outside a transaction that finds the store busy is
  // offered to the busy handler and made again when it says so.
  virtual void stepWrite(Statement& s) = 0;
  // The position of the record an insert just made (its statement, ended by insertSuffix()).
  virtual std::int64_t insertedPosition(Statement& s) const = 0;
  // The positions of the `count` records an insert of several just made (its statement, ended by
  // insertSuffix()), each handed to `take` in the order the records stood.
  virtual void insertedPositions(Statement& s, std::size_t count,
                                 const std::function<void(std::int64_t)>& take) const = 0;

  // ---- transactions (see Database) ----
  // Every driver nests them alike: the outermost is the driver's own (startWriting), one inside
  // it a savepoint; a commit that cannot be made rolls its level back. A read at one moment is a
  // transaction of the driver's own (startReading) that reads nest in, and inside a write
  // transaction a read needs none.

  DbResult begin();
  DbResult commit();
  void rollback();
  int depth() const { return m_depth; }
  std::uint64_t rollbacks() const { return m_rollbacks; }
  DbResult beginRead();
  void endRead();
  bool readingAtOneMoment() const { return m_readOpen; }
  void setBusyHandler(std::function<bool()> handler) { m_busyHandler = std::move(handler); }
  virtual void setBusyTimeout(int milliseconds) = 0;
  // Calls `tick` every so often while statements run, where the driver can; false from it stops
  // the statement running. An empty tick removes the handler.
  virtual void setProgressHandler(int instructions, std::function<bool()> tick) = 0;

  // ---- the store's catalogue ----

  virtual std::vector<std::string> tableNames() = 0;
  // Whether the table is there (Ok), not there (Missing), or why that cannot be told.
  virtual DbResult findTable(const std::string& table) = 0;
  // The table's columns in table order, the record position among them.
  virtual std::vector<std::string> columnNames(const std::string& table) = 0;
  // The indexes made for the table's keys (not those its constraints make).
  virtual std::vector<std::string> keyIndexNames(const std::string& table) = 0;
  // The bytes the table and its indexes take; -1 when the driver cannot tell.
  virtual std::int64_t bytesUsed(const std::string& table) = 0;
  // The driver's own check of a table and its indexes: a text per problem found.
  virtual DbResult checkTable(const std::string& table, std::vector<std::string>& problems) = 0;
  // After records were copied into `table` with their positions: new records go on after them.
  virtual DbResult positionsCopied(const std::string& table) = 0;

  // ---- the SQL in which the drivers differ ----

  // The record position's column, first in every table.
  virtual std::string positionColumn() const = 0;
  // A field's column: its type, and for a text a key ignoring case compares without regard to
  // case (`noCase`).
  virtual std::string columnType(const FieldDesc& f, bool noCase) const = 0;
  // The expression a key orders a column by: `foldCase` for a key that ignores case; `noCase`
  // when the column is one such a key uses (see columnType).
  virtual std::string orderExpr(const std::string& column, bool foldCase, bool noCase) const = 0;
  // The parameter compared with such an expression, or with the column as rowValueColumn names it.
  virtual std::string orderParam(bool foldCase, bool noCase) const = 0;
  // The column as a row value compared with orderParam values names it. SQLite seeks on an index
  // with a row value only when its columns are named bare, so the comparison's collation goes on
  // the values instead; a server orders by expressions and names them the same way.
  virtual std::string rowValueColumn(const std::string& column, bool foldCase) const = 0;
  // A text column compared byte by byte, whatever its keys.
  virtual std::string exactText(const std::string& column) const = 0;
  // A parameter that carries a real number, whatever the column it is compared with.
  virtual std::string realParam() const = 0;
  // Whether an index of a key whose values may repeat ends with the record position, so that it
  // gives equal keys in position order by itself.
  virtual bool positionEndsIndexes() const = 0;
  // The most records, of `values` values each, that one statement reads or writes together
  // (Table::insertAll, readAll, updateAll): several in one statement save a server its round
  // trips and the work it does for each statement; 1 where each record goes by itself.
  virtual int recordsPerStatement(int values) const = 0;
  // The most new records, of `values` values each, that one insert writes together (insertAll):
  // a batch of thousands costs one statement's start and end a few hundred records, not one each.
  virtual int insertsPerStatement(int values) const { return recordsPerStatement(values); }
  // Whether a batch written in parts inside the caller's transaction is taken back part by part
  // when one part fails, rather than held in a savepoint of its own: where a savepoint would copy
  // every page the batch touches (a store file), and a statement that fails takes back its own
  // records by itself.
  virtual bool takesBackParts() const { return false; }
  // A parameter that carries a value of a field of `type` (a position as a Long) where nothing in
  // the statement gives it a type (a list of values to join with).
  virtual std::string typedParam(FieldType type) const = 0;
  // What ends an insert so that insertedPosition() can tell its position; after an insert of
  // several records, each row of its statement tells one.
  virtual std::string insertSuffix() const = 0;
  // The statement that builds an index afresh from its table's records.
  virtual std::string rebuildIndexSql(const std::string& index) const = 0;
  // Inside a transaction, plans the statements that follow, until told again, for whole tables:
  // a statement that joins every record of one table with another must never be planned as a
  // loop over one of them for each record of the other, whatever the store estimates (estimates
  // that lag behind a sale of hundreds of animals made that take minutes). Nothing where the
  // store plans so anyway.
  virtual DbResult planForWholeTables(bool) { return DbResult::ok(); }
  // Outside a transaction: gives the room of deleted records back to the file system, where the
  // store keeps it otherwise. Nothing where the store reclaims it itself (a server's vacuum).
  virtual DbResult giveBackSpace() { return DbResult::ok(); }

  // ---- the records changed (see setChangeListener) ----

  // Noted after each write that succeeded: told when its outermost transaction commits (right
  // away outside one), forgotten when its transaction is rolled back.
  void noteChange(RecordChange change);
  // Inside a transaction: forgets the last `count` changes noted in it, writes its caller took
  // back.
  void forgetChanges(std::size_t count);
  void setChangeListener(std::function<void(const std::vector<RecordChange>&)> listener) {
    m_changeListener = std::move(listener);
  }

protected:
  Connection() = default;

  // ---- the drivers' parts of the transactions ----

  // Why no transaction may begin now (a read at one moment is open, the store cannot be
  // written); ok when one may.
  virtual DbResult writeRefusal() const = 0;
  // One try at beginning the outermost transaction, holding the store for writing. A busy store
  // is tried again while the busy handler says so.
  virtual DbResult startWriting() = 0;
  // A transaction refused because the store is in use says so in its text; a driver that keeps
  // its last failure itself makes it say so too.
  virtual void toldInUse() {}
  // Why the open transaction cannot be committed; ok when it can. The level is rolled back.
  virtual DbResult commitRefusal() const { return DbResult::ok(); }
  // Undoes the innermost level's work (the depth is still the level's own).
  virtual void undoLevel();
  // Begins the transaction a read at one moment reads in (see readNotBegun).
  virtual DbResult startReading() = 0;
  // Before the read at one moment's transaction ends.
  virtual void readEnding() {}

  // A read at one moment that failed to begin: whatever of it was begun is ended, and a store in
  // use says so.
  DbResult readNotBegun(DbResult why);
  // Whether to try again a write that found the store busy: never inside a transaction, where
  // this connection holds the store itself and no question may wait; otherwise the busy
  // handler's answer.
  bool retryWhenBusy();
  // The transaction ended by the driver itself, outside commit() and rollback() (a write made
  // alone): its changes are told by the write's own caller.
  void transactionEnded() {
    m_depth = 0;
    changesRolledBack(0);
  }

private:
  // How the transactions end, for the changes noted in them; `depth` is the depth after the
  // change.
  void changesBegun(int depth) { m_pending.resize(static_cast<std::size_t>(depth)); }
  void changesCommitted(int depth);
  void changesRolledBack(int depth) { m_pending.resize(static_cast<std::size_t>(depth)); }

  int m_depth = 0;
  std::uint64_t m_rollbacks = 0;
  int m_reads = 0;         // read guards open on this connection
  bool m_readOpen = false; // the outermost of them began a read transaction of its own
  std::function<bool()> m_busyHandler;
  std::function<void(const std::vector<RecordChange>&)> m_changeListener;
  // The changes not yet committed, one list per open transaction level (outermost first).
  std::vector<std::vector<RecordChange>> m_pending;
};

// The connection behind a store.
Connection& connectionOf(Database& db);

// The one rule by which a write of several parts lands whole (a batch: insertAll, insertEach,
// updateAll; a table's recount: setToCount): whether it opens a transaction of its own, which
// outside any transaction commits it and inside the caller's is a savepoint. Its `records` go
// `perStatement` to a statement (0: each by itself); `partial` says whether a statement may write
// only some of its records and still succeed (an update whose position is gone).
//
// Outside a transaction it does whenever part of the write could land without the rest. Inside
// one, a batch that writes each record by itself (a store file) takes back what it wrote when a
// record fails instead: there a savepoint would copy every page the batch touches.
bool ownTransaction(const Connection& c, std::size_t records, std::size_t perStatement,
                    bool partial);

} // namespace ptl::detail
