#pragma once
// Feeding rations, each a mixture of feeds: the rations list, and the composition of one ration,
// whose lines give each feed's percentage of a ton of ration and what that share costs. The
// composition keeps a ration's percentages within 100 and gives the ration its cost per ton.

#include "platform/base/decimal.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ptl {

class BrowseWindow;
struct FLF03;

// ---- what the composition computes ----

// A line's cost: the feed's cost per kilogram times the kilograms of it in a ton of ration (the
// percentage times 10), to 2 places.
Number rationLineCost(const Number& feedCostPerTon, const Number& percentage);
// A line may take `percentage` when `remaining` percent of the ration is free for it: from 0.1 up
// to what remains.
bool rationPercentageAllowed(const Number& percentage, const Number& remaining);

// The composition of one ration, without windows.
class RationCosting {
public:
  RationCosting(Session& session, std::string rationCode);

  const std::string& rationCode() const { return m_code; }

  struct Totals {
    Number percentage;
    Number cost;
  };
  // The sums over every line of the ration.
  Totals totals() const;
  // What a line may take: 100 less the percentages of the ration's other lines. `position` is the
  // line's stored position, 0 for a line not yet written.
  Number remainingFor(std::int64_t position) const;
  // The feed's cost per ton; 0 when there is no such feed.
  Number feedCostPerTon(std::string_view feedCode) const;
  // Puts the line in this ration and costs it from its own feed and percentage.
  void costLine(FLF03& line) const;
  // Gives the ration `totalCost` as its cost per ton when that differs from what it holds. A
  // failed write is reported through the file's error handler; its level is returned (Notify when
  // the ration is gone or the cost does not fit).
  Level storeCostPerTon(const Number& totalCost);

private:
  Session& m_session;
  std::string m_code;
};

// ---- the windows ----

// `pickFeed` runs the feeds list as a look-up with the select request; empty, the registered
// FEEDS runs.
std::unique_ptr<BrowseWindow> makeOldRationsWindow(Session& session, Procedure pickFeed = {});
// The composition of the ration in the session's FLF02 buffer.
std::unique_ptr<BrowseWindow> makeRationCompositionWindow(Session& session,
                                                          Procedure pickFeed = {});

// The procedures: run the window with the session's request; the response is left in the session.
void OLDRATIONS(Session& session);
void RATIONCOMPOSITION(Session& session);

// Adds OLDRATIONS and RATIONCOMPOSITION.
void registerRationProcedures(ProcedureRegistry& registry);

} // namespace ptl
