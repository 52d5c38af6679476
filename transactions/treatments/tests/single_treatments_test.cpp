/*
 * Checks the single-treatment posting from end to end: the debit's rounding, a posted row that is
 * changed and then deleted, with the animal's vet costs following each step, and the refusals of
 * an incomplete or early row with the message each one shows in either language. It also checks
 * the correction of vet costs that disagree with the lines, and that a sync or a post whose read
 * or write fails leaves the stored figures as they were.
 */
#include "transactions/treatments/single_treatments.h"

#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/tests/field_taken_away.h"
#include "transactions/treatments/tests/single_treatments_fixture.h"

using namespace ptl;
using namespace ptl::test::single_treatments;

namespace {

// Each case traced: 2.5 × 12.00 = 30.00; 0.33 × 3.03 = 0.9999, which gives 1.00; 1.5 × 0.03 =
// 0.045, which gives 0.05; a zero unit cost gives 0.00.
TEST(TreatmentDebit, IsDosageTimesUnitCostToTwoPlaces) {
  struct Case {
    const char *dosage, *unitCost, *debit;
  } cases[] = {{"2.5", "12.00", "30.00"},
               {"0.33", "3.03", "1.00"}, // 0.9999
               {"1.5", "0.03", "0.05"},  // 0.045 rounds half away from zero
               {"3", "0", "0.00"}};
  for (const Case& c : cases)
    EXPECT_EQ(treatmentDebit(num(c.dosage), num(c.unitCost)), num(c.debit)) << c.dosage;
}

TEST_F(SingleTreatmentTest, ATreatmentIsPostedWithItsDebitAndRaisesTheVetCosts) {
  addAnimal("A1", "10");
  addMixLine("A1", "10");
  // Vet costs start at 10, the mix line's share. Position 0 posts a new row, while the change
  // below passes the position this post returned.
  RowResult r = postTreatmentRow(session, {"A1", 0, kBought + 3, "VET", "DIP", num("2.5")});
  ASSERT_EQ(r.posting.outcome, PostingResult::Outcome::Posted);
  std::vector<FLT10> got = singles("A1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Debit, num("30.00"));
  EXPECT_EQ(got[0].Dosage, num("2.5"));
  EXPECT_EQ(got[0].AccountCode.str(), "VET");
  EXPECT_EQ(got[0].CampCode.str(), "C1");
  // A single treatment sits under no document, unlike the mix's document 7.
  EXPECT_EQ(got[0].DocumentNumber, 0u);
  // 10 from the mix plus the 30.00 debit.
  EXPECT_EQ(vetCosts("A1"), num("40.00"));

  // Changed to a dosage of 1: the costs move by the difference.
  r = postTreatmentRow(session, {"A1", r.position, kBought + 3, "VET", "DIP", num("1")});
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Posted);
  EXPECT_EQ(singles("A1").size(), 1u);
  // The 30.00 debit is replaced by 12.00: 40 − 30 + 12 = 22.
  EXPECT_EQ(vetCosts("A1"), num("22.00"));

  // Deleting it leaves the mix's share.
  EXPECT_TRUE(deleteTreatmentLine(session, r.position).isPosted());
  EXPECT_TRUE(singles("A1").empty());
  // 22 − 12 = 10, the mix line's share alone.
  EXPECT_EQ(vetCosts("A1"), num("10.00"));
}

TEST_F(SingleTreatmentTest, AnIncompleteOrEarlyRowIsNotWritten) {
  addAnimal("A1");
  struct Case {
    LONG date;
    const char* account;
    const char* treatment;
    const char* dosage;
    const char* message;
    // Language 1 unless a case gives 2, which expects the second language's text.
    SHORT language = 1;
  } cases[] = {
      // What the row lacks, named as the list heads its cell.
      {0, "VET", "DIP", "1", "Date: type a date."},
      {0, "VET", "DIP", "1", "Datum: tik 'n datum.", 2},
      {kBought + 1, "", "DIP", "1", "Account: it cannot be blank."},
      {kBought + 1, "VET", "DIP", "0", "Dosage: type a value above 0."},
      {kBought + 1, "VET", "DIP", "0", "Dosis: tik 'n waarde groter as 0.", 2},
      {kBought + 1, "VET", "DIP", "-3", "Dosage: -3 cannot be below 0."},
      {kBought + 1, "VET", "", "1", "Treatment: it cannot be blank."},
      {kBought + 1, "VAT", "DIP", "1",
       "Account: \"VAT\" is not on file.|Choose one from the list."},
      {kBought + 1, "VET", "DUP", "1",
       "Treatment: \"DUP\" is not on file.|Choose one from the list."},
      {kBought - 1, "VET", "DIP", "1",
       "Transaction before animal purchase date!|Transaction cancelled for A1"},
      // A unit cost stored below 0 before set-up refused one.
      {kBought + 1, "VET", "OLD", "1", "Unit cost of treatment OLD: -10 cannot be below 0."},
      {kBought + 1, "VET", "OLD", "1",
       "Eenheidskoste van behandeling OLD: -10 kan nie onder 0 wees nie.", 2},
  };
  // OLD is written straight to the file with a unit cost of −10, so only the posting's own check
  // can refuse it.
  auto& v = session.access<FLV01>();
  v.record.clear();
  v.record.TreatmentCode = "OLD";
  v.record.TreatDesc = "Old";
  v.record.Cost = -100.0;
  v.record.Units = 10.0f;
  v.record.UnitCost = num("-10.00");
  ASSERT_EQ(v.insert(), Level::Benign);
  for (const Case& c : cases) {
    port.shown.clear();
    tellUserLanguage(c.language);
    RowResult r =
        postTreatmentRow(session, {"A1", 0, c.date, c.account, c.treatment, num(c.dosage)});
    // Put back at once so the next case and the checks below run in language 1.
    tellUserLanguage(1);
    EXPECT_NE(r.posting.outcome, PostingResult::Outcome::Posted) << c.message;
    // The list shows the result the posting returned; the date check told its own.
    showPostingResult(session.userPort(), r.posting);
    // Exactly one message per case, so no refusal is told twice.
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.message);
  }
  // After every case, no line was written and the vet costs are still 0.
  EXPECT_TRUE(singles("A1").empty());
  EXPECT_EQ(vetCosts("A1"), num("0"));
}

TEST_F(SingleTreatmentTest, VetCostsThatDisagreeWithTheLinesAreCorrected) {
  addAnimal("A1", "99");
  addMixLine("A1", "12.5");
  addAnimal("A2", "0");
  // A1's costs of 99 disagree with its one mix line of 12.5 and are set to it. A2, with costs 0
  // and no lines, already agrees, and an animal not on file gives Notify.
  VetCostSync s = syncVetCosts(session, "A1");
  EXPECT_EQ(s.level, Level::Benign);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.total, num("12.5"));
  EXPECT_EQ(vetCosts("A1"), num("12.50"));
  EXPECT_FALSE(syncVetCosts(session, "A1").changed);
  EXPECT_FALSE(syncVetCosts(session, "A2").changed);
  EXPECT_EQ(syncVetCosts(session, "NONE").level, Level::Notify);
}

// A sync that cannot read the animal's lines changes nothing and tells nothing itself: its result
// carries the store's error for the window to show.
TEST_F(SingleTreatmentTest, ASyncThatCannotReadTheLinesReturnsTheStoresError) {
  addAnimal("A1", "99");
  addMixLine("A1", "12.5");
  port.shown.clear();
  VetCostSync s;
  {
    // Debit is gone only inside this block, so the later sync reads the lines in full.
    test::FieldTakenAway gone(session.manager(FLT10::desc()), "Debit");
    s = syncVetCosts(session, "A1");
  }
  EXPECT_EQ(s.level, Level::Program);
  EXPECT_FALSE(s.changed);
  EXPECT_EQ(s.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_NE(s.posting.message.find("Debit"), std::string::npos) << s.posting.message;
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
  // The stored 99 is untouched by the failed sync.
  EXPECT_EQ(vetCosts("A1"), num("99.00"));
  // Once the lines can be read the costs follow them.
  EXPECT_TRUE(syncVetCosts(session, "A1").changed);
  EXPECT_EQ(vetCosts("A1"), num("12.50"));
}

TEST_F(SingleTreatmentTest, AFailedWriteLeavesNoLineBehind) {
  addAnimal("A1");
  port.shown.clear();
  auto& a = session.access<FLA01>();
  // Every update of the animal file is refused, so raising the vet costs fails and the line posted
  // with it must not remain.
  test::FailWrites failAnimals(a.table(), {.write = test::Write::Update, .text = "disk is full"});
  RowResult r = postTreatmentRow(session, {"A1", 0, kBought + 3, "VET", "DIP", num("2")});
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_TRUE(singles("A1").empty());
  showPostingResult(session.userPort(), r.posting); // as the list does
  // The error is told once.
  EXPECT_EQ(port.shown.size(), 1u);
}

} // namespace
