#pragma once
// Treatment mixes: a fixed set of veterinary treatments, each with a dosage, given to a group of
// animals at one time. The mix carries its cost per animal (the sum of its lines' costs, taken
// when its composition window closes) and the account it is booked to. The mixes' lists and forms
// are in treatment_mixes_windows.h.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/framework/session.h"

#include <string>
#include <string_view>

namespace ptl {

// A line's cost per animal: dosage times the treatment's unit cost, to 2 places. While either is
// 0 the line keeps `previousCost`.
Number mixLineCost(const Number& dosage, const Number& unitCost, const Number& previousCost);

// The sum of the mix's line costs, added in floating point and stored with 2 places, into `total`.
// A read that fails gives its error and no total (`total` is left as it was).
DbResult mixTotalCost(Session& session, std::string_view processCode, Number& total);

// Gives the mix `cost` as its cost per animal, in one transaction. The mix is left in the FLP01
// buffer. Posted when written or when there is nothing to write (no process code, or the cost it
// has); refused when the mix is gone or the cost does not fit; failed when the file could not be
// read or written. Nothing is told, but what the file manager tells of a file it cannot open or
// read: a mix that keeps its cost is passed over without a word.
PostingResult storeMixCost(Session& session, std::string_view processCode, const Number& cost);

// A mix row may be written: code, description and account are all given.
bool mixRowComplete(const FLP01& mix);

inline constexpr const char* kMixIncompleteText =
    "No code/description/account inserted. Action cancelled";
inline constexpr const char* kMixNoCostText = "Warning! : No cost for process";

} // namespace ptl
