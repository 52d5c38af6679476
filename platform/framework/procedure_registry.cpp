#include "platform/framework/procedure_registry.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"

#include <mutex>

namespace ptl {
namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

} // namespace

void ProcedureRegistry::add(const std::string& name, Procedure proc) {
  std::unique_lock lock(m_mutex);
  m_procedures[upper(name)] = std::move(proc);
}

void ProcedureRegistry::remove(const std::string& name) {
  std::unique_lock lock(m_mutex);
  m_procedures.erase(upper(name));
}

bool ProcedureRegistry::has(const std::string& name) const {
  std::shared_lock lock(m_mutex);
  return m_procedures.contains(upper(name));
}

std::vector<std::string> ProcedureRegistry::names() const {
  std::shared_lock lock(m_mutex);
  std::vector<std::string> out;
  out.reserve(m_procedures.size());
  for (const auto& entry : m_procedures)
    out.push_back(entry.first);
  return out;
}

bool ProcedureRegistry::call(const std::string& name, Session& session,
                             ErrorHandler* errors) const {
  Procedure proc;
  {
    std::shared_lock lock(m_mutex);
    auto it = m_procedures.find(upper(name));
    if (it != m_procedures.end())
      proc = it->second;
  }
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
