#include "reports/report_calls.h"

#include "platform/framework/error_handler.h"
#include "reports/report_frame.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace ptl {

namespace {

struct Calls {
  std::shared_mutex mutex;
  std::map<std::string, ReportCall> byName;
};

Calls& calls() {
  static Calls c;
  return c;
}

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

void registerReportCall(const std::string& name, ReportCall call) {
  std::unique_lock lock(calls().mutex);
  calls().byName[upper(name)] = std::move(call);
}

void unregisterReportCall(const std::string& name) {
  std::unique_lock lock(calls().mutex);
  calls().byName.erase(upper(name));
}

bool hasReportCall(const std::string& name) {
  std::shared_lock lock(calls().mutex);
  return calls().byName.contains(upper(name));
}

std::vector<std::string> reportCallNames() {
  std::shared_lock lock(calls().mutex);
  std::vector<std::string> names;
  for (const auto& entry : calls().byName)
    names.push_back(entry.first);
  return names;
}

int callReport(const std::string& name, Session& session, const ReportArguments& args,
               ErrorHandler* errors) {
  ReportCall call;
  {
    std::shared_lock lock(calls().mutex);
    if (auto it = calls().byName.find(upper(name)); it != calls().byName.end())
      call = it->second;
  }
  if (!call) {
    if (errors)
      errors->throwMessage(Msg::ProcedureNotDefined, name);
    return kReportCancelled;
  }
  // The report runs without the table locked, so it may call others.
  return call(session, args);
}

} // namespace ptl
