#pragma once
// The rows of the yard's small code tables (camps, grades, left-herd reasons, sale sites): what a
// row needs before it may be written.

#include "data/dictionary.h"
#include "data/posting_runner.h"

namespace ptl {

// A camp has a code and a description.
bool campComplete(const FLC10& camp);
// A grade has a code, a description and a sales unit price.
bool gradeComplete(const FLG01& grade);
// A grade's price below 0 refused, naming it: the gradings would book a cost as income.
PostingResult gradeRefusal(const FLG01& grade);
// A left-herd reason has a code and a description.
bool leftHerdReasonComplete(const FLO01& reason);
// A sale site has a code and a description.
bool saleSiteComplete(const FLS01& site);

} // namespace ptl
