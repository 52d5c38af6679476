#pragma once
// Procedures one library offers to others by name, so a caller needs no link-time knowledge of
// the procedure. Names match without regard to case. The program keeps its registry among its
// services (Services::procedures()); a test builds its own.

#include "platform/framework/named_calls.h"

#include <functional>
#include <string>

namespace ptl {

class ErrorHandler;
class Session;

using Procedure = std::function<void(Session&)>;

// add, remove, has, names (in upper case, sorted) and find come from NamedCalls.
class ProcedureRegistry : public NamedCalls<Procedure> {
public:
  // Runs the procedure in `session` and returns true. An unknown name reports "Procedure not
  // defined" through `errors` (when given) with `name` as the message, and returns false.
  // The procedure runs without the registry locked, so it may add or call others.
  bool call(const std::string& name, Session& session, ErrorHandler* errors) const;
};

// Runs the procedure known by `name` among the procedures of the session's services, as
// ProcedureRegistry::call does; a session handed no services knows none.
bool callProcedure(const std::string& name, Session& session, ErrorHandler* errors);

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
