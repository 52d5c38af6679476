#pragma once
// The interest rates the interest posting offers, kept in a list edited in place
// (interest_rates_windows.h).

#include "data/dictionary.h"
#include "data/posting_runner.h"

namespace ptl {

// A rate may be written only from 0 up: below 0 the interest posting would take money off the
// animals' debits. Refused naming the rate, in the user's language; Posted otherwise.
PostingResult interestRateRefusal(const FLS90& rate);

} // namespace ptl
