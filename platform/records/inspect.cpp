#include "platform/records/inspect.h"

#include "platform/records/sqlite/connection.h"
#include "platform/records/server_store.h"

#include <filesystem>
#include <memory>

namespace ptl {

namespace {

constexpr int kInspectBusyMs = 5000;
// Enough findings to tell the user what is wrong; SQLite stops counting there.
constexpr int kMostFindings = 20;

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = detail::HeldSqlite;
using StmtHandle = std::unique_ptr<sqlite3_stmt, Finalize>;

DbResult failure(sqlite3* db, int rc) {
  return {rc == SQLITE_BUSY ? DbStatus::Busy : DbStatus::Error,
          db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

std::string text(sqlite3_stmt* s, int column) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
           : std::string();
}

// Runs `sql` (with `param` bound when given) and hands each row to `row`.
template <class Row>
DbResult query(sqlite3* db, const std::string& sql, const std::string* param, Row row) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  StmtHandle stmt(raw);
  if (rc != SQLITE_OK)
    return failure(db, rc);
  if (param)
    sqlite3_bind_text(raw, 1, param->c_str(), static_cast<int>(param->size()), SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
    row(raw);
  return rc == SQLITE_DONE ? DbResult::ok() : failure(db, rc);
}

} // namespace

StoreInspection inspectStore(const std::string& file) {
  StoreInspection out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    out.result = {DbStatus::Missing, "the store " + file + " does not exist", 0};
    return out;
  }
  DbHandle db;
  int rc = detail::openHeld(file, SQLITE_OPEN_READONLY, db);
  sqlite3* raw = db.get();
  if (rc != SQLITE_OK) {
    out.result = failure(raw, rc);
    return out;
  }
  sqlite3_busy_timeout(raw, kInspectBusyMs);
  // The integrity check walks the indexes of case-insensitive keys too.
  detail::registerNoCase(raw);
  // One read transaction: every answer is of the same moment.
  if (rc = sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    out.result = failure(raw, rc);
    return out;
  }

  DbResult r = query(raw, "PRAGMA integrity_check(" + std::to_string(kMostFindings) + ")", nullptr,
                     [&](sqlite3_stmt* s) {
                       std::string finding = text(s, 0);
                       if (finding != "ok")
                         out.damage.push_back(finding);
                     });
  if (!r) {
    // A store too damaged to be walked at all, or no store: either way it cannot be used. The
    // check that found damage and then stopped on it has told it already.
    const int primary = r.code & 0xff;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && out.damage.empty())
      out.damage.push_back(r.text);
    out.result = r;
    return out;
  }
  std::vector<std::string> names;
  r = query(raw, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
            nullptr, [&](sqlite3_stmt* s) { names.push_back(text(s, 0)); });
  for (const std::string& name : names) {
    if (!r)
      break;
    if (name == "_layouts") {
      out.recordsLayouts = true;
      continue;
    }
    std::vector<std::string>& columns = out.tables[name];
    r = query(raw, "SELECT name FROM pragma_table_info(?)", &name,
              [&](sqlite3_stmt* s) { columns.push_back(text(s, 0)); });
  }
  if (r && out.recordsLayouts)
    r = query(raw, "SELECT name, version, signature FROM _layouts", nullptr, [&](sqlite3_stmt* s) {
      out.layouts[text(s, 0)] = {text(s, 2), sqlite3_column_int(s, 1)};
    });
  sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  out.result = r;
  return out;
}

std::vector<ReadPlan> readPlans(Database& db, const std::string& table) {
  std::vector<ReadPlan> plans;
  auto* c = dynamic_cast<detail::SqliteConnection*>(&detail::connectionOf(db));
  if (!c)
    return plans;
  const std::string from = " FROM " + detail::quoteName(table) + " ";
  for (const std::string& text : c->preparedTexts())
    if (text.rfind("SELECT ", 0) == 0 && text.find(from) != std::string::npos)
      plans.push_back({text, c->queryPlan(text)});
  return plans;
}

StoreInspection inspectServerStore(const std::string& folder) {
  StoreInspection out;
  if (!serverStoreOf(folder)) {
    out.result = {DbStatus::Missing, "the data set in " + folder + " is not kept on a server", 0};
    return out;
  }
  auto db = Database::open(folder, &out.result);
  if (!db)
    return out;
  return inspectServerStore(*db);
}

StoreInspection inspectServerStore(Database& db) {
  StoreInspection out;
  detail::Connection& c = detail::connectionOf(db);
  // One read at one moment: every answer is of the same state of the schema.
  ReadTransaction moment(db);
  if (!moment.began()) {
    out.result = moment.began();
    return out;
  }
  out.recordsLayouts = true; // every schema is made with it
  for (const std::string& name : db.tableNames())
    out.tables[name] = c.columnNames(name);
  detail::Statement& s = c.prepare("SELECT name, version, signature FROM _layouts");
  detail::Statement::Scope scope(s);
  while (s.step())
    out.layouts[s.columnText(0)] = {s.columnText(2), static_cast<int>(s.columnInt(1))};
  out.result = s.ok() ? DbResult::ok() : c.lastError();
  return out;
}

} // namespace ptl
