#include "transactions/setup/feeds.h"

#include "data/dictionary.h"
#include "data/input_checks.h"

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

PostingResult feedRefusal(const FLF01& feed) {
  struct Percentage {
    Number value;
    const char* english;
    const char* afrikaansName;
  };
  const Percentage percentages[] = {
      {feed.ProteinPerc.value(), "Protein Perc", "Proteïen%"},
      {feed.CalciumPerc.value(), "Calcium%", "Kalsium%"},
      {feed.PhosphatePerc.value(), "Phosphate%", "Fosfaat%"},
      {feed.FibrePerc.value(), "Fibre%", "Vesel%"},
      {feed.MoisturePerc.value(), "Moisture", "Vog"},
  };
  for (const Percentage& p : percentages) {
    if (PostingResult r = refusedBelowZero(p.value, p.english, p.afrikaansName); !r)
      return r;
    if (PostingResult r = refusedAbove(p.value, Number(100), p.english, p.afrikaansName); !r)
      return r;
  }
  if (PostingResult r = refusedBelowZero(feed.MegaJoules.value(), "Mega Joules", "Megajoule"); !r)
    return r;
  return refusedBelowZero(feed.CostPerUnit.value(), "Cost Per Unit", "Koste per eenheid");
}

} // namespace ptl
