#pragma once
// The figures of the animal query, without a window: what each animal's row computes (days in the
// yard, profit, slaughter percentage) and the totals panel over every animal of a tab. The reports
// count an animal's costs the same way.

#include "data/dictionary.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/decimal.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ptl {

// An animal's costs and income as every figure counts them. Its purchase price holds its share of
// the purchase's additional costs, and so do its stored other costs (purchase_share.h): the share
// is counted once, in the purchase, and the other costs are those posted since the purchase.
struct AnimalCosts {
  Number purchase; // the price with its share of the additional costs
  Number feed, vet, interest;
  Number other; // the additional debits posted since the purchase
  Number income;

  Number total() const;
  Number profit() const; // income less the total cost
};

AnimalCosts animalCosts(const FLA01& animal, const PurchaseShare& share);

// Days in the yard, both ends counted, up to the out date for an animal of a sales group and up to
// today for the others. Empty when the purchase date (or the needed out date) is missing or the end
// lies before the purchase: such an animal is not given a made-up stay.
std::optional<std::int32_t> animalDaysIn(const FLA01& animal, std::int32_t today);

// One animal's computed columns. A figure that cannot be computed is empty and shown blank.
struct AnimalRowFigures {
  std::optional<std::int32_t> daysIn; // animalDaysIn
  // Income less the total cost (animalCosts), 2 places.
  Number profit;
  // Slaughter mass as a percentage of the last mass (1 place); empty without a last mass.
  std::optional<Number> slaughterPercent;
};

AnimalRowFigures animalRowFigures(const FLA01& animal, std::int32_t today,
                                  const PurchaseShare& share);

// Whether the animal counts as slaughtered: it has a slaughter mass or, failing that, a slaughter
// income.
bool isSlaughtered(const FLA01& animal);

// The totals panel. Money sums and counts are over every animal added; the averages divide by
// what they average over and are empty when that is nothing.
struct AnimalTotals {
  Number purchases, feed, other, vet, interest, income, profit;
  std::uint32_t count = 0, inHerd = 0, outCount = 0, slaughtered = 0;
  // The running figures the panel does not show.
  std::int64_t sumDays = 0;
  std::uint32_t animalsWithDays = 0; // the animals whose stay is known
  Number sumAdg;                     // 3 places
  Number sumSlaughterPercent;        // 1 place
  std::int64_t sumKgFeed = 0;        // whole kilograms: fractions of the sum are dropped

  Number totalCost() const;
  // The average stay over the animals whose stay is known, whole days.
  std::optional<std::int32_t> averageDays() const;
  // Profit as a yearly percentage of the capital over the average stay (2 places): 0 when the
  // profit is 0, the cost is 0 or the profit's size equals the cost; empty when the average stay
  // is unknown or 0.
  std::optional<Number> interestOnCapital() const;
  std::optional<Number> averageAdg() const;              // 3 places
  std::optional<Number> averageSlaughterPercent() const; // 1 place, over slaughtered animals
  std::optional<Number> averageFeedIntake() const;       // 2 places
};

// Walks the animals of a view into totals; each animal's costs as animalCosts counts them.
class AnimalTotalsWalk {
public:
  explicit AnimalTotalsWalk(std::int32_t today) : m_today(today) {}
  // The fields of an animal that add() and its share look at: a scan for the totals needs to read
  // no others.
  static const std::vector<int>& fieldsRead();
  void add(const FLA01& animal, const PurchaseShare& share) {
    addWithShareInOtherCosts(animal, share.inOtherCosts);
  }
  // The same with only the share its purchase put in its other costs, which is all the totals
  // take of its share (PurchaseShares::inOtherCostsOf).
  void addWithShareInOtherCosts(const FLA01& animal, const Number& shareInOtherCosts);
  // The totals of what was added so far.
  AnimalTotals totals() const;

private:
  std::int32_t m_today;
  AnimalTotals m_totals;
  // Sums of the stored values, each at its field's places.
  int128 m_purchases = 0, m_feed = 0, m_interest = 0, m_other = 0, m_vet = 0, m_income = 0,
         m_adg = 0, m_kgFeed = 0;
};

} // namespace ptl
