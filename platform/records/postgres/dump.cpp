#include "platform/records/postgres/connection.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

namespace ptl {

namespace {

namespace fs = std::filesystem;

// A value of a libpq connection string, quoted.
std::string quotedValue(const std::string& value) {
  std::string q = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\')
      q += '\\';
    q += c;
  }
  return q + "'";
}

// The server's programs reach the server the data set's settings name, as the store does.
void addServer(std::vector<std::string>& command, const ServerStore& store) {
  std::string info;
  if (!store.service.empty())
    info += "service=" + quotedValue(store.service);
  if (!store.database.empty())
    info += (info.empty() ? "" : " ") + std::string("dbname=") + quotedValue(store.database);
  if (!info.empty())
    command.push_back("--dbname=" + info);
}

DbResult notOnServer(const std::string& folder) {
  return {DbStatus::Missing, "the data set in " + folder + " is not kept on a server", 0};
}

// The schemas a dump holds, from its table of contents.
// Opens the set's store into `db` and finds its server connection `c`; the reason where the set
// cannot be opened, or is not kept on a server.
DbResult openOnServer(const std::string& folder, std::shared_ptr<Database>& db,
                      detail::PgConnection*& c) {
  DbResult opened;
  db = Database::open(folder, &opened);
  if (!db)
    return opened;
  c = detail::serverOf(*db);
  return c ? DbResult::ok() : notOnServer(folder);
}

std::set<std::string> schemasIn(const std::string& list) {
  std::set<std::string> schemas;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';')
      continue;
    const std::string mark = " SCHEMA - ";
    const auto at = line.find(mark);
    if (at == std::string::npos)
      continue;
    const std::string rest = line.substr(at + mark.size());
    schemas.insert(rest.substr(0, rest.find(' ')));
  }
  return schemas;
}

// The records of `table`; 0 when there is no such table.
DbResult countRecords(detail::Connection& c, const std::string& table, std::int64_t& count) {
  count = 0;
  if (!c.findTable(table))
    return DbResult::ok();
  detail::Statement& s = c.prepare("SELECT count(*) FROM " + detail::quoteName(table));
  detail::Statement::Scope scope(s);
  if (!s.step())
    return c.lastError();
  count = s.columnInt(0);
  return DbResult::ok();
}

} // namespace

DbResult dumpServerStore(const std::string& folder, const std::string& file,
                         const std::string& table, std::int64_t& count, const ProgramRunner& run,
                         const std::function<DbResult(Database& db, std::int64_t count)>& mark) {
  count = 0;
  const std::optional<ServerStore> store = serverStoreOf(folder);
  if (!store)
    return notOnServer(folder);
  DbResult opened;
  auto db = Database::open(folder, &opened);
  if (!db)
    return opened;
  detail::Connection& c = detail::connectionOf(*db);
  // One moment for the dump and the count: the read's snapshot, handed to the dump program
  // while the read stays open.
  std::optional<ReadTransaction> moment;
  std::string snapshot;
  // A posting between the mark and the moment is rare: a few tries see the two agree.
  constexpr int kMarkTries = 5;
  for (int tries = 1;; ++tries) {
    std::int64_t marked = 0;
    if (mark) {
      if (DbResult r = countRecords(c, table, marked); !r)
        return r;
      if (DbResult r = mark(*db, marked); !r)
        return r;
    }
    moment.emplace(*db);
    if (!moment->began())
      return moment->began();
    {
      detail::Statement& s = c.prepare("SELECT pg_export_snapshot()");
      detail::Statement::Scope scope(s);
      if (!s.step())
        return c.lastError();
      snapshot = s.columnText(0);
    }
    if (DbResult r = countRecords(c, table, count); !r)
      return r;
    if (!mark || count == marked || tries == kMarkTries)
      break;
    moment.reset();
  }
  std::error_code ec;
  fs::remove(file, ec);
  std::vector<std::string> command = {
      "pg_dump",       "--format=custom", "--schema=\"" + store->schema + "\"",
      "--no-owner",    "--no-privileges", "--snapshot=" + snapshot,
      "--file=" + file};
  addServer(command, *store);
  if (run(command) != 0 || !fs::is_regular_file(file, ec)) {
    fs::remove(file, ec);
    return {DbStatus::Error,
            "the server's dump program (pg_dump) could not write the " +
                describeServerStore(*store),
            0};
  }
  return DbResult::ok();
}

DbResult serverStoreFree(const std::string& folder) {
  if (!serverStoreOf(folder))
    return notOnServer(folder);
  std::shared_ptr<Database> db;
  detail::PgConnection* c = nullptr;
  if (DbResult r = openOnServer(folder, db, c); !r)
    return r;
  DbResult alone = c->takeAlone();
  if (alone)
    c->letGoAlone();
  return alone;
}

DbResult restoreServerStore(const std::string& folder, const std::string& file,
                            const ProgramRunner& run,
                            const std::function<std::optional<std::string>(Database&)>& accept) {
  const std::optional<ServerStore> store = serverStoreOf(folder);
  if (!store)
    return notOnServer(folder);
  // What the dump holds: its table of contents, listed into a file beside it.
  const std::string list = file + ".list";
  std::error_code ec;
  fs::remove(list, ec);
  if (run({"pg_restore", "--list", "--file=" + list, file}) != 0) {
    fs::remove(list, ec);
    return {DbStatus::Error, "the server's programs cannot read it as a dump of a schema", 0};
  }
  const std::set<std::string> schemas = schemasIn(list);
  fs::remove(list, ec);
  if (schemas != std::set<std::string>{store->schema}) {
    std::string held;
    for (const std::string& s : schemas)
      held += (held.empty() ? "" : ", ") + s;
    return {DbStatus::Error,
            "it is the backup of another data set (schema " + (held.empty() ? "none" : held) +
                ", where this one is " + store->schema + ")",
            0};
  }

  std::shared_ptr<Database> db;
  detail::PgConnection* c = nullptr;
  if (DbResult r = openOnServer(folder, db, c); !r)
    return r;
  // Alone: no other program may have the set open while its schema is replaced.
  DbResult alone = c->takeAlone();
  if (!alone)
    return alone;
  struct LetGo {
    detail::PgConnection* c;
    ~LetGo() { c->letGoAlone(); }
  } letGo{c};

  const std::string live = detail::quoteName(store->schema);
  const std::string asideName = c->asideSchema();
  const std::string aside = detail::quoteName(asideName);
  // A restore cut off halfway left the set's earlier schema aside: it is never thrown away.
  if (c->findSchema(asideName))
    return {DbStatus::Error,
            "an earlier restore was cut off: the data set's schema before it is kept as " +
                asideName + "; nothing has been changed",
            0};
  if (DbResult r = c->exec("ALTER SCHEMA " + live + " RENAME TO " + aside); !r)
    return r;
  auto putBack = [&] {
    c->exec("DROP SCHEMA IF EXISTS " + live + " CASCADE");
    c->exec("ALTER SCHEMA " + aside + " RENAME TO " + live);
  };
  std::vector<std::string> command = {"pg_restore", "--exit-on-error", "--single-transaction",
                                      "--no-owner", "--no-privileges"};
  addServer(command, *store);
  command.push_back(file);
  if (run(command) != 0) {
    putBack();
    return {DbStatus::Error, "the server's restore program (pg_restore) could not load it", 0};
  }
  if (const std::optional<std::string> why = accept ? accept(*db) : std::nullopt) {
    putBack();
    return {DbStatus::Error, *why, 0};
  }
  return c->exec("DROP SCHEMA " + aside + " CASCADE");
}

} // namespace ptl
