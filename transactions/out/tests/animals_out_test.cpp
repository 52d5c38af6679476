/*
 * Tests for booking a sales group of animals out (sold, left herd or slaughtered), changing it,
 * deleting it or its earlier transactions, and moving it back for grading. Each test builds
 * animals through the fixture, posts with postAnimalsOut, then reads back the animals (FLA01),
 * their lines (FLT10), the sale document (FLT01) and the group record (FLS10). A change or delete
 * first tags the group's animals with tagSalesGroupAnimals, as the form does when it opens.
 * BooksChecked checks that the books agree once each test ends, so tests that insert raw records
 * also adjust the animal totals by hand.
 */
#include "transactions/out/animals_out.h"

#include "data/tests/data_set_test.h"
#include "platform/records/cursor.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/out/grading.h"
#include "transactions/posting/retagging.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/feeding/tests/feeding_fixture.h"

#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// Every scenario posts into this one sales group; the group() and outLines() helpers read only
// this group.
constexpr LONG kGroup = 1;

// Whatever a scenario posts, the books must still agree.
class AnimalsOutTest : public test::BooksChecked<test::DataFolderTest> {
protected:
  // The base SetUp runs first so the data folder exists before the session that opens it.
  void SetUp() override {
    test::BooksChecked<test::DataFolderTest>::SetUp();
    s = newSession();
  }

  // An animal in camp C1 bought on 1 March, weighing `lastMass` now, tagged unless told; the
  // first of a data set brings the sales account.
  void animal(const char* code, const char* lastMass, BYTE checked = 1) {
    // The sales account S1 is added only while no FLA10 record exists, so several animals in one
    // scenario do not add it twice.
    if (recordsOf(*s, FLA10::desc()) == 0)
      addFeedAccount(*s, "S1", "Sales");
    addAnimal(*s, code, "C1", march(1), lastMass);
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    // LastMass is set after addAnimal: it is the mass the list and the split by mass use.
    a.record.LastMass = num(lastMass);
    a.record.Checked = checked;
    ASSERT_EQ(a.update(), Level::Benign);
    // Every animal starts with 10.00 of income, so an out credit shows as 10.00 plus the credit in
    // AnimalIncome.
    bookEarlier(*s, code, kTrAdditionalCredit, march(1), "0", "10.00"); // the sale adds to it
  }

  // The group out on 20 March as `outType`, for client CL1 on account S1.
  static AnimalsOutInput outAs(BYTE outType) {
    AnimalsOutInput in;
    in.group.clear();
    in.group.SalesGroup = kGroup;
    in.group.OutDate = march(20);
    in.group.OutType = outType;
    in.group.ClientsCode = "CL1";
    in.group.AccCode = "S1";
    return in;
  }

  // PricePer 1 prices the whole group; split 1 shares it by mass and split 2 by number of animals,
  // as the cases below use them.
  static AnimalsOutInput sold(const char* price, BYTE split) {
    AnimalsOutInput in = outAs(kOutSold);
    in.group.PricePer = 1;
    in.group.PriceSplit = split;
    in.group.SalesIncome = num(price);
    return in;
  }

  // The input of a change of the group as it was saved.
  AnimalsOutInput changeOf(const AnimalsOutInput& first) {
    AnimalsOutInput in = first;
    in.mode = PostingMode::Change;
    in.group = group();
    in.typeAtOpen = in.group.OutType;
    return in;
  }

  // Reads through the table rather than the access buffer so the fixture's buffer is left alone; a
  // group not on file comes back cleared, with every field zero.
  FLS10 group() {
    auto& g = s->access<FLS10>();
    g.useFile();
    FLS10 rec;
    rec.clear();
    rec.SalesGroup = kGroup;
    if (!g.table().fetch(FLS10::SalesGroupKey, &rec))
      rec.clear();
    return rec;
  }

  // The animal's lines of the group.
  std::vector<FLT10> outLines(const char* code) {
    // Only the lines carrying this group's number, so an animal's purchase and weighing lines are
    // left out.
    return storedLines(*s, code, [](const FLT10& line) { return line.SalesGroup == kGroup; });
  }

  // Inserts a document as is: no animal total changes with it, so a test that adds one must adjust
  // FLA01 itself to keep the books agreeing.
  void addDocument(ULONG number, BYTE trCode, ULONG salesGroup, const char* debit = "0",
                   const char* credit = "0") {
    auto& d = s->access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    d.record.TrCode = trCode;
    d.record.TrDate = march(20);
    d.record.TrDebit = num(debit);
    d.record.TrCredit = num(credit);
    d.record.SalesGroup = salesGroup;
    ASSERT_EQ(d.insert(), Level::Benign);
  }
  // Inserts one animal line as is, with no document or animal totals changed alongside it.
  void addLine(const char* code, LONG date, BYTE trCode, ULONG document, const char* debit,
               const char* credit, LONG salesGroup) {
    auto& t = s->access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.Date = date;
    t.record.TrCode = trCode;
    t.record.DocumentNumber = document;
    t.record.Debit = num(debit);
    t.record.Credit = num(credit);
    t.record.SalesGroup = salesGroup;
    ASSERT_EQ(t.insert(), Level::Benign);
  }

  // Replaced per case in the table-driven tests; helpers always work on the current one.
  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(AnimalsOutTest, AGroupPriceIsSplitByMassOrByNumberIntoTheLinesAndTheSaleDocument) {
  struct Case {
    const char* name;
    const char* price;
    BYTE split;
    const char* creditA1;
    const char* creditA2;
    const char* costPerAnimal;
  };
  // By mass over 300.60 and 200.60 kg: A1 gets 9000 × 300.60 / 501.20 = 5397.845, written 5397.85,
  // and A2 the rest, 3602.15. By number the document also holds the price per animal; by mass it
  // holds 0.
  const Case cases[] = {
      // The shares follow the masses and make the price: the last animal takes the remainder.
      {"by mass", "9000.00", 1, "5397.85", "3602.15", "0.00"},
      {"by number", "9000.00", 2, "4500.00", "4500.00", "4500.00"},
      // The cent that does not divide goes to the last animal: the shares make the price.
      {"by number, odd cent", "9000.01", 2, "4500.01", "4500.00", "4500.01"},
  };
  // Each case opens its own session, named for the case, and builds its animals again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = newSession(c.name);
    animal("A1", "300.60");
    animal("A2", "200.60");
    // Checked 0 leaves A3 untagged, so it must not be booked out, counted or priced.
    animal("A3", "400.00", 0); // not tagged: stays in the herd

    AnimalsOutResult r = postAnimalsOut(*s, sold(c.price, c.split));
    ASSERT_TRUE(r.anyBookedOut());
    EXPECT_EQ(r.bookedOut, 2);
    // 300.60 + 200.60 = 501.20 kg, held as whole kilograms: 501.
    EXPECT_EQ(r.totalMass, 501u);

    const char* credits[] = {c.creditA1, c.creditA2};
    const char* codes[] = {"A1", "A2"};
    for (int i = 0; i < 2; ++i) {
      std::vector<FLT10> lines = outLines(codes[i]);
      ASSERT_EQ(lines.size(), 1u) << codes[i];
      EXPECT_EQ(lines[0].TrCode, kTrSold);
      EXPECT_EQ(lines[0].Credit.value(), num(credits[i]));
      EXPECT_EQ(lines[0].Date, march(20));
      EXPECT_EQ(lines[0].DocumentNumber, r.documentNumber);
      EXPECT_EQ(lines[0].CampCode.str(), "C1");
      EXPECT_EQ(lines[0].AccountCode.str(), "S1");
      EXPECT_EQ(lines[0].Removable, 1);
      FLA01 a = animalOf(*s, codes[i]);
      // The sale adds the credit to the animal's earlier income of 10.00.
      EXPECT_EQ(a.AnimalIncome.value(), num("10.00") + num(credits[i]));
      EXPECT_EQ(a.Status, kOutOfHerd);
      EXPECT_EQ(a.OutDate, march(20));
      EXPECT_EQ(a.SalesGroup, static_cast<ULONG>(kGroup));
    }
    EXPECT_EQ(animalOf(*s, "A3").Status, kInHerd);
    EXPECT_TRUE(outLines("A3").empty());

    FLT01 d = documentOf(*s, r.documentNumber);
    EXPECT_EQ(d.TrCode, kTrSold);
    EXPECT_EQ(d.TrCredit.value(), num(c.price));
    EXPECT_EQ(d.NumberAnimals, 2);
    EXPECT_EQ(d.TotalMass, 501u);
    EXPECT_EQ(d.CostPerAnimal.value(), num(c.costPerAnimal));
    // The description, month and look-up date are derived from the group number and the out date
    // of 20 March.
    EXPECT_EQ(d.Description.str(), "2-Sold Outgroup#1");
    EXPECT_EQ(d.MonthDesc.str(), "2026-03");
    EXPECT_EQ(d.LookUpdate.str(), "20260320");
    EXPECT_EQ(d.SalesGroup, static_cast<ULONG>(kGroup));

    FLS10 g = group();
    EXPECT_EQ(g.SalesIncome.value(), num(c.price));
    EXPECT_EQ(g.NumberAnimals, 2);
    EXPECT_EQ(g.SoldMass, 501u);
    EXPECT_EQ(g.DocumentNumber, r.documentNumber);
    EXPECT_EQ(g.ClientsCode.str(), "CL1");
  }
}

TEST_F(AnimalsOutTest, LeftHerdAndSlaughteredBookLinesWithoutAmountOrDocument) {
  struct Case {
    const char* name;
    BYTE outType;
    BYTE trCode;
    BYTE status;
  };
  // A sale is the only out type with a price; leaving the herd ends the animal's stay, while
  // slaughter leaves it waiting for grading.
  const Case cases[] = {{"left herd", kOutLeftHerd, kTrLeftHerd, kOutOfHerd},
                        {"slaughtered", kOutSlaughtered, kTrSlaughtered, kAwaitingGrading}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = newSession(c.name);
    animal("A1", "300");
    AnimalsOutInput in = outAs(c.outType);
    in.group.OutCode = "D";
    AnimalsOutResult r = postAnimalsOut(*s, in);
    ASSERT_TRUE(r.anyBookedOut());
    std::vector<FLT10> lines = outLines("A1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].TrCode, c.trCode);
    EXPECT_TRUE(lines[0].Credit.isZero());
    EXPECT_EQ(lines[0].DocumentNumber, 0u);
    FLA01 a = animalOf(*s, "A1");
    EXPECT_EQ(a.Status, c.status);
    EXPECT_EQ(a.AnimalIncome.value(), num("10.00"));
    EXPECT_EQ(a.OutCode.str(), "D");
    // No sale document is written, and the group still counts its one animal with no income.
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
    EXPECT_EQ(group().NumberAnimals, 1);
    EXPECT_TRUE(group().SalesIncome.isZero());
  }
}

// Another user grades a slaughtered group while its form is open for a change: the income from
// grading the group then holds stays when the change is written.
TEST_F(AnimalsOutTest, ChangingASlaughteredGroupKeepsAGradingStoredMeanwhile) {
  animal("A1", "300");
  animal("A2", "200");
  const AnimalsOutInput in = outAs(kOutSlaughtered);
  ASSERT_TRUE(postAnimalsOut(*s, in).anyBookedOut());

  // The form opens on the group, ungraded.
  ASSERT_TRUE(tagSalesGroupAnimals(*s, kGroup).isPosted());
  // The change is built before the other session grades, so it carries the group's income of 0
  // from when it was read.
  AnimalsOutInput change = changeOf(in);
  change.group.ClientsCode = "CL2";

  auto other = newSession();
  // A1 is graded with grade A2 at 28.50 on 250.40 kg: 28.50 × 250.40 = 7136.40, which
  // storeGroupTotals writes into the group.
  GradingInput graded{"A1", march(21), "A2", num("28.50"), num("250.40"), "S1", {}, 0, 0};
  ASSERT_TRUE(gradeAnimal(*other, graded).posting);
  ASSERT_TRUE(storeGroupTotals(*other, kGroup).written);
  ASSERT_EQ(group().SalesIncome.toString(), "7136.40");

  ASSERT_TRUE(postAnimalsOut(*s, change).anyBookedOut());
  // The client from the change is written, but the group income stored by the grading is not
  // replaced by the 0 the change carried.
  EXPECT_EQ(group().SalesIncome.toString(), "7136.40");
  EXPECT_EQ(group().ClientsCode.str(), "CL2");
  FLA01 a1 = animalOf(*s, "A1");
  EXPECT_EQ(a1.SlaughterIncome.toString(), "7136.40");
  // 10.00 earlier income plus 7136.40 from the slaughter.
  EXPECT_EQ(a1.AnimalIncome.toString(), "7146.40");
  EXPECT_EQ(a1.Status, kAwaitingGrading);
}

// Two computers open the same group's form for a change; the second saves it with another client
// and price, and its form closing takes the tags off the animals now out; then the first saves.
// Refused as changed by another user (not "No animals selected!"), in the user's language, and
// nothing is written: the second's save stands.
TEST_F(AnimalsOutTest, AChangeOfAGroupSavedSinceTheFormOpenedIsRefusedAndWritesNothing) {
  animal("A1", "300");
  animal("A2", "200");
  const AnimalsOutInput in = sold("1000.00", 2);
  ASSERT_TRUE(postAnimalsOut(*s, in).anyBookedOut());
  auto other = newSession();
  ASSERT_TRUE(tagSalesGroupAnimals(*s, kGroup).isPosted());
  AnimalsOutInput first = changeOf(in);
  // asOpened holds the group as the form read it; the post compares it with what is stored now, to
  // find a save made in the meantime.
  first.asOpened = first.group;
  ASSERT_TRUE(tagSalesGroupAnimals(*other, kGroup).isPosted());
  AnimalsOutInput second = first;
  second.group.ClientsCode = "CL2";
  second.group.SalesIncome = num("1200.00");
  // The second session saves first, with client CL2 and 1200.00, and then resets its counters.
  ASSERT_TRUE(postAnimalsOut(*other, second).anyBookedOut());
  ASSERT_TRUE(RESETCOUNTERS(*other));
  const FLS10 saved = group();
  const std::vector<FLT10> lines = outLines("A1");
  ASSERT_EQ(saved.SalesIncome.toString(), "1200.00");

  first.group.SalesIncome = num("1100.00");
  // Each language gets its own try, and English is set again right after each call so the
  // following checks do not depend on the language.
  for (int language : {kEnglish, kAfrikaans}) {
    setLanguage(language);
    const AnimalsOutResult r = postAnimalsOut(*s, first);
    setLanguage(kEnglish);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.posting.message,
              language == kEnglish
                  ? "This record was changed by another window or user since it was read, so "
                    "your changes were not saved.|Open the form again and make your changes again."
                  : "Hierdie rekord is deur 'n ander venster of gebruiker verander nadat dit "
                    "gelees is, dus is u veranderinge nie gestoor nie.|Maak die vorm weer oop en "
                    "maak u veranderinge weer.");
    EXPECT_EQ(r.bookedOut, 0);
  }
  const FLS10 now = group();
  // The group and A1's lines are compared field by field with the second session's save: nothing
  // of the refused change reaches the files.
  EXPECT_TRUE(sameFields(FLS10::desc(), &saved, &now));
  const std::vector<FLT10> after = outLines("A1");
  ASSERT_EQ(after.size(), lines.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_TRUE(sameFields(FLT10::desc(), &after[i], &lines[i])) << i;

  // Opened again, the change goes through.
  ASSERT_TRUE(tagSalesGroupAnimals(*s, kGroup).isPosted());
  // A new change read after the second save carries CL2, and its asOpened matches what is stored,
  // so the price of 1100.00 is written.
  AnimalsOutInput again = changeOf(in);
  again.asOpened = again.group;
  again.group.SalesIncome = num("1100.00");
  ASSERT_TRUE(postAnimalsOut(*s, again).anyBookedOut());
  EXPECT_EQ(group().SalesIncome.toString(), "1100.00");
  EXPECT_EQ(group().ClientsCode.str(), "CL2");
}

// A change books a graded animal out again (graded on the out day, no line of it follows): only
// its out line's credit is posted anew, and it keeps its grading and its slaughter income.
TEST_F(AnimalsOutTest, AChangeKeepsTheGradingOfAnAnimalItBooksOutAgain) {
  animal("A1", "300");
  const AnimalsOutInput in = outAs(kOutSlaughtered);
  ASSERT_TRUE(postAnimalsOut(*s, in).anyBookedOut());
  // Graded on the out day itself, so the grading line does not fall after the out date and the
  // animal can be booked out again.
  GradingInput graded{"A1", march(20), "A2", num("28.50"), num("250.40"), "S1", {}, 0, 0};
  ASSERT_TRUE(gradeAnimal(*s, graded).posting);

  ASSERT_TRUE(tagSalesGroupAnimals(*s, kGroup).isPosted());
  AnimalsOutInput change = changeOf(in);
  change.group.ClientsCode = "CL2";
  const AnimalsOutResult changed = postAnimalsOut(*s, change);
  // The re-posting keeps the grade, unit price, slaughter mass and slaughter income and the status
  // waiting for grading; only the client changed.
  ASSERT_EQ(changed.bookedOut, 1);
  const FLA01 a1 = animalOf(*s, "A1");
  EXPECT_EQ(a1.GradeCode.str(), "A2");
  EXPECT_EQ(a1.SalesUnitPrice.toString(), "28.50");
  EXPECT_EQ(a1.SlaughterMass.toString(), "250.40");
  EXPECT_EQ(a1.SlaughterIncome.toString(), "7136.40");
  EXPECT_EQ(a1.AnimalIncome.toString(), "7146.40");
  EXPECT_EQ(a1.Status, kAwaitingGrading);
}

TEST_F(AnimalsOutTest, WhatTheFormMustCorrectIsRefusedBeforeAnythingIsWritten) {
  animal("A1", "300");
  struct Case {
    const char* name;
    std::function<void(FLS10&)> change;
    AnimalsOutField field;
    const char* message; // names the field
  };
  // Each case takes a valid sale of 100.00 and breaks one field; the result names that field for
  // the form and gives a message that begins with the field's label.
  const Case cases[] = {
      {"no out date", [](FLS10& g) { g.OutDate = 0; }, AnimalsOutField::OutDate,
       "Date: type a date."},
      {"no out type", [](FLS10& g) { g.OutType = 0; }, AnimalsOutField::OutType,
       "Out Type: choose one."},
      {"left herd without a reason",
       [](FLS10& g) {
         g.OutType = kOutLeftHerd;
         g.OutCode = "";
       },
       AnimalsOutField::OutCode, "Out reason: it cannot be blank."},
      {"sold without a client", [](FLS10& g) { g.ClientsCode = ""; }, AnimalsOutField::Client,
       "Out client: it cannot be blank."},
      {"sold without an account", [](FLS10& g) { g.AccCode = ""; }, AnimalsOutField::Account,
       "Account: it cannot be blank."},
      {"sold to an account not on file", [](FLS10& g) { g.AccCode = "S9"; },
       AnimalsOutField::Account, "Account: \"S9\" is not on file.|Choose one from the list."},
      {"left herd to an account not on file",
       [](FLS10& g) {
         g.OutType = kOutLeftHerd;
         g.OutCode = "D";
         g.AccCode = "S9";
       },
       AnimalsOutField::Account, "Account: \"S9\" is not on file.|Choose one from the list."},
      {"a group price of 0", [](FLS10& g) { g.SalesIncome = Number(0); }, AnimalsOutField::Price,
       "Price: type a value above 0."},
      {"no split", [](FLS10& g) { g.PriceSplit = 0; }, AnimalsOutField::PriceSplit,
       "Split price per: choose one."},
      {"slaughtered without a client",
       [](FLS10& g) {
         g.OutType = kOutSlaughtered;
         g.ClientsCode = "";
       },
       AnimalsOutField::Client, "Out client: it cannot be blank."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimalsOutInput in = sold("100.00", 1);
    c.change(in.group);
    const AnimalsOutResult r = postAnimalsOut(*s, in);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(r.posting.message, c.message);
  }
  // Refusals come back in the result; none is shown to the user by the posting.
  EXPECT_TRUE(port.shown.empty());
  setLanguage(2);
  // With the language set to 2 the blank-client refusal comes back in Afrikaans.
  AnimalsOutInput noClient = sold("100.00", 1);
  noClient.group.ClientsCode = "";
  EXPECT_EQ(postAnimalsOut(*s, noClient).posting.message, "Kliënt: dit mag nie leeg wees nie.");
  setLanguage(1);

  // No animal listed: refused with its text, in the user's language, for the window to tell.
  ASSERT_TRUE(tagSalesGroupAnimals(*s, 0).isPosted());
  const AnimalsOutResult english = postAnimalsOut(*s, sold("100.00", 1));
  setLanguage(2);
  const AnimalsOutResult afrikaans = postAnimalsOut(*s, sold("100.00", 1));
  for (const AnimalsOutResult* r : {&english, &afrikaans})
    EXPECT_EQ(r->posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(english.posting.message, "No animals selected!");
  EXPECT_EQ(afrikaans.posting.message, "Geen diere gekies!");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(outLines("A1").empty());
  // Neither refusal wrote a group record or a line.
  EXPECT_EQ(recordsOf(*s, FLS10::desc()), 0);
}

TEST_F(AnimalsOutTest, AnAnimalWithALineAfterTheOutDateIsPassedOver) {
  // Split by number or by mass, the price goes over the animals booked out: the one passed over
  // has no share of it, and the lines add up to the sale.
  for (BYTE split : {BYTE{2}, BYTE{1}}) {
    SCOPED_TRACE(int(split));
    s = newSession("split" + std::to_string(split));
    port.shown.clear();
    animal("A1", "300");
    animal("A2", "200");
    // A weighing after the out date of 20 March keeps A1 from leaving; one on the out date itself
    // does not stop A2.
    addWeighing(*s, "A1", march(21), "310"); // the day after the out date: refused
    addWeighing(*s, "A2", march(20), "210"); // on the out date: booked out
    AnimalsOutResult r = postAnimalsOut(*s, sold("1000.00", split));
    ASSERT_TRUE(r.anyBookedOut());
    // The refused codes and the text naming them come back in the result, for the window to show
    // once.
    EXPECT_EQ(r.refused, std::vector<std::string>{"A1"});
    EXPECT_EQ(r.bookedOut, 1);
    // The animal passed over comes back for the window to tell with the result.
    EXPECT_EQ(r.passedOver.text(),
              "Transactions posted after 20/3/2026, animal can not be moved out - 1 animal: A1.");
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(animalOf(*s, "A1").Status, kInHerd);
    EXPECT_TRUE(outLines("A1").empty());
    ASSERT_EQ(outLines("A2").size(), 1u);
    EXPECT_EQ(outLines("A2")[0].Credit.value(), num("1000.00"));
    EXPECT_EQ(documentOf(*s, r.documentNumber).TrCredit.value(), num("1000.00"));
    // The sold mass is the mass of the animals sold.
    EXPECT_EQ(documentOf(*s, r.documentNumber).TotalMass, 200u);
    EXPECT_EQ(group().SoldMass, 200u);
    EXPECT_EQ(group().SalesIncome.value(), num("1000.00"));
    EXPECT_EQ(group().NumberAnimals, 1);
  }

  // Every animal refused: nothing is written and the group is not saved. (A2 is out in group 1:
  // the form lists the animals in the herd.)
  addWeighing(*s, "A2", march(25), "220");
  AnimalsOutInput again = sold("1000.00", 2);
  again.group.SalesGroup = 2;
  // Only A1 is listed for group 2, and its line of 21 March falls after the out date of 20 March,
  // so every animal is passed over.
  again.animals = std::vector<std::string>{"A1"};
  AnimalsOutResult none = postAnimalsOut(*s, again);
  EXPECT_FALSE(none.anyBookedOut());
  // Passing over every animal is not a refusal: the posting succeeds and books nothing.
  EXPECT_TRUE(none.posting) << none.posting.message;
  // Group 2 is not written; the one group record left is group 1.
  EXPECT_EQ(recordsOf(*s, FLS10::desc()), 1);
}

TEST_F(AnimalsOutTest, APricePerAnimalIsAskedAndACancelOnAChangeKeepsTheOldCredit) {
  animal("A1", "300");
  animal("A2", "200");
  std::map<std::string, Number> prices{{"A1", num("1200.50")}, {"A2", num("800.25")}};
  std::vector<std::string> asked;
  // PricePer 2 prices animal by animal, so the group's price and split are left at 0 and askPrice
  // answers for each animal.
  AnimalsOutInput in = sold("0", 0);
  in.group.PricePer = 2;
  // The lambda reads prices by reference, so refilling the map below changes the answers the
  // change gets.
  in.askPrice = [&](const std::string& code) {
    asked.push_back(code);
    return prices[code];
  };
  AnimalsOutResult r = postAnimalsOut(*s, in);
  ASSERT_TRUE(r.anyBookedOut());
  EXPECT_EQ(asked, (std::vector<std::string>{"A1", "A2"}));
  // 1200.50 + 800.25 = 2000.75, which becomes the sale document's credit.
  EXPECT_EQ(r.income, num("2000.75"));
  EXPECT_EQ(documentOf(*s, r.documentNumber).TrCredit.value(), num("2000.75"));

  // Changed: A1 cancelled keeps 1 200.50, A2 gets a new price.
  AnimalsOutInput change = changeOf(in);
  // An answer of 0 for A1 counts as cancelling its question: its old credit of 1200.50 stays, and
  // A2 takes 900.00.
  prices = {{"A1", Number(0)}, {"A2", num("900.00")}};
  AnimalsOutResult again = postAnimalsOut(*s, change);
  ASSERT_TRUE(again.anyBookedOut());
  EXPECT_EQ(again.documentNumber, r.documentNumber);
  EXPECT_EQ(outLines("A1").size(), 1u);
  EXPECT_EQ(outLines("A1")[0].Credit.value(), num("1200.50"));
  EXPECT_EQ(outLines("A2")[0].Credit.value(), num("900.00"));
  EXPECT_EQ(animalOf(*s, "A1").AnimalIncome.value(), num("1210.50"));
  EXPECT_EQ(animalOf(*s, "A2").AnimalIncome.value(), num("910.00"));
  // 1200.50 kept for A1 plus 900.00 for A2 gives 2100.50, and A1's income is 10.00 + 1200.50 =
  // 1210.50.
  EXPECT_EQ(group().SalesIncome.value(), num("2100.50"));
  // The change posts again on the same sale document instead of writing a second one.
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 1);
}

// Only the animals booked out are asked their price; those passed over are told with the result.
TEST_F(AnimalsOutTest, APriceIsAskedOnlyForTheAnimalsBookedOut) {
  animal("A1", "300");
  animal("A2", "200");
  animal("A3", "100");
  // A2's weighing after the out date passes it over, so it is never asked; the question runs only
  // for A1 and then A3.
  addWeighing(*s, "A2", march(21), "210"); // passed over, between two questions
  AnimalsOutInput in = sold("0", 0);
  in.group.PricePer = 2;
  std::vector<std::string> asked;
  in.askPrice = [&](const std::string& code) {
    asked.push_back(code);
    return num("500.00");
  };
  const AnimalsOutResult r = postAnimalsOut(*s, in);
  ASSERT_TRUE(r.anyBookedOut());
  EXPECT_EQ(asked, (std::vector<std::string>{"A1", "A3"}));
  EXPECT_EQ(r.passedOver.text(),
            "Transactions posted after 20/3/2026, animal can not be moved out - 1 animal: A2.");
  EXPECT_EQ(r.bookedOut, 2);
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(AnimalsOutTest, ChangingASoldGroupToLeftHerdTakesTheCreditsBackAndDropsTheDocument) {
  animal("A1", "300");
  animal("A2", "200");
  AnimalsOutInput first = sold("1000.00", 1);
  ASSERT_TRUE(postAnimalsOut(*s, first).anyBookedOut());
  ASSERT_EQ(recordsOf(*s, FLT01::desc()), 1);

  // Leaving the herd needs an out reason but no client, account or price, so those are blanked as
  // the form would blank them.
  AnimalsOutInput change = changeOf(first);
  change.group.OutType = kOutLeftHerd;
  change.group.OutCode = "D";
  change.group.ClientsCode = "";
  change.group.AccCode = "";
  change.group.PricePer = 0;
  change.group.PriceSplit = 0;
  AnimalsOutResult r = postAnimalsOut(*s, change);
  ASSERT_TRUE(r.anyBookedOut());
  for (const char* code : {"A1", "A2"}) {
    std::vector<FLT10> lines = outLines(code);
    ASSERT_EQ(lines.size(), 1u) << code;
    EXPECT_EQ(lines[0].TrCode, kTrLeftHerd);
    EXPECT_TRUE(lines[0].Credit.isZero());
    EXPECT_EQ(lines[0].DocumentNumber, 0u);
    EXPECT_EQ(animalOf(*s, code).AnimalIncome.value(), num("10.00")) << code;
  }
  // Each out credit is taken back from the income, leaving 10.00 per animal, and the sale document
  // is removed, so the group keeps no document number.
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  FLS10 g = group();
  EXPECT_EQ(g.OutType, kOutLeftHerd);
  EXPECT_TRUE(g.SalesIncome.isZero());
  EXPECT_EQ(g.DocumentNumber, 0u);
}

TEST_F(AnimalsOutTest, AFailedWriteLeavesEveryFileAsItWasAndIsReportedOnce) {
  animal("A1", "300");
  animal("A2", "200");
  auto& a = s->access<FLA01>();
  a.useFile();
  // Only the update of A2's animal record fails, and it fails with a disk-full message.
  test::FailWrites refuse(a.table(),
                          {.write = test::Write::Update, .field = "AnimalCode", .value = "A2"});
  AnimalsOutResult r = postAnimalsOut(*s, sold("1000.00", 1));
  // The failure comes back in the result with that message, and nothing is shown by the posting.
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_NE(r.posting.message.find("disk full"), std::string::npos) << r.posting.message;
  EXPECT_TRUE(port.shown.empty()); // the window tells it, once
  EXPECT_TRUE(outLines("A1").empty());
  // A1 is back in the herd with its old income, and no line, document or group is on file: every
  // write is undone.
  EXPECT_EQ(animalOf(*s, "A1").Status, kInHerd);
  EXPECT_EQ(animalOf(*s, "A1").AnimalIncome.value(), num("10.00"));
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_EQ(recordsOf(*s, FLS10::desc()), 0);
}

// The listed animals' mass becomes whole kilograms as every mass does, rounded half away from
// zero: 1,309.61 kg is sold as 1,310, in the list's total, the sale document and the group.
TEST_F(AnimalsOutTest, TheSoldMassIsTheListedMassRoundedToWholeKilograms) {
  animal("A1", "654.80");
  animal("A2", "654.81");
  // 654.80 + 654.81 = 1309.61 kg, which rounds up to 1310.
  EXPECT_EQ(listedAnimals(*s).totalMass, 1310u);
  AnimalsOutResult r = postAnimalsOut(*s, sold("9000.00", 1));
  ASSERT_TRUE(r.anyBookedOut());
  EXPECT_EQ(r.totalMass, 1310u);
  EXPECT_EQ(documentOf(*s, r.documentNumber).TotalMass, 1310u);
  EXPECT_EQ(group().SoldMass, 1310u);
  // 1309.49 rounds down to 1309, and a negative mass gives 0.
  EXPECT_EQ(wholeKilograms(num("1309.49")), 1309u);
  EXPECT_EQ(wholeKilograms(num("-3")), 0u);
}

TEST_F(AnimalsOutTest, TheFormStartsWithNoTagsForANewGroupAndTheGroupsAnimalsForAChange) {
  animal("A1", "300");
  animal("A2", "200");
  animal("A3", "100", 0);
  ASSERT_TRUE(postAnimalsOut(*s, sold("1000.00", 1)).anyBookedOut());
  // Another animal tagged meanwhile.
  ASSERT_TRUE(tagSalesGroupAnimals(*s, 0).isPosted());
  EXPECT_EQ(listedAnimals(*s).count(), 0);
  // Tagging with the group's number lists its two animals in code order, with 300 + 200 = 500 kg;
  // the untagged A3 is not tagged by this.
  ASSERT_TRUE(tagSalesGroupAnimals(*s, kGroup).isPosted());
  ListedAnimals listed = listedAnimals(*s);
  ASSERT_EQ(listed.count(), 2);
  EXPECT_EQ(listed.animals[0].code, "A1");
  EXPECT_EQ(listed.animals[1].code, "A2");
  EXPECT_EQ(listed.totalMass, 500u);
  EXPECT_EQ(animalOf(*s, "A3").Checked, 0);
}

TEST_F(AnimalsOutTest, DeletingAGroupPutsItsAnimalsBackAndRemovesItsPostingsButItsWeighings) {
  animal("A1", "300");
  animal("A2", "200");
  AnimalsOutResult r = postAnimalsOut(*s, sold("1000.00", 1));
  ASSERT_TRUE(r.anyBookedOut());
  // An additional debit and an interest charge booked on the group, and a weighing on its date.
  addDocument(50, kTrAdditionalDebit, kGroup, "25.00");
  addLine("A1", march(20), kTrAdditionalDebit, 50, "25.00", "0", kGroup);
  {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "A1";
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.AnimalOtherCosts = num("25.00");
    // The 7.00 interest goes on the animal along with its document and line below, so the books
    // agree before the delete.
    a.record.AnimalInterest = num("7.00");
    ASSERT_EQ(a.update(), Level::Benign);
  }
  addDocument(51, kTrInterest, kGroup, "7.00");
  addLine("A1", march(20), kTrInterest, 51, "7.00", "0", kGroup);
  // A weighing line carrying the group's number; the delete must keep it.
  addLine("A2", march(20), kTrWeighing, 0, "0", "0", kGroup);

  ASSERT_TRUE(deleteSalesGroup(*s, kGroup).posting.isPosted());
  for (const char* code : {"A1", "A2"}) {
    FLA01 a = animalOf(*s, code);
    EXPECT_EQ(a.Status, kInHerd) << code;
    EXPECT_EQ(a.Checked, 0) << code;
    EXPECT_EQ(a.SalesGroup, 0u) << code;
    EXPECT_EQ(a.OutDate, 0) << code;
    EXPECT_EQ(a.AnimalIncome.value(), num("10.00")) << code;
  }
  // The group's debit and interest come off A1 along with their documents.
  EXPECT_TRUE(animalOf(*s, "A1").AnimalOtherCosts.isZero());
  EXPECT_TRUE(animalOf(*s, "A1").AnimalInterest.isZero());
  EXPECT_TRUE(outLines("A1").empty());
  ASSERT_EQ(outLines("A2").size(), 1u);
  // Of A2's group lines only the weighing is left.
  EXPECT_EQ(outLines("A2")[0].TrCode, kTrWeighing);
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_EQ(recordsOf(*s, FLS10::desc()), 0);
}

// An animal of the group no longer on file: its sale line and its lines of the group's additional
// and interest documents go without it, each document's told once before the result; the animal
// still there is put back.
TEST_F(AnimalsOutTest, DeletingAGroupTellsOfAnAnimalNoLongerOnFile) {
  animal("A1", "300");
  animal("A2", "200");
  AnimalsOutResult r = postAnimalsOut(*s, sold("1000.00", 1));
  ASSERT_TRUE(r.anyBookedOut());
  addDocument(50, kTrAdditionalDebit, kGroup, "25.00");
  addLine("A2", march(20), kTrAdditionalDebit, 50, "25.00", "0", kGroup);
  addLine("A2", march(21), kTrAdditionalDebit, 50, "25.00", "0", kGroup);
  addDocument(51, kTrInterest, kGroup, "7.00");
  addLine("A2", march(22), kTrInterest, 51, "7.00", "0", kGroup);
  {
    auto& a = s->access<FLA01>();
    a.useFile();
    FLA01 gone;
    gone.clear();
    gone.AnimalCode = "A2";
    std::int64_t at = 0;
    // A2 is removed straight from the table, so its animal record is gone while the group's lines
    // and documents still name it.
    ASSERT_TRUE(a.table().fetch(FLA01::AnimalCodeKey, &gone, &at));
    ASSERT_TRUE(a.table().remove(at));
    // Its lines outside the group went with it (the books are checked when the test ends).
    auto& t = s->access<FLT10>();
    t.useFile();
    std::vector<std::int64_t> others;
    Cursor c(t.table(), FLT10::AnimDateKey);
    FLT10 line;
    DbResult read;
    // Positions are gathered during the scan and the lines are removed only after it ends.
    while (readNext(c, &line, read))
      if (line.AnimalCode.str() == "A2" && line.SalesGroup != kGroup)
        others.push_back(c.position());
    // read holds the scan's outcome, so a failed read does not pass as the end of the file.
    ASSERT_TRUE(read);
    for (std::int64_t p : others)
      ASSERT_TRUE(t.table().remove(p));
  }
  port.shown.clear();

  const DocumentDeleteResult deleted = deleteSalesGroup(*s, kGroup);
  ASSERT_TRUE(deleted.posting.isPosted()) << deleted.posting.message;
  const std::string sale = std::to_string(r.documentNumber);
  // One warning per document in order 50, 51, then the sale; the count of A2's lines in each
  // document sets the wording, "2 lines" or "its line".
  EXPECT_EQ(deleted.warnings,
            (std::vector<std::string>{
                "Animal A2 is not on file: its 2 lines of transaction 50 were deleted without it.",
                "Animal A2 is not on file: its line of transaction 51 was deleted without it.",
                "Animal A2 is not on file: its line of transaction " + sale +
                    " was deleted without it."}));
  EXPECT_TRUE(port.shown.empty()) << "the delete tells nothing itself";
  // A1, still on file, is put back in the herd, and all of the group's documents are gone.
  EXPECT_EQ(animalOf(*s, "A1").Status, kInHerd);
  EXPECT_TRUE(outLines("A1").empty());
  EXPECT_TRUE(outLines("A2").empty());
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
}

TEST_F(AnimalsOutTest, DeletingPreviousTransactionsLeavesTheSaleAndAGradedGroupStays) {
  animal("A1", "300");
  AnimalsOutResult r = postAnimalsOut(*s, sold("1000.00", 1));
  ASSERT_TRUE(r.anyBookedOut());
  addDocument(50, kTrAdditionalCredit, kGroup, "0", "40.00");
  addLine("A1", march(20), kTrAdditionalCredit, 50, "0", "40.00", kGroup);
  {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "A1";
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.AnimalIncome += num("40.00");
    ASSERT_EQ(a.update(), Level::Benign);
  }
  // Another group's document, which deleting this group's earlier transactions must not touch.
  addDocument(52, kTrAdditionalDebit, kGroup + 1); // another group's
  ASSERT_TRUE(deletePreviousTransactions(*s, kGroup).posting.isPosted());
  // The sale and document 52 remain; document 50 is gone, and documentOf gives a record numbered 0
  // for it.
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 2);
  EXPECT_EQ(documentOf(*s, 50).DocumentNumber, 0u);
  // The credit came off the income again: 10 + 1000 + 40 - 40.
  EXPECT_EQ(animalOf(*s, "A1").AnimalIncome.value(), num("1010.00"));

  auto& g = s->access<FLS10>();
  g.record.clear();
  g.record.SalesGroup = kGroup;
  ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
  // AnimOutCount 1 marks the group as graded, which makes the delete refuse it.
  g.record.AnimOutCount = 1;
  ASSERT_EQ(g.update(), Level::Benign);
  // A graded group is refused, as a refusal is told (no stop to ignore), in the user's language.
  const PostingResult graded = deleteSalesGroup(*s, kGroup).posting;
  EXPECT_EQ(graded.outcome, PostingResult::Outcome::Refused);
  // The refusal is a message in the result naming the group, not a stop the user could ignore.
  EXPECT_EQ(graded.message, "Sales group " + std::to_string(kGroup) +
                                " is graded and cannot be deleted.");
  tellUserLanguage(kAfrikaans);
  EXPECT_EQ(deleteSalesGroup(*s, kGroup).posting.message,
            "Verkoopgroep " + std::to_string(kGroup) + " is gegradeer en kan nie geskrap word nie.");
  tellUserLanguage(kEnglish);
  // The refused delete left A1 out of the herd.
  EXPECT_EQ(animalOf(*s, "A1").Status, kOutOfHerd);
}

TEST_F(AnimalsOutTest, MovingBackForGradingReturnsTheGroupsOutAnimalsToGrading) {
  animal("A1", "300");
  animal("A2", "200");
  const AnimalsOutInput in = outAs(kOutSlaughtered);
  ASSERT_TRUE(postAnimalsOut(*s, in).anyBookedOut());
  // Grading moved the group to history.
  for (const char* code : {"A1", "A2"}) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    // The animals are set out of the herd and the group's PricePer to 3, as the preceding comment
    // says grading leaves them.
    a.record.Status = kOutOfHerd;
    ASSERT_EQ(a.update(), Level::Benign);
  }
  auto& g = s->access<FLS10>();
  g.record.clear();
  g.record.SalesGroup = kGroup;
  ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
  g.record.PricePer = 3;
  ASSERT_EQ(g.update(), Level::Benign);

  ASSERT_TRUE(moveBackForGrading(*s, kGroup).isPosted());
  EXPECT_EQ(animalOf(*s, "A1").Status, kAwaitingGrading);
  EXPECT_EQ(animalOf(*s, "A2").Status, kAwaitingGrading);
  // Moving the group back puts both animals back to waiting for grading and clears the group's
  // PricePer to 0.
  EXPECT_EQ(group().PricePer, 0);
}
