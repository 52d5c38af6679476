#include "reports/animals/animal_figure_reports.h"

#include "reports/animals/adg_report.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/animals/weigh_list.h"
#include "reports/report_calls.h"

namespace ptl {

void registerAnimalFigureReports() {
  registerReportCall("PRINTADG", [](Session& session, const ReportArguments& args) {
    return PRINTADG(session, args.outAnimals, args.sexCode);
  });
  registerReportCall("PRINTWEIGHLIST", [](Session& session, const ReportArguments& args) {
    return PRINTWEIGHLIST(session, args.sexCode);
  });
  registerReportCall("PRINTANIMALCOST", [](Session& session, const ReportArguments& args) {
    return PRINTANIMALCOST(session, args.outAnimals);
  });
}

} // namespace ptl
