#include "platform/records/sqlite/connection.h"

#include "platform/base/message_texts.h"
#include "platform/records/sqlite/write_faults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ptl::detail {

namespace {

constexpr int kBusyTimeoutMs = 2000;

int collateNoCase(void*, int la, const void* a, int lb, const void* b) {
  return compareNoCase({static_cast<const char*>(a), static_cast<std::size_t>(la)},
                       {static_cast<const char*>(b), static_cast<std::size_t>(lb)});
}

} // namespace

void registerNoCase(sqlite3* db) {
  sqlite3_create_collation(db, "PTLNOCASE", SQLITE_UTF8, nullptr, collateNoCase);
}

namespace {

// A path as a URI names it: the characters a URI gives a meaning of its own are escaped.
std::string uriOf(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c == 0x7f) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// The bytes of a log that holds no frame: its header, or nothing at all once it was cut back.
constexpr off_t kEmptyLogBytes = 32;

// Whether the store's write-ahead log holds anything to read: the log stays beside its store
// (see keepLog) and is cut back to nothing when the last program closes the store.
bool logHoldsFrames(const std::string& path) {
  struct stat st {};
  return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > kEmptyLogBytes;
}

// The log and its index stay beside the store when a connection closes, and the last one to close
// cuts the log back to nothing instead of removing it. A program that closes the store while
// another still uses it then cannot take the log away under the other: the other may have lost
// its locks (any descriptor of the files closed in its process drops them all on Linux), and its
// next commits would go to files no one else sees. Every program on a store does the same.
void keepLog(sqlite3* db) {
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

// A statement that writes many records (a batch of lines going in together) keeps the pages it
// first changes as they were, so that it alone can be taken back should it fail. Past 64 KiB
// SQLite writes them to a temporary file: a write of every page a batch touches, on every batch.
// They stay in memory up to this instead; a batch of a feeding's lines takes a few megabytes.
constexpr int kStatementJournalInMemory = 64 * 1024 * 1024;

// Set before SQLite starts (its first connection); where something else started it earlier, its
// default stays, which costs time only.
void configureOnce() {
  static const bool configured [[maybe_unused]] =
      sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemory) == SQLITE_OK;
}

} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, DbResult* result,
                                                         const Opening& how) {
  configureOnce();
  std::unique_ptr<SqliteConnection> c(new SqliteConnection);
  c->m_readOnly = how.readOnly;
  c->m_held = std::make_unique<HeldStoreFile>(path, HeldStoreFile::Kind::Store);
  // A connection belongs to one session, and a session to one thread at a time: SQLite's own
  // locking of each call would only slow every column read.
  int flags = SQLITE_OPEN_NOMUTEX;
  std::string name = path;
  if (how.readOnly) {
    flags |= SQLITE_OPEN_READONLY;
    // Where no file can be made beside the store, its log cannot be shared: without a log left
    // there, the store is read as it lies, which it does as long as the folder stays read-only.
    if (!how.folderWritable && !logHoldsFrames(path)) {
      flags |= SQLITE_OPEN_URI;
      name = uriOf(path) + "?immutable=1";
    }
  } else {
    flags |= SQLITE_OPEN_READWRITE | (how.create ? SQLITE_OPEN_CREATE : 0);
  }
  int rc = sqlite3_open_v2(name.c_str(), &c->m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    if (result)
      *result = {DbStatus::Error, c->m_db ? sqlite3_errmsg(c->m_db) : sqlite3_errstr(rc), rc};
    return nullptr;
  }
  // Before the first statement takes a lock of SQLite's.
  c->m_hold = StoreHold::take(path);
  sqlite3_busy_timeout(c->m_db, kBusyTimeoutMs);
  // A quoted name that is no column must be an error, not a text: a file whose table lacks a
  // field is then refused rather than read with the field's name as its value.
  sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  registerNoCase(c->m_db);
  registerWriteFaults(c->m_db);
  // WAL lets windows read while another writes; FULL keeps every commit through a crash. A store
  // that is only read is taken as it is; reading its catalogue shows whether it is a store at all.
  const std::vector<const char*> steps =
      how.readOnly ? std::vector<const char*>{"SELECT count(*) FROM sqlite_master"}
                   : std::vector<const char*>{"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                              // A log grown by a long posting is cut back
                                              // to this once it starts again from its head.
                                              "PRAGMA journal_size_limit=16777216",
                                              // A posting of tens of thousands of lines
                                              // writes every key of the lines: their pages
                                              // stay in memory rather than being read again
                                              // for each line (taken only as they are used).
                                              "PRAGMA cache_size=-65536",
                                              "CREATE TABLE IF NOT EXISTS _layouts(name TEXT "
                                              "PRIMARY KEY, version INTEGER NOT NULL, signature "
                                              "TEXT NOT NULL)"};
  if (!how.readOnly) {
    // A new store gives the room of deleted records back on request (giveBackSpace); an older
    // one once it is vacuumed. Set only while the store is still empty: on one made already the
    // setting would write the file's header again at every open.
    sqlite3_stmt* pages = nullptr;
    bool empty = false;
    if (sqlite3_prepare_v2(c->m_db, "PRAGMA page_count", -1, &pages, nullptr) == SQLITE_OK &&
        sqlite3_step(pages) == SQLITE_ROW)
      empty = sqlite3_column_int64(pages, 0) == 0;
    sqlite3_finalize(pages);
    if (empty)
      c->exec("PRAGMA auto_vacuum=INCREMENTAL");
  }
  for (const char* step : steps) {
    DbResult r = c->exec(step);
    if (!r) {
      const int code = r.code & 0xff;
      // A file that is no database, or whose first page is damaged: nothing here can read it.
      if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        r = {DbStatus::Damaged, "the file " + path + " is not a store of data (" + r.text + ")",
             r.code};
      if (result)
        *result = r;
      return nullptr;
    }
  }
  keepLog(c->m_db);
  if (result)
    *result = DbResult::ok();
  return c;
}

SqliteConnection::~SqliteConnection() {
  m_statements.clear();
  m_unprepared.reset();
  if (m_db)
    sqlite3_close_v2(m_db);
}

SqliteStatement& SqliteConnection::prepare(const std::string& sql) {
  auto it = m_statements.find(sql);
  if (it == m_statements.end()) {
    auto s = std::make_unique<SqliteStatement>(m_db, sql);
    if (!s->valid()) {
      // The driver's error stays with the connection for lastError() until the next call.
      if (!m_unprepared)
        m_unprepared = std::move(s);
      else
        m_unprepared->unprepared(s->rc() == SQLITE_OK ? SQLITE_MISUSE : s->rc());
      return *m_unprepared;
    }
    it = m_statements.emplace(sql, std::move(s)).first;
  }
  it->second->reset();
  return *it->second;
}

std::vector<std::string> SqliteConnection::preparedTexts() const {
  std::vector<std::string> texts;
  for (const auto& [text, statement] : m_statements)
    texts.push_back(text);
  return texts;
}

std::vector<std::string> SqliteConnection::queryPlan(const std::string& sql) {
  std::vector<std::string> steps;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(m_db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) !=
      SQLITE_OK)
    return steps;
  while (sqlite3_step(s) == SQLITE_ROW)
    if (const auto* detail = sqlite3_column_text(s, 3))
      steps.emplace_back(reinterpret_cast<const char*>(detail));
  sqlite3_finalize(s);
  return steps;
}

DbResult SqliteConnection::lastError() const {
  int code = sqlite3_errcode(m_db);
  DbStatus st = DbStatus::Error;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    st = DbStatus::Busy;
  else if (code == SQLITE_CONSTRAINT)
    st = DbStatus::Duplicate;
  else if (code == SQLITE_READONLY && readingAtOneMoment())
    return {st, kReadingText, sqlite3_extended_errcode(m_db)};
  else if (code == SQLITE_READONLY)
    // Opened read-only, or a file beside it that cannot be written: the write cannot be made.
    return {DbStatus::ReadOnly,
            sqlite3_extended_errcode(m_db) == SQLITE_READONLY_DBMOVED
                ? userText("the data set's store file was moved or deleted while it was open")
                : readOnlyText(),
            sqlite3_extended_errcode(m_db)};
  else if (code == SQLITE_IOERR)
    return {st, diskRefusedText(), sqlite3_extended_errcode(m_db)};
  return {st, sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db)};
}

DbResult SqliteConnection::exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK)
    return DbResult::ok();
  DbResult r = lastError();
  if (err) {
    r.text = err;
    sqlite3_free(err);
  }
  return r;
}

bool SqliteConnection::retryWhenBusy(int rc) {
  return (rc & 0xff) == SQLITE_BUSY && Connection::retryWhenBusy();
}

void SqliteConnection::stepWrite(Statement& statement) {
  auto& s = static_cast<SqliteStatement&>(statement);
  s.step();
  while (!s.ok() && retryWhenBusy(s.rc())) {
    s.finish();
    s.step();
  }
}

DbResult SqliteConnection::writeRefusal() const {
  // A write inside a read at one moment could only land when the read ends, holding the store
  // for writing all that time, or fail once anyone else has written: it is refused instead.
  if (readingAtOneMoment())
    return {DbStatus::Error, kReadingText, SQLITE_READONLY};
  // Nothing begun on a store that cannot be written could be saved.
  if (m_readOnly)
    return {DbStatus::ReadOnly, readOnlyText(), SQLITE_READONLY};
  return DbResult::ok();
}

DbResult SqliteConnection::startWriting() {
  return exec("BEGIN IMMEDIATE");
}

DbResult SqliteConnection::startReading() {
  DbResult r = exec("BEGIN DEFERRED");
  if (!r)
    return r;
  // A deferred transaction takes its snapshot at its first read: one now makes the moment the
  // one the read began at. Writes are refused until it ends (see writeRefusal()).
  r = exec("SELECT count(*) FROM sqlite_master");
  if (r)
    r = exec("PRAGMA query_only = 1");
  return r ? r : readNotBegun(r);
}

void SqliteConnection::readEnding() {
  exec("PRAGMA query_only = 0");
}

void SqliteConnection::setProgressHandler(int instructions, std::function<bool()> tick) {
  m_progress = std::move(tick);
  if (!m_progress) {
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    return;
  }
  sqlite3_progress_handler(
      m_db, instructions,
      [](void* self) { return static_cast<SqliteConnection*>(self)->m_progress() ? 0 : 1; }, this);
}

std::vector<std::string> SqliteConnection::tableNames() {
  std::vector<std::string> names;
  Statement& s = prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                         "'sqlite_%' AND name <> '_layouts' ORDER BY name");
  Statement::Scope scope(s);
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

DbResult SqliteConnection::findTable(const std::string& table) {
  Statement& s = prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ?");
  Statement::Scope scope(s);
  s.bind(1, table);
  if (s.step())
    return DbResult::ok();
  return s.ok() ? DbResult{DbStatus::Missing, "file not found", 0} : lastError();
}

std::vector<std::string> SqliteConnection::columnNames(const std::string& table) {
  std::vector<std::string> names;
  Statement& s = prepare("SELECT name FROM pragma_table_info(?)");
  Statement::Scope scope(s);
  s.bind(1, table);
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

std::vector<std::string> SqliteConnection::keyIndexNames(const std::string& table) {
  std::vector<std::string> names;
  Statement& s = prepare(
      "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL");
  Statement::Scope scope(s);
  s.bind(1, table);
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

std::int64_t SqliteConnection::bytesUsed(const std::string& table) {
  Statement& s = prepare(
      "SELECT coalesce(sum(pgsize),0) FROM dbstat WHERE name IN (SELECT name FROM sqlite_schema "
      "WHERE tbl_name = ?)");
  Statement::Scope scope(s);
  s.bind(1, table);
  if (s.valid() && s.step())
    return s.columnInt(0);
  return -1;
}

DbResult SqliteConnection::giveBackSpace() {
  if (m_readOnly)
    return DbResult::ok();
  auto number = [this](const char* pragma) -> std::int64_t {
    Statement& s = prepare(pragma);
    Statement::Scope scope(s);
    return s.valid() && s.step() ? s.columnInt(0) : -1;
  };
  const std::int64_t mode = number("PRAGMA auto_vacuum");
  DbResult r;
  if (mode == 2) {
    // Incremental: the free pages go at once, however many there are.
    r = exec("PRAGMA incremental_vacuum");
  } else {
    // A store made before stores gave room back is vacuumed once, when at least a quarter of it
    // (and more than a few megabytes) lies free; it gives room back on request from then on.
    const std::int64_t free = number("PRAGMA freelist_count");
    const std::int64_t pages = number("PRAGMA page_count");
    const std::int64_t pageSize = number("PRAGMA page_size");
    if (free < 0 || pages <= 0 || free * 4 < pages || free * pageSize < 4 * 1024 * 1024)
      return DbResult::ok();
    r = exec("PRAGMA auto_vacuum=INCREMENTAL");
    if (r)
      r = exec("VACUUM");
  }
  if (!r)
    return r;
  // The file shrinks once the log has been copied back into it; readers that still hold the
  // log are not waited for (the next checkpoint shrinks it then).
  return exec("PRAGMA wal_checkpoint(PASSIVE)");
}

DbResult SqliteConnection::checkTable(const std::string& table,
                                      std::vector<std::string>& problems) {
  // The check of this table and its indexes only; "ok" is its one row when all is well.
  std::string quotedText = "'";
  for (char ch : table)
    quotedText += ch == '\'' ? std::string("''") : std::string(1, ch);
  Statement& check = prepare("PRAGMA integrity_check(" + quotedText + "')");
  Statement::Scope scope(check);
  while (check.step()) {
    std::string row = check.columnText(0);
    if (row != "ok")
      problems.push_back(row);
  }
  return check.ok() ? DbResult::ok() : lastError();
}

std::string SqliteConnection::columnType(const FieldDesc& f, bool noCase) const {
  if (f.type == FieldType::String || f.type == FieldType::CString)
    return noCase ? "TEXT NOT NULL DEFAULT '' COLLATE PTLNOCASE" : "TEXT NOT NULL DEFAULT ''";
  if (f.type == FieldType::SReal || f.type == FieldType::Real)
    return "REAL NOT NULL DEFAULT 0";
  return "INTEGER NOT NULL DEFAULT 0";
}

SqliteConnection* sqliteOf(Database& db) {
  return dynamic_cast<SqliteConnection*>(&connectionOf(db));
}

} // namespace ptl::detail
