#include "platform/records/table_shape.h"
#include "platform/base/fixed_string.h"

#include "platform/records/postgres/table_shape.h"
#include "platform/records/sqlite/connection.h"

#include <algorithm>
#include <cctype>

namespace ptl {

using detail::quoteName;
using detail::SqliteStatement;
using detail::Statement;

namespace {

// The record position every table of a store carries besides its fields, as Table::create makes
// it: the table's own row number under a name of its own.
constexpr const char* kPositionColumn = "_pos";
// The collation of case-insensitive keys, as the connection registers it.
constexpr const char* kNoCaseCollation = "PTLNOCASE";

bool contains(const std::string& upperType, const char* part) {
  return upperType.find(part) != std::string::npos;
}

// The kind of value a column keeps, by the rules the driver applies to its declared type.
ColumnKind kindOf(std::string declared) {
  for (char& c : declared)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (contains(declared, "INT"))
    return ColumnKind::Integer;
  if (contains(declared, "CHAR") || contains(declared, "CLOB") || contains(declared, "TEXT"))
    return ColumnKind::Text;
  if (contains(declared, "REAL") || contains(declared, "FLOA") || contains(declared, "DOUB"))
    return ColumnKind::Real;
  return ColumnKind::Other;
}

TextOrder orderOf(const char* collation) {
  const std::string name = collation ? collation : "BINARY";
  if (sameIgnoringCase(name, "BINARY"))
    return TextOrder::Exact;
  if (sameIgnoringCase(name, kNoCaseCollation))
    return TextOrder::IgnoringCase;
  return TextOrder::Other;
}

// The collation clause that gives an index column its order.
std::string collate(TextOrder order) {
  switch (order) {
  case TextOrder::Exact:
    return " COLLATE BINARY";
  case TextOrder::IgnoringCase:
    return std::string(" COLLATE ") + kNoCaseCollation;
  case TextOrder::Other:
    break;
  }
  return "";
}

bool isText(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

DbResult failed(detail::Connection& c) {
  DbResult r = c.lastError();
  if (r.status == DbStatus::Ok)
    r.status = DbStatus::Error;
  return r;
}

// What a look at a store's own catalogue says on a store it cannot read that way.
DbResult notAFileStore() {
  return {DbStatus::Error, "the store's catalogue cannot be read this way", 0};
}

// "1,5,9" as positions, in order.
std::vector<std::int64_t> positionsIn(const std::string& list) {
  std::vector<std::int64_t> out;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string::npos)
      comma = list.size();
    out.push_back(std::stoll(list.substr(at, comma - at)));
    at = comma + 1;
  }
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace

const ColumnShape* TableShape::column(const std::string& name) const {
  for (const ColumnShape& c : columns)
    if (sameIgnoringCase(c.name, name))
      return &c;
  return nullptr;
}

const IndexShape* TableShape::index(const std::string& name) const {
  for (const IndexShape& i : indexes)
    if (sameIgnoringCase(i.name, name))
      return &i;
  return nullptr;
}

std::optional<TableShape> readTableShape(Database& db, const std::string& table, DbResult* result) {
  if (result)
    *result = DbResult::ok();
  if (detail::PgConnection* server = detail::serverOf(db))
    return detail::readServerTableShape(*server, table, result);
  detail::SqliteConnection* lite = detail::sqliteOf(db);
  if (!lite) {
    return detail::shapeNotRead(result, notAFileStore());
  }
  detail::SqliteConnection& c = *lite;
  TableShape shape;
  bool found = false;
  {
    SqliteStatement& s = c.prepare("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid");
    Statement::Scope scope(s);
    s.bind(1, table);
    while (s.step()) {
      found = true;
      const std::string name = s.columnText(0);
      const std::string type = s.columnText(1);
      // Only a column declared INTEGER and alone in the primary key is the row number itself.
      if (sameIgnoringCase(name, kPositionColumn)) {
        shape.positioned = s.columnInt(2) == 1 && sameIgnoringCase(type, "INTEGER");
        continue;
      }
      ColumnShape column{name, kindOf(type), TextOrder::Exact};
      const char* collation = nullptr;
      // The catalogue's pragmas do not tell a column's collation; the driver's metadata does.
      if (sqlite3_table_column_metadata(sqlite3_db_handle(s.raw()), "main", table.c_str(),
                                        name.c_str(), nullptr, &collation, nullptr, nullptr,
                                        nullptr) == SQLITE_OK)
        column.order = orderOf(collation);
      shape.columns.push_back(std::move(column));
    }
    if (!s.ok()) {
      return detail::shapeNotRead(result, failed(c));
    }
  }
  if (!found) {
    return detail::shapeNotRead(result, {DbStatus::Missing, "no table " + table, 0});
  }
  {
    Statement& s = c.prepare("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)");
    Statement::Scope scope(s);
    s.bind(1, table);
    while (s.step())
      shape.indexes.push_back(
          {s.columnText(0), s.columnInt(1) != 0, s.columnInt(3) != 0, s.columnText(2) == "c", {}});
    if (!s.ok()) {
      return detail::shapeNotRead(result, failed(c));
    }
  }
  for (IndexShape& index : shape.indexes) {
    // Key columns only: the row number every index ends with is not one of them.
    SqliteStatement& s = c.prepare("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) "
                                   "WHERE key = 1 ORDER BY seqno");
    Statement::Scope scope(s);
    s.bind(1, index.name);
    while (s.step()) {
      const auto* coll = reinterpret_cast<const char*>(sqlite3_column_text(s.raw(), 2));
      index.columns.push_back({s.columnText(0), orderOf(coll), s.columnInt(1) != 0});
    }
    if (!s.ok()) {
      return detail::shapeNotRead(result, failed(c));
    }
  }
  return shape;
}

TableShape expectedTableShape(const FileDesc& desc, const std::string& table) {
  TableShape shape;
  shape.positioned = true;
  // A text field that a case-insensitive key uses compares without regard to case everywhere.
  std::vector<bool> noCase(desc.fields.size(), false);
  for (const KeyDesc& k : desc.keys)
    if (k.nocase)
      for (int c : k.components)
        noCase[c] = noCase[c] || isText(desc.fields[c]);
  for (std::size_t i = 0; i < desc.fields.size(); ++i) {
    const FieldDesc& f = desc.fields[i];
    ColumnKind kind = isText(f) ? ColumnKind::Text
                      : f.type == FieldType::SReal || f.type == FieldType::Real
                          ? ColumnKind::Real
                          : ColumnKind::Integer;
    shape.columns.push_back({f.name, kind, noCase[i] ? TextOrder::IgnoringCase : TextOrder::Exact});
  }
  for (const KeyDesc& k : desc.keys) {
    IndexShape index{table + "__" + k.name, k.unique, false, true, {}};
    for (int c : k.components) {
      const FieldDesc& f = desc.fields[c];
      index.columns.push_back(
          {f.name, k.nocase && isText(f) ? TextOrder::IgnoringCase : TextOrder::Exact, false});
    }
    shape.indexes.push_back(std::move(index));
  }
  return shape;
}

TableShape expectedTableShape(Database& db, const FileDesc& desc, const std::string& table) {
  return detail::serverOf(db) ? detail::expectedServerTableShape(desc, table)
                              : expectedTableShape(desc, table);
}

DbResult scanNumberColumns(Database& db, const std::string& table,
                           const std::vector<ColumnShape>& columns,
                           std::vector<StrayValues>* found) {
  found->clear();
  // A server's columns take values of their own type only: none can stray.
  if (detail::serverOf(db))
    return DbResult::ok();
  std::vector<StrayValues> seen;
  std::vector<bool> whole; // only whole numbers belong in the column
  std::string sql = "SELECT rowid";
  for (const ColumnShape& column : columns) {
    if (column.kind != ColumnKind::Integer && column.kind != ColumnKind::Real)
      continue;
    sql += ", " + quoteName(column.name);
    seen.push_back({column.name, 0, 0});
    whole.push_back(column.kind == ColumnKind::Integer);
  }
  if (seen.empty())
    return DbResult::ok();
  // Every column in one pass over the records, however many there are; the kinds are asked of
  // the values as they come, which costs no more than reading them.
  detail::SqliteConnection* lite = detail::sqliteOf(db);
  if (!lite)
    return notAFileStore();
  detail::SqliteConnection& c = *lite;
  SqliteStatement& s = c.prepare(sql + " FROM " + quoteName(table));
  Statement::Scope scope(s);
  sqlite3_stmt* raw = s.raw();
  while (s.step()) {
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const int type = sqlite3_column_type(raw, static_cast<int>(i) + 1);
      // A real column may hold whole numbers: the driver keeps small ones that way.
      if (type == SQLITE_INTEGER || (type == SQLITE_FLOAT && !whole[i]))
        continue;
      // The driver may read the records in the order of an index that holds every column.
      const std::int64_t position = sqlite3_column_int64(raw, 0);
      if (seen[i].count++ == 0 || position < seen[i].firstPosition)
        seen[i].firstPosition = position;
    }
  }
  if (!s.ok())
    return failed(c);
  for (StrayValues& v : seen)
    if (v.count > 0)
      found->push_back(std::move(v));
  return DbResult::ok();
}

DbResult findSharedValues(Database& db, const std::string& table, const IndexShape& index,
                          int limit, std::vector<SharedValues>* found) {
  found->clear();
  if (index.columns.empty())
    return DbResult::ok();
  if (detail::PgConnection* server = detail::serverOf(db))
    return detail::findServerSharedValues(*server, table, index, limit, found);
  std::string values;
  std::string groups;
  for (const IndexColumn& column : index.columns) {
    values += ", " + quoteName(column.column);
    groups += (groups.empty() ? "" : ", ") + quoteName(column.column) + collate(column.order);
  }
  detail::SqliteConnection* lite = detail::sqliteOf(db);
  if (!lite)
    return notAFileStore();
  detail::SqliteConnection& c = *lite;
  Statement& s =
      c.prepare("SELECT group_concat(rowid)" + values + " FROM " + quoteName(table) + " GROUP BY " +
                groups + " HAVING count(*) > 1 ORDER BY min(rowid) " + "LIMIT ?");
  Statement::Scope scope(s);
  s.bind(1, std::int64_t{limit});
  while (s.step()) {
    SharedValues shared;
    shared.positions = positionsIn(s.columnText(0));
    for (std::size_t i = 0; i < index.columns.size(); ++i)
      shared.values.push_back(s.columnText(static_cast<int>(i) + 1));
    found->push_back(std::move(shared));
  }
  return s.ok() ? DbResult::ok() : failed(c);
}

DbResult rebuildIndex(Database& db, const std::string& table, const IndexShape& index) {
  if (detail::PgConnection* server = detail::serverOf(db))
    return detail::rebuildServerIndex(*server, db, table, index);
  std::string sql = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
                    quoteName(index.name) + " ON " + quoteName(table) + "(";
  for (std::size_t i = 0; i < index.columns.size(); ++i) {
    const IndexColumn& column = index.columns[i];
    sql += (i ? ", " : "") + quoteName(column.column) + collate(column.order) +
           (column.descending ? " DESC" : "");
  }
  sql += ")";
  detail::SqliteConnection* lite = detail::sqliteOf(db);
  if (!lite)
    return notAFileStore();
  detail::SqliteConnection& c = *lite;
  Transaction tx(db);
  if (!tx.began())
    return tx.began();
  if (DbResult r = c.exec("DROP INDEX IF EXISTS " + quoteName(index.name)); !r)
    return r;
  if (DbResult r = c.exec(sql); !r)
    return r;
  return tx.commit();
}

DbResult dropIndex(Database& db, const std::string& name) {
  return detail::connectionOf(db).exec("DROP INDEX " + quoteName(name));
}

} // namespace ptl
