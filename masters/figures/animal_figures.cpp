/*
 * Counts an animal's costs, days in and slaughter percentage, and sums a view's animals into the
 * totals panel. animalCosts takes out of the other costs the share that the purchase already put
 * into the price, and row profits and totals both use that count. For each animal,
 * addWithShareInOtherCosts adds the stored raw values into 128-bit sums at the fields' own places.
 * totals() then turns those sums back into numbers, so the lot's profit is exactly its income less
 * its cost. fieldsRead tells a scan which fields these steps read.
 */
#include "masters/figures/animal_figures.h"

#include "platform/base/date_time.h"

namespace ptl {

namespace {

// The places of every money field, checked by the static_assert below.
constexpr int kMoneyPlaces = 2;

std::optional<Number> slaughterPercent(const FLA01& a) {
  if (a.LastMass.isZero())
    return std::nullopt;
  return (a.SlaughterMass.value() / a.LastMass.value() * Number(100)).rounded(1);
}

} // namespace

Number AnimalCosts::total() const {
  return purchase + feed + vet + other + interest;
}

Number AnimalCosts::profit() const {
  return income - total();
}

AnimalCosts animalCosts(const FLA01& a, const PurchaseShare& share) {
  AnimalCosts c;
  c.purchase = a.PurchasePrice.value();
  c.feed = a.AnimalFeedCosts.value();
  c.vet = a.AnimalVetCosts.value();
  c.interest = a.AnimalInterest.value();
  // Other costs 150.00 with a share of 50.00 counts 100.00 here; the 50.00 is counted in the
  // purchase.
  c.other = a.AnimalOtherCosts.value() - share.inOtherCosts;
  c.income = a.AnimalIncome.value();
  return c;
}

// Whole day numbers, never cut to 16 bits: a missing date must not become a stay of thousands of
// days.
std::optional<std::int32_t> animalDaysIn(const FLA01& a, std::int32_t today) {
  std::int32_t end = a.SalesGroup != 0 ? a.OutDate : today;
  // Purchase on day 100 with no sales group and today day 104 gives 5 days; a missing date gives
  // none.
  if (a.PurchaseDate != kNoDate && end != kNoDate && end >= a.PurchaseDate)
    return end - a.PurchaseDate + 1;
  return std::nullopt;
}

AnimalRowFigures animalRowFigures(const FLA01& a, std::int32_t today, const PurchaseShare& share) {
  AnimalRowFigures f;
  f.slaughterPercent = slaughterPercent(a);
  f.daysIn = animalDaysIn(a, today);
  f.profit = animalCosts(a, share).profit().rounded(2);
  return f;
}

bool isSlaughtered(const FLA01& a) {
  // A slaughter income alone is enough, even when no slaughter mass was entered.
  return !a.SlaughterMass.isZero() || !a.SlaughterIncome.isZero();
}

const std::vector<int>& AnimalTotalsWalk::fieldsRead() {
  // Built once, on the first call. It starts from the share's fields, so one scan can serve both
  // the share and these totals.
  static const std::vector<int> fields = [] {
    const FileDesc& d = FLA01::desc();
    std::vector<int> f = PurchaseShares::fieldsRead();
    for (const char* name :
         {"LastMass", "SlaughterMass", "SlaughterIncome", "SalesGroup", "OutDate", "PurchaseDate",
          "PurchasePrice", "AnimalFeedCosts", "AnimalInterest", "AnimalVetCosts", "AnimalIncome",
          "LastADG", "KgFeedIntake"})
      f.push_back(d.fieldIndex(name));
    return f;
  }();
  return fields;
}

// The money fields all have two places: their stored values add up exactly as they are, and the
// profit of the lot is its income less its costs, the same as the sum of the animals' profits.
static_assert(decltype(FLA01::PurchasePrice)::kPlaces == kMoneyPlaces &&
              decltype(FLA01::AnimalFeedCosts)::kPlaces == kMoneyPlaces &&
              decltype(FLA01::AnimalInterest)::kPlaces == kMoneyPlaces &&
              decltype(FLA01::AnimalOtherCosts)::kPlaces == kMoneyPlaces &&
              decltype(FLA01::AnimalVetCosts)::kPlaces == kMoneyPlaces &&
              decltype(FLA01::AnimalIncome)::kPlaces == kMoneyPlaces);

void AnimalTotalsWalk::addWithShareInOtherCosts(const FLA01& a, const Number& shareInOtherCosts) {
  // Raw stored values are summed in 128 bits, so no rounding or overflow creeps in however many
  // animals are added.
  m_purchases += a.PurchasePrice.raw();
  m_feed += a.AnimalFeedCosts.raw();
  m_interest += a.AnimalInterest.raw();
  // The purchase's share is in the purchase price already (animalCosts).
  m_other += a.AnimalOtherCosts.raw() - shareInOtherCosts.scaledTo(kMoneyPlaces);
  m_vet += a.AnimalVetCosts.raw();
  m_income += a.AnimalIncome.raw();
  m_adg += a.LastADG.raw();
  m_kgFeed += a.KgFeedIntake.raw();
  AnimalTotals& t = m_totals;
  if (std::optional<std::int32_t> days = animalDaysIn(a, m_today)) {
    t.sumDays += *days;
    ++t.animalsWithDays;
  }
  // A slaughter mass of 0 adds 0%: only the others need the division.
  if (!a.SlaughterMass.isZero())
    if (std::optional<Number> pc = slaughterPercent(a))
      t.sumSlaughterPercent += *pc;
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
  // A raw 2-place sum goes back to a Number: 12345 becomes 123.45.
  auto money = [](int128 sum) { return Number::scaled(sum, kMoneyPlaces); };
  t.purchases = money(m_purchases);
  t.feed = money(m_feed);
  t.interest = money(m_interest);
  t.other = money(m_other);
  t.vet = money(m_vet);
  t.income = money(m_income);
  // Derived from the summed totals, not from rounded row profits, so it always equals income less
  // total cost.
  t.profit = t.income - t.totalCost();
  t.sumAdg = Number::scaled(m_adg, decltype(FLA01::LastADG)::kPlaces).rounded(3);
  t.sumKgFeed = static_cast<std::int64_t>(
      Number::scaled(m_kgFeed, decltype(FLA01::KgFeedIntake)::kPlaces).integerPart().mantissa());
  t.sumSlaughterPercent = t.sumSlaughterPercent.rounded(1);
  return t;
}

Number AnimalTotals::totalCost() const {
  return purchases + feed + other + interest + vet;
}

std::optional<std::int32_t> AnimalTotals::averageDays() const {
  if (animalsWithDays == 0)
    return std::nullopt;
  // Whole days, with the remainder dropped.
  return static_cast<std::int32_t>(sumDays / animalsWithDays);
}

std::optional<Number> AnimalTotals::interestOnCapital() const {
  Number cost = totalCost();
  // Each of these cases gives 0 before the stay is looked at.
  if (profit.isZero() || cost.isZero() || profit.abs() == cost)
    return Number(0);
  std::optional<std::int32_t> days = averageDays();
  if (!days || *days == 0)
    return std::nullopt;
  return (profit / cost * Number(100) / Number(*days) * Number(365)).rounded(2);
}

std::optional<Number> AnimalTotals::averageAdg() const {
  if (count == 0)
    return std::nullopt;
  // Averaged over every animal added, including those with a gain of 0.
  return (sumAdg / Number(count)).rounded(3);
}

std::optional<Number> AnimalTotals::averageSlaughterPercent() const {
  if (slaughtered == 0)
    return std::nullopt;
  // Divides by the slaughtered animals only, though percentages were summed for each animal with a
  // slaughter mass.
  return (sumSlaughterPercent / Number(slaughtered)).rounded(1);
}

std::optional<Number> AnimalTotals::averageFeedIntake() const {
  if (count == 0)
    return std::nullopt;
  return (Number(static_cast<long long>(sumKgFeed)) / Number(count)).rounded(2);
}

} // namespace ptl
