#pragma once
// A data set kept on a database server rather than in a store file in its folder. Its folder's
// settings file says so, in a section of its own:
//
//   [SERVER]
//   Service=yard     a service of libpq's service file (pg_service.conf); blank: libpq's defaults
//   Database=pastrel the database; blank: the service's (or the login name's)
//   Schema=north     the data set's own schema, made on first use
//   Opened=north     the schema this folder's set has been opened on: never made anew
//
// No password is ever kept: libpq's own password file (~/.pgpass) or the server's authentication
// (a Unix socket's peer check, say) lets the user in. Every store opened on such a folder is the
// schema on the server, so the rest of the program does not know the difference.

#include "platform/records/store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ptl {

inline constexpr const char* kServerSection = "SERVER";

struct ServerStore {
  std::string service;
  std::string database;
  std::string schema;
};

// The server store the settings file of `folder` names; nullopt when it names none (no section,
// or no schema in it): the data set is kept in a store file in the folder.
std::optional<ServerStore> serverStoreOf(const std::string& folder);

// Records in the settings file of `folder` that its data set lives on `store`. False when the
// file cannot be written or the schema's name is unfit.
bool recordServerStore(const std::string& folder, const ServerStore& store);

// Whether the set in `folder` has been opened on `store`'s schema before (its settings say so):
// then a missing schema is told, never made anew empty. And the record of that, made once.
bool serverSchemaOpenedBefore(const std::string& folder, const ServerStore& store);
void recordServerSchemaOpened(const std::string& folder, const ServerStore& store);

// The beginnings of the names a restore works under (the schema it loads a backup into, and the
// one it steps the set's schema aside under): no data set's schema is given one.
inline constexpr const char* kRestoreSchemaPrefixes[] = {"ptl_load_", "ptl_aside_"};

// Why `schema` cannot name a data set's schema, in the user's language; nothing when it can. A
// name is made of lower-case letters, digits and underscores, begins with a letter and has at
// most 63 characters, so that it reads the same wherever it is typed; it does not begin as the
// server's own names or a restore's do.
std::optional<std::string> unfitSchemaName(const std::string& schema);

// Connects to the server `store` names and makes its schema when it is not there yet, then lets
// go: whether a data set can be kept there, and why not.
DbResult reachServerStore(const ServerStore& store);

// How many connections to a server the program has made so far, the first ones and those made
// again after a connection was lost: one made since a failure to reach the server says it was back
// meanwhile.
std::uint64_t serverConnectionsMade();

// How the store is named in messages: "schema north of database pastrel (service yard)".
std::string describeServerStore(const ServerStore& store);

// The version of the program that last brought a data set kept on a server up to date, kept in
// its schema beside its data, so that every computer that opens the set reads the same one and a
// restored backup brings its own. `version` is nullopt when the schema keeps none yet (a set
// made before the schema kept it). Missing when `db` is a store file, whose folder's settings
// keep the version.
// Whether another program (on this computer or another) has the data set kept on a server open,
// through `db`'s connection; this program's own connections do not count. Missing when `db` is a
// store file: the lock file in its folder tells (platform/base/data_set_lock.h).
DbResult otherProgramsOnServer(Database& db, bool& others);

DbResult readServerVersion(Database& db, std::optional<std::string>& version);
// The identity a data set kept on a server was given when it was made, kept in its schema beside
// its data (so every computer reads the same one) and never taken from a backup: its backups name
// it, whatever the schema or folder is called. Empty when the set has none (made before sets kept
// one); with `make`, such a set gets its own now.
DbResult serverSetIdentity(Database& db, std::string& identity, bool make);
DbResult recordServerVersion(Database& db, const std::string& version);

} // namespace ptl
