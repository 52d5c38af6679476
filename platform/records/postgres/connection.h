#pragma once
// Inside platform/records only: one connection to a data set's schema on a PostgreSQL server,
// through libpq. It keeps the promises of the file store:
// - one writer at a time: a transaction (and a write made outside one) first takes the data
//   set's write lock, waiting for it as long as the busy wait allows, then offers the busy
//   handler the chance to wait again;
// - a refused write leaves the transaction it was made in as it was before the write, as the
//   file store does, so that the caller can go on or roll back as it chooses;
// - a read at one moment is a read-only transaction on one snapshot of the schema;
// - keys that ignore case order and compare their texts folded as compareNoCase folds them, and
//   every other text compares byte by byte, so that both stores give records in one order.
// A server that cannot be reached, or a connection lost, fails as Unreachable; the next use
// outside a transaction connects again, so that work goes on once the server is back. A
// transaction the loss cut off is gone whole: the server rolled it back.

#ifndef PTL_RECORDS_INSIDE
#error "the server side of the stores is private to platform/records"
#endif

#include "platform/records/driver.h"
#include "platform/records/server_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ptl::detail {

class PgConnection;

class PgStatement final : public Statement {
public:
  // `name` is the server's name of the prepared statement; empty when it did not prepare, and
  // `failure` then says why.
  PgStatement(PgConnection& connection, std::string name, int params, DbResult failure = {});
  ~PgStatement() override;

  bool valid() const override { return !m_name.empty(); }
  void finish() override;
  void reset() override;
  void bind(int i, std::int64_t v) override;
  void bind(int i, double v) override;
  void bind(int i, const std::string& v) override;
  void bindField(int i, const FieldDesc& f, const void* record) override;
  bool step() override;
  bool ok() const override { return m_ok; }
  std::int64_t columnInt(int i) const override;
  double columnReal(int i) const override;
  std::string columnText(int i) const override;
  void readFields(const FileDesc& d, const std::vector<int>* fields, void* record,
                  int firstColumn) const override;

  // Ends the statement with `failure` without running it.
  void fail(const DbResult& failure);
  // Makes this the statement of a text that did not prepare, for `failure`.
  void unprepared(int params, const DbResult& failure);

private:
  friend class PgConnection;
  bool step(bool guarded);
  const char* value(int column) const { return PQgetvalue(m_result, m_row, column); }

  PgConnection& m_conn;
  std::string m_name;
  // Its text as the server takes it, and the connection's session it was prepared in: a
  // connection made again has forgotten it.
  std::string m_text;
  std::uint64_t m_session = 0;
  DbResult m_failure; // why it did not prepare
  std::vector<std::string> m_values;
  PGresult* m_result = nullptr;
  int m_row = -1;
  int m_rows = 0;
  bool m_ran = false;
  bool m_ok = true;
};

class PgConnection final : public Connection {
public:
  // Connects to the server the settings name, settles a restore of the data set that was cut off
  // (settleCutOffRestore), and makes the data set's schema current: made, with the table of
  // layouts, when it is not there yet and `makeMissing`; else a missing schema fails as Missing.
  static std::unique_ptr<PgConnection> open(const ServerStore& store, DbResult* result,
                                            bool makeMissing = true);
  ~PgConnection() override;

  PgStatement& prepare(const std::string& sql) override;
  DbResult exec(const std::string& sql) override;
  DbResult lastError() const override { return m_lastError; }
  std::int64_t changes() const override { return m_changes; }
  void stepWrite(Statement& s) override;
  std::int64_t insertedPosition(Statement& s) const override { return s.columnInt(0); }
  // The statement stands on its first row: each row tells one record's position.
  void insertedPositions(Statement& s, std::size_t count,
                         const std::function<void(std::int64_t)>& take) const override {
    std::size_t told = 0;
    do {
      take(s.columnInt(0));
    } while (++told < count && s.step());
  }

  void setBusyTimeout(int milliseconds) override;
  // The server cannot call back while a statement runs: the handler is kept but never told.
  void setProgressHandler(int, std::function<bool()> tick) override {
    m_progress = std::move(tick);
  }

  std::vector<std::string> tableNames() override;
  DbResult findTable(const std::string& table) override;
  std::vector<std::string> columnNames(const std::string& table) override;
  std::vector<std::string> keyIndexNames(const std::string& table) override;
  std::int64_t bytesUsed(const std::string& table) override;
  // The server keeps its indexes sound by itself: nothing to find.
  DbResult checkTable(const std::string&, std::vector<std::string>&) override {
    return DbResult::ok();
  }
  DbResult positionsCopied(const std::string& table) override;

  std::string positionColumn() const override { return "_pos bigserial PRIMARY KEY"; }
  std::string columnType(const FieldDesc& f, bool noCase) const override;
  std::string orderExpr(const std::string& column, bool foldCase, bool) const override {
    return foldCase ? folded(column) : column;
  }
  std::string orderParam(bool foldCase, bool) const override {
    return foldCase ? foldedValue("?") : "?";
  }
  std::string rowValueColumn(const std::string& column, bool foldCase) const override {
    return orderExpr(column, foldCase, false);
  }
  // Every text column compares byte by byte ("C") already.
  std::string exactText(const std::string& column) const override { return column; }
  std::string realParam() const override { return "?::double precision"; }
  bool positionEndsIndexes() const override { return true; }
  // Each statement is a round trip, and the server opens every index of the table for it: a
  // feeding's lines go in by the thousand. A statement carries at most 65,535 values.
  int recordsPerStatement(int values) const override {
    return std::clamp(65535 / std::max(1, values), 1, 1024);
  }
  std::string typedParam(FieldType type) const override;
  std::string insertSuffix() const override { return " RETURNING _pos"; }
  DbResult planForWholeTables(bool whole) override {
    return exec(whole ? "SET LOCAL enable_nestloop = off" : "SET LOCAL enable_nestloop TO DEFAULT");
  }
  std::string rebuildIndexSql(const std::string& index) const override {
    return "REINDEX INDEX " + index;
  }

  const ServerStore& store() const { return m_store; }

  // ---- the data set used alone, for a restore ----
  // Every connection uses the data set shared from the moment it connects; a restore takes it
  // alone, refused (Busy) while another connection has it open, and lets go of it again.
  DbResult takeAlone();
  void letGoAlone();
  // Whether a connection of another program uses the data set (this program's own do not count).
  DbResult othersUsing(bool& others);
  // The name the schema steps aside under while a restore loads its backup.
  std::string asideSchema() const;
  // The name of the schema a restore loads its backup into.
  std::string loadSchema() const;
  // Whether a schema `name` is there, and whether it is a restore's own work for this data set:
  // it carries the mark (markRestoreWork) that a restore of this set leaves on what it makes or
  // steps aside. A schema of another kind under such a name (a data set given it) is never
  // dropped or renamed by a restore.
  DbResult restoreWork(const std::string& name, bool& there, bool& own);
  // Marks `name`, in a restore's transaction, as that restore's own work for this data set.
  DbResult markRestoreWork(const std::string& name);
  // Whether the server has a schema of this name.
  bool findSchema(const std::string& name);
  // Marks the data set's schema as being restored (`on`), or takes the mark away, in a statement
  // of its own: a restore cut off leaves the mark for the next program to find.
  DbResult markRestoring(bool on);
  // Marks the data set's schema, in the open transaction of a restore, with `mark` (letters and
  // digits): the restore's settings files, on their way under a marker that names it, land with
  // that transaction (ReplaceLanding). markRestoring(false) takes it away.
  DbResult markLanded(const std::string& mark);
  // Whether the schema carries the mark `mark` of a restore that landed.
  DbResult landedWith(const std::string& mark, bool& landed);
  // Puts right what a restore cut off left on the server, when this connection can have the set
  // alone (else it is left for the next): the mark of a restore that loaded nothing goes, and a
  // schema stepped aside by an older version of the backup program comes back in place of what
  // that restore loaded. `undone` tells whether there was such a restore.
  DbResult settleCutOffRestore(bool& undone);
  // Whether the connection found and settled a restore cut off when it connected.
  bool settledCutOffRestore() const { return m_settledRestore; }
  // Runs `sql` with `values` bound, outside the cache of prepared statements.
  DbResult execParams(const std::string& sql, const std::vector<std::string>& values,
                      std::vector<std::vector<std::string>>* rows = nullptr);
  // Runs `sql`, a COPY ... TO STDOUT, handing each of its lines (a record, with its line end) to
  // `line`; a false from `line` ends the copy with its failure.
  DbResult copyOut(const std::string& sql, const std::function<bool(const char*, int)>& line);
  // Runs `sql`, a COPY ... FROM STDIN, with the bytes `next` gives as its data, chunk by chunk
  // (false when there are no more): records go in as data only, whatever they hold. `next` sets
  // `why` (and answers false) when its data cannot be read: the copy then ends with that.
  DbResult copyIn(const std::string& sql,
                  const std::function<bool(std::string& chunk, std::string& why)>& next);

  // Runs a prepared statement (for PgStatement::step); a `guarded` write inside a transaction
  // runs under a savepoint of its own.
  bool run(PgStatement& s, bool guarded);
  // Why a result failed, as the store reports it; also kept for lastError().
  DbResult failure(const PGresult* result);
  // Keeps `why` as the reason of the last failure.
  void noteFailure(const DbResult& why) { m_lastError = why; }

  // `expr` folded as compareNoCase folds texts: ASCII letters and the accented Latin ones. The
  // expression of the indexes of keys that ignore case, and of every statement that orders or
  // seeks by them: the server uses an index only for its very expression. `expr` is written three
  // times: a column, never a parameter.
  static std::string folded(const std::string& expr);
  // The same as the server's catalogue writes it back (compare with sameExpression).
  static std::string foldedAsWritten(const std::string& expr);
  // A value folded alike, written once: a parameter compared with a folded column.
  static std::string foldedValue(const std::string& expr);
  // The expression of the indexes of keys that ignore case made by earlier versions of the
  // program (foldedValue), as the catalogue writes it back.
  static std::string translatedAsWritten(const std::string& expr);
  // Whether the catalogue's `written` is `expr`, the line breaks and indents it adds aside.
  static bool sameExpression(const std::string& written, const std::string& expr);
  // `sql` with its "?" parameters numbered as the server numbers them ("$1", "$2" ...); `count`
  // is set to how many there are.
  static std::string numberParameters(const std::string& sql, int* count);

private:
  DbResult writeRefusal() const override;
  // Begins the transaction and takes the data set's write lock in it.
  DbResult startWriting() override;
  void toldInUse() override { m_lastError.text = kInUseText; }
  DbResult commitRefusal() const override;
  // The failure that led to the rollback stays the last error.
  void undoLevel() override;
  DbResult startReading() override;

  PgConnection() = default;
  DbResult connect(const ServerStore& store, bool makeMissing);
  // Connects afresh to the server the store names, letting go of the connection before.
  bool dial();
  // Marks the connection lost: `why`, told as a lost connection, is kept as the last failure.
  DbResult lose(const std::string& why);
  // The session's settings and the shared use of the data set, on a new connection.
  DbResult setUpSession();
  // Whether the connection can be used; one found lost is made again when no transaction or
  // read is open (false, with the reason kept, when that fails).
  bool usable();
  // Whether the server has closed the connection, as far as can be told without a round trip.
  bool lost();
  // Prepares `text` as `name` on the server, leaving an open transaction as it was.
  bool prepareOnServer(const std::string& name, const std::string& text, int params);
  // Why the connection cannot be used: `why`, libpq's text, told as the server's.
  DbResult unreachable(const std::string& why, bool wasConnected);
  DbResult makeSchema(bool makeMissing);
  // The server's number for the schema of the data set now: a schema put in its place (a
  // restore) has another.
  DbResult schemaIdentity(std::string& identity);
  // Takes the data set's write lock inside the transaction just begun.
  DbResult lockForWriting();
  // Runs `work` so that its failure leaves the open transaction as it was before it.
  template <class Work> bool guarded(Work work);
  // Runs a write inside a transaction under a savepoint of its own, all in one round trip.
  bool runGuarded(PgStatement& s, const std::vector<const char*>& params);
  DbResult endTransaction(const char* sql);

  PGconn* m_pg = nullptr;
  ServerStore m_store;
  // Counts the connections made: statements prepared under an earlier one are prepared again.
  std::uint64_t m_session = 0;
  bool m_settingUp = false;
  bool m_broken = false; // lost, and to be connected again
  bool m_settledRestore = false;
  // The schema this connection opened the data set on; a new connection goes on only on it.
  std::string m_schemaIdentity;
  int m_busyTimeoutMs = 0;
  // The two numbers of the data set's write lock: the program's, and the schema's.
  std::int32_t m_lockSpace = 0;
  std::int32_t m_lockKey = 0;
  std::map<std::string, std::unique_ptr<PgStatement>> m_statements;
  std::unique_ptr<PgStatement> m_unprepared;
  int m_nextName = 0;
  DbResult m_lastError;
  std::int64_t m_changes = 0;
  std::function<bool()> m_progress;
};

// The data set's own settings in its schema, one value a name: the version of the program that
// last brought it up to date, and the identity the set was given when it was made.
inline constexpr const char* kServerSettingsTable = "_ptl_settings";
inline constexpr const char* kServerSettingsShape =
    "(name text COLLATE \"C\" PRIMARY KEY, value text NOT NULL)";
inline constexpr const char* kSetIdentitySetting = "SetIdentity";

// A new set identity: 32 hexadecimal digits drawn at random, the same on no two sets.
std::string newSetIdentity();

// The name an older backup program stepped the schema `schema` aside under while it restored.
std::string restoreAsideSchema(const std::string& schema);

// The server connection behind a store; null when the store is a file.
PgConnection* serverOf(Database& db);

} // namespace ptl::detail
