#pragma once
// The camp transactions report (PRINTCAMPTRANS): every transaction line of the tagged camps and
// the tagged transaction types in a period, camp by camp, in runs of one type in date order, with
// debit, credit and kilogram sums per run and debit and credit totals per camp. Its launcher
// (PRNCAMPTRANSACTIONS) sets the tags C10:Checked and T90:Checked and works out the period.

#include "platform/base/types.h"
#include "platform/reporting/report.h"

#include <memory>

namespace ptl {

class Session;

namespace linereports {

// The report, declared for the period (day numbers, both ends in). Without `includeOutAnimals`
// only the lines of animals still in the yard; the animals' tags play no part.
std::unique_ptr<reporting::Report> campTransactionsReport(LONG startDate, LONG endDate,
                                                          bool includeOutAnimals);

} // namespace linereports

// Runs the camp transactions report the frame's way and returns the response (1 completed,
// 2 cancelled).
int PRINTCAMPTRANS(Session& session, LONG startDate, LONG endDate, bool includeOutAnimals);

} // namespace ptl
