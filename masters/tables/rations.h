#pragma once
// Feeding rations, each a mixture of feeds: what the composition of one ration computes. Its lines
// give each feed's percentage of a ton of ration and what that share costs; the percentages stay
// within 100 and the ration's cost per ton is the sum of its lines' costs.

#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/framework/session.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ptl {

struct FLF03;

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
  // Gives the ration `totalCost` as its cost per ton when that differs from what it holds.
  // Refused, without a word, when the ration is gone or the cost does not fit; a failed read or
  // write is reported through the file's error handler and fails. Nothing is left to tell.
  PostingResult storeCostPerTon(const Number& totalCost);
  // Gives the ration the sum of its lines' costs as its cost per ton, as storeCostPerTon().
  PostingResult storeCostOfLines();

private:
  Session& m_session;
  std::string m_code;
};

} // namespace ptl
