#pragma once
// The feeds the yard mixes into its rations: nutrients, the unit a feed is bought in and the price
// of one unit, from which the feed's cost per ton follows. The list that keeps them is in
// feeds_windows.h.

#include "data/posting_runner.h"
#include "platform/base/decimal.h"

#include <optional>

namespace ptl {

struct FLF01;

// The cost of a ton of feed: the price of a unit times the units in a ton, to the 2 places of the
// feed's cost per ton. Nothing when the product does not fit that field.
std::optional<Number> feedCostPerTon(const Number& costPerUnit, const Number& unitsPerTon);
// Gives the feed its cost per ton from its cost per unit; a product that does not fit leaves the
// cost per ton as it was and returns false.
bool priceFeedPerTon(FLF01& feed, const Number& unitsPerTon);
// A feed row may be written: code, description, unit and a cost per unit above 0.
bool feedRowComplete(const FLF01& feed);
// The feed's values its rations are reckoned from, checked whatever the list let through: each
// percentage from 0 to 100, the energy and the cost per unit not below 0. Refused naming the first
// that is not, in the user's language, and giving its field's index in `field` (when asked);
// Posted otherwise.
PostingResult feedRefusal(const FLF01& feed, int* field = nullptr);

} // namespace ptl
