#pragma once
// The feeds the yard mixes into its rations, kept in a list edited in place: nutrients, the unit a
// feed is bought in and the price of one unit, from which the feed's cost per ton follows. Called
// with the select request the list serves as a look-up and leaves the chosen feed in the buffer.

#include "platform/base/decimal.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>
#include <optional>

namespace ptl {

class BrowseWindow;
struct FLF01;

// ---- what the feeds list computes ----

// The cost of a ton of feed: the price of a unit times the units in a ton, to the 2 places of the
// feed's cost per ton. Nothing when the product does not fit that field.
std::optional<Number> feedCostPerTon(const Number& costPerUnit, const Number& unitsPerTon);
// Gives the feed its cost per ton from its cost per unit; a product that does not fit leaves the
// cost per ton as it was and returns false.
bool priceFeedPerTon(FLF01& feed, const Number& unitsPerTon);
// A feed row may be written: code, description, unit and a cost per unit other than 0.
bool feedRowComplete(const FLF01& feed);

// ---- the window ----

// `pickUnit` runs the units list as a look-up with the select request; empty, the registered
// UNITS runs.
std::unique_ptr<BrowseWindow> makeFeedsWindow(Session& session, Procedure pickUnit = {});

// The procedure: runs the window with the session's request; the response is left in the session.
void FEEDS(Session& session);

// Adds FEEDS.
void registerFeedsTableProcedures(ProcedureRegistry& registry);

} // namespace ptl
