/*
 * Registers the three animal figure reports under the names the launchers call. Each lambda passes
 * its procedure only the fields of the shared arguments that the procedure takes: the ADG report
 * both the out flag and the sex code, the other two one each.
 */
#include "reports/animals/animal_figure_reports.h"

#include "reports/animals/adg_report.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/animals/weigh_list.h"
#include "reports/report_calls.h"

namespace ptl {

void registerAnimalFigureReports(ReportCalls& calls) {
  calls.add("PRINTADG", [](Session& session, const ReportArguments& args) {
    return PRINTADG(session, args.outAnimals, args.sexCode);
  });
  calls.add("PRINTWEIGHLIST", [](Session& session, const ReportArguments& args) {
    return PRINTWEIGHLIST(session, args.sexCode);
  });
  calls.add("PRINTANIMALCOST", [](Session& session, const ReportArguments& args) {
    return PRINTANIMALCOST(session, args.outAnimals);
  });
}

} // namespace ptl
