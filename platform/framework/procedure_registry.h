#pragma once
// Procedures one library offers to others by name, so a caller needs no link-time knowledge of
// the procedure. Names match without regard to case. The program keeps its registry among its
// services (Services::procedures()); a test builds its own.

#include "platform/base/types.h"
#include "platform/framework/named_calls.h"

#include <functional>
#include <mutex>
#include <string>

namespace ptl {

class ErrorHandler;
class Session;

using Procedure = std::function<void(Session&)>;

// The user's rights to the procedures, asked wherever a procedure is started by name. Unset,
// every procedure may run (a registry of a test, a program nobody logs in to).
struct ProcedureRights {
  // Whether the user may run the procedure.
  std::function<bool(const std::string& procedure)> allowed;
  // Tells the user that a procedure was refused.
  std::function<void()> tellRefused;
};

// How a procedure started by name may run.
enum class ProcedureStart {
  Run,
  // For choosing a record only: the window offers no insert, change or delete.
  ChooseOnly,
  Refused,
};

// add, remove, has, names (in upper case, sorted) and find come from NamedCalls.
class ProcedureRegistry : public NamedCalls<Procedure> {
public:
  void setRights(ProcedureRights rights);

  // How `name` may start with `request`: a procedure the user may not run is refused, except to
  // choose a record (the select request), which it then offers for choosing only.
  ProcedureStart startFor(const std::string& name, BYTE request) const;
  // Whether the user may run `name` for everything it does; when not, the user is told.
  bool mayStart(const std::string& name) const;

  // Runs the procedure in `session` and returns true. An unknown name reports "Procedure not
  // defined" through `errors` (when given) with `name` as the message, and returns false.
  // A procedure the user may not run is told as restricted and does not run (false; the
  // session's request is taken back and its response is cancelled), except to choose a record:
  // then it runs with the session's chooseOnly set for the window it starts.
  // The procedure runs without the registry locked, so it may add or call others.
  bool call(const std::string& name, Session& session, ErrorHandler* errors) const;
  // Runs `run` as `call` runs the procedure known by `name`, asking the same right: for a window
  // that starts a procedure of its own library directly, with arguments a name cannot carry.
  // A mark of choosing only that the caller set stays.
  bool start(const std::string& name, Session& session, const std::function<void()>& run) const;

private:
  ProcedureRights rights() const;

  mutable std::mutex m_rightsMutex;
  ProcedureRights m_rights;
};

// Runs the procedure known by `name` among the procedures of the session's services, as
// ProcedureRegistry::call does; a session handed no services knows none.
bool callProcedure(const std::string& name, Session& session, ErrorHandler* errors);
// Whether the user may run `name` among the procedures of the session's services, for a window
// that starts it directly rather than by name; when not, the user is told. A session handed no
// services knows no rights and may.
bool mayStartProcedure(const std::string& name, const Session& session);
// Runs `run`, a procedure of the caller's library called directly, as ProcedureRegistry::start
// does with the procedures of the session's services; a session handed no services runs it.
bool startProcedure(const std::string& name, Session& session, const std::function<void()>& run);

// A procedure known by name for as long as this lives (a stand-in a test gives the program): the
// name is forgotten again at the end, whatever it stood for before.
class ScopedProcedure {
public:
  ScopedProcedure(ProcedureRegistry& registry, std::string name, Procedure proc)
      : m_name(std::move(name)), m_registry(registry) {
    m_registry.add(m_name, std::move(proc));
  }
  ~ScopedProcedure() { m_registry.remove(m_name); }
  ScopedProcedure(const ScopedProcedure&) = delete;
  ScopedProcedure& operator=(const ScopedProcedure&) = delete;

private:
  std::string m_name;
  ProcedureRegistry& m_registry;
};

} // namespace ptl
