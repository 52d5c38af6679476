/*
 * Checks the figures worked from stored animal records: one animal's row figures (profit,
 * slaughter percentage, days in), its days in alone, and the totals walk over many animals with
 * its averages and interest on capital. Two fixed animals, X sold out of a sales group and Y still
 * in the herd, give numbers each test can trace by hand. A PurchaseShare passed beside an animal
 * takes the purchase's additional costs out of its other costs; an empty one leaves the stored
 * costs as they are. The last test checks that the totals need only the fields
 * AnimalTotalsWalk::fieldsRead() names.
 */
#include "masters/figures/animal_figures.h"
#include "masters/figures/animal_query.h"

#include "platform/base/date_time.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// Dereferenced without a check, so every literal a test writes must parse.
Number num(const char* text) {
  return *Number::parse(text);
}

// Both animals are bought on this day; dates are day numbers, so adding n moves n days on.
const std::int32_t kPurchase = dateFromYmd(2026, 1, 10);

// An animal out of sales group 7 after 100 days, slaughtered at 270 of its last 450 kg.
FLA01 animalX() {
  // Its profit is 8000.00 income less 5000 + 1200 + 150 + 50 + 100 = 6500.00 of costs, so 1500.00;
  // 270 of 450 kg is 60.0 %; purchase to out date, both ends counted, is 100 days.
  FLA01 a{};
  a.AnimalCode = "X";
  a.Sex = "2";
  a.Status = 1;
  a.SalesGroup = 7;
  a.PurchaseDate = kPurchase;
  a.OutDate = kPurchase + 99;
  a.PurchasePrice = num("5000.00");
  a.AnimalFeedCosts = num("1200.00");
  a.AnimalVetCosts = num("150.00");
  a.AnimalOtherCosts = num("50.00");
  a.AnimalInterest = num("100.00");
  a.AnimalIncome = num("8000.00");
  a.SlaughterMass = num("270");
  a.LastMass = num("450");
  a.LastADG = num("1.50");
  a.KgFeedIntake = num("1000.50");
  return a;
}

// An animal still in the herd, 60 days in on the test's today.
FLA01 animalY() {
  // With no sales group its stay runs to today, 60 days; with no income its profit is the loss of
  // its 4850.00 of costs.
  FLA01 a{};
  a.AnimalCode = "Y";
  a.Sex = "1";
  a.PurchaseDate = kPurchase;
  a.PurchasePrice = num("4000.00");
  a.AnimalFeedCosts = num("800.00");
  a.AnimalInterest = num("50.00");
  a.LastMass = num("400");
  a.LastADG = num("1.20");
  a.KgFeedIntake = num("600.40");
  return a;
}

// Today lies 59 days after the purchase, which with both ends counted is Y's 60 days.
const std::int32_t kToday = kPurchase + 59;

} // namespace

// An animal still in the herd has a slaughter percentage of 0.0, not none.
TEST(AnimalFiguresTest, RowFiguresOfAnAnimalOutAndOneInTheHerd) {
  AnimalRowFigures x = animalRowFigures(animalX(), kToday, {});
  EXPECT_EQ(x.profit, num("1500.00"));
  ASSERT_TRUE(x.slaughterPercent);
  EXPECT_EQ(*x.slaughterPercent, num("60.0"));
  EXPECT_EQ(x.daysIn, 100);

  AnimalRowFigures y = animalRowFigures(animalY(), kToday, {});
  EXPECT_EQ(y.profit, num("-4850.00"));
  ASSERT_TRUE(y.slaughterPercent);
  EXPECT_EQ(*y.slaughterPercent, num("0.0"));
  EXPECT_EQ(y.daysIn, 60);
}

TEST(AnimalFiguresTest, DaysInCountBothEndsAndNeverInventAStay) {
  // Each case gives an animal's sales group and dates and the stay animalDaysIn must return:
  // nullopt where no stay can be known.
  struct Case {
    const char* what;
    std::uint32_t salesGroup;
    std::int32_t purchase, out, today;
    std::optional<std::int32_t> days;
  };
  const std::int32_t p = kPurchase;
  // An out date counts only for an animal in a sales group; days 70000 apart give 70001, more than
  // 16 bits hold (65535).
  const Case cases[] = {
      {"in the herd: up to today", 0, p, 0, p, 1},
      {"in the herd: an out date is ignored", 0, p, p + 5, p + 9, 10},
      {"in a sales group: up to the out date", 3, p, p + 29, p + 500, 30},
      {"a stay longer than 16 bits can count", 0, kFirstDate, 0, kFirstDate + 70000, 70001},
      {"in a sales group without an out date", 3, p, 0, p + 9, std::nullopt},
      {"without a purchase date", 0, 0, 0, p, std::nullopt},
      {"out before it was bought", 3, p, p - 1, p, std::nullopt},
  };
  for (const Case& c : cases) {
    FLA01 a{};
    a.SalesGroup = c.salesGroup;
    a.PurchaseDate = c.purchase;
    a.OutDate = c.out;
    EXPECT_EQ(animalDaysIn(a, c.today), c.days) << c.what;
  }
}

// Averages divide by the animals that have the figure: days (100 + 60) / 2 = 80, ADG (1.50 + 1.20)
// / 2 = 1.350, slaughter 60.0 over the one slaughtered animal.
TEST(AnimalFiguresTest, TotalsOfTwoAnimals) {
  AnimalTotalsWalk walk(kToday);
  walk.add(animalX(), {});
  walk.add(animalY(), {});
  AnimalTotals t = walk.totals();
  EXPECT_EQ(t.purchases, num("9000.00"));
  EXPECT_EQ(t.feed, num("2000.00"));
  EXPECT_EQ(t.vet, num("150.00"));
  EXPECT_EQ(t.other, num("50.00"));
  EXPECT_EQ(t.interest, num("150.00"));
  EXPECT_EQ(t.totalCost(), num("11350.00"));
  EXPECT_EQ(t.income, num("8000.00"));
  EXPECT_EQ(t.profit, num("-3350.00"));
  EXPECT_EQ(t.count, 2u);
  EXPECT_EQ(t.inHerd, 1u);
  EXPECT_EQ(t.outCount, 1u);
  EXPECT_EQ(t.slaughtered, 1u);
  EXPECT_EQ(t.averageDays(), 80);
  EXPECT_EQ(t.averageAdg(), num("1.350"));
  EXPECT_EQ(t.averageSlaughterPercent(), num("60.0"));
  // 1000.50 + 600.40 kg: the fraction of the sum is dropped before the average.
  EXPECT_EQ(t.sumKgFeed, 1600);
  EXPECT_EQ(t.averageFeedIntake(), num("800.00"));
  // -3350 / 11350 * 100 / 80 * 365
  EXPECT_EQ(t.interestOnCapital(), num("-134.66"));
}

// A purchase's additional costs are in the animal's price and, as stored, in its other costs too:
// every figure counts them once, in the purchase.
TEST(AnimalFiguresTest, ThePurchaseShareOfTheOtherCostsCountsOnceInThePurchase) {
  // Counted: the 5160.00 purchase, and as other costs 250.00 less the 200.00 share, 50.00; the
  // profit is 8000 - 6660 = 1340.00.
  FLA01 x = animalX();
  x.PurchasePrice = num("5160.00");   // 5000.00 and 160.00 of the group's additional costs
  x.AnimalOtherCosts = num("250.00"); // 200.00 of them by number, and 50.00 posted since
  const PurchaseShare share{num("160.00"), num("200.00")};
  const AnimalCosts c = animalCosts(x, share);
  EXPECT_EQ(c.purchase, num("5160.00"));
  EXPECT_EQ(c.other, num("50.00"));
  // 5160 + 1200 feed + 150 vet + 50 other + 100 interest
  EXPECT_EQ(c.total(), num("6660.00"));
  EXPECT_EQ(c.profit(), num("1340.00"));
  EXPECT_EQ(animalRowFigures(x, kToday, share).profit, num("1340.00"));

  // Beside Y the walk adds the 160.00 once: purchases 9000 + 160 = 9160, cost 11350 + 160 = 11510,
  // profit 8000 - 11510 = -3510.
  AnimalTotalsWalk walk(kToday);
  walk.add(x, share);
  walk.add(animalY(), {});
  const AnimalTotals t = walk.totals();
  EXPECT_EQ(t.purchases, num("9160.00"));
  EXPECT_EQ(t.other, num("50.00"));
  EXPECT_EQ(t.totalCost(), num("11510.00"));
  EXPECT_EQ(t.profit, num("-3510.00"));
}

// With no animal each average is none rather than a division by zero, and interest on capital is
// 0.
TEST(AnimalFiguresTest, TotalsOfAnEmptyViewHaveNoAverages) {
  AnimalTotals t = AnimalTotalsWalk(kToday).totals();
  EXPECT_EQ(t.count, 0u);
  EXPECT_TRUE(t.purchases.isZero());
  EXPECT_TRUE(t.totalCost().isZero());
  EXPECT_FALSE(t.averageDays());
  EXPECT_FALSE(t.averageAdg());
  EXPECT_FALSE(t.averageSlaughterPercent());
  EXPECT_FALSE(t.averageFeedIntake());
  EXPECT_EQ(t.interestOnCapital(), Number(0));
}

TEST(AnimalFiguresTest, AnimalsWithoutAFigureStayOutOfItsAverage) {
  // noDates is counted but has no days, so the days average is 300 / 3 = 100; the slaughter
  // average 20.0 is X's 60 over the three slaughtered animals.
  FLA01 noDates = animalY(); // no purchase date: no stay, but still counted
  noDates.PurchaseDate = 0;
  FLA01 incomeOnly = animalX(); // slaughtered by its income alone: 0 %
  incomeOnly.SlaughterMass.clear();
  incomeOnly.SlaughterIncome = num("7000.00");
  FLA01 noLastMass = animalX(); // slaughtered, but no last mass to compare with
  noLastMass.LastMass.clear();

  AnimalTotalsWalk walk(kToday);
  for (const FLA01& a : {animalX(), noDates, incomeOnly, noLastMass})
    walk.add(a, {});
  AnimalTotals t = walk.totals();
  EXPECT_EQ(t.count, 4u);
  EXPECT_EQ(t.animalsWithDays, 3u);
  EXPECT_EQ(t.averageDays(), 100);
  EXPECT_EQ(t.slaughtered, 3u);
  EXPECT_EQ(t.averageSlaughterPercent(), num("20.0"));
  EXPECT_FALSE(animalRowFigures(noLastMass, kToday, {}).slaughterPercent);
}

// Interest on capital is 0 when profit or cost is 0 or the profit's size equals the cost, and none
// when no stay is known; the cost here is the purchase price alone.
TEST(AnimalFiguresTest, InterestOnCapitalGuards) {
  struct Case {
    const char* what;
    const char* income;
    const char* cost;
    std::int32_t purchase;
    std::optional<Number> interest;
  };
  // In the last case, bought 364 days before today is a stay of 365 days, so the yearly rate
  // equals the 50 % return.
  const Case cases[] = {
      {"no profit", "100.00", "100.00", kPurchase, Number(0)},
      {"a loss the size of the cost", "0.00", "100.00", kPurchase, Number(0)},
      {"a profit the size of the cost", "200.00", "100.00", kPurchase, Number(0)},
      {"no cost", "50.00", "0.00", kPurchase, Number(0)},
      {"no stay known", "150.00", "100.00", 0, std::nullopt},
      // 50 / 100 * 100 / 365 * 365
      {"half the cost over a year", "150.00", "100.00", kToday - 364, num("50.00")},
  };
  for (const Case& c : cases) {
    FLA01 a{};
    a.PurchaseDate = c.purchase;
    a.AnimalIncome = num(c.income);
    a.PurchasePrice = num(c.cost);
    AnimalTotalsWalk walk(kToday);
    walk.add(a, {});
    EXPECT_EQ(walk.totals().interestOnCapital(), c.interest) << c.what;
  }
}

// Two intakes of 10.6 kg sum to 21.2, kept as 21, so the average is 10.50 rather than 10.60.
TEST(AnimalFiguresTest, FeedIntakeDropsTheFractionOfTheSum) {
  FLA01 a{};
  a.KgFeedIntake = num("10.6");
  AnimalTotalsWalk walk(kToday);
  walk.add(a, {});
  walk.add(a, {});
  AnimalTotals t = walk.totals();
  EXPECT_EQ(t.sumKgFeed, 21);
  EXPECT_EQ(t.averageFeedIntake(), num("10.50"));
}

// A long herd is scanned for the fields the totals read and nothing else: totals from records
// holding only those fields must be the totals of the whole records.
TEST(AnimalFiguresTest, TotalsNeedOnlyTheFieldsTheyRead) {
  FLA01 incomeOnly = animalX();
  incomeOnly.SlaughterMass.clear();
  incomeOnly.SlaughterIncome = num("7000.00");
  FLA01 undated = animalY();
  undated.PurchaseDate = 0;
  const FileDesc& d = FLA01::desc();
  AnimalTotalsWalk whole(kToday), part(kToday);
  for (const FLA01& a : {animalX(), animalY(), incomeOnly, undated}) {
    whole.add(a, {});
    FLA01 few{};
    // Cleared, then given only the declared fields: a figure that read any other field would see
    // it empty and the two totals would differ.
    clearRecord(d, &few);
    for (int f : AnimalTotalsWalk::fieldsRead())
      ASSERT_TRUE(setField(d, &few, f, getField(d, &a, f)));
    part.add(few, {});
  }
  EXPECT_EQ(animalTotalsTexts(part.totals()), animalTotalsTexts(whole.totals()));
  EXPECT_EQ(part.totals().sumDays, whole.totals().sumDays);
}
