#pragma once
// "Slaughter report": sales group by sales group, every animal with a slaughter mass in the sales
// groups tagged for it (S10:Checked = 1, left by the launcher or the sales-group tag list) - its
// slaughter mass against its last live mass with the slaughter percentage, its grade with the
// grade's price, and its income. Each sales group closes with its average percentage and its
// income; the report with the average percentage, the number of animals and the income over all
// groups, the average price per kilogram of slaughter mass, and a line a grade with the number of
// animals graded so and their share.

#include "platform/reporting/report.h"

#include <memory>

namespace ptl {

class ReportCalls;

class Session;

namespace animals {

// The report, ready to run. Its figures live with it and start afresh with each run.
std::unique_ptr<reporting::Report> slaughterReport();

} // namespace animals

// Runs the slaughter report the frame's way ("PrintSlaughter": its progress window, preview and
// documents "PrintSlaughter.pdf", ".xlsx", ".docx"). Returns the response, 1 completed or 2
// cancelled, also left in GLOBALRESPONSE.
int PRINTSLAUGHTER(Session& session);

// Makes PRINTSLAUGHTER known by name to the launchers (report_calls.h).
void registerSlaughterReports(ReportCalls& calls);

} // namespace ptl
