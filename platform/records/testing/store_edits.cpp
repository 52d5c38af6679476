#include "platform/records/testing/store_edits.h"

namespace ptl::test {

DbResult dropTable(Database& db, const std::string& table) {
  std::string q = "\"";
  for (char c : table) {
    q += c;
    if (c == '"')
      q += '"';
  }
  return db.exec("DROP TABLE " + q + "\"");
}

DbResult recordLayoutVersion(Database& db, const std::string& table, int version) {
  Statement& s = db.prepare("UPDATE _layouts SET version = ? WHERE name = ?");
  Statement::Scope scope(s);
  s.bind(1, std::int64_t{version});
  s.bind(2, table);
  s.step();
  return s.ok() ? DbResult::ok() : db.lastError();
}

} // namespace ptl::test
