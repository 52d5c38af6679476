/*
 * Keeps the user's procedure rights beside the named procedures and applies them whenever one
 * starts. call looks the procedure up and hands it to start, which asks startFor and sets or
 * clears the session's chooseOnly around the run. The free functions do the same through the
 * session's services, or run without rights when the session has none.
 */
#include "platform/framework/procedure_registry.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"

namespace ptl {

void ProcedureRegistry::setRights(ProcedureRights rights) {
  std::lock_guard lock(m_rightsMutex);
  m_rights = std::move(rights);
}

ProcedureRights ProcedureRegistry::rights() const {
  std::lock_guard lock(m_rightsMutex);
  return m_rights;
}

// Unset rights mean Run. Otherwise a refused name started with the SelectRecord request becomes
// ChooseOnly, and any other request is Refused.
ProcedureStart ProcedureRegistry::startFor(const std::string& name, BYTE request) const {
  const ProcedureRights r = rights();
  if (!r.allowed || r.allowed(name))
    return ProcedureStart::Run;
  return request == SelectRecord ? ProcedureStart::ChooseOnly : ProcedureStart::Refused;
}

bool ProcedureRegistry::mayStart(const std::string& name) const {
  const ProcedureRights r = rights();
  if (!r.allowed || r.allowed(name))
    return true;
  if (r.tellRefused)
    r.tellRefused();
  return false;
}

bool ProcedureRegistry::call(const std::string& name, Session& session,
                             ErrorHandler* errors) const {
  const Procedure proc = find(name);
  if (!proc) {
    if (errors)
      errors->throwMessage(Msg::ProcedureNotDefined, name);
    return false;
  }
  // Cleared first, so a mark left from an earlier start does not carry into a procedure called by
  // name.
  session.chooseOnly = false;
  return start(name, session, [&] { proc(session); });
}

bool ProcedureRegistry::start(const std::string& name, Session& session,
                              const std::function<void()>& run) const {
  const ProcedureStart how = startFor(name, session.GLOBALREQUEST);
  if (how == ProcedureStart::Refused) {
    if (const ProcedureRights r = rights(); r.tellRefused)
      r.tellRefused();
    // The refusal takes back the request and answers it as cancelled, so the caller sees the
    // request cancelled.
    session.GLOBALREQUEST = NoRequest;
    session.GLOBALRESPONSE = RequestCancelled;
    session.chooseOnly = false;
    return false;
  }
  // The window the procedure starts takes the mark with its request; nothing later finds it.
  session.chooseOnly = session.chooseOnly || how == ProcedureStart::ChooseOnly;
  run();
  // Cleared after the run, so the next start begins without the mark.
  session.chooseOnly = false;
  return true;
}

bool callProcedure(const std::string& name, Session& session, ErrorHandler* errors) {
  if (Services* services = session.services())
    return services->procedures().call(name, session, errors);
  if (errors)
    errors->throwMessage(Msg::ProcedureNotDefined, name);
  return false;
}

bool mayStartProcedure(const std::string& name, const Session& session) {
  const Services* services = session.services();
  return !services || services->procedures().mayStart(name);
}

bool startProcedure(const std::string& name, Session& session, const std::function<void()>& run) {
  if (const Services* services = session.services())
    return services->procedures().start(name, session, run);
  run();
  session.chooseOnly = false;
  return true;
}

} // namespace ptl
