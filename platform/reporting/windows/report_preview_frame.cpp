#include "platform/reporting/windows/report_preview_frame.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "platform/windows/window_services.h"

namespace ptl::reporting {

namespace {

// The framework's "No Records" notification, named after the report's procedure.
void tellNoRecords(Session& session, const std::string& procedureName) {
  ErrorHandler* errors = session.errors;
  if (!errors && windowServices().errorHandler)
    errors = windowServices().errorHandler();
  if (errors) {
    ErrorHandler::ProcedureGuard named(*errors, procedureName);
    errors->throwMessage(Msg::NoRecords);
    return;
  }
  // A session without an error handler still tells its user.
  if (UserPort* port = session.userPort()) {
    const ErrorHandler::Entry& e = ErrorHandler::entry(Msg::NoRecords);
    port->message(e.text, e.title, Icon::Exclamation);
  }
}

} // namespace

BYTE runReportFrame(Session& session, const std::string& procedureName, ReportJob job,
                    PreviewHooks preview, QWidget* parent) {
  // The document outlives the run, whose thread adds its pages; the pages kept in a temporary file
  // go with it.
  Document doc;
  ReportRunThread run(session, procedureName, std::move(job), doc);
  Outcome outcome = Outcome::Cancelled;
  {
    ReportProgressWindow progress(session, procedureName, run, parent);
    progress.run();
    outcome = progress.outcome();
  }
  // The first page is made and the run goes on: the preview shows the pages as they come.
  const bool goesOn = outcome == Outcome::Completed && !run.ended();
  // A run that made no page had no record to print, whatever it said.
  if (!goesOn && outcome == Outcome::Completed && doc.pages.empty())
    outcome = Outcome::NoRecords;
  if (outcome == Outcome::NoRecords)
    tellNoRecords(session, procedureName);
  if (outcome != Outcome::Completed)
    return session.GLOBALRESPONSE = RequestCancelled;

  if (doc.procedureName.empty())
    doc.procedureName = procedureName;
  ReportPreviewWindow window(session, doc, std::move(preview), parent, goesOn ? &run : nullptr);
  window.run();
  // A run still going when the preview closed is stopped with it.
  run.cancel();
  return session.GLOBALRESPONSE = RequestCompleted;
}

} // namespace ptl::reporting
