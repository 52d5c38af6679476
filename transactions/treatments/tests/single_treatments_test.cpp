#include "transactions/treatments/single_treatments.h"

#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/windows/record_list.h"
#include "transactions/posting/posting_model.h"
#include "transactions/posting/tests/books_check.h"

#include <QLineEdit>

using namespace ptl;

namespace {

const LONG kBought = dateFromYmd(2025, 5, 10);

Number num(const char* text) {
  return *Number::parse(text);
}

class SingleTreatmentTest : public test::WindowTest<AnimalLinesBrowse> {
protected:
  // Whatever a scenario posted, the books must still agree.
  void TearDown() override {
    window.reset();
    ptl::test::expectBooksAgreeUnder(dir.path());
    test::WindowTest<AnimalLinesBrowse>::TearDown();
  }

  SingleTreatmentTest() : WindowTest("ptl-single-treat") {}

  void SetUp() override {
    WindowTest::SetUp();
    addAccount("VET", "Veterinary costs");
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = "DIP";
    v.record.TreatDesc = "Dip";
    v.record.Cost = 120.0;
    v.record.Units = 10.0f;
    v.record.UnitCost = num("12.00");
    ASSERT_EQ(v.insert(), Level::Benign);
  }

  void addAnimal(const char* code, const char* vetCosts = "0") {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseDate = kBought;
    a.record.CampCode = "C1";
    a.record.AnimalVetCosts = num(vetCosts);
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // A line of a treatment mix, as the mix posting writes it, under its document.
  void addMixLine(const char* animal, const char* debit) {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = animal;
    t.record.TrCode = kTrTreatment;
    t.record.Date = kBought + 1;
    t.record.DocumentNumber = 7;
    t.record.ProcessCode = "MIX";
    t.record.Debit = num(debit);
    ASSERT_EQ(t.insert(), Level::Benign);
    auto& d = session.access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = 7;
    const bool there = d.tryFetch(FLT01::DocumentNoKey) == Level::Benign;
    if (!there) {
      d.record.clear();
      d.record.DocumentNumber = 7;
      d.record.TrCode = kTrTreatmentMix;
      d.record.TrDate = kBought + 1;
    }
    d.record.TrDebit += num(debit);
    ASSERT_EQ(there ? d.update() : d.insert(), Level::Benign);
  }
  Number vetCosts(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
    return a.record.AnimalVetCosts;
  }
  std::vector<FLT10> singles(const char* code) {
    auto& t = session.access<FLT10>();
    EXPECT_EQ(t.useFile(), Level::Benign);
    FLT10 from;
    from.clear();
    from.AnimalCode = code;
    Cursor c(t.table(), FLT10::AnimDateKey);
    c.setRange(1, &from, &from);
    std::vector<FLT10> out;
    FLT10 line;
    while (c.next(&line))
      if (line.TrCode == kTrTreatment && line.ProcessCode.blank())
        out.push_back(line);
    return out;
  }
};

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
  RowResult r = postTreatmentRow(session, {"A1", 0, kBought + 3, "VET", "DIP", num("2.5")});
  ASSERT_EQ(r.outcome, RowOutcome::Posted);
  std::vector<FLT10> got = singles("A1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Debit, num("30.00"));
  EXPECT_EQ(got[0].Dosage, num("2.5"));
  EXPECT_EQ(got[0].AccountCode.str(), "VET");
  EXPECT_EQ(got[0].CampCode.str(), "C1");
  EXPECT_EQ(got[0].DocumentNumber, 0u);
  EXPECT_EQ(vetCosts("A1"), num("40.00"));

  // Changed to a dosage of 1: the costs move by the difference.
  r = postTreatmentRow(session, {"A1", r.position, kBought + 3, "VET", "DIP", num("1")});
  EXPECT_EQ(r.outcome, RowOutcome::Posted);
  EXPECT_EQ(singles("A1").size(), 1u);
  EXPECT_EQ(vetCosts("A1"), num("22.00"));

  // Deleting it leaves the mix's share.
  EXPECT_EQ(deleteTreatmentLine(session, r.position), Level::Benign);
  EXPECT_TRUE(singles("A1").empty());
  EXPECT_EQ(vetCosts("A1"), num("10.00"));
}

TEST_F(SingleTreatmentTest, AnIncompleteOrEarlyRowIsNotWritten) {
  addAnimal("A1");
  struct Case {
    LONG date;
    const char* account;
    const char* dosage;
    const char* message;
  } cases[] = {
      {0, "VET", "1", kNoDateAccountDosage},
      {kBought + 1, "", "1", kNoDateAccountDosage},
      {kBought + 1, "VET", "0", kNoDateAccountDosage},
      {kBought - 1, "VET", "1",
       "Transaction before animal purchase date!|Transaction cancelled for A1"},
  };
  for (const Case& c : cases) {
    port.shown.clear();
    RowResult r = postTreatmentRow(session, {"A1", 0, c.date, c.account, "DIP", num(c.dosage)});
    EXPECT_NE(r.outcome, RowOutcome::Posted) << c.message;
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.message);
  }
  EXPECT_TRUE(singles("A1").empty());
  EXPECT_EQ(vetCosts("A1"), num("0"));
}

TEST_F(SingleTreatmentTest, VetCostsThatDisagreeWithTheLinesAreCorrected) {
  addAnimal("A1", "99");
  addMixLine("A1", "12.5");
  addAnimal("A2", "0");
  VetCostSync s = syncVetCosts(session, "A1");
  EXPECT_EQ(s.level, Level::Benign);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.total, num("12.5"));
  EXPECT_EQ(vetCosts("A1"), num("12.50"));
  EXPECT_FALSE(syncVetCosts(session, "A1").changed);
  EXPECT_FALSE(syncVetCosts(session, "A2").changed);
  EXPECT_EQ(syncVetCosts(session, "NONE").level, Level::Notify);
}

TEST_F(SingleTreatmentTest, AFailedWriteLeavesNoLineBehind) {
  addAnimal("A1");
  port.shown.clear();
  auto& a = session.access<FLA01>();
  test::FailWrites failAnimals(a.table(), {.write = test::Write::Update, .text = "disk is full"});
  RowResult r = postTreatmentRow(session, {"A1", 0, kBought + 3, "VET", "DIP", num("2")});
  EXPECT_EQ(r.outcome, RowOutcome::Failed);
  EXPECT_TRUE(singles("A1").empty());
  // The error is told once.
  EXPECT_EQ(port.shown.size(), 1u);
}

TEST_F(SingleTreatmentTest, TheWindowPostsARowTypedInTheListAndKeepsTheTotals) {
  addAnimal("A1", "5"); // disagrees with its lines: corrected when shown
  addMixLine("A1", "10");
  addAnimal("B2", "7");
  addMixLine("B2", "7");
  AnimalLinesBrowse& w = open(makeAnimalTreatmentWindow(session));
  EXPECT_EQ(w.windowTitle(), "Veterinary treatments for A1");
  EXPECT_EQ(w.animalCode(), "A1");
  EXPECT_EQ(vetCosts("A1"), num("10.00"));
  auto* totalVet = w.findChild<QLineEdit*>("?LOC:TOTALVET");
  auto* totalCosts = w.findChild<QLineEdit*>("?LOC:TOTALCOSTS");
  ASSERT_TRUE(totalVet && totalCosts);
  EXPECT_EQ(totalVet->text(), "10.00");
  EXPECT_EQ(totalCosts->text(), "17.00");
  // The mix's line heads the list: it is not edited here.
  EXPECT_FALSE(w.findChild<QPushButton*>("?Change")->isEnabled());

  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 3).c_str(), "vet", "dip", "2.5"});
  std::vector<FLT10> got = singles("A1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Debit, num("30.00"));
  EXPECT_EQ(got[0].VetTreatCode.str(), "DIP");
  EXPECT_EQ(vetCosts("A1"), num("40.00"));
  EXPECT_EQ(totalVet->text(), "40.00");
  EXPECT_EQ(totalCosts->text(), "47.00");
  EXPECT_EQ(w.model()->rowCount(), 2);
  picture(w, "animal_treatments.png");

  // A row without a dosage is refused with the message and not written.
  port.shown.clear();
  w.insertRecord();
  typeRow({formatDate("@d17", kBought + 4).c_str(), "VET", "DIP", "0"}, Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, kNoDateAccountDosage);
  EXPECT_EQ(singles("A1").size(), 1u);
}

} // namespace
