/*
 * Checks the treatment-mix rules on their own: a line's cost from dosage and unit cost, whether a
 * mix row is complete, and a mix's total of its lines stored as its cost.
 */
#include "transactions/setup/treatment_mixes.h"

#include "transactions/setup/tests/treatment_mixes_fixture.h"

using namespace ptl;
using test::TreatmentMixesTest;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

TEST(MixLineCost, IsDosageTimesUnitCostUnlessEitherIsZero) {
  struct Case {
    const char *dosage, *unitCost, *previous, *cost;
  } cases[] = {{"3", "12.40", "0.00", "37.20"},  {"4", "12.40", "37.20", "49.60"},
               {"0", "12.40", "37.20", "37.20"}, {"2", "0.00", "0.00", "0.00"},
               {"2", "0.00", "15.00", "15.00"},  {"1.5", "3.33", "0.00", "5.00"}};
  // A zero dosage or unit cost keeps the previous cost (37.20, 15.00); otherwise 1.5 x 3.33 =
  // 4.995 shows as 5.00 at two places.
  for (const auto& c : cases)
    EXPECT_EQ(mixLineCost(num(c.dosage), num(c.unitCost), num(c.previous)).toString(2), c.cost)
        << c.dosage << " x " << c.unitCost;
}

TEST(MixTexts, RowsNeedCodeDescriptionAndAccount) {
  struct Case {
    const char *code, *desc, *account;
    bool complete;
  } cases[] = {{"INTAKE", "Intake", "4000", true},
               {"", "Intake", "4000", false},
               {"INTAKE", "", "4000", false},
               {"INTAKE", "Intake", "", false}};
  // Each case blanks one of the three fields; any blank makes the row incomplete.
  for (const auto& c : cases) {
    FLP01 m{};
    m.clear();
    m.ProcessCode = c.code;
    m.Description = c.desc;
    m.AccCode = c.account;
    EXPECT_EQ(mixRowComplete(m), c.complete) << c.code << "/" << c.desc << "/" << c.account;
  }
}

TEST_F(TreatmentMixesTest, TheTotalIsTheSumOfTheLinesAndIsStoredWhole) {
  addLine("INTAKE", "DIP", "3", "37.20");
  addLine("INTAKE", "VAC", "2", "10.00");
  addMix("EMPTY", "Empty");
  Number total;
  ASSERT_TRUE(mixTotalCost(session, "INTAKE", total));
  EXPECT_EQ(total.toString(2), "47.20");
  // A mix with no lines still succeeds, with a total of 0.00.
  ASSERT_TRUE(mixTotalCost(session, "EMPTY", total));
  EXPECT_EQ(total.toString(2), "0.00");
  EXPECT_TRUE(storeMixCost(session, "INTAKE", num("47.20")).isPosted());
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "47.20");

  // Another writer holds the file: nothing changes.
  {
    Session other;
    other.dataDir = session.dataDir;
    auto& held = other.access<FLP01>();
    ASSERT_EQ(held.useFile(), Level::Benign);
    // The other session's open transaction on the mix file keeps storeMixCost from posting until
    // it ends with this block.
    Transaction hold(held.database());
    ASSERT_TRUE(hold.began());
    EXPECT_FALSE(storeMixCost(session, "INTAKE", num("99.00")).isPosted());
  }
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "47.20");
}

} // namespace
