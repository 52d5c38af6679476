/*
 * Gives the records layer its public face. Database opens a folder's data set either on a server,
 * when the folder's settings name one, or in a SQLite store file in the folder; it then forwards
 * transactions and busy handling to that connection. Table turns a record description into SQL: it
 * creates a table with its key indexes and layout row, converts an older layout, and inserts,
 * changes, removes and finds records by position or key, keeping a prepared statement for each
 * kind of access. Cursor walks a table in key or field order in batches. Each fill goes on after
 * the last row read, and next and previous hand rows out one by one. Whatever differs between
 * connections, from column types to collations, comes from the Connection.
 */
#include "platform/records/store.h"

#include "platform/records/driver.h"
#include "platform/records/postgres/connection.h"
#include "platform/records/postgres/table_shape.h"
#include "platform/records/server_store.h"
#include "platform/records/sqlite/connection.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace ptl {

using detail::quoteName;
using detail::Statement;

namespace detail {
// Each double quote inside the name is doubled and the whole is wrapped in quotes: a"b becomes
// "a""b".
std::string quoteName(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"')
      q += '"';
  }
  return q + "\"";
}
} // namespace detail

namespace {

// The error numbers shown with these two texts.
constexpr int kFileNotFoundCode = 2;
constexpr int kNoMoreRecordsCode = 33;
// The number a table whose check found damage gives with its text (the file driver's own).
constexpr int kDamagedCode = 11;

bool isText(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

// Decodes one UTF-8 character; invalid bytes stand for themselves.
char32_t nextChar(std::string_view s, std::size_t& i) {
  // Advances i past every byte it reads; i must be below s.size() on entry.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80)
    return c;
  // The lead byte tells how many bytes follow: 0xC0 and up one, 0xE0 and up two, 0xF0 and up
  // three. A byte from 0x80 to 0xBF counts none, and like a sequence cut off by the end of the
  // text it is returned as it is.
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more == 0 || i + more > s.size())
    return c;
  // The mask keeps the lead byte's own bits. With two bytes to follow, 0x3F >> 2 = 0x0F keeps the
  // low four.
  char32_t cp = c & (0x3F >> more);
  for (int k = 0; k < more; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

// Folds to upper case, and only ASCII and Latin-1 letters. Every other character compares as it
// is.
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

} // namespace

// Gives -1, 0 or 1 on the clipped texts, ignoring case. When one text is the start of the other,
// the shorter sorts first. For "abc" against "ABD", a and b fold equal, then C < D gives -1.
int compareNoCase(std::string_view a, std::string_view b) {
  a = clipped(a);
  b = clipped(b);
  std::size_t i = 0, j = 0;
  // Codes are mostly ASCII: compare byte by byte until a character that is not.
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    // A byte at or above 0x80 in either text ends the fast loop. The decoding loop below goes on
    // from the same i and j, so nothing is compared twice.
    if ((x | y) >= 0x80)
      break;
    const int fx = x >= 'a' && x <= 'z' ? x - 32 : x, fy = y >= 'a' && y <= 'z' ? y - 32 : y;
    if (fx != fy)
      return fx < fy ? -1 : 1;
    ++i;
    ++j;
  }
  // i and j move separately, because an invalid byte counts as a character of one byte while a
  // valid sequence takes several.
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

// ---- Database ----

namespace detail {
Connection& connectionOf(Database& db) {
  return *db.m_conn;
}
} // namespace detail

Database::Database(std::string dir, std::unique_ptr<detail::Connection> connection)
    : m_dir(std::move(dir)), m_conn(std::move(connection)) {}

Database::~Database() = default;

// The steps come in this order: the folder must exist, a server setting wins over any local file,
// a network folder is refused for a local store, and only then is the store file looked for. Each
// refusal fills result when one is given and returns null.
std::shared_ptr<Database> Database::open(const std::string& directory, DbResult* result,
                                         const FolderProbe& probe, MissingStore missing) {
  std::error_code ec;
  // An empty directory stands for the current one, here and in the store file's path below.
  if (!std::filesystem::is_directory(directory.empty() ? "." : directory, ec)) {
    if (result)
      *result = {DbStatus::Missing, "the folder " + directory + " does not exist", 0};
    return nullptr;
  }
  // A data set that lives on a server says so in its folder's settings; its folder may then lie
  // anywhere, as no store file is kept in it.
  if (const std::optional<ServerStore> server = serverStoreOf(directory)) {
    auto connection = detail::PgConnection::open(*server, result);
    if (!connection)
      return nullptr;
    // Keys that ignore case read in their order fast only through indexes of today's folded
    // expression: those an earlier version made are made again once. Should that fail (another
    // program holds a table), they still give the right order, slowly, until the next open.
    if (!detail::refoldServerIndexes(*connection))
      connection->noteFailure(DbResult::ok());
    return std::shared_ptr<Database>(new Database(directory, std::move(connection)));
  }
  const FolderPlace place = folderPlace(probe, directory);
  if (place.network) {
    if (result)
      *result = {DbStatus::Error, networkFolderReason(directory, place), 0};
    return nullptr;
  }
  const std::string folder = directory.empty() ? std::string(".") : directory;
  const std::string path = folder + "/" + kStoreFileName;
  // Checked before opening, since an open that may create would make the file. `exists` decides
  // both the refusal below and whether read-only is possible.
  const bool exists = ::access(path.c_str(), F_OK) == 0;
  if (!exists && missing == MissingStore::Refuse) {
    if (result)
      *result = {DbStatus::Missing,
                 "the folder " + directory + " holds no store file (" + kStoreFileName + ")", 0};
    return nullptr;
  }
  detail::SqliteConnection::Opening how;
  how.create = missing == MissingStore::Create;
  // A store that is there but cannot be written is read; one that is not there yet is made, or
  // its making fails with the reason of its own.
  how.folderWritable = !place.readOnly && ::access(folder.c_str(), W_OK) == 0;
  // Read-only needs an existing file. An existing file in a folder the process cannot write opens
  // read-only. A missing file there is still opened with create set, and fails with a reason of
  // its own.
  how.readOnly = exists && (!how.folderWritable || ::access(path.c_str(), W_OK) != 0);
  auto connection = detail::SqliteConnection::open(path, result, how);
  if (!connection)
    return nullptr;
  return std::shared_ptr<Database>(new Database(directory, std::move(connection)));
}

// Only a SQLite store can be read-only; a store on a server always gives false.
bool Database::readOnly() const {
  const auto* sqlite = dynamic_cast<const detail::SqliteConnection*>(m_conn.get());
  return sqlite && sqlite->readOnly();
}

DbResult Database::lastError() const {
  return m_conn->lastError();
}
DbResult Database::begin() {
  return m_conn->begin();
}
DbResult Database::commit() {
  return m_conn->commit();
}
void Database::rollback() {
  m_conn->rollback();
}
void setChangeListener(Database& db,
                       std::function<void(const std::vector<RecordChange>&)> listener) {
  detail::connectionOf(db).setChangeListener(std::move(listener));
}
int Database::transactionDepth() const {
  return m_conn->depth();
}
std::uint64_t Database::rollbacks() const {
  return m_conn->rollbacks();
}
DbResult Database::beginRead() {
  return m_conn->beginRead();
}
void Database::endRead() {
  m_conn->endRead();
}
bool Database::readingAtOneMoment() const {
  return m_conn->readingAtOneMoment();
}
std::vector<std::string> Database::tableNames() {
  return m_conn->tableNames();
}
void Database::setBusyHandler(std::function<bool()> handler) {
  m_conn->setBusyHandler(std::move(handler));
}
void Database::setBusyTimeout(int milliseconds) {
  m_conn->setBusyTimeout(milliseconds);
}

// Opens a server connection only to learn whether it can be reached, then lets it go; the result
// carries the outcome of the open.
DbResult reachServerStore(const ServerStore& store) {
  DbResult result;
  detail::PgConnection::open(store, &result);
  return result;
}

namespace {

// The data set's own settings in its schema, one value a name.
constexpr const char* kServerSettings = "_ptl_settings";
constexpr const char* kVersionSetting = "Version";

DbResult notOnServer(Database& db) {
  return {DbStatus::Missing, "the data set in " + db.directory() + " is not kept on a server", 0};
}

} // namespace

// version is cleared first, so a failure never leaves a value from before. A settings table that
// is not there, or one without a version row, gives success with no version.
DbResult readServerVersion(Database& db, std::optional<std::string>& version) {
  version.reset();
  detail::PgConnection* c = detail::serverOf(db);
  if (!c)
    return notOnServer(db);
  {
    // to_regclass gives NULL for a table that does not exist rather than failing; the boolean
    // comes back as the text "t" or "f".
    Statement& s = c->prepare("SELECT to_regclass(?) IS NOT NULL");
    Statement::Scope scope(s);
    s.bind(1, std::string(kServerSettings));
    if (!s.step())
      return c->lastError();
    if (s.columnText(0) != "t")
      return DbResult::ok();
  }
  Statement& s =
      c->prepare(std::string("SELECT value FROM ") + kServerSettings + " WHERE name = ?");
  Statement::Scope scope(s);
  s.bind(1, std::string(kVersionSetting));
  if (s.step())
    version = s.columnText(0);
  // A missing row steps to done, which ok() accepts. Only an error is reported through lastError.
  return s.ok() ? DbResult::ok() : c->lastError();
}

// Making the settings table and writing the version share one transaction, so this call commits
// both or neither. ON CONFLICT replaces the value of an earlier version row.
DbResult recordServerVersion(Database& db, const std::string& version) {
  detail::PgConnection* c = detail::serverOf(db);
  if (!c)
    return notOnServer(db);
  Transaction tx(db);
  if (!tx.began())
    return tx.began();
  // The "C" collation compares names byte by byte, whatever the server's locale.
  if (DbResult r = c->exec(std::string("CREATE TABLE IF NOT EXISTS ") + kServerSettings +
                           "(name text COLLATE \"C\" PRIMARY KEY, value text NOT NULL)");
      !r)
    return r;
  Statement& s = c->prepare(std::string("INSERT INTO ") + kServerSettings +
                            "(name, value) VALUES(?, ?) ON CONFLICT (name) DO UPDATE SET value = "
                            "excluded.value");
  Statement::Scope scope(s);
  s.bind(1, std::string(kVersionSetting));
  s.bind(2, version);
  c->stepWrite(s);
  if (!s.ok())
    return c->lastError();
  return tx.commit();
}

// ---- Table ----

Table::Table(std::shared_ptr<Database> db, const FileDesc& desc, std::string tableName)
    : m_db(std::move(db)), m_desc(&desc), m_name(std::move(tableName)),
      m_quoted(quoteName(m_name)) {
  // m_columns names every field in field order. Inserts, reads and cursors rely on it matching the
  // parameter order of bindRecord and the column order of readRow.
  for (const auto& f : desc.fields) {
    if (!m_columns.empty())
      m_columns += ",";
    m_columns += quoteName(f.name);
  }
  // A text column used by any key that ignores case is marked case-insensitive. A numeric field in
  // such a key never is.
  m_noCaseColumn.assign(desc.fields.size(), false);
  for (const auto& k : desc.keys)
    if (k.nocase)
      for (int c : k.components)
        m_noCaseColumn[c] = isText(desc.fields[c]);
  // One slot per key and per prefix length, filled on first use by fetchPrefix through cached().
  m_fetch.resize(desc.keys.size());
  for (std::size_t k = 0; k < desc.keys.size(); ++k)
    m_fetch[k].assign(desc.keys[k].components.size(), nullptr);
}

namespace {

// The statement a table uses for every record of one kind of access, prepared on first use and
// kept: looking it up by its text would cost more than many a write. A text that fails to prepare
// (its table is not there yet) is asked for afresh next time.
template <class Sql> Statement& cached(detail::Connection& c, Statement*& slot, Sql sql) {
  if (slot)
    return *slot;
  Statement& s = c.prepare(sql());
  // Only a valid statement is kept. An invalid one is still returned, so that its step reports the
  // error, and the slot stays empty to be tried again.
  if (s.valid())
    slot = &s;
  return s;
}

} // namespace

// A plain Error becomes the status the caller asks for. Busy keeps its status but carries the
// shared in-use text. Any other status passes unchanged.
DbResult Table::fail(DbStatus st) const {
  DbResult r = connection().lastError();
  if (r.status == DbStatus::Error)
    r.status = st;
  else if (r.status == DbStatus::Busy)
    r.text = detail::kInUseText;
  return r;
}

// Gives nullopt both when no row names the table and when the read fails, so check() treats either
// one as an older layout.
std::optional<std::pair<std::string, int>> Table::storedLayout() {
  Statement& s = connection().prepare("SELECT signature, version FROM _layouts WHERE name = ?");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  if (!s.step())
    return std::nullopt;
  return std::make_pair(s.columnText(0), static_cast<int>(s.columnInt(1)));
}

// A missing table gives Missing with the file-not-found code. Any other failure of the lookup goes
// through fail(). A layout row whose signature differs from the description, or no row at all,
// gives OldLayout.
DbResult Table::check() {
  if (DbResult found = connection().findTable(m_name); !found)
    return found.status == DbStatus::Missing
               ? DbResult{DbStatus::Missing, "file not found", kFileNotFoundCode}
               : fail();
  auto layout = storedLayout();
  if (!layout || layout->first != m_desc->signature())
    return {DbStatus::OldLayout, "the file " + m_name + " has an older record layout", 0};
  return DbResult::ok();
}

DbResult Table::create() {
  detail::Connection& c = connection();
  // The position column comes first. Then comes one column per field in field order, typed by the
  // connection, with case-insensitivity only where the constructor marked it.
  std::string sql = "CREATE TABLE " + m_quoted + "(" + c.positionColumn();
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i) {
    const FieldDesc& f = m_desc->fields[i];
    sql += ", " + quoteName(f.name) + " " + c.columnType(f, m_noCaseColumn[i]);
  }
  sql += ")";
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  // Another program may have made it since it was found missing: the store is held now, so the
  // first one to come makes it, and the others take it as it is.
  if (DbResult found = c.findTable(m_name); found)
    return check();
  if (DbResult r = c.exec(sql); !r)
    return r;
  // Each key's index is named table__key. upgrade() relies on these names when it drops a renamed
  // table's indexes before the new ones are made.
  for (std::size_t k = 0; k < m_desc->keys.size(); ++k) {
    const KeyDesc& key = m_desc->keys[k];
    std::string idx = std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX " +
                      quoteName(m_name + "__" + key.name) + " ON " + m_quoted + "(";
    for (std::size_t n = 0; n < key.components.size(); ++n)
      idx += (n ? "," : "") + keyExpr(static_cast<int>(k), static_cast<int>(n));
    // Equal keys come in position order straight from an index that ends with it.
    if (!key.unique && c.positionEndsIndexes())
      idx += ",_pos";
    idx += ")";
    if (DbResult r = c.exec(idx); !r)
      return r;
  }
  // The layout row is written in the same transaction as the table. ON CONFLICT lets a conversion
  // replace the old signature and version.
  Statement& s = c.prepare("INSERT INTO _layouts(name, version, signature) VALUES(?, ?, ?) "
                           "ON CONFLICT(name) DO UPDATE SET version = excluded.version, "
                           "signature = excluded.signature");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  s.bind(2, std::int64_t{m_desc->layoutVersion});
  s.bind(3, m_desc->signature());
  s.step();
  // The insert returns no row, so step's result is not looked at; ok() tells done from an error.
  if (!s.ok())
    return fail();
  return tx.commit();
}

// A current table is left as it is, and a missing one is made. One of an older layout is converted
// in one transaction: the old table is renamed, its indexes dropped, the new table made, the
// shared columns copied with _pos, and the old table dropped. converted is set only after that
// commit succeeds.
DbResult Table::upgrade(bool* converted) {
  if (converted)
    *converted = false;
  DbResult state = check();
  // Returns at once when the table is current, or when check failed for any reason other than an
  // old layout or a missing table.
  if (state || (state.status != DbStatus::OldLayout && state.status != DbStatus::Missing))
    return state;
  if (state.status == DbStatus::Missing)
    return create(); // a new file, not a conversion
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  // The columns the old table has, to carry over those the new layout keeps.
  const std::vector<std::string> old = connection().columnNames(m_name);
  // _pos is always carried over, so each record keeps the position that callers and cursors hold
  // for it.
  std::string kept = "_pos";
  // Names match whatever their case. A field the old table lacks is left out of the copy, and an
  // old column the new layout has no field for is not copied.
  for (const auto& f : m_desc->fields)
    for (const auto& o : old)
      if (compareNoCase(o, f.name) == 0) {
        kept += "," + quoteName(f.name);
        break;
      }
  std::string oldName = m_name + "__old";
  if (DbResult r =
          connection().exec("ALTER TABLE " + m_quoted + " RENAME TO " + quoteName(oldName));
      !r)
    return r;
  // The old table's indexes go with it: the new ones take their names.
  for (const auto& i : connection().keyIndexNames(oldName))
    if (DbResult r = connection().exec("DROP INDEX " + quoteName(i)); !r)
      return r;
  // The table was renamed, so create() finds none under this name and makes the new one with its
  // indexes and layout row.
  if (DbResult r = create(); !r)
    return r;
  if (DbResult r = connection().exec("INSERT INTO " + m_quoted + "(" + kept + ") SELECT " + kept +
                                     " FROM " + quoteName(oldName));
      !r)
    return r;
  // Lets the connection carry its position numbering on past the copied rows; the SQLite
  // connection gives ok at once.
  if (DbResult r = connection().positionsCopied(m_name); !r)
    return r;
  if (DbResult r = connection().exec("DROP TABLE " + quoteName(oldName)); !r)
    return r;
  DbResult r = tx.commit();
  if (r && converted)
    *converted = true;
  return r;
}

// Both flags are the column's own mark, so a field's order follows its column's collation.
std::string Table::fieldExpr(int field) const {
  // Ordered as the column's keys order it.
  return connection().orderExpr(quoteName(m_desc->fields[field].name), m_noCaseColumn[field],
                                m_noCaseColumn[field]);
}

std::string Table::fieldParam(int field) const {
  return connection().orderParam(m_noCaseColumn[field], m_noCaseColumn[field]);
}

// Only a component of a key that ignores case, over a text field, folds case.
bool Table::foldsCase(int key, int component) const {
  const KeyDesc& k = m_desc->keys[key];
  return k.nocase && isText(m_desc->fields[k.components[component]]);
}

// Unlike fieldExpr, the fold comes from the key. A key that minds case over a case-insensitive
// column therefore gets the connection's exact-case form, which for SQLite is the column with
// COLLATE BINARY.
std::string Table::keyExpr(int key, int component) const {
  const int field = m_desc->keys[key].components[component];
  return connection().orderExpr(quoteName(m_desc->fields[field].name), foldsCase(key, component),
                                m_noCaseColumn[field]);
}

std::string Table::keyParam(int key, int component) const {
  const int field = m_desc->keys[key].components[component];
  return connection().orderParam(foldsCase(key, component), m_noCaseColumn[field]);
}

std::string Table::keyColumn(int key, int component) const {
  const int field = m_desc->keys[key].components[component];
  return connection().rowValueColumn(quoteName(m_desc->fields[field].name),
                                     foldsCase(key, component));
}

std::string Table::fieldColumn(int field) const {
  return connection().rowValueColumn(quoteName(m_desc->fields[field].name), m_noCaseColumn[field]);
}

// Field i goes to parameter firstParam + i, in field order, as m_columns lists them.
void Table::bindRecord(Statement& s, const void* record, int firstParam) const {
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
    s.bindField(static_cast<int>(i) + firstParam, m_desc->fields[i], record);
}

// Binds the key's first `components` components in key order, each from its field in the record.
void Table::bindKey(Statement& s, int firstParam, int key, int components,
                    const void* record) const {
  const KeyDesc& k = m_desc->keys[key];
  for (int c = 0; c < components; ++c)
    s.bindField(firstParam + c, m_desc->fields[k.components[c]], record);
}

void Table::readRow(Statement& s, void* record, int firstColumn) const {
  s.readFields(*m_desc, nullptr, record, firstColumn);
}

void Table::readFields(Statement& s, void* record, const std::vector<int>& fields,
                       int firstColumn) const {
  s.readFields(*m_desc, &fields, record, firstColumn);
}

// Quoted names joined by commas, in the order given; an empty list gives an empty string.
std::string Table::columnList(const std::vector<int>& fields) const {
  std::string list;
  for (int f : fields)
    list += (list.empty() ? "" : ",") + quoteName(m_desc->fields[f].name);
  return list;
}

// One cached statement serves every single insert of the table. The new record's position comes
// from the connection and is reported as an Added change only once the step has succeeded.
DbResult Table::insert(const void* record, std::int64_t* position) {
  Statement& s = cached(connection(), m_insert, [&] {
    std::string params;
    for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
      params += i ? ",?" : "?";
    return "INSERT INTO " + m_quoted + "(" + m_columns + ") VALUES(" + params + ")" +
           connection().insertSuffix();
  });
  Statement::Scope scope(s);
  bindRecord(s, record);
  connection().stepWrite(s);
  if (!s.ok())
    return fail();
  const std::int64_t added = connection().insertedPosition(s);
  if (position)
    *position = added;
  connection().noteChange({m_name, RecordChange::Kind::Added, added});
  return DbResult::ok();
}

DbResult Table::insertEach(const std::vector<const void*>& records) {
  detail::Connection& c = connection();
  // Outside a transaction the records land together; inside one, a refusal takes back the records
  // inserted before it. (A savepoint over them would cost a store file a copy of every page they
  // touch.)
  std::optional<Transaction> whole;
  // A transaction is begun only outside any transaction and only for two or more records; an early
  // return leaves it uncommitted.
  if (c.depth() == 0 && records.size() > 1) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  std::vector<std::int64_t> made;
  made.reserve(records.size());
  for (const void* record : records) {
    std::int64_t at = 0;
    const DbResult r = insert(record, &at);
    if (r) {
      made.push_back(at);
      continue;
    }
    if (!whole) {
      // Records are removed newest first. A failed removal stops the undoing, and its error is
      // returned in place of the insert's.
      for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (DbResult undone = remove(*it); !undone)
          return undone;
      // Neither the records taken back nor their removal is news to anyone.
      c.forgetChanges(2 * made.size());
    }
    return r;
  }
  return whole ? whole->commit() : DbResult::ok();
}

// Packs up to recordsPerInsert() records into each INSERT of many rows; a connection that takes
// one at a time goes through insertEach. With a limit of 256, 600 records make statements of 256,
// 256 and 88, inside one transaction since 600 > 256.
DbResult Table::insertAll(const std::vector<const void*>& records) {
  detail::Connection& c = connection();
  const std::size_t most = static_cast<std::size_t>(std::max(1, c.recordsPerInsert()));
  if (most == 1)
    return insertEach(records);
  // One statement lands whole or not at all by itself; several are held together.
  std::optional<Transaction> whole;
  if (records.size() > most) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  const int fields = static_cast<int>(m_desc->fields.size());
  for (std::size_t at = 0; at < records.size(); at += most) {
    const std::size_t n = std::min(most, records.size() - at);
    // A lone record left over goes through insert(), whose statement is cached.
    if (n == 1) {
      if (DbResult r = insert(records[at]); !r)
        return r;
      continue;
    }
    std::string sql = "INSERT INTO " + m_quoted + "(" + m_columns + ") VALUES";
    for (std::size_t i = 0; i < n; ++i) {
      sql += i ? ",(" : "(";
      for (int f = 0; f < fields; ++f)
        sql += f ? ",?" : "?";
      sql += ")";
    }
    Statement& s = c.prepare(sql + c.insertSuffix());
    Statement::Scope scope(s);
    // Record i's fields start at parameter 1 + i × fields. With three fields, the second record
    // binds parameters 4 to 6.
    for (std::size_t i = 0; i < n; ++i)
      bindRecord(s, records[at + i], 1 + static_cast<int>(i) * fields);
    c.stepWrite(s);
    if (!s.ok())
      return fail();
    // The statement stands on its first row: each row tells one record's position.
    std::size_t told = 0;
    do {
      c.noteChange({m_name, RecordChange::Kind::Added, c.insertedPosition(s)});
    } while (++told < n && s.step());
  }
  return whole ? whole->commit() : DbResult::ok();
}

// Every field is rewritten, and the position is the last parameter, after the fields. No changed
// row means no record at that position, which gives NotFound rather than an error.
DbResult Table::update(std::int64_t position, const void* record) {
  Statement& s = cached(connection(), m_update, [&] {
    std::string sets;
    for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
      sets += (i ? "," : "") + quoteName(m_desc->fields[i].name) + "=?";
    return "UPDATE " + m_quoted + " SET " + sets + " WHERE _pos=?";
  });
  Statement::Scope scope(s);
  bindRecord(s, record);
  s.bind(static_cast<int>(m_desc->fields.size()) + 1, position);
  connection().stepWrite(s);
  if (!s.ok())
    return fail();
  if (connection().changes() == 0)
    return {DbStatus::NotFound, "the record is no longer there", 0};
  connection().noteChange({m_name, RecordChange::Kind::Written, position});
  return DbResult::ok();
}

// NotFound when no row had that position; only a removal that took effect is reported as a change.
DbResult Table::remove(std::int64_t position) {
  Statement& s =
      cached(connection(), m_remove, [&] { return "DELETE FROM " + m_quoted + " WHERE _pos=?"; });
  Statement::Scope scope(s);
  s.bind(1, position);
  connection().stepWrite(s);
  if (!s.ok())
    return fail();
  if (connection().changes() == 0)
    return {DbStatus::NotFound, "the record is no longer there", 0};
  connection().noteChange({m_name, RecordChange::Kind::Deleted, position});
  return DbResult::ok();
}

// A single Deleted change with position 0 is reported for the whole table.
DbResult Table::removeAll() {
  Statement& s = connection().prepare("DELETE FROM " + m_quoted);
  Statement::Scope scope(s);
  connection().stepWrite(s);
  if (!s.ok())
    return fail();
  connection().noteChange({m_name, RecordChange::Kind::Deleted, 0});
  return DbResult::ok();
}

// Column 0 is _pos, and the fields follow in field order.
DbResult Table::read(std::int64_t position, void* record) {
  Statement& s = cached(connection(), m_read, [&] {
    return "SELECT _pos," + m_columns + " FROM " + m_quoted + " WHERE _pos=?";
  });
  Statement::Scope scope(s);
  s.bind(1, position);
  if (!s.step())
    return s.ok() ? DbResult{DbStatus::NotFound, "record not found", 0} : fail();
  readRow(s, record);
  return DbResult::ok();
}

// Finds the first record, in full key order and then by position, whose first `components` key
// components equal those in `values`. For a key (name, date) and components 1, it matches on name
// only and gives the earliest date among the equal names.
DbResult Table::fetchPrefix(int key, int components, const void* values, void* record,
                            std::int64_t* position) {
  auto sql = [&] {
    std::string where, order;
    for (int c = 0; c < components; ++c)
      where += (c ? " AND " : "") + keyExpr(key, c) + "=" + keyParam(key, c);
    const KeyDesc& k = m_desc->keys[key];
    for (std::size_t c = 0; c < k.components.size(); ++c)
      order += keyExpr(key, static_cast<int>(c)) + ",";
    return "SELECT _pos," + m_columns + " FROM " + m_quoted + " WHERE " + where + " ORDER BY " +
           order + "_pos LIMIT 1";
  };
  // Statements are kept per prefix length. A count outside 1 to the key's size is prepared afresh
  // on every call.
  const bool keeps = components >= 1 && components <= static_cast<int>(m_fetch[key].size());
  Statement& s =
      keeps ? cached(connection(), m_fetch[key][components - 1], sql) : connection().prepare(sql());
  Statement::Scope scope(s);
  bindKey(s, 1, key, components, values);
  if (!s.step())
    return s.ok() ? DbResult{DbStatus::NotFound, "record not found", 0} : fail();
  if (position)
    *position = s.columnInt(0);
  readRow(s, record);
  return DbResult::ok();
}

// The record serves both as the key's values and as the place the found record goes, so the record
// found overwrites the key it was found by.
DbResult Table::fetch(int key, void* record, std::int64_t* position) {
  return fetchPrefix(key, static_cast<int>(m_desc->keys[key].components.size()), record, record,
                     position);
}

// Gives the first unique key whose full value in `record` is held by a record at a position other
// than `self`, or -1. The record found goes into scratch, so `record` is left as it was.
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

// A failed step counts as zero records.
std::int64_t Table::count() {
  Statement& s = connection().prepare("SELECT count(*) FROM " + m_quoted);
  Statement::Scope scope(s);
  return s.step() ? s.columnInt(0) : 0;
}

// The inner LIMIT stops the count at `limit`, so a large table is not read to the end when only
// "at least limit" matters.
std::int64_t Table::countUpTo(std::int64_t limit) {
  Statement& s =
      connection().prepare("SELECT count(*) FROM (SELECT 1 FROM " + m_quoted + " LIMIT ?) AS t");
  Statement::Scope scope(s);
  s.bind(1, limit);
  return s.step() ? s.columnInt(0) : 0;
}

// A negative answer means the connection cannot tell; the estimate is then the record count times
// the record's bytes.
std::int64_t Table::bytesUsed() {
  if (const std::int64_t bytes = connection().bytesUsed(m_name); bytes >= 0)
    return bytes;
  return count() * m_desc->recordBytes();
}

// coalesce makes an empty table, or a column that is all NULL, give 0.
std::int64_t Table::maxValue(int field) {
  Statement& s = connection().prepare(
      "SELECT coalesce(max(" + quoteName(m_desc->fields[field].name) + "),0) FROM " + m_quoted);
  Statement::Scope scope(s);
  return s.step() ? s.columnInt(0) : 0;
}

// Rebuilds every key's index and then checks the table, in one transaction. progress is asked
// before each key begins and every 10000 driver steps during a rebuild; a false answer stops the
// work with the stopped code.
DbResult Table::rebuildKeys(const std::function<bool(const RebuildStep&)>& progress) {
  detail::Connection& c = connection();
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  RebuildStep step;
  bool stopped = false;
  if (progress)
    c.setProgressHandler(10000, [&] {
      // starting is true only for the call made before a key begins; the ticks within a rebuild
      // clear it.
      step.starting = false;
      stopped = !progress(step);
      return !stopped;
    });
  // The handler captures step and stopped from this frame, so it is removed on every return,
  // before they go away.
  struct NoProgress {
    detail::Connection& c;
    ~NoProgress() { c.setProgressHandler(0, {}); }
  } noProgress{c};
  // A driver failure that came from the handler's refusal is reported as stopped, not as the
  // driver's own error.
  auto failed = [&](DbResult r) {
    if (stopped)
      r = {DbStatus::Error, "stopped", detail::kStoppedCode};
    return r;
  };
  for (std::size_t k = 0; k < m_desc->keys.size(); ++k) {
    step.key = static_cast<int>(k);
    step.keysDone = static_cast<int>(k);
    step.starting = true;
    if (progress && !progress(step))
      return {DbStatus::Error, "stopped", detail::kStoppedCode};
    // An index is rebuilt from the table's rows; a unique one refuses values that collide.
    if (DbResult r = c.exec(c.rebuildIndexSql(quoteName(m_name + "__" + m_desc->keys[k].name)));
        !r)
      return failed(r);
  }
  step.keysDone = static_cast<int>(m_desc->keys.size());
  std::vector<std::string> found;
  if (DbResult r = c.checkTable(m_name, found); !r)
    return failed(r);
  std::string problems;
  for (const std::string& p : found)
    problems += (problems.empty() ? "" : "; ") + p;
  if (!problems.empty())
    return {DbStatus::Error, "the check of the file failed: " + problems, kDamagedCode};
  return tx.commit();
}

// ---- Cursor ----

Cursor::Cursor(Table& table, int key) : m_table(table) {
  // A negative key gives a cursor in position order alone, with no order fields.
  if (key < 0)
    return;
  const KeyDesc& k = table.desc().keys[key];
  m_fields = k.components;
  for (std::size_t c = 0; c < k.components.size(); ++c) {
    m_exprs.push_back(table.keyExpr(key, static_cast<int>(c)));
    m_columns.push_back(table.keyColumn(key, static_cast<int>(c)));
    m_params.push_back(table.keyParam(key, static_cast<int>(c)));
  }
  m_unique = k.unique;
}

Cursor::Cursor(Table& table, std::vector<int> fields)
    : m_table(table), m_fields(std::move(fields)) {
  for (int f : m_fields) {
    m_exprs.push_back(table.fieldExpr(f));
    m_columns.push_back(table.fieldColumn(f));
    m_params.push_back(table.fieldParam(f));
  }
}

std::string Cursor::rowValue(int components) const {
  std::string s = "(";
  for (int c = 0; c < components; ++c)
    s += (c ? "," : "") + m_columns[c];
  return s + ")";
}

std::string Cursor::params(int components) const {
  std::string s = "(";
  for (int c = 0; c < components; ++c)
    s += (c ? "," : "") + m_params[c];
  return s + ")";
}

void Cursor::bindFields(Statement& s, int firstParam, int components, const void* record) const {
  for (int c = 0; c < components; ++c)
    s.bindField(firstParam + c, m_table.desc().fields[m_fields[c]], record);
}

// The cursor's order fields are always added, since going on after a row needs their values. The
// list is sorted and duplicates dropped, then every buffered row is let go.
void Cursor::readOnly(std::vector<int> fields) {
  fields.insert(fields.end(), m_fields.begin(), m_fields.end());
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  m_only = std::move(fields);
  recycle();
  m_spare.clear(); // buffers of whole records would carry fields no longer read
  m_batchAt = 0;
  m_batchEnd = false;
  m_lastBatch = false;
}

// Reading ahead starts again at the batch size and the batch is dropped. The range, the tests and
// the field list stay.
void Cursor::toStart() {
  m_rowsAhead = m_batchSize;
  m_anchor = Anchor::Ends;
  recycle();
  m_batchAt = 0;
  m_batchEnd = false;
  m_lastBatch = false;
  m_hitEnd = false;
}

// With no order fields there is nothing to compare with, so the cursor simply starts at an end.
void Cursor::seek(const void* record) {
  toStart();
  if (m_fields.empty())
    return;
  m_anchor = Anchor::AtValues;
  m_anchorRec.assign(static_cast<const char*>(record),
                     static_cast<const char*>(record) + m_table.desc().recordSize);
}

// The record also becomes the current one, so turning round or refresh goes on from it.
// m_anchorInRange is false because the record may lie outside the range, so both of the range's
// ends are applied.
void Cursor::seekAfter(const void* record, std::int64_t position) {
  toStart();
  m_anchor = Anchor::AfterRecord;
  m_anchorRec.assign(static_cast<const char*>(record),
                     static_cast<const char*>(record) + m_table.desc().recordSize);
  m_anchorPos = position;
  m_anchorInRange = false;
  m_current = m_anchorRec;
  m_currentPos = position;
}

// With a current record, reading starts again just after it, so changes made since the batch was
// read show up. Without one, only the batch is dropped and the anchor stays.
void Cursor::refresh() {
  if (m_current.empty()) {
    recycle();
    m_batchAt = 0;
    m_batchEnd = false;
    m_lastBatch = false;
    return;
  }
  seekAfter(m_current.data(), m_currentPos);
}

// The bounds apply to the first `components` order fields as row values, both ends included. A
// cursor without order fields keeps no range.
void Cursor::setRange(int components, const void* low, const void* high) {
  m_rangeComponents = m_fields.empty() ? 0 : components;
  std::size_t n = m_table.desc().recordSize;
  if (m_rangeComponents > 0) {
    m_low.assign(static_cast<const char*>(low), static_cast<const char*>(low) + n);
    m_high.assign(static_cast<const char*>(high), static_cast<const char*>(high) + n);
  }
  toStart();
}

// _pos always ends the order, so equal keys come in position order and every row has exactly one
// place in the walk.
std::string Cursor::orderBy(bool forward) const {
  const char* dir = forward ? "" : " DESC";
  std::string o;
  for (const auto& e : m_exprs)
    o += e + dir + ",";
  return " ORDER BY " + o + "_pos" + dir;
}

// Bound::High leaves out the lower end and Bound::Low the upper end; the tests always apply. A
// text test compares in the connection's exact-text form, so it minds case even on a
// case-insensitive column.
std::string Cursor::rangeWhere(Bound bound) const {
  std::string where;
  if (m_rangeComponents > 0) {
    const std::string rv = rowValue(m_rangeComponents);
    const std::string values = params(m_rangeComponents);
    if (bound != Bound::High)
      where += " AND " + rv + ">=" + values;
    if (bound != Bound::Low)
      where += " AND " + rv + "<=" + values;
  }
  for (const FieldTest& t : m_tests) {
    // Indexed by the comparison's value, so this order has to match that enumeration's.
    static const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    const FieldDesc& f = m_table.desc().fields[t.field];
    const std::string column = quoteName(f.name);
    const detail::Connection& c = m_table.connection();
    where += " AND " + (isText(f) ? c.exactText(column) : column) +
             ops[static_cast<int>(t.compare)] +
             (std::holds_alternative<double>(t.value) ? c.realParam() : "?");
  }
  return where;
}

// Binds in the order rangeWhere wrote the placeholders: the low values, then the high values, then
// one per test. param ends just past the last one.
void Cursor::bindRange(Statement& s, int& param, Bound bound) const {
  if (m_rangeComponents > 0) {
    if (bound != Bound::High) {
      bindFields(s, param, m_rangeComponents, m_low.data());
      param += m_rangeComponents;
    }
    if (bound != Bound::Low) {
      bindFields(s, param, m_rangeComponents, m_high.data());
      param += m_rangeComponents;
    }
  }
  for (const FieldTest& t : m_tests) {
    if (auto* i = std::get_if<std::int64_t>(&t.value))
      s.bind(param++, *i);
    else if (auto* d = std::get_if<double>(&t.value))
      s.bind(param++, *d);
    else
      s.bind(param++, std::get<std::string>(t.value));
  }
}

void Cursor::setTests(std::vector<FieldTest> tests) {
  m_tests = std::move(tests);
  toStart();
}

DbResult Cursor::fill(bool forward) {
  recycle();
  m_batchAt = 0;
  m_batchForward = forward;
  const Table& t = m_table;
  std::string select = "SELECT _pos," + (m_only.empty() ? t.columnList() : t.columnList(m_only)) +
                       " FROM " + t.m_quoted;
  int n = static_cast<int>(m_fields.size());
  // Going on after a row of the range, the continuation bounds that end of it.
  const Bound bound = m_anchor != Anchor::AfterRecord || !m_anchorInRange ? Bound::Both
                      : forward                                             ? Bound::High
                                                                            : Bound::Low;
  // The full range applies to fresh reads and to the equal-key query of a continuation; `rest` may
  // leave out the end already passed.
  const std::string range = rangeWhere(Bound::Both);
  const std::string rest = rangeWhere(bound);
  // A long run in one direction reads ahead in growing batches; a fresh position starts small,
  // so a browse page costs one small read.
  int rows = m_rowsAhead;
  // With a batch size of 20 and a ceiling of 500, successive fills read 20, 40, 80 and so on up to
  // 500. toStart sets it back.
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
    DbResult failed = m_table.connection().lastError();
    recycle();
    return failed;
  };

  // From an end, or when seeking without order fields, only the range and the tests select rows.
  if (m_anchor == Anchor::Ends || (n == 0 && m_anchor == Anchor::AtValues)) {
    Statement& s =
        m_table.connection().prepare(select + " WHERE TRUE" + range + orderBy(forward) + limit);
    Statement::Scope scope(s);
    int p = 1;
    bindRange(s, p, Bound::Both);
    if (DbResult r = run(s); !r)
      return r;
  } else if (m_anchor == Anchor::AtValues) {
    // A seek to values starts at the first row at or beyond them in the walk's direction.
    Statement& s =
        m_table.connection().prepare(select + " WHERE " + rowValue(n) + (forward ? ">=" : "<=") +
                                     params(n) + range + orderBy(forward) + limit);
    Statement::Scope scope(s);
    bindFields(s, 1, n, m_anchorRec.data());
    int p = 1 + n;
    bindRange(s, p, Bound::Both);
    if (DbResult r = run(s); !r)
      return r;
  } else { // AfterRecord
    const char* cmp = forward ? ">" : "<";
    // Position order alone: the rows beyond the anchor's position.
    if (n == 0) {
      Statement& s = m_table.connection().prepare(select + " WHERE _pos" + cmp + "?" + range +
                                                  orderBy(forward) + limit);
      Statement::Scope scope(s);
      s.bind(1, m_anchorPos);
      int p = 2;
      bindRange(s, p, Bound::Both);
      if (DbResult r = run(s); !r)
        return r;
    } else {
      // Equal key values beyond the record's position first, then the keys beyond. Both are
      // ordered by the whole key, so the planner walks the key's index rather than the rows.
      if (!m_unique) {
        std::string eq;
        for (int c = 0; c < n; ++c)
          eq += m_exprs[c] + "=" + m_params[c] + " AND ";
        Statement& s = m_table.connection().prepare(select + " WHERE " + eq + "_pos" + cmp + "?" +
                                                    range + orderBy(forward) + limit);
        Statement::Scope scope(s);
        bindFields(s, 1, n, m_anchorRec.data());
        s.bind(n + 1, m_anchorPos);
        int p = n + 2;
        bindRange(s, p, Bound::Both);
        if (DbResult r = run(s); !r)
          return r;
      }
      // The second query runs only when the first left the batch short of its limit.
      if (static_cast<int>(m_batch.size()) < rows) {
        Statement& s = m_table.connection().prepare(select + " WHERE " + rowValue(n) + cmp +
                                                    params(n) + rest + orderBy(forward) + limit);
        Statement::Scope scope(s);
        bindFields(s, 1, n, m_anchorRec.data());
        int p = 1 + n;
        bindRange(s, p, bound);
        if (DbResult r = run(s); !r)
          return r;
      }
    }
  }
  // A batch short of its limit means the walk's end was reached. step() then ends there without
  // another read.
  m_lastBatch = static_cast<int>(m_batch.size()) < rows;
  // The two queries of a continuation may together give more than the limit. Rows past it are
  // dropped and read again by the next fill, which goes on from the last row kept.
  if (static_cast<int>(m_batch.size()) > rows)
    m_batch.resize(rows);
  m_batchEnd = m_batch.empty();
  // The next batch goes on after the last row read ahead.
  if (!m_batch.empty()) {
    // The next fill goes on after this batch's last row, which lies in the range, so only the far
    // end of the range still needs checking.
    m_anchor = Anchor::AfterRecord;
    m_anchorRec = m_batch.back().second;
    m_anchorPos = m_batch.back().first;
    m_anchorInRange = true;
  }
  return DbResult::ok();
}

// Hands out the batch's rows one at a time and fills a new batch when they run out. A row the
// filter rejects is skipped but still becomes the current one, so turning round or refresh goes on
// from it.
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
      if (!m_batchEnd && m_lastBatch) {
        // The batch just used came back short of its limit: nothing lies beyond it, and
        // asking again would cost a read (two, after a record whose key has equals).
        recycle();
        m_batchAt = 0;
        m_batchEnd = true;
      } else if (!m_batchEnd) {
        if (DbResult r = fill(forward); !r)
          return r;
      }
      if (m_batch.empty() || m_batchEnd) {
        m_batchEnd = true;
        m_hitEnd = true;
        return {DbStatus::NotFound, "no more records", kNoMoreRecordsCode};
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

// The batch's buffers move to the spare list, so the next fill reuses them instead of allocating.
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
