#pragma once
// How every report procedure of the library runs its report: the request and response are
// cleared, the error handler is told the procedure's name, the report's texts are translated, the
// report runs for the user, and the window's response is left in GLOBALRESPONSE (1 completed, 2
// cancelled).
//
// The run for the user - the progress window with Cancel, "No Records", the preview - belongs to
// the windows: the library connects it as the ReportFrameHooks of the program's Services when it
// loads. A session without it (the tests, a program without windows) runs a report without
// showing it.

#include "platform/base/types.h"
#include "platform/reporting/paper.h"
#include "platform/reporting/report_run.h"

#include <QLocale>

#include <functional>

namespace ptl {

class Session;

namespace reporting {
class Report;
struct Document;
} // namespace reporting

// The window's answers, as GLOBALRESPONSE holds them.
inline constexpr int kReportCompleted = 1;
inline constexpr int kReportCancelled = 2;

struct ReportFrameHooks {
  // Runs `report` for the user and returns the response: completed when the pages were shown,
  // cancelled otherwise. Empty: the run without windows (runReportHeadless).
  std::function<int(Session&, const reporting::Report&)> run;
};

// Runs a report procedure's report the frame's way (see above): its texts are first put in the
// user's language (report_translation.h). Returns the response.
int printReport(Session& session, reporting::Report& report);

// The work of a run, for whichever window shows it: reads the view and lays the pages out into
// `doc` on `paper` (the windows give the default printer's) as it reads, keeping them in a
// temporary file (gone with the document), and tells `progress` of each page made. On NoRecords
// the caller says "No Records" (noRecords()); on FileError the failure has been reported once
// already and nothing more is shown; on Cancelled nothing is shown. The pages made before a run
// ended so stay in `doc`.
reporting::Outcome runReportInto(Session& session, const reporting::Report& report,
                                 reporting::RunProgress& progress, reporting::Document& doc,
                                 reporting::Paper paper = reporting::localePaper(QLocale()));

// The frame's notification when the view holds no record: "No Records", "There are no records
// available to process.", through the session's error handler.
void noRecords(Session& session);

// The response a run that ended so gives: completed only when it completed.
int responseOf(reporting::Outcome outcome);

// The run without windows: runs and lays out the report, says "No Records" when there are none,
// and returns the response.
int runReportHeadless(Session& session, const reporting::Report& report);

} // namespace ptl
