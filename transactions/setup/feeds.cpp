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

PostingResult feedRefusal(const FLF01& feed, int* field) {
  struct Checked {
    Number value;
    const char* name;
    const char* english;
    const char* afrikaansName;
    bool percentage;
  };
  const Checked checked[] = {
      {feed.ProteinPerc.value(), "ProteinPerc", "Protein Perc", "Proteïen%", true},
      {feed.CalciumPerc.value(), "CalciumPerc", "Calcium%", "Kalsium%", true},
      {feed.PhosphatePerc.value(), "PhosphatePerc", "Phosphate%", "Fosfaat%", true},
      {feed.FibrePerc.value(), "FibrePerc", "Fibre%", "Vesel%", true},
      {feed.MoisturePerc.value(), "MoisturePerc", "Moisture", "Vog", true},
      {feed.MegaJoules.value(), "MegaJoules", "Mega Joules", "Megajoule", false},
      {feed.CostPerUnit.value(), "CostPerUnit", "Cost Per Unit", "Koste per eenheid", false},
  };
  for (const Checked& c : checked) {
    PostingResult r = refusedBelowZero(c.value, c.english, c.afrikaansName);
    if (r && c.percentage)
      r = refusedAbove(c.value, Number(100), c.english, c.afrikaansName);
    if (!r) {
      if (field)
        *field = FLF01::desc().fieldIndex(c.name);
      return r;
    }
  }
  return PostingResult::posted();
}

} // namespace ptl
