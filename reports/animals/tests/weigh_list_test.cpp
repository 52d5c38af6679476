// The weigh list: the tagged animals still in the herd in code order, three across a row, each
// with its last mass and a line for the new one.

#include "figure_reports_fixture.h"
#include "reports/animals/weigh_list.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::animals;
using ::testing::ElementsAre;

namespace {

using WeighListTest = test::FigureReportTest;

void lastMass(FLA01& a, const char* mass) {
  a.LastMass = *Number::parse(mass);
}

} // namespace

// A last mass of 0 prints blank; the fourth animal starts a new row; an untagged animal and a
// tagged one that has left the herd stay off the list.
TEST_F(WeighListTest, ListsTheTaggedAnimalsInTheHerdThreeAcross) {
  animal("E5", "2", 1, 0, [](FLA01& a) { lastMass(a, "301"); });
  animal("A1", "2", 1, 0, [](FLA01& a) { lastMass(a, "250.5"); });
  animal("B2", "1", 1, 0);
  animal("C3", "2", 0, 0, [](FLA01& a) { lastMass(a, "280"); });
  animal("D4", "2", 1, 2, [](FLA01& a) { lastMass(a, "290"); }); // gone out, still tagged
  animal("D5", "2", 1, 1, [](FLA01& a) { lastMass(a, "290"); }); // out, awaiting grading
  animal("F6", "1", 1, 0, [](FLA01& a) { lastMass(a, "199.99"); });

  auto report = weighList(kBothSexes);
  EXPECT_THAT(printed(*report),
              ElementsAre("A1|250.50|__________|B2||__________|E5|301.00|__________",
                          "F6|199.99|__________"));
  Run r = run(*report);
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  EXPECT_THAT(header(*report, r.doc.pages.at(0)),
              ElementsAre("Weigh List", "as at :|15/07/2024|Page|1"));
}

TEST_F(WeighListTest, SexCodeChoosesTheAnimals) {
  animal("F1", "1", 1);
  animal("M2", "2", 1);
  animal("X3", "", 1);
  struct Case {
    BYTE sexCode;
    std::string line;
  };
  const Case cases[] = {
      {kBothSexes, "F1||__________|M2||__________|X3||__________"},
      {kFemalesOnly, "F1||__________"},
      {kMalesOnly, "M2||__________"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(printed(*weighList(c.sexCode)), ElementsAre(c.line)) << int(c.sexCode);
}

// No tagged animal in the herd, or none of the sex asked for: the frame's "No Records", not an
// empty list.
TEST_F(WeighListTest, NoTaggedAnimalInTheHerdIsNoRecords) {
  animal("A1", "2", 0);
  animal("B2", "2", 1, 2);
  EXPECT_THAT(printed(*weighList(kBothSexes)), ElementsAre("no records"));
  animal("C3", "2", 1);
  EXPECT_THAT(printed(*weighList(kFemalesOnly)), ElementsAre("no records"));
  EXPECT_THAT(printed(*weighList(kMalesOnly)), ElementsAre("C3||__________"));
}
