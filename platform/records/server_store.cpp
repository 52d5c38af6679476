#include "platform/records/server_store.h"

#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/records/driver.h"
#include "platform/records/postgres/connection.h"

#include <filesystem>
#include <system_error>

namespace ptl {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos)
    return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<ServerStore> serverStoreOf(const std::string& folder) {
  const std::string file = settingsFileIn(folder.empty() ? "." : folder);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    return std::nullopt;
  IniFile ini(file);
  ServerStore store;
  store.schema = trimmed(ini.get(kServerSection, "Schema", ""));
  if (store.schema.empty())
    return std::nullopt;
  store.service = trimmed(ini.get(kServerSection, "Service", ""));
  store.database = trimmed(ini.get(kServerSection, "Database", ""));
  return store;
}

bool recordServerStore(const std::string& folder, const ServerStore& store) {
  if (unfitSchemaName(store.schema))
    return false;
  IniFile ini(settingsFileIn(folder));
  return ini.put(kServerSection, "Service", store.service) &&
         ini.put(kServerSection, "Database", store.database) &&
         ini.put(kServerSection, "Schema", store.schema);
}

namespace {
constexpr const char* kOpenedKey = "Opened";
} // namespace

bool serverSchemaOpenedBefore(const std::string& folder, const ServerStore& store) {
  return trimmed(IniFile(settingsFileIn(folder.empty() ? "." : folder))
                     .get(kServerSection, kOpenedKey, "")) == store.schema;
}

void recordServerSchemaOpened(const std::string& folder, const ServerStore& store) {
  // A folder that cannot be written keeps no record: its set is made again only when its schema
  // is missing and it had never been opened there, as before.
  (void)IniFile(settingsFileIn(folder.empty() ? "." : folder))
      .put(kServerSection, kOpenedKey, store.schema);
}

std::optional<std::string> unfitSchemaName(const std::string& schema) {
  if (schema.empty())
    return userText("the schema has no name");
  if (schema.size() > 63)
    return userText("the schema's name %1 is longer than 63 characters", {schema});
  if (!(schema[0] >= 'a' && schema[0] <= 'z'))
    return userText("the schema's name %1 does not begin with a small letter", {schema});
  for (char c : schema)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return userText(
          "the schema's name %1 holds other characters than small letters, digits and underscores",
          {schema});
  // The server keeps these names for itself.
  if (schema.rfind("pg_", 0) == 0 || schema == "information_schema" || schema == "public")
    return userText("the schema's name %1 belongs to the server", {schema});
  // And a restore works under these: a set given one would be taken for a restore's own work.
  for (const char* reserved : kRestoreSchemaPrefixes)
    if (schema.rfind(reserved, 0) == 0)
      return userText(
          "the schema's name %1 begins with %2, which the programs keep for a restore's own work",
          {schema, reserved});
  return std::nullopt;
}

std::string describeServerStore(const ServerStore& store) {
  std::string text = "schema " + store.schema;
  if (!store.database.empty())
    text += " of database " + store.database;
  if (!store.service.empty())
    text += " (service " + store.service + ")";
  return text;
}

using detail::Statement;

DbResult reachServerStore(const ServerStore& store) {
  DbResult result;
  detail::PgConnection::open(store, &result);
  return result;
}

namespace {

// The data set's own settings in its schema, one value a name.
constexpr const char* kServerSettings = detail::kServerSettingsTable;
constexpr const char* kVersionSetting = "Version";

DbResult notOnServer(Database& db) {
  return {DbStatus::Missing, "the data set in " + db.directory() + " is not kept on a server", 0};
}

// The value of the setting `name` in the set's own settings table on its server; empty when the
// table or the setting is not there.
DbResult readServerSetting(detail::PgConnection& c, const char* name,
                           std::optional<std::string>& value) {
  value.reset();
  {
    Statement& s = c.prepare("SELECT to_regclass(?) IS NOT NULL");
    Statement::Scope scope(s);
    s.bind(1, std::string(kServerSettings));
    if (!s.step())
      return c.lastError();
    if (s.columnText(0) != "t")
      return DbResult::ok();
  }
  Statement& s = c.prepare(std::string("SELECT value FROM ") + kServerSettings + " WHERE name = ?");
  Statement::Scope scope(s);
  s.bind(1, std::string(name));
  if (s.step())
    value = s.columnText(0);
  return s.ok() ? DbResult::ok() : c.lastError();
}

// Writes the setting `name` inside the caller's transaction, making the settings table where a
// set older than it lacks it: `replace` writes over a value stored; otherwise one stored stays.
DbResult writeServerSetting(detail::PgConnection& c, const char* name, const std::string& value,
                            bool replace) {
  if (DbResult r = c.exec(std::string("CREATE TABLE IF NOT EXISTS ") + kServerSettings +
                          detail::kServerSettingsShape);
      !r)
    return r;
  Statement& s = c.prepare(std::string("INSERT INTO ") + kServerSettings +
                           "(name, value) VALUES(?, ?) ON CONFLICT (name) DO " +
                           (replace ? "UPDATE SET value = excluded.value" : "NOTHING"));
  Statement::Scope scope(s);
  s.bind(1, std::string(name));
  s.bind(2, value);
  c.stepWrite(s);
  return s.ok() ? DbResult::ok() : c.lastError();
}

} // namespace

DbResult otherProgramsOnServer(Database& db, bool& others) {
  others = false;
  detail::PgConnection* c = detail::serverOf(db);
  if (!c)
    return notOnServer(db);
  return c->othersUsing(others);
}

DbResult readServerVersion(Database& db, std::optional<std::string>& version) {
  version.reset();
  detail::PgConnection* c = detail::serverOf(db);
  if (!c)
    return notOnServer(db);
  return readServerSetting(*c, kVersionSetting, version);
}

DbResult recordServerVersion(Database& db, const std::string& version) {
  detail::PgConnection* c = detail::serverOf(db);
  if (!c)
    return notOnServer(db);
  Transaction tx(db);
  if (!tx.began())
    return tx.began();
  if (DbResult r = writeServerSetting(*c, kVersionSetting, version, true); !r)
    return r;
  return tx.commit();
}

DbResult serverSetIdentity(Database& db, std::string& identity, bool make) {
  identity.clear();
  detail::PgConnection* c = detail::serverOf(db);
  if (!c)
    return notOnServer(db);
  auto read = [&]() -> DbResult {
    std::optional<std::string> stored;
    DbResult r = readServerSetting(*c, detail::kSetIdentitySetting, stored);
    identity = stored.value_or("");
    return r;
  };
  if (DbResult r = read(); !r || !identity.empty() || !make)
    return r;
  // A set made before identities were kept gets its own now; two programs at once agree on one.
  Transaction tx(db);
  if (!tx.began())
    return tx.began();
  if (DbResult r =
          writeServerSetting(*c, detail::kSetIdentitySetting, detail::newSetIdentity(), false);
      !r)
    return r;
  if (DbResult r = tx.commit(); !r)
    return r;
  return read();
}

} // namespace ptl
