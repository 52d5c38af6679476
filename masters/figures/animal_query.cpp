/*
 * Holds the animal query's rules for list edits and transaction lines, and turns a set of totals
 * into the panel's texts. animalTotalsTexts formats each figure through its display picture under
 * the panel variable's name. Counts are trimmed, and an average that cannot be computed becomes an
 * empty text.
 */
#include "masters/figures/animal_query.h"

#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"

#include <cstdint>
#include <optional>

#include <string_view>

namespace ptl {

bool animalEditComplete(const FLA01& animal) {
  std::string_view sex = clipped(animal.Sex.view());
  // The code must be non-empty after clipping, and the sex must be exactly "1" or "2".
  return !clipped(animal.AnimalCode.view()).empty() && (sex == "1" || sex == "2");
}

bool animalLinesLeft(const FLA01& animal) {
  // Status 2 with a year-end number of 0 still has lines; only both together remove them.
  return !clipped(animal.AnimalCode.view()).empty() &&
         !(animal.Status == 2 && animal.YearEndNumber != 0);
}

namespace {

std::string optionalText(const char* picture, const std::optional<Number>& n, int places) {
  // An empty figure gives an empty text, which shows as a blank field.
  return n ? numberText(picture, *n, places) : std::string();
}

} // namespace

std::map<std::string, std::string> animalTotalsTexts(const AnimalTotals& t) {
  auto money = [](const Number& n) { return numberText("@n(15.2)b", n, 2); };
  auto count = [](std::uint32_t n) { return trimmed(formatNumber("@n13", n, 0)); };
  // Computed once, so the empty case and the formatted case use the same value.
  std::optional<std::int32_t> days = t.averageDays();
  return {
      {"LOC:TOTALPURCHASES", money(t.purchases)},
      {"LOC:TOTALFEED", money(t.feed)},
      {"LOC:TOTALOTHER", money(t.other)},
      {"LOC:TOTALVET", money(t.vet)},
      {"LOC:TOTALINTEREST", money(t.interest)},
      {"LOC:TOTALCOST", numberText("@N(15.2)b", t.totalCost(), 2)},
      {"LOC:TOTALINCOME", money(t.income)},
      {"LOC:TOTALPROFIT", money(t.profit)},
      {"LOC:COUNT", count(t.count)},
      {"LOC:INHERD", count(t.inHerd)},
      {"LOC:SOLDCOUNT", count(t.outCount)},
      {"LOC:AVEDAYS", days ? trimmed(formatNumber("@n6b", *days, 0)) : std::string()},
      {"LOC:AVEADG", optionalText("@n(8.3)b", t.averageAdg(), 3)},
      {"LOC:AVESLAUGH", optionalText("@n(7.1)b", t.averageSlaughterPercent(), 1)},
      {"LOC:AVEFEEDINT", optionalText("@n10.2b", t.averageFeedIntake(), 2)},
      {"LOC:INTONCAPITAL", optionalText("@N-9.2b", t.interestOnCapital(), 2)},
  };
}

} // namespace ptl
