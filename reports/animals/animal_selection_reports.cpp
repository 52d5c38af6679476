/*
 * Registers the two selection reports under the names the launchers call. Each lambda unpacks from
 * the shared arguments only what its procedure takes: five thresholds and the sex code for the
 * selected animals, and the purchase group, sales group and camp code for the animal view.
 */
#include "reports/animals/animal_selection_reports.h"

#include "reports/animals/animal_view_report.h"
#include "reports/animals/selected_animals_report.h"
#include "reports/report_calls.h"

namespace ptl {

void registerAnimalSelectionReports(ReportCalls& calls) {
  calls.add("PRINTSELECTEDANIMALS", [](Session& session, const ReportArguments& a) {
    return PRINTSELECTEDANIMALS(session, a.leastMass, a.leastDays, a.highestAdg, a.sexCode,
                                a.leastGain);
  });
  calls.add("PRINTANIMALVIEW", [](Session& session, const ReportArguments& a) {
    return PRINTANIMALVIEW(session, a.purchaseGroup, a.salesGroup, a.campCode);
  });
}

} // namespace ptl
