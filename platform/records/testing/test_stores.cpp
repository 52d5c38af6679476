/*
 * Picks and prepares the stores the tests run on. The run's kind comes from PTL_TEST_STORE.
 * Whether the server is usable is checked once, by connecting to the database PTL_TEST_DATABASE
 * names. Each ServerSchema takes a schema named from the pid and a counter, records it in the
 * folder's settings and drops it in its destructor. runStatements opens one libpq connection per
 * call, runs the text, and returns the server's message with trailing newlines and spaces removed.
 */
#include "platform/records/testing/test_stores.h"

#include "platform/base/attempt.h"
#include "platform/records/driver.h"
#include "platform/records/postgres/connection.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl::test {

namespace {

const char* testDatabase() {
  const char* name = std::getenv("PTL_TEST_DATABASE");
  // An empty PTL_TEST_DATABASE counts as unset.
  return name && *name ? name : nullptr;
}

// Runs one statement on the test database; a failure says the server's reason.
Attempt onTestDatabase(const std::string& sql) {
  // With no service, the connection goes where libpq's environment leads, to the database
  // PTL_TEST_DATABASE names.
  return runStatements({"", testDatabase() ? testDatabase() : "", ""}, sql);
}

std::atomic<int> g_schemas{0};

} // namespace

Attempt runStatements(const ServerStore& where, const std::string& sql) {
  std::vector<const char*> keys, values;
  // Only a non-empty service and database are passed: an empty service with database "tests" gives
  // the keys dbname and application_name alone.
  for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"service", &where.service},
                                   {"dbname", &where.database}})
    if (!value->empty()) {
      keys.push_back(key);
      values.push_back(value->c_str());
    }
  // Both arrays end with a null entry, as PQconnectdbParams requires.
  keys.insert(keys.end(), {"application_name", nullptr});
  values.insert(values.end(), {"pastrel-tests", nullptr});
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
  Attempt done;
  if (PQstatus(c) != CONNECTION_OK) {
    done = Attempt::failedWith(PQerrorMessage(c));
  } else if (!sql.empty()) {
    // Notices are discarded, such as those from DROP ... IF EXISTS on a missing schema.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    // PQexec may run several statements separated by semicolons; the status checked is that of the
    // last one.
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
      done = Attempt::failedWith(PQresultErrorMessage(r));
    PQclear(r);
  }
  PQfinish(c);
  std::string& why = done.failure;
  // libpq messages end in a newline; trimming leaves a reason that reads on one line.
  while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
    why.pop_back();
  return done;
}

StoreKind storeKindOfRun() {
  const char* kind = std::getenv("PTL_TEST_STORE");
  return kind && std::string_view(kind) == "server" ? StoreKind::Server : StoreKind::File;
}

const std::optional<std::string>& ServerSchema::unavailable() {
  // The lambda runs on first use only; later calls return its kept result.
  static const std::optional<std::string> why = []() -> std::optional<std::string> {
    if (!testDatabase())
      return "no test server: PTL_TEST_DATABASE is not set (scripts/with_postgres.sh runs the "
             "tests beside a throw-away one)";
    if (const Attempt reached = onTestDatabase(""); !reached)
      return "the test server cannot be reached: " + reached.failure;
    return std::nullopt;
  }();
  return why;
}

ServerSchema::ServerSchema(const std::string& folder) {
  // Unique among the test programs running at once, and among the tests of one program.
  m_store.schema =
      "t" + std::to_string(::getpid()) + "_" + std::to_string(++g_schemas);
  m_store.database = testDatabase() ? testDatabase() : "";
  (void)onTestDatabase("DROP SCHEMA IF EXISTS " + detail::quoteName(m_store.schema) + " CASCADE");
  recordServerStore(folder, m_store);
}

ServerSchema::~ServerSchema() {
  (void)onTestDatabase("DROP SCHEMA IF EXISTS " + detail::quoteName(m_store.schema) + " CASCADE");
}

std::optional<std::string> ServerSchema::execute(const std::string& sql) const {
  const Attempt done = onTestDatabase(sql);
  return done ? std::nullopt : std::optional<std::string>(done.failure);
}

std::vector<std::string> ServerSchema::schemasNamed(const std::string& prefix) const {
  std::vector<std::string> names;
  const char* keys[] = {"dbname", "application_name", nullptr};
  const char* values[] = {testDatabase(), "pastrel-tests", nullptr};
  // Connects by database name alone, with no service.
  PGconn* c = PQconnectdbParams(keys, values, 0);
  const char* params[] = {prefix.c_str()};
  PGresult* r = PQexecParams(c,
                             "SELECT nspname FROM pg_namespace WHERE starts_with(nspname, $1) "
                             "ORDER BY nspname",
                             1, nullptr, params, nullptr, nullptr, 0);
  // A failed query gives an empty list.
  for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
    names.emplace_back(PQgetvalue(r, i, 0));
  PQclear(r);
  PQfinish(c);
  return names;
}

std::string ServerSchema::asideName() const {
  return detail::restoreAsideSchema(m_store.schema);
}

std::unique_ptr<ServerSchema> makeTestDataSet(const std::string& folder, StoreKind kind,
                                              std::string* skip) {
  if (skip)
    skip->clear();
  // The file store needs nothing made, and `skip` stays empty.
  if (kind == StoreKind::File)
    return nullptr;
  if (const std::optional<std::string>& why = ServerSchema::unavailable()) {
    if (skip)
      *skip = *why;
    return nullptr;
  }
  return std::make_unique<ServerSchema>(folder);
}

} // namespace ptl::test
