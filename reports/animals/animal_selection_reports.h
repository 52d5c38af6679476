#pragma once
// The reports on a selection of animals that their launchers call by name: PRINTSELECTEDANIMALS
// and PRINTANIMALVIEW.

namespace ptl {

class ReportCalls;

// Makes both known to callReport() (reports/report_calls.h).
void registerAnimalSelectionReports(ReportCalls& calls);

} // namespace ptl
