#include "platform/framework/procedure_registry.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"

namespace ptl {

bool ProcedureRegistry::call(const std::string& name, Session& session,
                             ErrorHandler* errors) const {
  const Procedure proc = find(name);
  if (!proc) {
    if (errors)
      errors->throwMessage(Msg::ProcedureNotDefined, name);
    return false;
  }
  proc(session);
  return true;
}

bool callProcedure(const std::string& name, Session& session, ErrorHandler* errors) {
  if (Services* services = session.services())
    return services->procedures().call(name, session, errors);
  if (errors)
    errors->throwMessage(Msg::ProcedureNotDefined, name);
  return false;
}

} // namespace ptl
