#include "platform/records/testing/test_stores.h"

#include "platform/records/driver.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace ptl::test {

namespace {

const char* testDatabase() {
  const char* name = std::getenv("PTL_TEST_DATABASE");
  return name && *name ? name : nullptr;
}

// Runs one statement on the test database; empty, or the server's reason.
std::string onTestDatabase(const std::string& sql) {
  const char* keys[] = {"dbname", "application_name", nullptr};
  const char* values[] = {testDatabase(), "pastrel-tests", nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  std::string why;
  if (PQstatus(c) != CONNECTION_OK) {
    why = PQerrorMessage(c);
  } else if (!sql.empty()) {
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
      why = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
    why.pop_back();
  return why;
}

std::atomic<int> g_schemas{0};

} // namespace

StoreKind storeKindOfRun() {
  const char* kind = std::getenv("PTL_TEST_STORE");
  return kind && std::string_view(kind) == "server" ? StoreKind::Server : StoreKind::File;
}

const std::string& ServerSchema::unavailable() {
  static const std::string why = [] {
    if (!testDatabase())
      return std::string("no test server: PTL_TEST_DATABASE is not set (scripts/with_postgres.sh "
                         "runs the tests beside a throw-away one)");
    std::string failed = onTestDatabase("");
    return failed.empty() ? failed : "the test server cannot be reached: " + failed;
  }();
  return why;
}

ServerSchema::ServerSchema(const std::string& folder) {
  // Unique among the test programs running at once, and among the tests of one program.
  m_store.schema =
      "t" + std::to_string(::getpid()) + "_" + std::to_string(++g_schemas);
  m_store.database = testDatabase() ? testDatabase() : "";
  onTestDatabase("DROP SCHEMA IF EXISTS " + detail::quoteName(m_store.schema) + " CASCADE");
  recordServerStore(folder, m_store);
}

ServerSchema::~ServerSchema() {
  onTestDatabase("DROP SCHEMA IF EXISTS " + detail::quoteName(m_store.schema) + " CASCADE");
}

std::unique_ptr<ServerSchema> makeTestDataSet(const std::string& folder, StoreKind kind,
                                              std::string* skip) {
  if (skip)
    skip->clear();
  if (kind == StoreKind::File)
    return nullptr;
  if (!ServerSchema::unavailable().empty()) {
    if (skip)
      *skip = ServerSchema::unavailable();
    return nullptr;
  }
  return std::make_unique<ServerSchema>(folder);
}

} // namespace ptl::test
