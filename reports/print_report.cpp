#include "reports/print_report.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/report.h"
#include "reports/report_translation.h"

#include <optional>

namespace ptl {

int responseOf(reporting::Outcome outcome) {
  return outcome == reporting::Outcome::Completed ? kReportCompleted : kReportCancelled;
}

void noRecords(Session& session) {
  if (session.errors) {
    session.errors->throwMessage(Msg::NoRecords);
    return;
  }
  // A session without an error handler still tells its user.
  if (UserPort* port = session.userPort()) {
    const ErrorHandler::Entry& e = ErrorHandler::entry(Msg::NoRecords);
    port->message(e.text, e.title, Icon::Exclamation, ButtonOk, ButtonOk);
  }
}

reporting::Outcome runReportInto(Session& session, const reporting::Report& report,
                                 reporting::RunProgress& progress, reporting::Document& doc,
                                 reporting::Paper paper) {
  // The pages go to a temporary file as they are laid out, with only the last few in memory.
  doc = reporting::Document{};
  doc.pages.spill();
  reporting::Paginator paginator(report, doc, paper);
  paginator.onPage([&progress](std::size_t pages) { progress.pagesMade(pages); });
  return reporting::runReport(report, session, progress, paginator);
}

int runReportHeadless(Session& session, const reporting::Report& report) {
  reporting::NoProgress progress;
  reporting::Document doc;
  const reporting::Outcome outcome = runReportInto(session, report, progress, doc);
  // A file that could not be opened has been reported by its manager: nothing more is said.
  if (outcome == reporting::Outcome::NoRecords)
    noRecords(session);
  return responseOf(outcome);
}

int printReport(Session& session, reporting::Report& report) {
  std::optional<ErrorHandler::ProcedureGuard> named;
  if (session.errors)
    named.emplace(*session.errors, report.procedureName());
  session.GLOBALREQUEST = 0;
  session.GLOBALRESPONSE = 0;
  // Here, before the run: the windows read the report on a thread of their own.
  translateReport(session, report);
  const ReportFrameHooks hooks = session.service<ReportFrameHooks>();
  const int response = hooks.run ? hooks.run(session, report) : runReportHeadless(session, report);
  session.GLOBALRESPONSE = static_cast<BYTE>(response);
  return response;
}

} // namespace ptl
