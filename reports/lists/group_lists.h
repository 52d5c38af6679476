#pragma once
// The lists of the purchase groups and the sales groups of the current year: one line a group in
// group-number order, and the grand totals once after the last group.

#include "platform/reporting/report.h"

#include <memory>

namespace ptl::lists {

// "List of Purchase Groups": totals of price, additional costs, animals and mass.
std::unique_ptr<reporting::Report> purchaseGroupsList();
// "List of Sales Groups": totals of income, animals and mass.
std::unique_ptr<reporting::Report> salesGroupsList();

} // namespace ptl::lists
