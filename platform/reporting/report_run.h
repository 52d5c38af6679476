#pragma once
// Running a report: reads its view and makes its band model, on the calling thread, through the
// session it is given (its file managers, its error handler). Nothing is shown here: a failure to
// open or read a file has been reported through the session's error handler once; "No Records"
// and the preview are the caller's.

#include "platform/reporting/progress.h"
#include "platform/reporting/report_model.h"

namespace ptl {
class Session;
}

namespace ptl::reporting {

enum class Outcome {
  Completed, // the model holds the report
  Cancelled, // the user cancelled (RunProgress::cancelled): no model
  NoRecords, // no record of the view passed the filter: no model
  FileError, // a file of the view could not be opened or read (reported): no model
};

struct RunResult {
  Outcome outcome = Outcome::Completed;
  ReportModel model;
};

// Reads the view in its order, runs the report's code for each row, prints the bands with their
// breaks and totals, and tells `progress` how far it has come. `report` must outlive the model.
RunResult runReport(const Report& report, Session& session, RunProgress& progress);
RunResult runReport(const Report& report, Session& session);

} // namespace ptl::reporting
