#pragma once
// "Month Account Totals" (PRNMONTHS): for every month, the net amount (credits less debits) of
// every account with documents in it, then the month's total and the running total since the
// first month printed.
//
// The documents are read once, in month order, and each month's sums are kept in memory while it
// is read: nothing is written to the shared work file, so a scale import's unposted weighings and
// another user's report there stay as they are.

#include "platform/reporting/report.h"

#include <memory>

namespace ptl::accounts {

// The report keeps the sums of the run it is making; a completed run leaves it ready for another,
// a cancelled one does not (the procedure makes a new report for every run).
std::unique_ptr<reporting::Report> monthAccountTotals();

} // namespace ptl::accounts
