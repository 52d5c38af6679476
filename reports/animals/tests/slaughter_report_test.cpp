// The slaughter report from small data sets: its lines, sales group by sales group, the closing
// band with the grade lines, the figures whose divisor is zero, totals past the widths of old,
// and the sales groups it covers.

#include "slaughter_fixture.h"

#include "platform/records/store.h"
#include "reports/report_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ptl;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using SlaughterReportTest = test::SlaughterTest;

} // namespace

// Groups 3 and 5 in order, each closed by the average of its animals' percentages and its income;
// the closing band averages the percentages of all animals (not total slaughter mass / total last
// mass), counts them and adds their income; then a line a grade in the order first met, the first
// completing "income / slaughter mass = average price".
TEST_F(SlaughterReportTest, GroupsClosingBandAndGradeLines) {
  twoTaggedGroups();
  Run r = runSlaughter();
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  ASSERT_EQ(r.doc.pages.size(), 1u);
  EXPECT_THAT(header(*report, r.doc.pages[0]),
              ElementsAre("Slaughter report", "as at :|15/07/2024|Page|1",
                          "Animal|Slaugh mass / Last mass = %|Grade|Unit price|Income"));
  EXPECT_THAT(
      bodyOf(r),
      ElementsAre(
          "Sales group :|3|02/05/2024", "A1|250.00|/|500.00|=|50.00|%|C|Commercial|45.00|11,250.00",
          "A2|300.00|/|500.00|=|60.00|%|A|Prime|55.00|16,500.00",
          "Average :|55.00|%|27,750.00", //
          "Sales group :|5|03/06/2024", "B1|220.00|/|400.00|=|55.00|%|C|Commercial|45.00|9,900.00",
          "B2|260.00|/|400.00|=|65.00|%|B|Good|50.00|13,000.00", "Average :|60.00|%|22,900.00",
          "Total average :|57.50|%|4|Animals|Total|50,650.00",
          "Grade counts :|Average price per mass :|50,650.00|/|1,030.00",
          // 50,650.00 / 1,030.00 = 49.1747...
          "C|Commercial|2|=|50.00|%|=|49.17", "A|Prime|1|=|25.00|%||", "B|Good|1|=|25.00|%||"));
}

// The grade lines count the animals as they print. An animal whose sales group record is gone
// and that comes last in the sales-group order is not printed (its group is no tagged one), and
// the grade lines still come; so does an animal without a grade, counted under a blank code.
TEST_F(SlaughterReportTest, GradeLinesCountTheAnimalsPrintedWhateverComesLast) {
  twoTaggedGroups();
  animal("B3", 5, "", "240.00", "400.00", "10800.00");
  animal("Z1", 9, "A", "250.00", "450.00", "12000.00"); // no sales group 9
  Run r = runSlaughter();
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  const std::vector<std::string> lines = bodyOf(r);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 6, lines.end()),
              ElementsAre("Total average :|58.00|%|5|Animals|Total|61,450.00",
                          "Grade counts :|Average price per mass :|61,450.00|/|1,270.00",
                          "C|Commercial|2|=|40.00|%|=|48.39", "A|Prime|1|=|20.00|%||",
                          "B|Good|1|=|20.00|%||", "||1|=|20.00|%||"));
  for (const std::string& l : lines)
    EXPECT_EQ(l.find("Z1"), std::string::npos) << l;
}

// A percentage or a price whose divisor is zero prints blank, and an animal without a
// percentage is left out of the averages rather than counted as 0 %.
TEST_F(SlaughterReportTest, AZeroDivisorPrintsBlank) {
  grade("A", "Prime", "55.00");
  salesGroup(3, date(2024, 5, 2), true);
  salesGroup(4, date(2024, 5, 9), true);
  // Group 3: one animal never weighed alive; group 4: none weighed alive, and slaughter masses
  // that cancel out (a correction), so the report's slaughter mass total is 0.
  animal("A1", 3, "A", "300.00", "500.00", "16500.00");
  animal("A2", 3, "A", "280.00", "0", "15400.00");
  animal("B1", 4, "A", "250.00", "0", "100.00");
  animal("B2", 4, "A", "-830.00", "0", "-100.00");
  Run r = runSlaughter();
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  EXPECT_THAT(bodyOf(r),
              ElementsAre("Sales group :|3|02/05/2024",
                          "A1|300.00|/|500.00|=|60.00|%|A|Prime|55.00|16,500.00",
                          "A2|280.00|/||=||%|A|Prime|55.00|15,400.00",
                          "Average :|60.00|%|31,900.00", //
                          "Sales group :|4|09/05/2024", "B1|250.00|/||=||%|A|Prime|55.00|100.00",
                          "B2|-830.00|/||=||%|A|Prime|55.00|-100.00",
                          "Average :||%|", // no percentage, and an income of 0
                          "Total average :|60.00|%|4|Animals|Total|31,900.00",
                          "Grade counts :|Average price per mass :|31,900.00|/|",
                          "A|Prime|4|=|100.00|%|=|"));
}

// Sums are exact and counts 64 bits: a slaughter mass total past 99,999.99 kg, an income past
// the closing band's old width and more than 32,767 animals all print in full.
TEST_F(SlaughterReportTest, TotalsPastTheOldWidthsPrintInFull) {
  grade("A", "Prime", "55.00");
  grade("B", "Good", "50.00");
  salesGroup(1, date(2024, 5, 2), true);
  constexpr int kAnimals = 32770;
  {
    auto& animals = session->access<FLA01>();
    Transaction tx(animals.database());
    ASSERT_TRUE(tx.began());
    for (int i = 0; i < kAnimals; ++i) {
      animals.record.clear();
      fill(animals.record, "A" + std::to_string(100000 + i), 1, i < 3 ? "B" : "A", "300.00",
           "500.00", "15000.00");
      ASSERT_EQ(animals.insert(), Level::Benign);
    }
    ASSERT_TRUE(tx.commit());
  }
  Run r = runSlaughter();
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  const std::vector<std::string> lines = bodyOf(r);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kAnimals) + 6);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 5, lines.end()),
              ElementsAre("Average :|60.00|%|491,550,000.00",
                          "Total average :|60.00|%|32,770|Animals|Total|491,550,000.00",
                          "Grade counts :|Average price per mass :|491,550,000.00|/|9,831,000.00",
                          "B|Good|3|=|0.01|%|=|50.00", "A|Prime|32,767|=|99.99|%||"));
}

// Only the animals with a slaughter mass of the tagged sales groups print; the report reads the
// flags and writes none. With nothing tagged there is nothing to print: "No Records", and the
// launchers' call by name answers "cancelled".
TEST_F(SlaughterReportTest, OnlyTaggedGroupsPrintAndTheFlagsStay) {
  twoTaggedGroups();
  registerSlaughterReports(reportCalls(services));
  EXPECT_EQ(callReport("PRINTSLAUGHTER", *session, {}, &errors), kReportCompleted);
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  Run r = runSlaughter();
  for (const std::string& l : bodyOf(r)) {
    EXPECT_EQ(l.find("C1"), std::string::npos) << l;
    EXPECT_EQ(l.find("A3"), std::string::npos) << l;
  }
  auto& groups = session->access<FLS10>();
  std::vector<int> flags;
  groups.record.clear();
  groups.set(FLS10::SalesGroupKey);
  while (groups.next() == Level::Benign)
    flags.push_back(groups.record.Checked);
  EXPECT_THAT(flags, ElementsAre(1, 1, 0));

  // Untag every group.
  for (LONG g : {3, 5}) {
    groups.record.SalesGroup = g;
    ASSERT_EQ(groups.fetch(FLS10::SalesGroupKey), Level::Benign);
    groups.record.Checked = 0;
    ASSERT_EQ(groups.update(), Level::Benign);
  }
  EXPECT_EQ(runSlaughter().outcome, reporting::Outcome::NoRecords);
  port.shown.clear();
  EXPECT_EQ(callReport("PRINTSLAUGHTER", *session, {}, &errors), kReportCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "There are no records available to process.");
}

// A report run twice counts each run's animals once: its figures start afresh.
TEST_F(SlaughterReportTest, ASecondRunOfTheSameReportCountsAfresh) {
  twoTaggedGroups();
  const std::vector<std::string> first = bodyOf(runSlaughter());
  EXPECT_THAT(bodyOf(runSlaughter()), ElementsAreArray(first));
}
