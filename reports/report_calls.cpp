#include "reports/report_calls.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "reports/report_frame.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace ptl {

namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

} // namespace

BYTE sexCodeOf(bool male, bool female) {
  if (male && !female)
    return kMalesOnly;
  if (female && !male)
    return kFemalesOnly;
  return kBothSexes;
}

void ReportCalls::add(const std::string& name, ReportCall call) {
  std::unique_lock lock(m_mutex);
  m_byName[upper(name)] = std::move(call);
}

void ReportCalls::remove(const std::string& name) {
  std::unique_lock lock(m_mutex);
  m_byName.erase(upper(name));
}

bool ReportCalls::has(const std::string& name) const {
  std::shared_lock lock(m_mutex);
  return m_byName.contains(upper(name));
}

std::vector<std::string> ReportCalls::names() const {
  std::shared_lock lock(m_mutex);
  std::vector<std::string> names;
  for (const auto& entry : m_byName)
    names.push_back(entry.first);
  return names;
}

ReportCall ReportCalls::find(const std::string& name) const {
  std::shared_lock lock(m_mutex);
  auto it = m_byName.find(upper(name));
  return it == m_byName.end() ? ReportCall{} : it->second;
}

ReportCalls& reportCalls(Services& services) {
  return services.held<ReportCalls>();
}

int callReport(const std::string& name, Session& session, const ReportArguments& args,
               ErrorHandler* errors) {
  Services* services = session.services();
  const ReportCall call = services ? reportCalls(*services).find(name) : ReportCall{};
  if (!call) {
    if (errors)
      errors->throwMessage(Msg::ProcedureNotDefined, name);
    return kReportCancelled;
  }
  // The report runs without the table locked, so it may call others.
  return call(session, args);
}

} // namespace ptl
