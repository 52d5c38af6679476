#include "reports/library.h"

#include "data/globals.h"
#include "data/library_start_stop.h"
#include "masters/library.h"
#include "platform/framework/library_state.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/services.h"
#include "platform/reporting/windows/printer_paper.h"
#include "platform/reporting/windows/report_preview_frame.h"
#include "platform/windows/window_registry.h"
#include "reports/analyses/sales_analysis_windows.h"
#include "reports/animals/animal_figure_reports.h"
#include "reports/animals/animal_selection_reports.h"
#include "reports/animals/dmi_report.h"
#include "reports/animals/slaughter_report.h"
#include "reports/camps/camp_pickers_windows.h"
#include "reports/graphs/graph_reports.h"
#include "reports/graphs/graph_windows.h"
#include "reports/launchers/launcher_windows.h"
#include "reports/lists/list_procedures.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"
#include "reports/transactions/account_procedures.h"
#include "reports/transactions/animal_transactions_report.h"
#include "transactions/library.h"

namespace ptl {

namespace {

LibraryState& state() {
  static LibraryState s("./PTL02.INI");
  return s;
}

} // namespace

LibraryState& reportsLibraryState() {
  return state();
}

void loadReportsLibrary(Services& services) {
  state().load();
  registerListReports(services.procedures());
  registerLaunchers(services.procedures(), windowRegistry(services));
  ReportCalls& calls = reportCalls(services);
  registerSlaughterReports(calls);
  registerAnimalSelectionReports(calls);
  registerAnimalFigureReports(calls);
  registerAccountReports(services.procedures());
  registerSalesAnalyses(services.procedures(), windowRegistry(services));
  registerTransactionLineReports(calls);
  registerCampPickers(services.procedures());
  registerDryMatterReport(calls);
  registerGraphReports(services.procedures(), calls);
  graphs::registerGraphWindows(services.procedures(), windowRegistry(services));
  // Every report runs for the user: the progress window, "No Records", the preview.
  services.set(ReportFrameHooks{[](Session& session, const reporting::Report& report) {
    // Asked here, on the windows' thread, before the run reads on a thread of its own.
    const reporting::Paper paper = reporting::defaultPaper();
    return int(reporting::runReportFrame(
        session, report.procedureName(),
        [&report, paper](Session& own, reporting::RunProgress& progress, reporting::Document& doc) {
          // A file error has been reported once already: the frame takes it as a cancelled run.
          return runReportInto(own, report, progress, doc, paper);
        }));
  }});
  globals().update([](Globals& g) { g.AppNameDesc = "plt02"; });
}

ErrorHandler* reportsErrorHandler() {
  return state().errors();
}
IniManager* reportsIniManager() {
  return state().ini();
}

void PTL02_INIT(ErrorHandler* errors, IniManager* ini) {
  if (!state().init(errors, ini))
    return;
  // File managers take the active error handler when a report's session makes them.
  PTL01_INIT(errors, ini);
  PTL08_INIT(errors, ini);
  PTL05_INIT(errors, ini);
}

void PTL02_KILL() {
  if (!state().kill())
    return;
  PTL01_KILL();
  PTL08_KILL();
  PTL05_KILL();
}

} // namespace ptl
