#pragma once
// The per-window world: what the old runtime kept per thread. A window started from the menu gets a
// Session of its own; a procedure called directly shares its caller's. Two sessions never share a
// record buffer, a file position or a request.

#include "platform/base/types.h"

namespace ptl {

class UserPort;

// Requests a window hands to the procedure it calls, and the answers.
enum Request : BYTE {
  NoRequest = 0,
  InsertRecord = 1,
  ChangeRecord = 2,
  DeleteRecord = 3,
  SelectRecord = 4,
  ViewRecord = 6,
};
enum Response : BYTE { NoResponse = 0, RequestCompleted = 1, RequestCancelled = 2 };

class Session {
public:
  explicit Session(UserPort* port = nullptr) : m_port(port) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  virtual ~Session() = default;

  UserPort* userPort() const { return m_port; }
  void setUserPort(UserPort* port) { m_port = port; }

  BYTE GLOBALREQUEST = 0;
  BYTE GLOBALRESPONSE = 0;
  LONG VCRREQUEST = 0;

private:
  UserPort* m_port;
};

} // namespace ptl
