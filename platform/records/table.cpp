/*
 * Maps one record layout (a FileDesc) onto one SQL table with an extra `_pos` column that gives
 * each record its position. SQL text is built from the field and key descriptions, record bytes
 * are bound as parameters, and rows are read back into record memory. Creating and upgrading a
 * table compare the layout signature kept in `_layouts`. Writes note each change on the
 * connection. Batch calls split records into power-of-two statements and either hold them in a
 * transaction of their own or take back earlier work when one fails.
 */
#include "platform/records/table.h"
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include "platform/records/cursor.h"
#include "platform/records/driver.h"

#include <cstring>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace ptl {

using detail::quoteName;
using detail::Statement;

namespace {

// The error number shown with the missing-file text.
constexpr int kFileNotFoundCode = 2;
// The number a table whose check found damage gives with its text (the file driver's own).
constexpr int kDamagedCode = 11;

// Only String and CString fields count as text, so only they can have their case folded.
bool isText(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

} // namespace

// Decides whether a batch of `records` needs a transaction of its own, where `perStatement`
// records go in each statement (0 when each goes alone) and `partial` marks a statement that can
// land in part.
bool detail::ownTransaction(const Connection& c, std::size_t records, std::size_t perStatement,
                            bool partial) {
  // The work is in parts when there is more than one record and either the records go one by one,
  // or more than one statement is needed, or one statement can land in part. For example, 10
  // records at 8 per statement is in parts, while 4 records at 4 per statement is not, unless
  // `partial` is set.
  const bool inParts = records > 1 && (perStatement == 0 || perStatement < records || partial);
  // Outside any transaction, work in parts always gets its own. Inside the caller's transaction it
  // gets one only when batched, so one-by-one work is left to the caller, which takes back what it
  // did itself.
  return inParts && (c.depth() == 0 || perStatement != 0);
}

// Keeps only a pointer to `desc`, so the description must outlive the table. The quoted name and
// the comma-joined column list are built once here for every statement.
Table::Table(std::shared_ptr<Database> db, const FileDesc& desc, std::string tableName)
    : m_db(std::move(db)), m_desc(&desc), m_name(std::move(tableName)),
      m_quoted(quoteName(m_name)) {
  // `m_columns` lists the fields in description order, the same order `bindRecord` binds them in.
  for (const auto& f : desc.fields) {
    if (!m_columns.empty())
      m_columns += ",";
    m_columns += quoteName(f.name);
  }
  // A column is marked case-folded when any nocase key covers it and it is text; a column in both
  // a nocase key and a case-sensitive key stays marked.
  m_noCaseColumn.assign(desc.fields.size(), false);
  for (const auto& k : desc.keys)
    if (k.nocase)
      for (int c : k.components)
        m_noCaseColumn[c] = isText(desc.fields[c]);
  // One cached fetch statement per key and per prefix length, all empty until `fetchPrefix` first
  // uses them.
  m_fetch.resize(desc.keys.size());
  for (std::size_t k = 0; k < desc.keys.size(); ++k)
    m_fetch[k].assign(desc.keys[k].components.size(), nullptr);
}

namespace {

// The statement a table uses for every record of one kind of access, prepared on first use and
// kept: looking it up by its text would cost more than many a write. A text that fails to prepare
// (its table is not there yet) is asked for afresh next time.
template <class Sql> Statement& cached(detail::Connection& c, Statement*& slot, Sql sql) {
  // Once a statement prepares validly it stays in `slot` for every later call, so the `sql`
  // builder runs only on a miss.
  if (slot)
    return *slot;
  Statement& s = c.prepare(sql());
  // An invalid statement is handed back without being kept, so its failure shows through `ok()`
  // and the next call prepares the text again.
  if (s.valid())
    slot = &s;
  return s;
}

// Runs `s`, which writes `n` records of `table` as `kind`, one row each: a record no longer there
// fails it as not found; each one written is noted as changed, at its position `positionAt(i)`.
template <class PositionAt, class Failed>
DbResult wroteEach(detail::Connection& c, Statement& s, const std::string& table,
                   RecordChange::Kind kind, std::size_t n, PositionAt positionAt, Failed failed) {
  // Records not there are not an SQL error; they show only as fewer changed rows than were asked
  // for.
  c.stepWrite(s);
  if (!s.ok())
    return failed();
  // A short count means at least one position had no record. No change is noted then, and any rows
  // the statement did write are left to the surrounding transaction.
  if (c.changes() != static_cast<std::int64_t>(n))
    return {DbStatus::NotFound, "the record is no longer there", 0};
  // Changes are noted only after the whole statement matched, one note per record at its position.
  for (std::size_t i = 0; i < n; ++i)
    c.noteChange({table, kind, positionAt(i)});
  return DbResult::ok();
}

} // namespace

// Starts from the connection's last error. A plain Error is relabelled with the caller's status;
// Busy keeps its status but takes the shared in-use text; any other status passes through
// unchanged.
DbResult Table::fail(DbStatus st) const {
  DbResult r = connection().lastError();
  if (r.status == DbStatus::Error)
    r.status = st;
  else if (r.status == DbStatus::Busy)
    r.text = detail::kInUseText;
  return r;
}

// Reads the signature and version saved for this table when it was made. Gives nullopt when there
// is no row, and also when the step fails.
std::optional<std::pair<std::string, int>> Table::storedLayout() {
  Statement& s = connection().prepare("SELECT signature, version FROM _layouts WHERE name = ?");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  if (!s.step())
    return std::nullopt;
  return std::make_pair(s.columnText(0), static_cast<int>(s.columnInt(1)));
}

DbResult Table::check() {
  // A missing table gives the missing-file text with its number; any other lookup failure comes
  // through `fail()`.
  if (DbResult found = connection().findTable(m_name); !found)
    return found.status == DbStatus::Missing
               ? DbResult{DbStatus::Missing, "file not found", kFileNotFoundCode}
               : fail();
  auto layout = storedLayout();
  // Only the signature is compared; the stored version plays no part in this check. A table with
  // no `_layouts` row counts as an older layout too.
  if (!layout || layout->first != m_desc->signature())
    return {DbStatus::OldLayout, "the file " + m_name + " has an older record layout", 0};
  return DbResult::ok();
}

// Tells a table that was once made (it still has a `_layouts` row) but is now gone, from one that
// never existed. Gives nullopt unless both hold.
std::optional<DbResult> Table::lostFromStore(bool afrikaans) {
  if (!storedLayout() || check().status != DbStatus::Missing)
    return std::nullopt;
  // The message goes in the caller's language, and its advice depends on whether the table lives
  // in the program folder or the data set.
  const int language = afrikaans ? kAfrikaans : kEnglish;
  std::string text =
      m_desc->home == FileHome::ProgramDir
          ? textIn(language,
                   "the table %1 is missing from the store in the program folder, so its records "
                   "are lost: restore a backup of the program folder",
                   {m_name})
          : textIn(language,
                   "the table %1 is missing from the data set, so its records are lost: restore a "
                   "backup of the data set, or run the file integrity checker",
                   {m_name});
  return DbResult{DbStatus::Damaged, std::move(text), 0};
}

DbResult Table::create() {
  detail::Connection& c = connection();
  // The connection supplies the position column's definition first, then each field gets the
  // column type the driver picks for it and its case-folding mark.
  std::string sql = "CREATE TABLE " + m_quoted + "(" + c.positionColumn();
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i) {
    const FieldDesc& f = m_desc->fields[i];
    sql += ", " + quoteName(f.name) + " " + c.columnType(f, m_noCaseColumn[i]);
  }
  sql += ")";
  // The table, its indexes and its layout row are made in one transaction, so a failure part way
  // leaves none of them.
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  // Another program may have made it since it was found missing: the store is held now, so the
  // first one to come makes it, and the others take it as it is.
  if (DbResult found = c.findTable(m_name); found)
    return check();
  if (DbResult r = c.exec(sql); !r)
    return r;
  // Each key becomes an index named table__key, built from the same `keyExpr` expressions that
  // `fetchPrefix` and `readOnKey` order by.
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
  // The layout row is inserted or replaced, so a table remade by `upgrade` records its new
  // signature and version.
  Statement& s = c.prepare("INSERT INTO _layouts(name, version, signature) VALUES(?, ?, ?) "
                           "ON CONFLICT(name) DO UPDATE SET version = excluded.version, "
                           "signature = excluded.signature");
  Statement::Scope scope(s);
  s.bind(1, m_name);
  s.bind(2, std::int64_t{m_desc->layoutVersion});
  s.bind(3, m_desc->signature());
  s.step();
  if (!s.ok())
    return fail();
  return tx.commit();
}

// Brings the table to the current layout: makes it when missing, converts it when its layout is
// older, and returns any other check result as it is. `*converted` is true only after a conversion
// commits.
DbResult Table::upgrade(bool* converted) {
  if (converted)
    *converted = false;
  DbResult state = check();
  // A good check needs nothing done, and a failure other than old layout or missing cannot be
  // mended here.
  if (state || (state.status != DbStatus::OldLayout && state.status != DbStatus::Missing))
    return state;
  if (state.status == DbStatus::Missing)
    return create(); // a new file, not a conversion
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  // The columns the old table has, to carry over those the new layout keeps.
  const std::vector<std::string> old = connection().columnNames(m_name);
  // `_pos` always comes over, so each record keeps its position. New fields are matched to old
  // columns without regard to case; for example, an old column "Qty" carries into a new field
  // "qty", while a field with no old column is left out of the copy.
  std::string kept = "_pos";
  for (const auto& f : m_desc->fields)
    for (const auto& o : old)
      if (compareNoCase(o, f.name) == 0) {
        kept += "," + quoteName(f.name);
        break;
      }
  // Renaming frees the table's name for the new table made by `create`.
  std::string oldName = m_name + "__old";
  if (DbResult r =
          connection().exec("ALTER TABLE " + m_quoted + " RENAME TO " + quoteName(oldName));
      !r)
    return r;
  // The old table's indexes go with it: the new ones take their names.
  for (const auto& i : connection().keyIndexNames(oldName))
    if (DbResult r = connection().exec("DROP INDEX " + quoteName(i)); !r)
      return r;
  // With the name free, `create` finds the table missing and makes the new table, its indexes and
  // its layout row.
  if (DbResult r = create(); !r)
    return r;
  // Copies only the kept columns, by name, from the renamed table into the new one.
  if (DbResult r = connection().exec("INSERT INTO " + m_quoted + "(" + kept + ") SELECT " + kept +
                                     " FROM " + quoteName(oldName));
      !r)
    return r;
  // The rows arrived with `_pos` values given explicitly, and the connection is told so for this
  // table.
  if (DbResult r = connection().positionsCopied(m_name); !r)
    return r;
  // The old table goes only after its rows are copied; any failure before the commit returns
  // before this.
  if (DbResult r = connection().exec("DROP TABLE " + quoteName(oldName)); !r)
    return r;
  DbResult r = tx.commit();
  if (r && converted)
    *converted = true;
  return r;
}

// Both folding flags come from the column itself, so the expression matches the way the column's
// own keys order it.
std::string Table::fieldExpr(int field) const {
  // Ordered as the column's keys order it.
  return connection().orderExpr(quoteName(m_desc->fields[field].name), m_noCaseColumn[field],
                                m_noCaseColumn[field]);
}

std::string Table::fieldParam(int field) const {
  return connection().orderParam(m_noCaseColumn[field], m_noCaseColumn[field]);
}

// A component folds case only when its key is nocase and its field is text, which can differ from
// the column mark when a column is in several keys.
bool Table::foldsCase(int key, int component) const {
  const KeyDesc& k = m_desc->keys[key];
  return k.nocase && isText(m_desc->fields[k.components[component]]);
}

// The per-key folding flag and the column mark are passed separately, so a case-sensitive key on a
// case-folded column can still order exactly.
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

// Parameters are numbered from `firstParam` in field order, which is the order of `m_columns`.
void Table::bindRecord(Statement& s, const void* record, int firstParam) const {
  for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
    s.bindField(static_cast<int>(i) + firstParam, m_desc->fields[i], record);
}

// Binds the first `components` parts of key `key`, taking each value from its own field in the
// full record at `record`.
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

// Quoted names of the given fields, joined with commas in the order given.
std::string Table::columnList(const std::vector<int>& fields) const {
  std::string list;
  for (int f : fields)
    list += (list.empty() ? "" : ",") + quoteName(m_desc->fields[f].name);
  return list;
}

DbResult Table::insert(const void* record, std::int64_t* position) {
  // The statement has one placeholder per field, followed by whatever suffix the connection needs
  // to report the new position.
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
  // The new record's position comes from the connection; it is handed back and noted as Added.
  const std::int64_t added = connection().insertedPosition(s);
  if (position)
    *position = added;
  connection().noteChange({m_name, RecordChange::Kind::Added, added});
  return DbResult::ok();
}

// Inserts records one statement at a time. The whole batch lands, or the first refusal is returned
// with the earlier inserts undone.
DbResult Table::insertEach(const std::vector<const void*>& records) {
  detail::Connection& c = connection();
  // Without a transaction of its own a refusal takes back the records inserted before it.
  std::optional<Transaction> whole;
  // Own transaction only for more than one record outside any transaction; inside the caller's
  // one, the earlier inserts are taken back below instead.
  if (detail::ownTransaction(c, records.size(), 0, false)) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  // Positions of the records inserted so far, kept so they can be removed again.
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
      for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (DbResult undone = remove(*it); !undone)
          return undone;
      // Neither the records taken back nor their removal is news to anyone.
      c.forgetChanges(2 * made.size());
    }
    return r;
  }
  // With its own transaction, nothing is written until this commit; a return before it leaves the
  // transaction uncommitted.
  return whole ? whole->commit() : DbResult::ok();
}

namespace {

// How many of `left` records the next statement takes where a statement takes at most `most`: a
// power of two, the most that fit, so that whatever the counts a table keeps a few statements
// prepared. 0 where each record goes by itself.
std::size_t statementOf(std::size_t left, int most) {
  // A limit below 1 is treated as 1. Where one record fills a statement, 0 sends callers to their
  // one-by-one path.
  const std::size_t cap = static_cast<std::size_t>(std::max(1, most));
  if (cap == 1)
    return 0;
  std::size_t n = 1;
  // Doubles while the next power of two fits both limits. For example, with most 100 and left 300,
  // n goes 1, 2, 4, …, 64 and stops because 128 exceeds 100; with left 5 it stops at 4.
  while (n * 2 <= std::min(cap, left))
    n *= 2;
  return n;
}

} // namespace

// How many records go in the next statement when each record takes `values` parameters; the
// connection gives the most records per statement.
std::size_t Table::statementSize(std::size_t left, int values) const {
  return statementOf(left, connection().recordsPerStatement(values));
}

// Inserts records in multi-row statements. An empty list does nothing, and a driver that can take
// only one row per statement falls back to `insertEach`.
DbResult Table::insertAll(const std::vector<const void*>& records) {
  if (records.empty())
    return DbResult::ok();
  detail::Connection& c = connection();
  const int fields = static_cast<int>(m_desc->fields.size());
  const int most = c.insertsPerStatement(fields);
  // Used only to decide between the batched and one-by-one paths and whether a transaction is
  // needed; each pass of the loop sizes its own statement.
  const std::size_t perStatement = statementOf(records.size(), most);
  if (perStatement == 0)
    return insertEach(records);
  // One statement lands whole or not at all by itself; several are held together, or inside the
  // caller's transaction taken back when one fails where the driver does so.
  const bool takesBack = c.depth() > 0 && c.takesBackParts();
  std::optional<Transaction> whole;
  // For example, 13 records at most 8 per statement outside any transaction get their own
  // transaction, because more than one statement is needed.
  if (!takesBack && detail::ownTransaction(c, records.size(), perStatement, false)) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  std::vector<std::int64_t> made;
  // Before the failure is returned, the records this call made are removed in one batch, and both
  // their Added notes and their Deleted notes (two per record) are forgotten.
  const auto failed = [&](DbResult why) {
    if (!takesBack || made.empty())
      return why;
    if (DbResult undone = remove(made); !undone)
      return undone;
    // Neither the records taken back nor their removal is news to anyone.
    c.forgetChanges(2 * made.size());
    return why;
  };
  // For example, 13 records at most 8 per statement go as 8, then 4, then a last single record.
  for (std::size_t at = 0, n = 0; at < records.size(); at += n) {
    n = statementOf(records.size() - at, most);
    // A single record goes through `insert`, which reuses its cached statement and notes its own
    // change.
    if (n <= 1) {
      n = 1;
      std::int64_t position = 0;
      if (DbResult r = insert(records[at], &position); !r)
        return failed(r);
      if (takesBack)
        made.push_back(position);
      continue;
    }
    // One parenthesised group of placeholders per record, all in `m_columns` order.
    std::string sql = "INSERT INTO " + m_quoted + "(" + m_columns + ") VALUES";
    for (std::size_t i = 0; i < n; ++i) {
      sql += i ? ",(" : "(";
      for (int f = 0; f < fields; ++f)
        sql += f ? ",?" : "?";
      sql += ")";
    }
    Statement& s = c.prepare(sql + c.insertSuffix());
    Statement::Scope scope(s);
    // Record i's fields bind from parameter 1 + i × fields; for example, with 3 fields the second
    // record starts at parameter 4.
    for (std::size_t i = 0; i < n; ++i)
      bindRecord(s, records[at + i], 1 + static_cast<int>(i) * fields);
    c.stepWrite(s);
    if (!s.ok())
      return failed(fail());
    // The connection reports each inserted row's position, and each one is noted as Added.
    c.insertedPositions(s, n, [&](std::int64_t position) {
      c.noteChange({m_name, RecordChange::Kind::Added, position});
      if (takesBack)
        made.push_back(position);
    });
  }
  return whole ? whole->commit() : DbResult::ok();
}

// Writes every field of the record at `position`. Updating a position with no record returns
// NotFound.
DbResult Table::update(std::int64_t position, const void* record) {
  Statement& s = cached(connection(), m_update, [&] {
    std::string sets;
    for (std::size_t i = 0; i < m_desc->fields.size(); ++i)
      sets += (i ? "," : "") + quoteName(m_desc->fields[i].name) + "=?";
    return "UPDATE " + m_quoted + " SET " + sets + " WHERE _pos=?";
  });
  Statement::Scope scope(s);
  bindRecord(s, record);
  // The position binds after all the fields, matching the trailing `_pos=?`.
  s.bind(static_cast<int>(m_desc->fields.size()) + 1, position);
  return wroteEach(
      connection(), s, m_name, RecordChange::Kind::Written, 1,
      [&](std::size_t) { return position; }, [this] { return fail(); });
}

// Writes many records by position. All of them are written, or the first failure is returned with
// the earlier writes undone by a transaction or by writing back what was read.
DbResult Table::updateAll(const std::vector<std::pair<std::int64_t, const void*>>& records) {
  detail::Connection& c = connection();
  // Each record takes its position plus one parameter per field.
  const int values = static_cast<int>(m_desc->fields.size()) + 1;
  const std::size_t perStatement = statementSize(records.size(), values);
  // Several records are held together: one whose position is gone undoes the others.
  std::optional<Transaction> whole;
  // `partial` is set because one statement can match some positions and miss others, so even a
  // single batched statement holding several records needs to be held together.
  if (detail::ownTransaction(c, records.size(), perStatement, true)) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  if (perStatement == 0) {
    // Without a transaction of its own each record is read as it was before it is written, so
    // that one refused (or gone) has those before it written back.
    const bool takesBack = !whole && records.size() > 1;
    std::vector<std::vector<char>> was;
    DbResult r;
    std::size_t done = 0;
    for (; done < records.size(); ++done) {
      const auto& [position, record] = records[done];
      if (takesBack) {
        // Reads the record's current contents into a fresh buffer of the record's size before
        // overwriting it.
        r = read(position, was.emplace_back(m_desc->recordSize).data());
        // A missing record gets the same text `update` would give it.
        if (r.status == DbStatus::NotFound)
          r = {DbStatus::NotFound, "the record is no longer there", 0};
      }
      if (r)
        r = update(position, record);
      if (!r)
        break;
    }
    if (r)
      return whole ? whole->commit() : DbResult::ok();
    if (takesBack) {
      // Walks back from the record before the failing one to the first, restoring each record as
      // it was read.
      for (std::size_t i = done; i-- > 0;)
        if (DbResult undone = update(records[i].first, was[i].data()); !undone)
          return undone;
      // Neither the records written nor their writing back is news to anyone.
      c.forgetChanges(2 * done);
    }
    return r;
  }
  for (std::size_t at = 0, n = 0; at < records.size(); at += n) {
    // Each statement holds a power-of-two number of records, the same sizes `statementSize` gives
    // elsewhere.
    n = statementSize(records.size() - at, values);
    // Each record's values joined with the stored record at its position.
    std::string sets, names = "_pos", rows;
    // Every column is set from the row in the VALUES list that joins on `_pos`.
    for (std::size_t f = 0; f < m_desc->fields.size(); ++f) {
      const std::string name = quoteName(m_desc->fields[f].name);
      sets += (f ? "," : "") + name + "=v." + name;
      names += "," + name;
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Typed placeholders let the driver type the VALUES columns; the position always goes as
      // Long.
      rows += (i ? ",(" : "(") + c.typedParam(FieldType::Long);
      for (const FieldDesc& f : m_desc->fields)
        rows += "," + c.typedParam(f.type);
      rows += ")";
    }
    Statement& s = c.prepare("UPDATE " + m_quoted + " SET " + sets + " FROM (VALUES " + rows +
                             ") AS v(" + names + ") WHERE " + m_quoted + "._pos=v._pos");
    Statement::Scope scope(s);
    for (std::size_t i = 0; i < n; ++i) {
      // Record i's position goes at parameter 1 + i × values and its fields follow; for example,
      // with 2 fields the second record's position is parameter 4.
      const int first = 1 + static_cast<int>(i) * values;
      s.bind(first, records[at + i].first);
      bindRecord(s, records[at + i].second, first + 1);
    }
    if (DbResult r = wroteEach(
            c, s, m_name, RecordChange::Kind::Written, n,
            [&](std::size_t i) { return records[at + i].first; }, [this] { return fail(); });
        !r)
      return r;
  }
  return whole ? whole->commit() : DbResult::ok();
}

// Deletes one record by position; a position with no record returns NotFound.
DbResult Table::remove(std::int64_t position) {
  Statement& s =
      cached(connection(), m_remove, [&] { return "DELETE FROM " + m_quoted + " WHERE _pos=?"; });
  Statement::Scope scope(s);
  s.bind(1, position);
  return wroteEach(
      connection(), s, m_name, RecordChange::Kind::Deleted, 1,
      [&](std::size_t) { return position; }, [this] { return fail(); });
}

// Deletes the records at the given positions, as many as fit in each statement.
DbResult Table::remove(const std::vector<std::int64_t>& positions) {
  detail::Connection& c = connection();
  const std::size_t perStatement = statementSize(positions.size(), 1);
  // Several records are held together: one no longer there undoes the others.
  std::optional<Transaction> whole;
  // A statement with an IN list can delete some positions and miss others, so several positions
  // are held in one transaction, except one by one inside the caller's transaction.
  if (positions.size() > 1 && (c.depth() == 0 || perStatement != 0)) {
    whole.emplace(*m_db);
    if (!whole->began())
      return whole->began();
  }
  // One by one, the first failure is returned and those already removed are left to the enclosing
  // transaction.
  if (perStatement == 0) {
    for (std::int64_t at : positions)
      if (DbResult r = remove(at); !r)
        return r;
    return whole ? whole->commit() : DbResult::ok();
  }
  for (std::size_t at = 0, n = 0; at < positions.size(); at += n) {
    n = statementSize(positions.size() - at, 1);
    std::string params;
    for (std::size_t i = 0; i < n; ++i)
      params += i ? ",?" : "?";
    // One placeholder per position in the IN list, bound in the order given.
    Statement& s = c.prepare("DELETE FROM " + m_quoted + " WHERE _pos IN (" + params + ")");
    Statement::Scope scope(s);
    for (std::size_t i = 0; i < n; ++i)
      s.bind(1 + static_cast<int>(i), positions[at + i]);
    if (DbResult r = wroteEach(
            c, s, m_name, RecordChange::Kind::Deleted, n,
            [&](std::size_t i) { return positions[at + i]; }, [this] { return fail(); });
        !r)
      return r;
  }
  return whole ? whole->commit() : DbResult::ok();
}

// Deletes every record. One note at position 0 stands for the whole table.
DbResult Table::removeAll() {
  Statement& s = connection().prepare("DELETE FROM " + m_quoted);
  Statement::Scope scope(s);
  connection().stepWrite(s);
  if (!s.ok())
    return fail();
  connection().noteChange({m_name, RecordChange::Kind::Deleted, 0});
  return DbResult::ok();
}

DbResult Table::removeWhere(int field, const std::string& text) {
  // The field's column is compared as `comparedExactly` builds it, so the match does not follow
  // the column's case folding.
  Statement& s = connection().prepare("DELETE FROM " + m_quoted + " WHERE " +
                                      comparedExactly(m_quoted, field) + "=?");
  Statement::Scope scope(s);
  s.bind(1, text);
  connection().stepWrite(s);
  if (!s.ok())
    return fail();
  // Which records went is not known one by one: the table as a whole is told.
  if (connection().changes() > 0)
    connection().noteChange({m_name, RecordChange::Kind::Deleted, 0});
  return DbResult::ok();
}

// Reads the record at `position` with a cached statement. Returns NotFound when there is no row,
// and the step's error otherwise.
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

// Reads each record that still exists into the one buffer `record` and calls `take` with its
// position. Missing positions are skipped, and `take` must use the buffer before the next record
// overwrites it.
DbResult Table::readAll(const std::vector<std::int64_t>& positions, void* record,
                        const std::function<void(std::int64_t position)>& take) {
  if (statementSize(positions.size(), 1) == 0) {
    for (std::int64_t at : positions) {
      const DbResult r = read(at, record);
      if (r.status == DbStatus::NotFound)
        continue;
      if (!r)
        return r;
      take(at);
    }
    return DbResult::ok();
  }
  // Without ORDER BY, rows come in the order the query gives, so `take` gets each row's own
  // position from column 0 rather than from the list.
  for (std::size_t at = 0, n = 0; at < positions.size(); at += n) {
    n = statementSize(positions.size() - at, 1);
    std::string params;
    for (std::size_t i = 0; i < n; ++i)
      params += i ? ",?" : "?";
    Statement& s = connection().prepare("SELECT _pos," + m_columns + " FROM " + m_quoted +
                                        " WHERE _pos IN (" + params + ")");
    Statement::Scope scope(s);
    for (std::size_t i = 0; i < n; ++i)
      s.bind(1 + static_cast<int>(i), positions[at + i]);
    while (s.step()) {
      readRow(s, record);
      take(s.columnInt(0));
    }
    if (!s.ok())
      return fail();
  }
  return DbResult::ok();
}

namespace {

// The value of a whole-number field of a record as the program holds it.
std::int64_t wholeNumber(const FieldDesc& f, const void* record) {
  // The bytes are copied out, which reads the field the same way at any alignment.
  const char* at = static_cast<const char*>(record) + f.offset;
  auto as = [at](auto v) {
    std::memcpy(&v, at, sizeof v);
    return static_cast<std::int64_t>(v);
  };
  // Unsigned types widen without a sign; for example, a ULong holding 0xFFFFFFFF gives 4294967295,
  // not -1. Field types not listed give 0.
  switch (f.type) {
  case FieldType::Byte:
    return as(std::uint8_t{});
  case FieldType::Short:
    return as(std::int16_t{});
  case FieldType::UShort:
    return as(std::uint16_t{});
  case FieldType::Long:
    return as(std::int32_t{});
  case FieldType::ULong:
    return as(std::uint32_t{});
  default:
    return 0;
  }
}

} // namespace

// For each probe, reads the records whose key's first part equals the probe's, optionally kept
// only where the `only` field is above values[0] or among its values. `take` gets each record's
// position in key order, with `record` filled.
DbResult Table::readOnKey(int key, const std::vector<const void*>& probes, const OneOf& only,
                          const std::vector<int>& fields, void* record,
                          const std::function<void(std::int64_t position)>& take) {
  // An empty `fields` means all columns. Otherwise the key's parts and the tested field are added,
  // so that ordering and filtering can see them, and duplicates are dropped.
  std::vector<int> read = fields;
  if (!read.empty()) {
    for (int c : m_desc->keys[key].components)
      read.push_back(c);
    if (only.field >= 0)
      read.push_back(only.field);
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
  }
  // How many tested values are bound: none without a test, one for "above", otherwise one per
  // value.
  const std::size_t extra = only.field < 0 ? 0 : only.above ? 1 : only.values.size();
  const KeyDesc& k = m_desc->keys[key];
  // When one probe fills a statement, each probe is read through a cursor over its key range
  // instead.
  if (statementSize(probes.size(), 1 + static_cast<int>(extra)) == 0) {
    const FieldDesc* tested = only.field >= 0 ? &m_desc->fields[only.field] : nullptr;
    // Values of the key's second field are looked up on the key itself, each in its order, so
    // that only the records that hold one are read rather than all of the probe's.
    std::vector<std::int64_t> seeks;
    // The narrower lookup applies only to a list test on the key's second part. Its values are
    // sorted and duplicates dropped, so the ranges come in key order and none is read twice.
    if (tested && !only.above && k.components.size() >= 2 && k.components[1] == only.field) {
      seeks = only.values;
      std::sort(seeks.begin(), seeks.end());
      seeks.erase(std::unique(seeks.begin(), seeks.end()), seeks.end());
    }
    // A buffer of max_align_t, aligned for any field type and rounded up to whole elements; for
    // example, a 50-byte record rounds up to 4 elements if max_align_t is 16 bytes.
    std::vector<std::max_align_t> narrowed(
        seeks.empty() ? 0 : (m_desc->recordSize + sizeof(std::max_align_t) - 1) /
                                sizeof(std::max_align_t));
    const auto readRange = [&](int components, const void* from) {
      Cursor c(*this, key);
      // Range over the first `components` key parts, from and to the same values, so only records
      // that match them exactly are read.
      c.setRange(components, from, from);
      if (!read.empty())
        c.readOnly(read);
      // The filter applies the `only` test to each record the cursor reads.
      if (tested)
        c.setFilter([&](const void* r) {
          const std::int64_t v = wholeNumber(*tested, r);
          if (only.above)
            return !only.values.empty() && v > only.values[0];
          return std::find(only.values.begin(), only.values.end(), v) != only.values.end();
        });
      DbResult r;
      while ((r = c.next(record)))
        take(c.position());
      // The cursor ends its range with NotFound, which here only means it is done.
      return r.status == DbStatus::NotFound ? DbResult::ok() : r;
    };
    for (const void* probe : probes) {
      if (seeks.empty()) {
        if (DbResult r = readRange(1, probe); !r)
          return r;
        continue;
      }
      // Builds a key holding the probe's first part, then fills in each sought second-part value
      // in turn.
      void* at = narrowed.data();
      clearRecord(*m_desc, at);
      setField(*m_desc, at, k.components[0], getField(*m_desc, probe, k.components[0]));
      for (std::int64_t value : seeks) {
        // A value the field cannot hold is held by no record.
        if (!setField(*m_desc, at, only.field, value))
          continue;
        if (DbResult r = readRange(2, at); !r)
          return r;
      }
    }
    return DbResult::ok();
  }
  // The ORDER BY lists every key part followed by `_pos`, so equal keys come out in position
  // order.
  std::string order, tested;
  for (std::size_t c = 0; c < k.components.size(); ++c)
    order += keyExpr(key, static_cast<int>(c)) + ",";
  if (only.field >= 0) {
    std::string values;
    for (std::size_t i = 0; i < extra; ++i)
      values += i ? ",?" : "?";
    tested = " AND " + quoteName(m_desc->fields[only.field].name) +
             (only.above ? ">" + values : " IN (" + values + ")");
  }
  // The probes leave room in a statement for the tested values.
  const int perProbe = 1 + static_cast<int>(extra);
  for (std::size_t at = 0, n = 0; at < probes.size(); at += n) {
    // Kept at least 1 so that the loop always moves on.
    n = std::max<std::size_t>(1, statementSize(probes.size() - at, perProbe));
    std::string params;
    for (std::size_t i = 0; i < n; ++i)
      params += (i ? "," : "") + keyParam(key, 0);
    Statement& s =
        connection().prepare("SELECT _pos," + (read.empty() ? m_columns : columnList(read)) +
                             " FROM " + m_quoted + " WHERE " + keyExpr(key, 0) + " IN (" + params +
                             ")" + tested + " ORDER BY " + order + "_pos");
    Statement::Scope scope(s);
    for (std::size_t i = 0; i < n; ++i)
      bindKey(s, 1 + static_cast<int>(i), key, 1, probes[at + i]);
    // Tested values bind after the probes; for example, with 3 probes and values {5, 7}, the
    // probes are parameters 1–3 and the values 4–5.
    for (std::size_t i = 0; i < extra; ++i)
      s.bind(1 + static_cast<int>(n + i), only.values[i]);
    while (s.step()) {
      if (read.empty())
        readRow(s, record);
      else
        readFields(s, record, read);
      take(s.columnInt(0));
    }
    if (!s.ok())
      return fail();
  }
  return DbResult::ok();
}

// Finds the first record, in key order with `_pos` breaking ties, whose first `components` key
// parts equal those in `values`, and reads it with its position.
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
  // Prefix lengths from 1 to the key's length reuse a cached statement; any other count prepares
  // its text anew on every call.
  const bool keeps = components >= 1 && components <= static_cast<int>(m_fetch[key].size());
  Statement& s =
      keeps ? cached(connection(), m_fetch[key][components - 1], sql) : connection().prepare(sql());
  Statement::Scope scope(s);
  bindKey(s, 1, key, components, values);
  // When no record matches, the step returns false with a clean result, which gives NotFound.
  if (!s.step())
    return s.ok() ? DbResult{DbStatus::NotFound, "record not found", 0} : fail();
  if (position)
    *position = s.columnInt(0);
  readRow(s, record);
  return DbResult::ok();
}

// Looks up the full key taken from `record` and reads the match into the same buffer; the key is
// bound before the row overwrites it.
DbResult Table::fetch(int key, void* record, std::int64_t* position) {
  return fetchPrefix(key, static_cast<int>(m_desc->keys[key].components.size()), record, record,
                     position);
}

// Returns the first unique key under which another record already holds `record`'s values, or -1
// if there is none. `self` is the position of the record being written, so it does not collide
// with itself.
int Table::duplicateKey(const void* record, std::int64_t self) {
  std::vector<char> scratch(m_desc->recordSize);
  for (std::size_t k = 0; k < m_desc->keys.size(); ++k) {
    if (!m_desc->keys[k].unique)
      continue;
    std::int64_t pos = 0;
    // A failed lookup counts the same as no match.
    if (fetchPrefix(static_cast<int>(k), static_cast<int>(m_desc->keys[k].components.size()),
                    record, scratch.data(), &pos) &&
        pos != self)
      return static_cast<int>(k);
  }
  return -1;
}

// A failed step gives 0, the same as an empty table.
std::int64_t Table::count() {
  Statement& s = connection().prepare("SELECT count(*) FROM " + m_quoted);
  Statement::Scope scope(s);
  return s.step() ? s.columnInt(0) : 0;
}

std::int64_t Table::countUpTo(std::int64_t limit) {
  // The inner LIMIT stops the scan after `limit` rows, so large tables are not counted in full.
  Statement& s =
      connection().prepare("SELECT count(*) FROM (SELECT 1 FROM " + m_quoted + " LIMIT ?) AS t");
  Statement::Scope scope(s);
  s.bind(1, limit);
  return s.step() ? s.columnInt(0) : 0;
}

std::int64_t Table::bytesUsed() {
  if (const std::int64_t bytes = connection().bytesUsed(m_name); bytes >= 0)
    return bytes;
  // When the connection has no figure (a negative value), the estimate is the record count times
  // the bytes of one record.
  return count() * m_desc->recordBytes();
}

// `coalesce` gives 0 for an empty table, where `max` alone would be NULL.
std::int64_t Table::maxValue(int field) {
  Statement& s = connection().prepare(
      "SELECT coalesce(max(" + quoteName(m_desc->fields[field].name) + "),0) FROM " + m_quoted);
  Statement::Scope scope(s);
  return s.step() ? s.columnInt(0) : 0;
}

// Rebuilds every key's index and then checks the table, all in one transaction. `progress` may
// stop the work by returning false, and then nothing is committed.
DbResult Table::rebuildKeys(const std::function<bool(const RebuildStep&)>& progress) {
  detail::Connection& c = connection();
  Transaction tx(*m_db);
  if (!tx.began())
    return tx.began();
  RebuildStep step;
  bool stopped = false;
  // The connection calls the handler with the count 10000 while the work runs. Returning false
  // stops it, and `stopped` records that it was stopped rather than failing.
  if (progress)
    c.setProgressHandler(10000, [&] {
      step.starting = false;
      stopped = !progress(step);
      return !stopped;
    });
  // Clears the handler on every return, so it cannot outlive the `step` and `stopped` it refers
  // to.
  struct NoProgress {
    detail::Connection& c;
    ~NoProgress() { c.setProgressHandler(0, {}); }
  } noProgress{c};
  // A driver error caused by stopping is reported as "stopped" with its own code.
  auto failed = [&](DbResult r) {
    if (stopped)
      r = {DbStatus::Error, "stopped", detail::kStoppedCode};
    return r;
  };
  for (std::size_t k = 0; k < m_desc->keys.size(); ++k) {
    step.key = static_cast<int>(k);
    step.keysDone = static_cast<int>(k);
    step.starting = true;
    // `starting` is true for the call made as each key begins, and false for calls from the
    // handler.
    if (progress && !progress(step))
      return {DbStatus::Error, "stopped", detail::kStoppedCode};
    // An index is rebuilt from the table's rows; a unique one refuses values that collide.
    if (DbResult r = c.exec(c.rebuildIndexSql(quoteName(m_name + "__" + m_desc->keys[k].name)));
        !r)
      return failed(r);
  }
  step.keysDone = static_cast<int>(m_desc->keys.size());
  std::vector<std::string> found;
  // The check is run after all keys are rebuilt, and only the problems it reports are collected.
  if (DbResult r = c.checkTable(m_name, found); !r)
    return failed(r);
  std::string problems;
  for (const std::string& p : found)
    problems += (problems.empty() ? "" : "; ") + p;
  // Problems are joined with "; "; for example, {"a", "b"} gives "a; b", returned with the
  // damaged-file number.
  if (!problems.empty())
    return {DbStatus::Error, "the check of the file failed: " + problems, kDamagedCode};
  return tx.commit();
}

} // namespace ptl
