#include "platform/records/testing/store_edits.h"

#include "platform/records/driver.h"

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
  if (DbResult r = c.exec("DROP INDEX IF EXISTS " + index); !r)
    return r;
  return c.exec(sql + ")");
}

DbResult writeText(Database& db, const std::string& table, const std::string& column,
                   std::int64_t position, const std::string& text) {
  detail::Connection& c = detail::connectionOf(db);
  detail::Statement& s = c.prepare("UPDATE " + detail::quoteName(table) + " SET " +
                                   detail::quoteName(column) + " = ? WHERE _pos = ?");
  detail::Statement::Scope scope(s);
  s.bind(1, text);
  s.bind(2, position);
  s.step();
  return s.ok() ? DbResult::ok() : c.lastError();
}

DbResult recordLayoutVersion(Database& db, const std::string& table, int version) {
  detail::Connection& c = detail::connectionOf(db);
  detail::Statement& s = c.prepare("UPDATE _layouts SET version = ? WHERE name = ?");
  detail::Statement::Scope scope(s);
  s.bind(1, std::int64_t{version});
  s.bind(2, table);
  s.step();
  return s.ok() ? DbResult::ok() : c.lastError();
}

} // namespace ptl::test
