// A group's amount split over its animals: each share within a unit of its exact share, on the
// amount's side of zero, and the shares adding up exactly to the amount; split over several days,
// each animal's shares of the days also within a unit of its exact share of them together.

#include "data/amount_split.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ptl;

namespace {

Number num(const std::string& text) {
  return *Number::parse(text);
}

std::vector<Number> nums(const std::vector<std::string>& texts) {
  std::vector<Number> out;
  for (const std::string& t : texts)
    out.push_back(num(t));
  return out;
}

std::vector<Number> repeated(const char* value, std::size_t count) {
  return std::vector<Number>(count, num(value));
}

// The weights as a split takes them: all 0 is equal.
std::vector<Number> effective(const std::vector<Number>& weights) {
  Number sum;
  for (const Number& w : weights)
    sum += w;
  return sum.isZero() ? std::vector<Number>(weights.size(), Number(1)) : weights;
}

Number sumOf(const std::vector<Number>& weights) {
  Number sum;
  for (const Number& w : weights)
    sum += w;
  return sum;
}

// `share` lies within one unit of `exact` (strictly: a share can only equal a whole exact
// share), and on the side of zero the amount is on.
void expectNear(const Number& share, const Number& exact, const Number& amount, int places) {
  const Number unit = Number::scaled(1, places);
  EXPECT_LT((share - exact).abs(), unit) << share.toString() << " for " << exact.toString();
  EXPECT_EQ(share, share.rounded(places));
  if (amount.isNegative()) {
    EXPECT_FALSE(share > Number(0)) << share.toString();
  } else {
    EXPECT_FALSE(share.isNegative()) << share.toString();
  }
}

// Runs of equal shares: {"0.01", 100} is a hundred shares of 0.01.
using Runs = std::vector<std::pair<const char*, std::size_t>>;

std::vector<std::string> expand(const Runs& runs) {
  std::vector<std::string> out;
  for (const auto& [value, count] : runs)
    out.insert(out.end(), count, Number(num(value)).toString(2));
  return out;
}

TEST(AmountSplit, EachShareIsItsOwnWithinAUnitAndTheSharesAddUpExactly) {
  struct Case {
    const char* name;
    const char* total;
    std::vector<Number> weights;
    int places;
    Runs shares;
  };
  const Case cases[] = {
      {"a third each, the earlier first", "100", repeated("1", 3), 2, {{"33.34", 1}, {"33.33", 2}}},
      // The remainder handed to the last would have been -0.99 against a share of 0.0067.
      {"2 kg over 300 animals", "2.00", repeated("1", 300), 2, {{"0.01", 200}, {"0.00", 100}}},
      {"a rand over 300 animals", "1.00", repeated("1", 300), 2, {{"0.01", 100}, {"0.00", 200}}},
      {"by mass",
       "233.33",
       nums({"300", "200", "500"}),
       2,
       {{"70.00", 1}, {"46.67", 1}, {"116.66", 1}}},
      {"the larger remainder first, not the earlier",
       "0.05",
       nums({"1", "2"}),
       2,
       {{"0.02", 1}, {"0.03", 1}}},
      {"a weight of 0 takes nothing",
       "0.01",
       nums({"0", "1", "1"}),
       2,
       {{"0.00", 1}, {"0.01", 1}, {"0.00", 1}}},
      {"weights with places", "0.05", nums({"0.2", "0.1"}), 2, {{"0.03", 1}, {"0.02", 1}}},
      {"a credit, as the debit turned round",
       "-100",
       repeated("1", 3),
       2,
       {{"-33.34", 1}, {"-33.33", 2}}},
      {"no weight at all: equal shares", "10", repeated("0", 2), 2, {{"5.00", 2}}},
      {"a single animal", "12.34", nums({"7"}), 2, {{"12.34", 1}}},
      {"nothing to split", "0", nums({"3", "1"}), 2, {{"0.00", 2}}},
      {"whole kilograms", "10", repeated("1", 3), 0, {{"4", 1}, {"3", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Number total = num(c.total);
    const std::vector<Number> shares = splitAmount(total, c.weights, c.places);
    ASSERT_EQ(shares.size(), c.weights.size());
    std::vector<std::string> texts;
    Number sum;
    const std::vector<Number> weights = effective(c.weights);
    for (std::size_t i = 0; i < shares.size(); ++i) {
      expectNear(shares[i], total * weights[i] / sumOf(weights), total, c.places);
      texts.push_back(shares[i].toString(2));
      sum += shares[i];
    }
    EXPECT_EQ(sum, total);
    EXPECT_EQ(texts, expand(c.shares));
  }
  EXPECT_TRUE(splitAmount(num("5"), {}).empty());
}

TEST(AmountSplit, OverDaysEachAnimalEndsWithinAUnitOfItsShareOfThemAll) {
  std::vector<Number> herd; // 2 000 animals of 250 to 349 kg
  for (int i = 0; i < 2000; ++i)
    herd.push_back(Number(250 + i % 100));
  struct Case {
    const char* name;
    std::vector<Number> amounts;
    std::vector<Number> weights;
    int places;
    std::vector<std::vector<int>> units; // day by day, when they are known
  };
  const Case cases[] = {
      // Day by day alone the first 200 would take 0.01 every day: 0.05 against 0.0333.
      {"2 kg a day over 300 animals for 5 days", repeated("2.00", 5), repeated("1", 300), 2, {}},
      {"8 kg a day over 2 000 animals for 30 days", repeated("8.00", 30), herd, 2, {}},
      {"costs of days a cent apart",
       nums({"6.01", "6.00", "6.01", "6.00", "6.01"}),
       nums({"270", "320", "380", "420", "0", "299", "301"}),
       2,
       {}},
      {"credits", repeated("-2.00", 4), repeated("1", 300), 2, {}},
      {"no weight at all: equal shares", repeated("1.00", 3), repeated("0", 7), 2, {}},
      {"a single animal", nums({"1.23", "4.56"}), nums({"350"}), 2, {{123}, {456}}},
      // The days' choices leave the second animal, whose share of the 32 is 8 exactly, a unit
      // short: a unit moves to it from the third on a day both may take it, the day's sum kept.
      {"units moved to keep every animal within a unit",
       nums({"8", "5", "9", "6", "4"}),
       nums({"6", "6", "4", "8"}),
       0,
       {{2, 2, 1, 3}, {1, 2, 0, 2}, {2, 2, 2, 3}, {2, 1, 1, 2}, {1, 1, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AmountsSplitTogether split(c.amounts, c.weights, c.places);
    ASSERT_EQ(split.amounts(), c.amounts.size());
    ASSERT_EQ(split.animals(), c.weights.size());
    const std::vector<Number> weights = effective(c.weights);
    const Number weight = sumOf(weights);
    const Number all = sumOf(c.amounts);
    std::vector<Number> animalSums(weights.size());
    for (std::size_t d = 0; d < c.amounts.size(); ++d) {
      Number day;
      for (std::size_t i = 0; i < weights.size(); ++i) {
        const Number share = split.share(d, i);
        expectNear(share, c.amounts[d] * weights[i] / weight, c.amounts[d], c.places);
        if (!c.units.empty()) {
          EXPECT_EQ(share, Number::scaled(c.units[d][i], c.places)) << "day " << d << " " << i;
        }
        day += share;
        animalSums[i] += share;
      }
      EXPECT_EQ(day, c.amounts[d]) << "day " << d;
    }
    for (std::size_t i = 0; i < weights.size(); ++i)
      expectNear(animalSums[i], all * weights[i] / weight, all, c.places);
  }
}

TEST(AmountSplit, ACreditIsTheDebitTurnedRound) {
  const std::vector<Number> masses = nums({"300", "200", "500", "250"});
  const std::vector<Number> debit = splitAmount(num("0.07"), masses);
  const std::vector<Number> credit = splitAmount(num("-0.07"), masses);
  const AmountsSplitTogether debits(nums({"0.07", "0.05"}), masses);
  const AmountsSplitTogether credits(nums({"-0.07", "-0.05"}), masses);
  for (std::size_t i = 0; i < masses.size(); ++i) {
    EXPECT_EQ(credit[i], -debit[i]);
    for (std::size_t d = 0; d < 2; ++d)
      EXPECT_EQ(credits.share(d, i), -debits.share(d, i));
  }
}

} // namespace
