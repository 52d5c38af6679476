#include "platform/records/postgres/connection.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"

#include <cerrno>
#include <cstring>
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
                            const std::function<std::optional<std::string>(Database&)>& accept,
                            const StagedSettings& settings,
                            const std::function<void(int step)>& afterStep) {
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

  // The dump as the statements that make it, written beside it: nothing on the server is touched
  // for that.
  const std::string script = file + ".sql";
  fs::remove(script, ec);
  struct RemoveScript {
    const std::string& script;
    ~RemoveScript() {
      std::error_code ec;
      fs::remove(script, ec);
    }
  } removeScript{script};
  if (run({"pg_restore", "--no-owner", "--no-privileges", "--file=" + script, file}) != 0)
    return {DbStatus::Error, "the server's restore program (pg_restore) could not read it", 0};
  if (afterStep)
    afterStep(1);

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
  // What an earlier restore cut off left, put right now that the set is ours alone.
  bool undone = false;
  if (DbResult r = c->settleCutOffRestore(undone); !r)
    return r;

  std::ifstream statements(script, std::ios::binary);
  if (!statements)
    return {DbStatus::Error, script + ": " + std::strerror(errno), 0};
  // Marked first, so that a program that finds the schema after this restore was cut off can
  // tell so; the mark goes with the schema replaced, or is taken away when nothing is.
  if (DbResult r = c->markRestoring(true); !r)
    return r;
  if (afterStep)
    afterStep(2);
  const std::string live = detail::quoteName(store->schema);
  const std::string aside = detail::quoteName(c->asideSchema());
  // One transaction on the server: should the restore be cut off anywhere in it, the server
  // rolls it back and the schema stays the one before, whole.
  DbResult r = db->begin();
  if (r)
    r = c->exec("ALTER SCHEMA " + live + " RENAME TO " + aside);
  if (r)
    r = c->runScript(statements);
  if (r && afterStep)
    afterStep(3);
  std::optional<std::string> refused;
  if (r && accept)
    refused = accept(*db);
  // The mark the settings files' marker names: found on the schema, the transaction landed.
  bool committed = false;
  const ReplaceLanding landing{newLandingMark(), [&] {
                                 const DbResult landed = db->commit();
                                 committed = static_cast<bool>(landed);
                                 return landed;
                               }};
  if (r && !refused)
    r = c->markLanded(landing.mark);
  if (r && !refused)
    r = c->exec("DROP SCHEMA " + aside + " CASCADE");
  if (!r || refused) {
    const DbResult why = refused ? DbResult{DbStatus::Error, *refused, 0}
                                 : DbResult{r.status == DbStatus::Busy ? DbStatus::Error : r.status,
                                            "the server could not load it: " + r.text, 0};
    db->rollback();
    c->markRestoring(false);
    return why;
  }
  // The settings files take their place while the transaction is open, and it commits once they
  // all have.
  const DbResult placed = replaceSetFiles(
      folder, settings.staging, settings.names,
      [&](int step) {
        if (afterStep)
          afterStep(3 + step);
      },
      &landing);
  if (!committed) {
    db->rollback();
    // Unless the connection was lost as it committed, the schema before is the set's again.
    if (placed.status != DbStatus::Unreachable)
      c->markRestoring(false);
    return placed;
  }
  // Landed: a marker that could not go is finished by the next program, which finds the mark.
  if (!placed)
    return placed;
  // Landed, the mark has done its work.
  c->markRestoring(false);
  return DbResult::ok();
}

} // namespace ptl
