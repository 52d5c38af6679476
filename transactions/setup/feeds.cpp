/*
 * Prices a feed by the ton from its cost per unit, tests whether a feed row may be written, and
 * checks its nutrient, energy and cost values, giving the first refusal and its field.
 */
#include "transactions/setup/feeds.h"

#include "data/dictionary.h"
#include "data/input_checks.h"
#include "platform/base/message_texts.h"

namespace ptl {

std::optional<Number> feedCostPerTon(const Number& costPerUnit, const Number& unitsPerTon) {
  // A field of the same type as the feed's cost per ton holds the product as that field does: e.g.
  // 12.50 a bag times 20 bags a ton is 250.00, and a product too large for the field gives
  // nothing.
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
    std::string field;
    bool percentage;
  };
  // Checked in this order, so the first failing value names the refusal; `name` is the record's
  // field name, `field` the caption the user reads.
  const Checked checked[] = {
      {feed.ProteinPerc.value(), "ProteinPerc", userText("Protein Perc"), true},
      {feed.CalciumPerc.value(), "CalciumPerc", userText("Calcium%"), true},
      {feed.PhosphatePerc.value(), "PhosphatePerc", userText("Phosphate%"), true},
      {feed.FibrePerc.value(), "FibrePerc", userText("Fibre%"), true},
      {feed.MoisturePerc.value(), "MoisturePerc", userText("Moisture"), true},
      {feed.MegaJoules.value(), "MegaJoules", userText("Mega Joules"), false},
      {feed.CostPerUnit.value(), "CostPerUnit", userText("Cost Per Unit"), false},
  };
  for (const Checked& c : checked) {
    PostingResult r = refusedBelowZero(c.value, c.field);
    // A percentage that passes the 0 test is then held to 100 too, e.g. a fibre of 120 is refused.
    if (r && c.percentage)
      r = refusedAbove(c.value, Number(100), c.field);
    if (!r) {
      if (field)
        *field = FLF01::desc().fieldIndex(c.name);
      return r;
    }
  }
  return PostingResult::posted();
}

} // namespace ptl
