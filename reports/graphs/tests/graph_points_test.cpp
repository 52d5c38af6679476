// The points the graphs show, read straight from records and lines.

#include "reports/graphs/graph_points.h"

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/records/store.h"
#include "reports/graphs/tests/graph_lines_fixture.h"

#include <gtest/gtest.h>

namespace ptl::graphs {
namespace {

using GraphPointsTest = test::GraphLinesTest;

TEST_F(GraphPointsTest, AFeedsFivePercentagesNamedAlikeInTheWindowAndInPrint) {
  FLF01 feed;
  feed.clear();
  feed.ProteinPerc = num("12.50");
  feed.CalciumPerc = num("0.750");
  feed.PhosphatePerc = num("0.40");
  feed.FibrePerc = num("18.00");
  feed.MoisturePerc = num("110.00"); // beyond the axis: the axis stays 0 to 100
  const GraphSet window = feedPercentages(feed);
  ASSERT_EQ(window.points.size(), 5u);
  const char* names[] = {"Prot", "Ca", "F", "Fibre", "Moist"};
  const double values[] = {12.5, 0.75, 0.4, 18.0, 110.0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(window.points[i].name, names[i]);
    EXPECT_EQ(window.points[i].x, i + 1.0);
    EXPECT_DOUBLE_EQ(window.points[i].y, values[i]);
  }

  FLF02 ration;
  ration.clear();
  const GraphSet empty = rationPercentages(ration);
  ASSERT_EQ(empty.points.size(), 5u); // five empty bars
  for (const GraphPoint& p : empty.points)
    EXPECT_EQ(p.y, 0.0);
}

// Masses come from the purchase and the weighings only, feed from the feedings only, each at its
// own date: no curve drops to 0 on the other kind's days. Other animals' and other codes' lines
// are left out; the animal's code matches without regard to case.
TEST_F(GraphPointsTest, AnAnimalsMassesAndFeedEachFromTheirOwnLines) {
  line("ab12", 1, kTrPurchase, "250.00", "0");
  line("AB12", 2, kTrFeeding, "0", "7.50");
  line("AB12", 3, kTrFeeding, "0", "8.00");
  line("AB12", 10, kTrWeighing, "262.50", "0");
  line("AB12", 11, kTrFeeding, "0", "8.25");
  line("AB12", 20, kTrWeighing, "275.00", "0");
  line("AB12", 21, 3, "0", "0");               // a treatment: neither
  line("CD34", 5, kTrWeighing, "300.00", "0"); // another animal
  DbResult r;
  const WeightFeedGraph g = weightFeedGraph(*session, "AB12", r);
  ASSERT_TRUE(r) << r.text;
  EXPECT_EQ(g.weight.description, "Weight recordings");
  EXPECT_EQ(g.feed.description, "Kg feed (relative * 33.33)");
  ASSERT_EQ(g.weight.points.size(), 3u);
  EXPECT_EQ(g.weight.points[0].x, date(2024, 3, 1));
  EXPECT_DOUBLE_EQ(g.weight.points[2].y, 275.0);
  ASSERT_EQ(g.feed.points.size(), 3u);
  EXPECT_EQ(g.feed.points[0].x, date(2024, 3, 2));
  EXPECT_DOUBLE_EQ(g.feed.points[0].y, 249.98); // 7.50 x 33.33 = 249.975, to the cent
  EXPECT_DOUBLE_EQ(g.feed.points[2].y, 274.97); // 8.25 x 33.33 = 274.9725

  EXPECT_TRUE(weightFeedGraph(*session, "NONE", r).weight.points.empty());
}

TEST(GraphPareto, LargestFirstWithTheRunningShareOfTheTotal) {
  const std::vector<GraphPoint> points = {
      {"Prot", 1, 10}, {"Ca", 2, 40}, {"F", 3, 10}, {"Fib", 4, 40}, {"Moist", 5, 0}};
  const std::vector<GraphPoint> ordered = paretoOrder(points);
  std::vector<std::string> names;
  for (const GraphPoint& p : ordered)
    names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ca", "Fib", "Prot", "F", "Moist"}));
  EXPECT_EQ(cumulativePercentages(ordered), (std::vector<double>{40, 80, 90, 100, 100}));
  const std::vector<GraphPoint> zeros = {{"A", 1, 0}, {"B", 2, 0}};
  EXPECT_EQ(cumulativePercentages(zeros), (std::vector<double>{0, 0}));
}

} // namespace
} // namespace ptl::graphs
