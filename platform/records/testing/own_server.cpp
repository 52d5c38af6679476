/*
 * Builds and runs a private PostgreSQL cluster for tests. make() first checks that the shared test
 * server is usable, finds the newest installed server programs, makes a temporary folder, and runs
 * initdb, start and createdb through run(). It then writes a libpq service file naming the socket
 * folder and points PGSERVICEFILE at it. Every program goes through run(), which prefixes runuser
 * to the postgres user when the process is root. shared() keeps one server per program in a
 * function-local static; the destructor stops it and removes the folder.
 */
#include "platform/records/testing/own_server.h"

#include "platform/base/process.h"
#include "platform/records/testing/test_stores.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ptl::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabase = "ptl_own";
constexpr const char* kUser = "ptl";

// The newest server's programs of Debian's package; empty when there are none.
std::string serverPrograms() {
  std::vector<fs::path> found;
  std::error_code ec;
  // With `ec`, a missing /usr/lib/postgresql gives an empty loop rather than an exception.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::is_regular_file(entry.path() / "bin" / "initdb", ec))
      found.push_back(entry.path() / "bin");
  if (found.empty())
    return "";
  // Versions by their numbers: 9 before 15.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    // Folder names are compared by atoi, so "15" (15) sorts after "9" (9); a plain string compare
    // would put "9" last.
    return std::atoi(a.parent_path().filename().c_str()) <
           std::atoi(b.parent_path().filename().c_str());
  });
  return found.back().string();
}

std::atomic<int> g_servers{0};

} // namespace

OwnServer* OwnServer::shared(std::string* why) {
  // The static is made once even when make() fails, so later calls get the same null and the
  // reason kept from the first try.
  static std::string reason;
  static const std::unique_ptr<OwnServer> server = make(&reason);
  if (!server && why)
    *why = reason;
  return server.get();
}

std::unique_ptr<OwnServer> OwnServer::make(std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why)
      *why = reason;
    return std::unique_ptr<OwnServer>();
  };
  if (const std::optional<std::string>& unavailable = ServerSchema::unavailable())
    return fail(*unavailable);
  std::unique_ptr<OwnServer> server(new OwnServer);
  server->m_bin = serverPrograms();
  if (server->m_bin.empty())
    return fail("no PostgreSQL server installed (Debian's postgresql package)");
  // Short, as a socket's path must be.
  std::string folder = (fs::temp_directory_path() / "ptl-own.XXXXXX").string();
  // mkdtemp replaces XXXXXX inside `folder`'s own buffer, so `folder` then names the folder it
  // made.
  if (!::mkdtemp(folder.data()))
    return fail("no temporary folder for the server");
  server->m_folder = folder;
  // The pid and the counter keep service names apart between programs and between servers of one
  // program.
  server->m_service = "ptl_own_" + std::to_string(::getpid()) + "_" + std::to_string(++g_servers);
  if (::geteuid() == 0) {
    // The folder is handed to postgres so the server, run as that user, can write its data, log
    // and socket there.
    const passwd* owner = ::getpwnam("postgres");
    if (!owner || ::chown(folder.c_str(), owner->pw_uid, owner->pw_gid) != 0)
      return fail("the server cannot run as root, and there is no postgres user to run it");
    server->m_asServer = true;
  }
  // Trust authentication lets kUser connect over the socket without a password.
  if (!server->run({server->m_bin + "/initdb", "-D", folder + "/data", "-U", kUser, "-A", "trust",
                    "-E", "UTF8", "--locale=C.UTF-8"}))
    return fail("initdb could not make a cluster in " + folder);
  if (!server->start())
    return fail("the server in " + folder + " does not start");
  if (!server->run({server->m_bin + "/createdb", "-h", folder, "-U", kUser, kDatabase}))
    return fail("createdb could not make the database in " + folder);
  // libpq finds the service here; the file is read at each connection.
  const std::string services = folder + "/pg_service.conf";
  std::ofstream(services) << "[" << server->m_service << "]\nhost=" << folder
                          << "\nport=5432\nuser=" << kUser << "\n";
  ::setenv("PGSERVICEFILE", services.c_str(), 1);
  return server;
}

OwnServer::~OwnServer() {
  stop();
  std::error_code ec;
  // With `ec`, a failed removal does not throw out of the destructor.
  fs::remove_all(m_folder, ec);
}

bool OwnServer::run(const std::vector<std::string>& command) const {
  std::vector<std::string> words = command;
  if (m_asServer)
    words.insert(words.begin(), {"runuser", "-u", "postgres", "--"});
  const std::vector<std::string> args(words.begin() + 1, words.end());
  RunOptions quiet;
  quiet.captureOutput = true;
  const RunResult r = runAndWait(words.front(), args, quiet);
  // Failure covers a program that could not start and one that ended with a nonzero status;
  // captured output keeps its chatter out of the test's output.
  return r.started && r.exitCode == 0;
}

bool OwnServer::stop() {
  // -m immediate stops the server without a clean shutdown; -w waits until it is down.
  return run({m_bin + "/pg_ctl", "-D", m_folder + "/data", "-m", "immediate", "-w", "stop"});
}

bool OwnServer::start() {
  // Every commit is written before it is told (though not forced to the disk): the immediate stop
  // kills the server, and what it had told committed must be there when it starts again.
  return run({m_bin + "/pg_ctl", "-D", m_folder + "/data", "-l", m_folder + "/server.log", "-w",
              "-o",
              "-c listen_addresses='' -c unix_socket_directories='" + m_folder +
                  "' -c fsync=off -c full_page_writes=off",
              "start"});
}

ServerStore OwnServer::store(const std::string& schema) const {
  // The store is reached through the service name, which the service file maps to the socket
  // folder.
  return {m_service, kDatabase, schema};
}

} // namespace ptl::test
