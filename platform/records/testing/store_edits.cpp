/*
 * Changes a store's schema and rows behind the program's back for tests. Each function sends SQL
 * straight through the store's own connection and returns the result. Names are quoted with
 * detail::quoteName, and a key's index is named table__key. The server-only helpers use
 * PgConnection's folding texts and the catalogue to rebuild and inspect indexes; serverOrderPlan
 * switches sorting off only for the duration of its EXPLAIN.
 */
#include "platform/records/testing/store_edits.h"

#include "platform/records/driver.h"
#include "platform/records/postgres/connection.h"

namespace ptl::test {

DbResult dropTable(Database& db, const std::string& table) {
  return detail::connectionOf(db).exec("DROP TABLE " + detail::quoteName(table));
}

DbResult renameColumn(Database& db, const std::string& table, const std::string& from,
                      const std::string& to) {
  return detail::connectionOf(db).exec("ALTER TABLE " + detail::quoteName(table) +
                                       " RENAME COLUMN " + detail::quoteName(from) + " TO " +
                                       detail::quoteName(to));
}

DbResult dropKeyIndex(Database& db, const std::string& table, const std::string& key) {
  // For example, table "people" and key "name" give the index people__name, then quoted.
  return detail::connectionOf(db).exec("DROP INDEX " + detail::quoteName(table + "__" + key));
}

DbResult dropColumn(Database& db, const std::string& table, const std::string& column) {
  return detail::connectionOf(db).exec("ALTER TABLE " + detail::quoteName(table) + " DROP COLUMN " +
                                       detail::quoteName(column));
}

DbResult renameTable(Database& db, const std::string& from, const std::string& to) {
  return detail::connectionOf(db).exec("ALTER TABLE " + detail::quoteName(from) + " RENAME TO " +
                                       detail::quoteName(to));
}

DbResult remakeKeyIndex(Database& db, const std::string& table, const std::string& key, bool unique,
                        const std::vector<std::string>& columns) {
  const std::string index = detail::quoteName(table + "__" + key);
  std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + index + " ON " +
                    detail::quoteName(table) + "(";
  detail::Connection& c = detail::connectionOf(db);
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += (i ? ", " : "") + c.exactText(detail::quoteName(columns[i]));
  // The old index is dropped only after the new statement is built; a failed drop returns without
  // making the new one, and IF EXISTS lets a missing index pass.
  if (DbResult r = c.exec("DROP INDEX IF EXISTS " + index); !r)
    return r;
  return c.exec(sql + ")");
}

DbResult remakeKeyIndexFoldedBefore(Database& db, const std::string& table, const std::string& key,
                                    bool unique,
                                    const std::vector<std::pair<std::string, bool>>& columns) {
  const std::string index = detail::quoteName(table + "__" + key);
  std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + index + " ON " +
                    detail::quoteName(table) + "(";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string column = detail::quoteName(columns[i].first);
    sql +=
        (i ? ", " : "") + (columns[i].second ? detail::PgConnection::foldedValue(column) : column);
  }
  // A non-unique index gets _pos at its end: columns (name folded, code) give (folded name, code,
  // _pos).
  sql += unique ? ")" : ", _pos)";
  detail::Connection& c = detail::connectionOf(db);
  if (DbResult r = c.exec("DROP INDEX IF EXISTS " + index); !r)
    return r;
  return c.exec(sql);
}

std::string indexDefinition(Database& db, const std::string& index) {
  detail::Statement& s =
      detail::connectionOf(db).prepare("SELECT pg_get_indexdef(to_regclass(?)::oid)");
  detail::Statement::Scope scope(s);
  s.bind(1, detail::quoteName(index));
  // Empty when no row comes back.
  return s.step() ? s.columnText(0) : std::string();
}

std::string serverOrderPlan(Database& db, const std::string& table,
                            const std::vector<std::pair<std::string, bool>>& columns,
                            const std::string& from) {
  std::string order;
  for (const auto& [name, folded] : columns) {
    const std::string column = detail::quoteName(name);
    order += (folded ? detail::PgConnection::folded(column) : column) + ", ";
  }
  // `columns` must not be empty: at(0) throws std::out_of_range. The bound on the first column
  // takes the same form as in ORDER BY, and the bound value is folded alike, so both sides compare
  // the same way.
  const std::string first = columns.at(0).second
                                ? detail::PgConnection::folded(detail::quoteName(columns[0].first))
                                : detail::quoteName(columns[0].first);
  const std::string value = columns[0].second ? detail::PgConnection::foldedValue("?") : "?";
  detail::Connection& c = detail::connectionOf(db);
  // With enable_sort off, the planner avoids a Sort whenever another plan exists, so a Sort still
  // in the plan shows that no index serves the order. RESET puts the setting back on this
  // connection afterwards.
  c.exec("SET enable_sort = off");
  std::string plan;
  {
    detail::Statement& s =
        c.prepare("EXPLAIN SELECT _pos FROM " + detail::quoteName(table) + " WHERE " + first +
                  " >= " + value + " ORDER BY " + order + "_pos LIMIT 10");
    detail::Statement::Scope scope(s);
    s.bind(1, from);
    // EXPLAIN gives one text row per plan line; they are joined with newlines.
    while (s.step())
      plan += s.columnText(0) + "\n";
  }
  c.exec("RESET enable_sort");
  return plan;
}

DbResult writeText(Database& db, const std::string& table, const std::string& column,
                   std::int64_t position, const std::string& text) {
  detail::Connection& c = detail::connectionOf(db);
  detail::Statement& s = c.prepare("UPDATE " + detail::quoteName(table) + " SET " +
                                   detail::quoteName(column) + " = ? WHERE _pos = ?");
  detail::Statement::Scope scope(s);
  s.bind(1, text);
  s.bind(2, position);
  // Only the record whose _pos equals `position` changes; when none does, the update still
  // succeeds and returns ok.
  s.step();
  return s.ok() ? DbResult::ok() : c.lastError();
}

DbResult recordLayoutVersion(Database& db, const std::string& table, int version) {
  detail::Connection& c = detail::connectionOf(db);
  // An unknown table name changes no row and still returns ok.
  detail::Statement& s = c.prepare("UPDATE _layouts SET version = ? WHERE name = ?");
  detail::Statement::Scope scope(s);
  s.bind(1, std::int64_t{version});
  s.bind(2, table);
  s.step();
  return s.ok() ? DbResult::ok() : c.lastError();
}

} // namespace ptl::test
