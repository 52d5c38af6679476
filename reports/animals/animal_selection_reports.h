#pragma once
// The reports on a selection of animals that their launchers call by name: PRINTSELECTEDANIMALS
// and PRINTANIMALVIEW.

namespace ptl {

// Makes both known to callReport() (reports/report_calls.h).
void registerAnimalSelectionReports();

} // namespace ptl
