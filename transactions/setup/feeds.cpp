#include "transactions/setup/feeds.h"

#include "data/dictionary.h"

namespace ptl {

std::optional<Number> feedCostPerTon(const Number& costPerUnit, const Number& unitsPerTon) {
  decltype(FLF01::FeedCost) stored;
  if (!stored.tryAssign(costPerUnit * unitsPerTon))
    return std::nullopt;
  return stored.value();
}

bool priceFeedPerTon(FLF01& feed, const Number& unitsPerTon) {
  auto cost = feedCostPerTon(feed.CostPerUnit, unitsPerTon);
  if (!cost)
    return false;
  feed.FeedCost = *cost;
  return true;
}

bool feedRowComplete(const FLF01& feed) {
  return !feed.FeedCode.blank() && !feed.Description.blank() && !feed.UnitCode.blank() &&
         feed.CostPerUnit.value() > Number(0);
}

} // namespace ptl
