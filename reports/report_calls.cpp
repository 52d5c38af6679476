/*
 * Maps a launcher's two sex boxes to a sex code, and runs a report procedure found by name among
 * the session's services, answering cancelled when none is found.
 */
#include "reports/report_calls.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "reports/print_report.h"

namespace ptl {

// Both boxes ticked or neither falls through to kBothSexes: male=true, female=true gives 0.
BYTE sexCodeOf(bool male, bool female) {
  if (male && !female)
    return kMalesOnly;
  if (female && !male)
    return kFemalesOnly;
  return kBothSexes;
}

ReportCalls& reportCalls(Services& services) {
  return services.held<ReportCalls>();
}

int callReport(const std::string& name, Session& session, const ReportArguments& args,
               ErrorHandler* errors) {
  Services* services = session.services();
  // A session without services gets an empty call, so it takes the same "Procedure not defined"
  // path as an unknown name.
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
