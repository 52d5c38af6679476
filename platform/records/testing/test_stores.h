#pragma once
// For tests: the two stores a data set can live in, so that a test runs on both. A data set on
// the test server gets a schema of its own, named in its folder's settings so that every store
// opened on the folder is that schema, and dropped when the test ends. The test server is the one
// libpq's environment leads to (PGHOST, PGPORT, PGUSER), in the database PTL_TEST_DATABASE names;
// scripts/with_postgres.sh starts a throw-away one. Without it the server's runs are skipped
// with the reason, never passed.

#include "platform/base/attempt.h"
#include "platform/records/server_store.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl::test {

enum class StoreKind { File, Server };

// Runs the statements of `sql` on the server and database `where` names (its schema aside); a
// failure says the server's reason.
Attempt runStatements(const ServerStore& where, const std::string& sql);

inline const char* storeKindName(StoreKind kind) {
  return kind == StoreKind::File ? "File" : "Server";
}

// The store this run's data sets go in: the server when PTL_TEST_STORE says "server", else the
// file. CTest runs the posting tests once for each.
StoreKind storeKindOfRun();

class ServerSchema {
public:
  // Why the tests cannot use the test server (nothing when they can). Asked once per program.
  static const std::optional<std::string>& unavailable();

  // A fresh schema, named in the settings of `folder` (which must exist).
  explicit ServerSchema(const std::string& folder);
  // Drops the schema with everything in it.
  ~ServerSchema();
  ServerSchema(const ServerSchema&) = delete;
  ServerSchema& operator=(const ServerSchema&) = delete;

  const ServerStore& store() const { return m_store; }

  // Runs `sql` on the test database, as an older program would: the server's reason when it fails.
  std::optional<std::string> execute(const std::string& sql) const;
  // The schemas of the test database whose names begin with `prefix`.
  std::vector<std::string> schemasNamed(const std::string& prefix) const;
  // The name an older backup program stepped the schema aside under while it restored.
  std::string asideName() const;

private:
  ServerStore m_store;
};

// Makes `folder` (which must exist) a data set of `kind`: nothing to do for a file; a schema of
// its own on the test server for a server, kept as long as the result. When the server cannot be
// used, `skip` says why and nothing is made.
std::unique_ptr<ServerSchema> makeTestDataSet(const std::string& folder, StoreKind kind,
                                              std::string* skip);

} // namespace ptl::test
