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

struct RunResult {
  Outcome outcome = Outcome::Completed;
  ReportModel model;
};

// Where the bands of a run go, one at a time as they print, so that a report of any length can be
// laid out and written without holding all of it.
class BandSink {
public:
  virtual ~BandSink() = default;
  // Where the run keeps the cells and texts of what it hands over. A sink that keeps the bands
  // gives its own store, which the run only adds to; without one (nullptr) a band's cells are
  // good only until band() returns, and the page bands' until end() returns.
  virtual CellStore* cellStore() { return nullptr; }
  // The page header and footer, once, before the first band (at the end when no band printed).
  virtual void pageBands(const PrintedBand& header, const PrintedBand& footer) = 0;
  // The next band printed.
  virtual void band(PrintedBand&& band) = 0;
  // The run completed: nothing more comes.
  virtual void end() {}
};

// Reads the view in its order, runs the report's code for each row, prints the bands with their
// breaks and totals into `sink`, and tells `progress` how far it has come. The one way a report
// is read: the runs below go through it. `sink` hears end() only when the run completed.
Outcome runReport(const Report& report, Session& session, RunProgress& progress, BandSink& sink);
// The same, keeping every band in a model. `report` must outlive the model.
RunResult runReport(const Report& report, Session& session, RunProgress& progress);
RunResult runReport(const Report& report, Session& session);

} // namespace ptl::reporting
