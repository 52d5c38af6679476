#pragma once
// Treatment mixes: a fixed set of veterinary treatments, each with a dosage, given to a group of
// animals at one time. The mix carries its cost per animal (the sum of its lines' costs, taken
// when its composition window closes) and the account it is booked to. The mixes' lists and forms
// are in treatment_mixes_windows.h.

#include "data/dictionary.h"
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
// buffer. Returns the level of a failed write (Benign when written or nothing to write).
Level storeMixCost(Session& session, std::string_view processCode, const Number& cost);

// A mix row may be written: code, description and account are all given.
bool mixRowComplete(const FLP01& mix);

inline constexpr const char* kMixIncompleteText =
    "No code/description/account inserted. Action cancelled";
inline constexpr const char* kMixNoCostText = "Warning! : No cost for process";

} // namespace ptl
