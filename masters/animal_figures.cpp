/*
 * Computes one animal's row figures (slaughter percentage, days in, profit) and folds animals into
 * running totals. AnimalTotalsWalk::add runs animalRowFigures for each animal and adds its money,
 * days, gain, feed and counts to m_totals. totals() then rounds the sums, and the AnimalTotals
 * methods derive the averages from them, each empty when its divisor is zero.
 */
#include "masters/animal_figures.h"

#include "platform/base/date_time.h"

namespace ptl {

AnimalRowFigures animalRowFigures(const FLA01& a, std::int32_t today) {
  AnimalRowFigures f;
  // With no last mass the percentage stays empty rather than dividing by zero; 270 slaughter over
  // 450 last gives 60.0.
  if (!a.LastMass.isZero())
    f.slaughterPercent = (a.SlaughterMass.value() / a.LastMass.value() * Number(100)).rounded(1);

  // Whole day numbers, never cut to 16 bits: a missing date must not become a stay of thousands
  // of days.
  std::int32_t end = a.SalesGroup != 0 ? a.OutDate : today;
  // Both ends are counted: bought on day 100 and out on day 109 gives 10 days.
  if (a.PurchaseDate != kNoDate && end != kNoDate && end >= a.PurchaseDate)
    f.daysIn = end - a.PurchaseDate + 1;

  // Income less all five costs, rounded to 2 places: income 1000 against costs of 900 gives
  // 100.00.
  f.profit = (a.AnimalIncome.value() -
              (a.PurchasePrice.value() + a.AnimalFeedCosts.value() + a.AnimalInterest.value() +
               a.AnimalOtherCosts.value() + a.AnimalVetCosts.value()))
                 .rounded(2);
  return f;
}

bool isSlaughtered(const FLA01& a) {
  return !a.SlaughterMass.isZero() || !a.SlaughterIncome.isZero();
}

void AnimalTotalsWalk::add(const FLA01& a) {
  AnimalRowFigures f = animalRowFigures(a, m_today);
  AnimalTotals& t = m_totals;
  t.other += a.AnimalOtherCosts.value();
  t.feed += a.AnimalFeedCosts.value();
  t.interest += a.AnimalInterest.value();
  t.purchases += a.PurchasePrice.value();
  t.vet += a.AnimalVetCosts.value();
  t.income += a.AnimalIncome.value();
  // The panel profit is the sum of the already rounded row profits.
  t.profit += f.profit;
  if (f.daysIn) {
    t.sumDays += *f.daysIn;
    ++t.animalsWithDays;
  }
  t.sumAdg += a.LastADG.value();
  if (f.slaughterPercent)
    t.sumSlaughterPercent += *f.slaughterPercent;
  // The feed intake is summed at full precision and cut to whole kilograms only in totals().
  m_kgFeed += a.KgFeedIntake.value();
  ++t.count;
  if (a.SalesGroup == 0)
    ++t.inHerd;
  else
    ++t.outCount;
  if (isSlaughtered(a))
    ++t.slaughtered;
}

AnimalTotals AnimalTotalsWalk::totals() const {
  AnimalTotals t = m_totals;
  // Only the whole part of the summed intake is kept, so 12.7 plus 3.6 counts as 16.
  t.sumKgFeed = static_cast<std::int64_t>(m_kgFeed.integerPart().mantissa());
  t.sumAdg = t.sumAdg.rounded(3);
  t.sumSlaughterPercent = t.sumSlaughterPercent.rounded(1);
  return t;
}

Number AnimalTotals::totalCost() const {
  return purchases + feed + other + interest + vet;
}

std::optional<std::int32_t> AnimalTotals::averageDays() const {
  if (animalsWithDays == 0)
    return std::nullopt;
  // Integer division drops the fraction: 25 days over 2 animals gives 12.
  return static_cast<std::int32_t>(sumDays / animalsWithDays);
}

std::optional<Number> AnimalTotals::interestOnCapital() const {
  Number cost = totalCost();
  if (profit.isZero() || cost.isZero() || profit.abs() == cost)
    return Number(0);
  std::optional<std::int32_t> days = averageDays();
  if (!days || *days == 0)
    return std::nullopt;
  // Yearly rate over the average stay: profit 100 on a cost of 1000 over 73 days gives 50.00.
  return (profit / cost * Number(100) / Number(*days) * Number(365)).rounded(2);
}

std::optional<Number> AnimalTotals::averageAdg() const {
  if (count == 0)
    return std::nullopt;
  return (sumAdg / Number(count)).rounded(3);
}

std::optional<Number> AnimalTotals::averageSlaughterPercent() const {
  if (slaughtered == 0)
    return std::nullopt;
  return (sumSlaughterPercent / Number(slaughtered)).rounded(1);
}

std::optional<Number> AnimalTotals::averageFeedIntake() const {
  if (count == 0)
    return std::nullopt;
  return (Number(static_cast<long long>(sumKgFeed)) / Number(count)).rounded(2);
}

} // namespace ptl
