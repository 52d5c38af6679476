#include "platform/records/store.h"

#include "platform/records/sqlite/write_faults.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ptl {

namespace {

constexpr int kBusyTimeoutMs = 2000;

std::string quote(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"')
      q += '"';
  }
  return q + "\"";
}

bool isText(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}
bool isReal(const FieldDesc& f) {
  return f.type == FieldType::SReal || f.type == FieldType::Real;
}

// Decodes one UTF-8 character; invalid bytes stand for themselves.
char32_t nextChar(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80)
    return c;
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more == 0 || i + more > s.size())
    return c;
  char32_t cp = c & (0x3F >> more);
  for (int k = 0; k < more; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

char32_t fold(char32_t c) {
  if (c >= U'a' && c <= U'z')
    return c - 32;
  // Latin-1 letters: à..þ fold to À..Þ (÷ is not a letter).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return c - 32;
  if (c == 0xFF)
    return 0x178;
  return c;
}

int collateNoCase(void*, int la, const void* a, int lb, const void* b) {
  return compareNoCase({static_cast<const char*>(a), static_cast<std::size_t>(la)},
                       {static_cast<const char*>(b), static_cast<std::size_t>(lb)});
}

} // namespace

int compareNoCase(std::string_view a, std::string_view b) {
  a = clipped(a);
  b = clipped(b);
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = fold(nextChar(a, i)), y = fold(nextChar(b, j));
    if (x != y)
      return x < y ? -1 : 1;
  }
  if (i < a.size())
    return 1;
  if (j < b.size())
    return -1;
  return 0;
}

// ---- Statement ----

Statement::Statement(sqlite3* db, const std::string& sql) {
  m_rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr);
  if (!m_stmt)
    m_prepareRc = m_rc == SQLITE_OK ? SQLITE_MISUSE : m_rc; // an empty text prepares to nothing
}
Statement::~Statement() {
  sqlite3_finalize(m_stmt);
}
void Statement::unprepared(int rc) {
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  m_rc = m_prepareRc = rc;
}
// Without a handle the driver's calls would dereference nothing: every call below is a no-op then,
// and step() gives the prepare's error.
void Statement::reset() {
  if (!m_stmt)
    return;
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
  m_rc = 0;
}
void Statement::finish() {
  if (m_stmt)
    sqlite3_reset(m_stmt);
}
void Statement::bind(int i, std::int64_t v) {
  if (m_stmt)
    sqlite3_bind_int64(m_stmt, i, v);
}
void Statement::bind(int i, double v) {
  if (m_stmt)
    sqlite3_bind_double(m_stmt, i, v);
}
void Statement::bind(int i, const std::string& v) {
  if (m_stmt)
    sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}
void Statement::bind(int i, const FieldValue& v) {
  std::visit([&](const auto& x) { bind(i, x); }, v);
}
bool Statement::step() {
  if (!m_stmt) {
    m_rc = m_prepareRc;
    return false;
  }
  m_rc = sqlite3_step(m_stmt);
  return m_rc == SQLITE_ROW;
}
std::int64_t Statement::columnInt(int i) const {
  return sqlite3_column_int64(m_stmt, i);
}
double Statement::columnReal(int i) const {
  return sqlite3_column_double(m_stmt, i);
}
std::string Statement::columnText(int i) const {
  auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
  return t ? std::string(t, sqlite3_column_bytes(m_stmt, i)) : std::string();
}

// ---- Database ----

Database::~Database() {
  m_statements.clear();
  if (m_db)
    sqlite3_close_v2(m_db);
}

std::shared_ptr<Database> Database::open(const std::string& directory, DbResult* result) {
  std::error_code ec;
  if (!std::filesystem::is_directory(directory.empty() ? "." : directory, ec)) {
    if (result)
      *result = {DbStatus::Missing, "the folder " + directory + " does not exist", 0};
    return nullptr;
  }
  std::shared_ptr<Database> db(new Database(directory));
  std::string path = (directory.empty() ? std::string(".") : directory) + "/" + kStoreFileName;
  // A connection belongs to one session, and a session to one thread at a time: SQLite's own
  // locking of each call would only slow every column read.
  int rc = sqlite3_open_v2(path.c_str(), &db->m_db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    if (result)
      *result = {DbStatus::Error, db->m_db ? sqlite3_errmsg(db->m_db) : sqlite3_errstr(rc), rc};
    return nullptr;
  }
  sqlite3_busy_timeout(db->m_db, kBusyTimeoutMs);
  // A quoted name that is no column must be an error, not a text: a file whose table lacks a
  // field is then refused rather than read with the field's name as its value.
  sqlite3_db_config(db->m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db->m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_create_collation(db->m_db, "PTLNOCASE", SQLITE_UTF8, nullptr, collateNoCase);
  detail::registerWriteFaults(db->m_db);
  // WAL lets windows read while another writes; FULL keeps every commit through a crash.
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                             "CREATE TABLE IF NOT EXISTS _layouts(name TEXT PRIMARY KEY, "
                             "version INTEGER NOT NULL, signature TEXT NOT NULL)"}) {
    DbResult r = db->exec(pragma);
    if (!r) {
      if (result)
        *result = r;
      return nullptr;
    }
  }
  if (result)
    *result = DbResult::ok();
  return db;
}

Statement& Database::prepare(const std::string& sql) {
  auto it = m_statements.find(sql);
  if (it == m_statements.end()) {
    auto s = std::make_unique<Statement>(m_db, sql);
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

DbResult Database::lastError() const {
  int code = sqlite3_errcode(m_db);
  DbStatus st = DbStatus::Error;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    st = DbStatus::Busy;
  else if (code == SQLITE_CONSTRAINT)
    st = DbStatus::Duplicate;
  return {st, sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db)};
}

DbResult Database::exec(const std::string& sql) {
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

namespace {
constexpr const char* kInUseText = "the data set is in use";
}

void Database::setBusyTimeout(int milliseconds) {
  sqlite3_busy_timeout(m_db, milliseconds);
}

bool Database::retryWhenBusy(int rc) {
  // Inside a transaction this connection holds the store itself: nothing to wait for, and no
  // question may wait while it holds it.
  if ((rc & 0xff) != SQLITE_BUSY || m_depth > 0 || !m_busyHandler)
    return false;
  return m_busyHandler();
}

void Database::stepWrite(Statement& s) {
  s.step();
  while (!s.ok() && retryWhenBusy(s.rc())) {
    s.finish();
    s.step();
  }
}

DbResult Database::begin() {
  DbResult r;
  if (m_depth > 0) {
    r = exec("SAVEPOINT sp" + std::to_string(m_depth));
  } else {
    for (;;) {
      r = exec("BEGIN IMMEDIATE");
      if (r || r.status != DbStatus::Busy || !retryWhenBusy(SQLITE_BUSY))
        break;
    }
  }
  if (r)
    ++m_depth;
  else if (r.status == DbStatus::Busy)
    r.text = kInUseText;
  return r;
}

DbResult Database::commit() {
  if (m_depth == 0)
    return {DbStatus::Error, "no open transaction", 0};
  DbResult r = m_depth == 1 ? exec("COMMIT") : exec("RELEASE sp" + std::to_string(m_depth - 1));
  if (r) {
    --m_depth;
    return r;
  }
  // A commit that cannot be made leaves nothing half done.
  rollback();
  return r;
}

void Database::rollback() {
  if (m_depth == 0)
    return;
  ++m_rollbacks;
  if (m_depth == 1) {
    exec("ROLLBACK");
  } else {
    std::string sp = "sp" + std::to_string(m_depth - 1);
    exec("ROLLBACK TO " + sp);
    exec("RELEASE " + sp);
  }
  --m_depth;
}

std::vector<std::string> Database::tableNames() {
  std::vector<std::string> names;
  Statement& s = prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                         "'sqlite_%' AND name <> '_layouts' ORDER BY name");
  Statement::Scope scope(s);
  while (s.step())
    names.push_back(s.columnText(0));
  return names;
}

// ---- Table ----

Table::Table(std::shared_ptr<Database> db, const FileDesc& desc, std::string tableName)
    : m_db(std::move(db)), m_desc(&desc), m_name(std::move(tableName)), m_quoted(quote(m_name)) {
  for (const auto& f : desc.fields) {
    if (!m_columns.empty())
      m_columns += ",";
    m_columns += quote(f.name);
  }
  m_noCaseColumn.assign(desc.fields.size(), false);
  for (const auto& k : desc.keys)
    if (k.nocase)
      for (int c : k.components)
        m_noCaseColumn[c] = isText(desc.fields[c]);
}

DbResult Table::fail(DbStatus st) const {
  DbResult r = m_db->lastError();
  if (r.status == DbStatus::Error)
    r.status = st;
  else if (r.status == DbStatus::Busy)
    r.text = kInUseText;
  return r;
}

std::optional<std::pair<std::string, int>> Table::storedLayout() {
  Statement& s = m_db->prepare("SELECT signature, version FROM _layouts WHERE name = ?");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  if (!s.step())
    return std::nullopt;
  return std::make_pair(s.columnText(0), static_cast<int>(s.columnInt(1)));
}

DbResult Table::check() {
  Statement& s = m_db->prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ?");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  if (!s.step())
    return s.ok() ? DbResult{DbStatus::Missing, "file not found", 2} : fail();
  auto layout = storedLayout();
  if (!layout || layout->first != m_desc->signature())
    return {DbStatus::OldLayout, "the file " + m_name + " has an older record layout", 0};
  return DbResult::ok();
}

DbResult Table::create() {
  std::string sql = "CREATE TABLE " + m_quoted + "(_pos INTEGER PRIMARY KEY AUTOINCREMENT";
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i) {
    const FieldDesc& f = m_desc->fields[i];
    sql += ", " + quote(f.name);
    if (isText(f))
      sql += m_noCaseColumn[i] ? " TEXT NOT NULL DEFAULT '' COLLATE PTLNOCASE"
                               : " TEXT NOT NULL DEFAULT ''";
    else if (isReal(f))
      sql += " REAL NOT NULL DEFAULT 0";
    else
      sql += " INTEGER NOT NULL DEFAULT 0";
  }
  sql += ")";
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  if (DbResult r = m_db->exec(sql); !r)
    return r;
  for (std::size_t k = 0; k < m_desc->keys.size(); ++k) {
    const KeyDesc& key = m_desc->keys[k];
    std::string idx = std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX " +
                      quote(m_name + "__" + key.name) + " ON " + m_quoted + "(";
    for (std::size_t c = 0; c < key.components.size(); ++c)
      idx += (c ? "," : "") + keyExpr(static_cast<int>(k), static_cast<int>(c));
    idx += ")";
    if (DbResult r = m_db->exec(idx); !r)
      return r;
  }
  Statement& s = m_db->prepare("INSERT OR REPLACE INTO _layouts(name, version, signature) "
                               "VALUES(?, ?, ?)");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  s.bind(2, std::int64_t{m_desc->layoutVersion});
  s.bind(3, m_desc->signature());
  s.step();
  if (!s.ok())
    return fail();
  return tx.commit();
}

DbResult Table::upgrade(bool* converted) {
  if (converted)
    *converted = false;
  DbResult state = check();
  if (state || (state.status != DbStatus::OldLayout && state.status != DbStatus::Missing))
    return state;
  if (state.status == DbStatus::Missing)
    return create(); // a new file, not a conversion
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  // The columns the old table has, to carry over those the new layout keeps.
  std::vector<std::string> old;
  {
    Statement& s = m_db->prepare("SELECT name FROM pragma_table_info(?)");
    Statement::Scope scope(s);
    s.bind(1, m_name);
    while (s.step())
      old.push_back(s.columnText(0));
  }
  std::string kept = "_pos";
  for (const auto& f : m_desc->fields)
    for (const auto& o : old)
      if (compareNoCase(o, f.name) == 0) {
        kept += "," + quote(f.name);
        break;
      }
  std::string oldName = m_name + "__old";
  if (DbResult r = m_db->exec("ALTER TABLE " + m_quoted + " RENAME TO " + quote(oldName)); !r)
    return r;
  // The old table's indexes go with it: the new ones take their names.
  std::vector<std::string> indexes;
  {
    Statement& s = m_db->prepare(
        "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL");
    Statement::Scope scope(s);
    s.bind(1, oldName);
    while (s.step())
      indexes.push_back(s.columnText(0));
  }
  for (const auto& i : indexes)
    if (DbResult r = m_db->exec("DROP INDEX " + quote(i)); !r)
      return r;
  if (DbResult r = create(); !r)
    return r;
  if (DbResult r = m_db->exec("INSERT INTO " + m_quoted + "(" + kept + ") SELECT " + kept +
                              " FROM " + quote(oldName));
      !r)
    return r;
  if (DbResult r = m_db->exec("DROP TABLE " + quote(oldName)); !r)
    return r;
  DbResult r = tx.commit();
  if (r && converted)
    *converted = true;
  return r;
}

std::string Table::fieldExpr(int field) const {
  return quote(m_desc->fields[field].name);
}

std::string Table::keyExpr(int key, int component) const {
  const KeyDesc& k = m_desc->keys[key];
  const FieldDesc& f = m_desc->fields[k.components[component]];
  std::string e = quote(f.name);
  // The column's own collation serves the keys that share it (row-value seeks use the index only
  // then); a case-sensitive key over a case-insensitive column says so.
  if (!k.nocase && m_noCaseColumn[k.components[component]])
    e += " COLLATE BINARY";
  return e;
}

void Table::bindRecord(Statement& s, const void* record) const {
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
    s.bind(static_cast<int>(i) + 1, getField(*m_desc, record, static_cast<int>(i)));
}

void Table::bindKey(Statement& s, int firstParam, int key, int components,
                    const void* record) const {
  const KeyDesc& k = m_desc->keys[key];
  for (int c = 0; c < components; ++c)
    s.bind(firstParam + c, getField(*m_desc, record, k.components[c]));
}

namespace {

// One column of a row into its field: this runs for every field of every row a list or a total
// reads, so it goes straight into the record.
void readColumn(sqlite3_stmt* st, int col, const FileDesc& d, int field, char* rec) {
  const FieldDesc& f = d.fields[field];
  char* at = rec + f.offset;
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString: {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    std::string_view v(text ? text : "", text ? sqlite3_column_bytes(st, col) : 0);
    std::size_t n = fitUtf8(v, f.width);
    std::memcpy(at, v.data(), n);
    if (f.type == FieldType::String)
      std::memset(at + n, ' ', f.width - n);
    else
      std::memset(at + n, 0, f.width + 1u - n);
    break;
  }
  case FieldType::SReal: {
    float v = static_cast<float>(sqlite3_column_double(st, col));
    std::memcpy(at, &v, sizeof v);
    break;
  }
  case FieldType::Real: {
    double v = sqlite3_column_double(st, col);
    std::memcpy(at, &v, sizeof v);
    break;
  }
  case FieldType::Decimal: {
    std::int64_t v = sqlite3_column_int64(st, col);
    std::memcpy(at, &v, sizeof v);
    break;
  }
  default:
    // Whole numbers are checked against their field's range by setField.
    setField(d, rec, field, std::int64_t{sqlite3_column_int64(st, col)});
    break;
  }
}

} // namespace

void Table::readRow(Statement& s, void* record, int firstColumn) const {
  char* rec = static_cast<char*>(record);
  const int n = static_cast<int>(m_desc->fields.size());
  for (int i = 0; i < n; ++i)
    readColumn(s.raw(), firstColumn + i, *m_desc, i, rec);
}

void Table::readFields(Statement& s, void* record, const std::vector<int>& fields,
                       int firstColumn) const {
  char* rec = static_cast<char*>(record);
  for (std::size_t i = 0; i < fields.size(); ++i)
    readColumn(s.raw(), firstColumn + static_cast<int>(i), *m_desc, fields[i], rec);
}

std::string Table::columnList(const std::vector<int>& fields) const {
  std::string list;
  for (int f : fields)
    list += (list.empty() ? "" : ",") + quote(m_desc->fields[f].name);
  return list;
}

DbResult Table::insert(const void* record, std::int64_t* position) {
  std::string params;
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
    params += i ? ",?" : "?";
  Statement& s =
      m_db->prepare("INSERT INTO " + m_quoted + "(" + m_columns + ") VALUES(" + params + ")");
  Statement::Scope scope(s);
  bindRecord(s, record);
  m_db->stepWrite(s);
  if (!s.ok())
    return fail();
  if (position)
    *position = sqlite3_last_insert_rowid(m_db->handle());
  return DbResult::ok();
}

DbResult Table::update(std::int64_t position, const void* record) {
  std::string sets;
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
    sets += (i ? "," : "") + quote(m_desc->fields[i].name) + "=?";
  Statement& s = m_db->prepare("UPDATE " + m_quoted + " SET " + sets + " WHERE _pos=?");
  Statement::Scope scope(s);
  bindRecord(s, record);
  s.bind(static_cast<int>(m_desc->fields.size()) + 1, position);
  m_db->stepWrite(s);
  if (!s.ok())
    return fail();
  if (sqlite3_changes(m_db->handle()) == 0)
    return {DbStatus::NotFound, "the record is no longer there", 0};
  return DbResult::ok();
}

DbResult Table::remove(std::int64_t position) {
  Statement& s = m_db->prepare("DELETE FROM " + m_quoted + " WHERE _pos=?");
  Statement::Scope scope(s);
  s.bind(1, position);
  m_db->stepWrite(s);
  if (!s.ok())
    return fail();
  if (sqlite3_changes(m_db->handle()) == 0)
    return {DbStatus::NotFound, "the record is no longer there", 0};
  return DbResult::ok();
}

DbResult Table::removeAll() {
  Statement& s = m_db->prepare("DELETE FROM " + m_quoted);
  Statement::Scope scope(s);
  m_db->stepWrite(s);
  return s.ok() ? DbResult::ok() : fail();
}

DbResult Table::read(std::int64_t position, void* record) {
  Statement& s = m_db->prepare("SELECT _pos," + m_columns + " FROM " + m_quoted + " WHERE _pos=?");
  Statement::Scope scope(s);
  s.bind(1, position);
  if (!s.step())
    return s.ok() ? DbResult{DbStatus::NotFound, "record not found", 0} : fail();
  readRow(s, record);
  return DbResult::ok();
}

DbResult Table::fetchPrefix(int key, int components, const void* values, void* record,
                            std::int64_t* position) {
  std::string where, order;
  for (int c = 0; c < components; ++c)
    where += (c ? " AND " : "") + keyExpr(key, c) + "=?";
  const KeyDesc& k = m_desc->keys[key];
  for (std::size_t c = 0; c < k.components.size(); ++c)
    order += keyExpr(key, static_cast<int>(c)) + ",";
  Statement& s = m_db->prepare("SELECT _pos," + m_columns + " FROM " + m_quoted + " WHERE " +
                               where + " ORDER BY " + order + "_pos LIMIT 1");
  Statement::Scope scope(s);
  bindKey(s, 1, key, components, values);
  if (!s.step())
    return s.ok() ? DbResult{DbStatus::NotFound, "record not found", 0} : fail();
  if (position)
    *position = s.columnInt(0);
  readRow(s, record);
  return DbResult::ok();
}

DbResult Table::fetch(int key, void* record, std::int64_t* position) {
  return fetchPrefix(key, static_cast<int>(m_desc->keys[key].components.size()), record, record,
                     position);
}

int Table::duplicateKey(const void* record, std::int64_t self) {
  std::vector<char> scratch(m_desc->recordSize);
  for (std::size_t k = 0; k < m_desc->keys.size(); ++k) {
    if (!m_desc->keys[k].unique)
      continue;
    std::int64_t pos = 0;
    if (fetchPrefix(static_cast<int>(k), static_cast<int>(m_desc->keys[k].components.size()),
                    record, scratch.data(), &pos) &&
        pos != self)
      return static_cast<int>(k);
  }
  return -1;
}

std::int64_t Table::count() {
  Statement& s = m_db->prepare("SELECT count(*) FROM " + m_quoted);
  Statement::Scope scope(s);
  return s.step() ? s.columnInt(0) : 0;
}

std::int64_t Table::maxValue(int field) {
  Statement& s = m_db->prepare("SELECT coalesce(max(" + quote(m_desc->fields[field].name) +
                               "),0) FROM " + m_quoted);
  Statement::Scope scope(s);
  return s.step() ? s.columnInt(0) : 0;
}

// ---- Cursor ----

Cursor::Cursor(Table& table, int key) : m_table(table) {
  if (key < 0)
    return;
  const KeyDesc& k = table.desc().keys[key];
  m_fields = k.components;
  for (std::size_t c = 0; c < k.components.size(); ++c)
    m_exprs.push_back(table.keyExpr(key, static_cast<int>(c)));
  m_unique = k.unique;
}

Cursor::Cursor(Table& table, std::vector<int> fields)
    : m_table(table), m_fields(std::move(fields)) {
  for (int f : m_fields)
    m_exprs.push_back(table.fieldExpr(f));
}

std::string Cursor::rowValue(int components) const {
  std::string s = "(";
  for (int c = 0; c < components; ++c)
    s += (c ? "," : "") + m_exprs[c];
  return s + ")";
}

void Cursor::bindFields(Statement& s, int firstParam, int components, const void* record) const {
  for (int c = 0; c < components; ++c)
    s.bind(firstParam + c, getField(m_table.desc(), record, m_fields[c]));
}

void Cursor::readOnly(std::vector<int> fields) {
  fields.insert(fields.end(), m_fields.begin(), m_fields.end());
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  m_only = std::move(fields);
  recycle();
  m_spare.clear(); // buffers of whole records would carry fields no longer read
  m_batchAt = 0;
  m_batchEnd = false;
}

void Cursor::toStart() {
  m_rowsAhead = m_batchSize;
  m_anchor = Anchor::Ends;
  recycle();
  m_batchAt = 0;
  m_batchEnd = false;
  m_hitEnd = false;
}

void Cursor::seek(const void* record) {
  toStart();
  if (m_fields.empty())
    return;
  m_anchor = Anchor::AtValues;
  m_anchorRec.assign(static_cast<const char*>(record),
                     static_cast<const char*>(record) + m_table.desc().recordSize);
}

void Cursor::seekAfter(const void* record, std::int64_t position) {
  toStart();
  m_anchor = Anchor::AfterRecord;
  m_anchorRec.assign(static_cast<const char*>(record),
                     static_cast<const char*>(record) + m_table.desc().recordSize);
  m_anchorPos = position;
  m_current = m_anchorRec;
  m_currentPos = position;
}

void Cursor::refresh() {
  if (m_current.empty()) {
    recycle();
    m_batchAt = 0;
    m_batchEnd = false;
    return;
  }
  seekAfter(m_current.data(), m_currentPos);
}

void Cursor::setRange(int components, const void* low, const void* high) {
  m_rangeComponents = m_fields.empty() ? 0 : components;
  std::size_t n = m_table.desc().recordSize;
  if (m_rangeComponents > 0) {
    m_low.assign(static_cast<const char*>(low), static_cast<const char*>(low) + n);
    m_high.assign(static_cast<const char*>(high), static_cast<const char*>(high) + n);
  }
  toStart();
}

std::string Cursor::orderBy(bool forward) const {
  const char* dir = forward ? "" : " DESC";
  std::string o;
  for (const auto& e : m_exprs)
    o += e + dir + ",";
  return " ORDER BY " + o + "_pos" + dir;
}

namespace {
std::string params(int n) {
  std::string s = "(";
  for (int c = 0; c < n; ++c)
    s += c ? ",?" : "?";
  return s + ")";
}
} // namespace

std::string Cursor::rangeWhere(int&) const {
  if (m_rangeComponents == 0)
    return "";
  std::string rv = rowValue(m_rangeComponents);
  return " AND " + rv + ">=" + params(m_rangeComponents) + " AND " + rv +
         "<=" + params(m_rangeComponents);
}

void Cursor::bindRange(Statement& s, int& param) const {
  if (m_rangeComponents == 0)
    return;
  bindFields(s, param, m_rangeComponents, m_low.data());
  param += m_rangeComponents;
  bindFields(s, param, m_rangeComponents, m_high.data());
  param += m_rangeComponents;
}

DbResult Cursor::fill(bool forward) {
  recycle();
  m_batchAt = 0;
  m_batchForward = forward;
  const Table& t = m_table;
  std::string select = "SELECT _pos," + (m_only.empty() ? t.columnList() : t.columnList(m_only)) +
                       " FROM " + "\"" + t.name() + "\"";
  int n = static_cast<int>(m_fields.size());
  int dummy = 0;
  std::string range = rangeWhere(dummy);
  // A long run in one direction reads ahead in growing batches; a fresh position starts small,
  // so a browse page costs one small read.
  int rows = m_rowsAhead;
  m_rowsAhead = std::min(m_rowsAhead * 2, std::max(m_batchSize, kMaxReadAhead));
  std::string limit = " LIMIT " + std::to_string(rows);

  auto run = [&](Statement& s) -> DbResult {
    while (s.step()) {
      // Rows read before lend their buffers: a long scan allocates nothing per row.
      std::vector<char> rec;
      if (!m_spare.empty()) {
        rec = std::move(m_spare.back());
        m_spare.pop_back();
      } else {
        // The fields not read stay blank in every record this buffer carries.
        rec.resize(t.desc().recordSize);
        clearRecord(t.desc(), rec.data());
      }
      if (m_only.empty())
        t.readRow(s, rec.data());
      else
        t.readFields(s, rec.data(), m_only);
      m_batch.emplace_back(s.columnInt(0), std::move(rec));
    }
    if (s.ok())
      return DbResult::ok();
    // Rows read before the failure are dropped: a read tried again starts where this one did and
    // must not give them twice.
    DbResult failed = m_table.db().lastError();
    recycle();
    return failed;
  };

  if (m_anchor == Anchor::Ends || (n == 0 && m_anchor == Anchor::AtValues)) {
    Statement& s = m_table.db().prepare(select + " WHERE 1" + range + orderBy(forward) + limit);
    Statement::Scope scope(s);
    int p = 1;
    bindRange(s, p);
    if (DbResult r = run(s); !r)
      return r;
  } else if (m_anchor == Anchor::AtValues) {
    Statement& s = m_table.db().prepare(select + " WHERE " + rowValue(n) + (forward ? ">=" : "<=") +
                                        params(n) + range + orderBy(forward) + limit);
    Statement::Scope scope(s);
    bindFields(s, 1, n, m_anchorRec.data());
    int p = 1 + n;
    bindRange(s, p);
    if (DbResult r = run(s); !r)
      return r;
  } else { // AfterRecord
    const char* cmp = forward ? ">" : "<";
    if (n == 0) {
      Statement& s = m_table.db().prepare(select + " WHERE _pos" + cmp + "?" + range +
                                          orderBy(forward) + limit);
      Statement::Scope scope(s);
      s.bind(1, m_anchorPos);
      if (DbResult r = run(s); !r)
        return r;
    } else {
      // Equal key values beyond the record's position first, then the keys beyond. Both are
      // ordered by the whole key, so the planner walks the key's index rather than the rows.
      if (!m_unique) {
        std::string eq;
        for (int c = 0; c < n; ++c)
          eq += m_exprs[c] + "=? AND ";
        Statement& s = m_table.db().prepare(select + " WHERE " + eq + "_pos" + cmp + "?" + range +
                                            orderBy(forward) + limit);
        Statement::Scope scope(s);
        bindFields(s, 1, n, m_anchorRec.data());
        s.bind(n + 1, m_anchorPos);
        int p = n + 2;
        bindRange(s, p);
        if (DbResult r = run(s); !r)
          return r;
      }
      if (static_cast<int>(m_batch.size()) < rows) {
        Statement& s = m_table.db().prepare(select + " WHERE " + rowValue(n) + cmp + params(n) +
                                            range + orderBy(forward) + limit);
        Statement::Scope scope(s);
        bindFields(s, 1, n, m_anchorRec.data());
        int p = 1 + n;
        bindRange(s, p);
        if (DbResult r = run(s); !r)
          return r;
      }
    }
  }
  if (static_cast<int>(m_batch.size()) > rows)
    m_batch.resize(rows);
  m_batchEnd = m_batch.empty();
  // The next batch goes on after the last row read ahead.
  if (!m_batch.empty()) {
    m_anchor = Anchor::AfterRecord;
    m_anchorRec = m_batch.back().second;
    m_anchorPos = m_batch.back().first;
  }
  return DbResult::ok();
}

DbResult Cursor::step(void* record, bool forward) {
  if (m_batchForward != forward && (!m_batch.empty() || m_batchEnd)) {
    // Turning round: go on from the record last handed out; after running off one end, the
    // other direction starts again from that end.
    if (m_hitEnd || m_current.empty())
      toStart();
    else
      seekAfter(m_current.data(), m_currentPos);
  }
  m_batchForward = forward;
  for (;;) {
    if (m_batchAt >= m_batch.size()) {
      if (!m_batchEnd) {
        if (DbResult r = fill(forward); !r)
          return r;
      }
      if (m_batch.empty() || m_batchEnd) {
        m_batchEnd = true;
        m_hitEnd = true;
        return {DbStatus::NotFound, "no more records", 33};
      }
    }
    auto& row = m_batch[m_batchAt++];
    m_current.assign(row.second.begin(), row.second.end());
    m_currentPos = row.first;
    m_hitEnd = false;
    if (m_filter && !m_filter(row.second.data()))
      continue;
    std::memcpy(record, row.second.data(), row.second.size());
    return DbResult::ok();
  }
}

void Cursor::recycle() {
  for (auto& row : m_batch)
    m_spare.push_back(std::move(row.second));
  m_batch.clear();
}

DbResult Cursor::next(void* record) {
  return step(record, true);
}
DbResult Cursor::previous(void* record) {
  return step(record, false);
}

} // namespace ptl
