#pragma once
// For tests of a server that goes away: a PostgreSQL server of the test's own, which the test may
// stop and start again without troubling the shared test server other tests run beside. A cluster
// made with initdb in a temporary folder, listening on a Unix socket there only, that libpq finds
// as the service `service()` through a service file of its own (PGSERVICEFILE, set for the whole
// test program: only data sets that name the service go there). Made only on a run beside a test
// server (scripts/with_postgres.sh), whose programs it uses; run as the `postgres` user under
// root, as the server refuses root.

#include "platform/records/server_store.h"

#include <memory>
#include <string>

namespace ptl::test {

class OwnServer {
public:
  // A new server, running; null with the reason in `why` when none can be made.
  static std::unique_ptr<OwnServer> make(std::string* why);
  // One server for the whole test program, made on first use and stopped when the program ends;
  // null with the reason in `why` when none can be made.
  static OwnServer* shared(std::string* why);
  // Stops the server and removes its folder.
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  // Stops the server at once, as a crash or a power cut would; its connections are cut.
  bool stop();
  // Starts it again on the same folder and socket.
  bool start();

  // The data set `schema` on this server, as a folder's settings name it.
  ServerStore store(const std::string& schema) const;
  const std::string& service() const { return m_service; }

private:
  OwnServer() = default;
  bool run(const std::vector<std::string>& command) const;

  std::string m_bin;     // the server's programs
  std::string m_folder;  // its cluster and socket
  std::string m_service; // its name in the service file
  bool m_asServer = false;
};

} // namespace ptl::test
