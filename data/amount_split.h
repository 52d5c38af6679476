#pragma once
// Money split over animals.

#include "platform/base/decimal.h"

#include <vector>

namespace ptl {

// Shares of `total` in proportion to `weights` (equal shares when every weight is 0), each at
// `places` places, rounded half away from zero; the last share takes the rounding remainder, so
// the shares always add up exactly to the total. Money a posting splits over animals goes through
// here, so that the animals' lines add up to the document, and so do the figures that read a
// split back.
std::vector<Number> splitAmount(const Number& total, const std::vector<Number>& weights,
                                int places = 2);

} // namespace ptl
