#pragma once
// The reports on the animals' growth and costs that the launchers call by name: PRINTADG (the
// ADG report), PRINTWEIGHLIST (the weigh list) and PRINTANIMALCOST (the animal cost report).

namespace ptl {

class ReportCalls;

// Makes the three known to callReport() (reports/report_calls.h).
void registerAnimalFigureReports(ReportCalls& calls);

} // namespace ptl
