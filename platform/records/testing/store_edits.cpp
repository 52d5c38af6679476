#include "platform/records/testing/store_edits.h"

#include "platform/records/sqlite/connection.h"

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
