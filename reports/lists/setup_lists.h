#pragma once
// The lists of the set-up tables of treatments, camps, units, interest rates, grades and rations:
// the stored fields as they are, in the order the records are stored. An empty table still
// prints its page with the headings.

#include "platform/reporting/report.h"

#include <memory>

namespace ptl::lists {

// "List of Veterinary treatments".
std::unique_ptr<reporting::Report> vetTreatmentsList();
// "List of Camps".
std::unique_ptr<reporting::Report> campsList();
// "List of Units".
std::unique_ptr<reporting::Report> unitsList();
// "List of Interest rates", with the account's description.
std::unique_ptr<reporting::Report> interestRatesList();
// "List of Grades".
std::unique_ptr<reporting::Report> gradesList();
// "List of Rations": each ration with its feeds (two lines a feed) and the ration's stored
// totals.
std::unique_ptr<reporting::Report> rationsList();

} // namespace ptl::lists
