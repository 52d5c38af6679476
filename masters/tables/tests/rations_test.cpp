/*
 * Checks the ration arithmetic without any window. It covers the cost a line adds per ton, the
 * range a line's percentage may take, and RationCosting. RationCosting sums a ration's lines from
 * the files, prices feeds, costs a line and writes the ration's cost per ton. The costing tests
 * use the RationsTest data set.
 */
#include "masters/tables/rations.h"
#include "masters/tables/tests/rations_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test;

TEST(RationLineCost, IsTheFeedsCostPerKilogramTimesItsKilogramsInATon) {
  struct Case {
    const char* costPerTon;
    const char* percentage;
    const char* cost;
  } cases[] = {{"2500.00", "12.5", "312.50"}, {"2500.00", "70.0", "1750.00"},
               {"1200.00", "25.0", "300.00"}, {"8000.00", "5.0", "400.00"},
               {"333.33", "33.3", "111.00"},  {"0.00", "50.0", "0.00"}};
  // Cost per ton times percentage over 100: 2500 at 12.5 % is 312.50, and 333.33 at 33.3 % is
  // 110.99889, shown to two places as 111.00.
  for (const auto& c : cases)
    EXPECT_EQ(rationLineCost(num(c.costPerTon), num(c.percentage)).toString(2), c.cost)
        << c.costPerTon << " at " << c.percentage;
}

TEST(RationLineCost, APercentageLiesBetweenATenthAndWhatRemains) {
  struct Case {
    const char* percentage;
    const char* remaining;
    bool allowed;
  } cases[] = {{"0.1", "30.0", true},   {"30.0", "30.0", true},  {"0.0", "30.0", false},
               {"30.1", "30.0", false}, {"-5.0", "30.0", false}, {"0.1", "0.0", false}};
  // At least 0.1 and at most what remains: 30.0 of 30.0 passes, while 30.1, 0 and negatives fail,
  // and with nothing remaining even 0.1 fails.
  for (const auto& c : cases)
    EXPECT_EQ(rationPercentageAllowed(num(c.percentage), num(c.remaining)), c.allowed)
        << c.percentage << " of " << c.remaining;
}

TEST_F(RationsTest, TheCostingSumsTheRationsLinesAndLeavesALineItsOwnShare) {
  addLine("GROW", "F1", "70.0", "1750.00");
  addLine("GROW", "F2", "20.0", "240.00");
  addRation("FIN", "Finisher", "0");
  addLine("FIN", "F1", "50.0", "1250.00");

  // GROW's lines total 70 + 20 = 90 % and 1750 + 240 = 1990; FIN's line is not counted in them.
  RationCosting costing(session, "GROW");
  RationCosting::Totals t = costing.totals();
  EXPECT_EQ(t.percentage.toString(1), "90.0");
  EXPECT_EQ(t.cost.toString(2), "1990.00");
  EXPECT_EQ(costing.remainingFor(0).toString(1), "10.0") << "a new line";
  line("GROW", "F2");
  // remainingFor takes a line's file position; 0 is a new line, which leaves 100 − 90 = 10, while
  // F2's position excludes its own 20 and leaves 30.
  EXPECT_EQ(costing.remainingFor(session.access<FLF03>().position()).toString(1), "30.0")
      << "the line's own 20 % is free for it";
  // Lower-case f3 still finds F3's 8000, and an unknown feed prices at 0.
  EXPECT_EQ(costing.feedCostPerTon("f3").toString(2), "8000.00");
  EXPECT_EQ(costing.feedCostPerTon("NONE").toString(2), "0.00");

  FLF03 l;
  l.clear();
  l.FeedCode = "F3";
  l.FeedPerc = num("12.5");
  // costLine sets the costing's ration code on the line and prices it: 12.5 % of 8000 is 1000.00.
  costing.costLine(l);
  EXPECT_EQ(l.RationCode.str(), "GROW");
  EXPECT_EQ(l.FeedCost.toString(), "1000.00");

  EXPECT_TRUE(costing.storeCostPerTon(t.cost).isPosted());
  EXPECT_EQ(ration("GROW").RationCostPerTon.toString(), "1990.00");
  // A ration that is not on file cannot take a cost, so the posting is refused.
  EXPECT_EQ(RationCosting(session, "GONE").storeCostPerTon(t.cost).outcome,
            PostingResult::Outcome::Refused);
}

TEST_F(RationsTest, TheCostOfItsOwnLinesBecomesTheRationsCostPerTon) {
  addLine("GROW", "F1", "70.0", "1750.00");
  addLine("GROW", "F2", "20.0", "240.00");
  addRation("FIN", "Finisher", "5.00");
  addLine("FIN", "F1", "50.0", "1250.00");
  addRation("NONE", "Without lines", "999.00");

  // Only GROW's own lines are summed, giving 1990.00; FIN keeps 5.00, and a ration with no lines
  // gets 0.00.
  EXPECT_TRUE(RationCosting(session, "GROW").storeCostOfLines().isPosted());
  EXPECT_EQ(ration("GROW").RationCostPerTon.toString(), "1990.00");
  EXPECT_EQ(ration("FIN").RationCostPerTon.toString(), "5.00") << "another ration keeps its own";
  EXPECT_TRUE(RationCosting(session, "NONE").storeCostOfLines().isPosted());
  EXPECT_EQ(ration("NONE").RationCostPerTon.toString(), "0.00") << "no lines cost nothing";
}
