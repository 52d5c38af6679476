#include "transactions/out/grading.h"

#include "data/tests/data_set_test.h"
#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/out/tests/grading_fixture.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/posting/tests/field_taken_away.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ptl;
using namespace ptl::test::grading;

namespace {

// Whatever a scenario posts, the books must still agree.
class GradingTest : public test::BooksChecked<test::DataFolderTest> {
protected:
  void SetUp() override {
    test::BooksChecked<test::DataFolderTest>::SetUp();
    s = newSession("data");
    addGradeRecord(*s, "A2", "Prime", "28.50");
    addSlaughteredGroup(*s, 7, may(10), "S1", 2);
    addSlaughtered(*s, "B1", 7, "C1", "100.00");
    addSlaughtered(*s, "B2", 7, "C2");
  }

  GradingInput input(const char* code, const char* mass, const char* price = "28.50",
                     LONG date = may(12)) {
    GradingInput in;
    in.animalCode = code;
    in.gradeDate = date;
    in.gradeCode = "A2";
    in.pricePerKg = num(price);
    in.slaughterMass = num(mass);
    in.accountCode = "S1";
    return in;
  }

  std::unique_ptr<Session> s;
};

TEST_F(GradingTest, SlaughterIncomeIsPriceTimesMassToTheCent) {
  struct Case {
    const char *price, *mass, *income;
  } cases[] = {
      {"28.50", "250.40", "7136.40"}, {"28.50", "260.00", "7410.00"},
      {"1.15", "0.50", "0.58"}, // 0.575: half away from zero
      {"0.01", "0.50", "0.01"}, // 0.005
      {"0.01", "0.49", "0.00"},       {"0.00", "300.00", "0.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(slaughterIncome(num(c.price), num(c.mass)), num(c.income))
        << c.price << " x " << c.mass;
}

TEST_F(GradingTest, ARowIsWrittenOnlyWithGradeMassAndADateFromTheOutDate) {
  struct Case {
    const char* grade;
    const char* mass;
    LONG date;
    bool valid;
  } cases[] = {
      {"A2", "250", may(10), true}, // on the out date itself
      {"A2", "250", may(11), true}, {"A2", "250", may(9), false}, {"A2", "250", 0, false},
      {"", "250", may(11), false},  {"A2", "0", may(11), false},
  };
  for (const Case& c : cases) {
    FLA01 row;
    row.clear();
    row.GradeCode = c.grade;
    row.SlaughterMass = num(c.mass);
    row.GradeDate = c.date;
    EXPECT_EQ(gradingRowValid(row, may(10)), c.valid) << c.grade << " " << c.mass << " " << c.date;
  }
}

TEST_F(GradingTest, GradingBooksTheIncomeAndRegradingReplacesIt) {
  GradingResult first = gradeAnimal(*s, input("B1", "250.40"));
  ASSERT_TRUE(first.posting);
  EXPECT_EQ(first.slaughterIncome, num("7136.40"));
  FLA01 a = animal(*s, "B1");
  EXPECT_EQ(a.GradeCode.str(), "A2");
  EXPECT_EQ(a.GradeDate, may(12));
  EXPECT_EQ(a.SalesUnitPrice.value(), num("28.50"));
  EXPECT_EQ(a.SlaughterMass.value(), num("250.40"));
  EXPECT_EQ(a.SlaughterIncome.value(), num("7136.40"));
  // The income it had before grading stays in its total.
  EXPECT_EQ(a.AnimalIncome.value(), num("7236.40"));
  auto lines = linesOf(*s, "B1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].TrCode, kTrSlaughterIncome);
  EXPECT_EQ(lines[0].SalesGroup, 7);
  EXPECT_EQ(lines[0].Date, may(12));
  EXPECT_EQ(lines[0].CampCode.str(), "C1");
  EXPECT_EQ(lines[0].AccountCode.str(), "S1");
  EXPECT_EQ(lines[0].Credit.value(), num("7136.40"));
  EXPECT_EQ(lines[0].Removable, 1);
  EXPECT_EQ(lines[0].DocumentNumber, 0u);

  // Regrading: the same line is rewritten and the total moves by the difference only.
  GradingResult second = gradeAnimal(*s, input("B1", "260.00", "28.50", may(13)));
  ASSERT_TRUE(second.posting);
  a = animal(*s, "B1");
  EXPECT_EQ(a.SlaughterIncome.value(), num("7410.00"));
  EXPECT_EQ(a.AnimalIncome.value(), num("7510.00"));
  lines = linesOf(*s, "B1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Credit.value(), num("7410.00"));
  EXPECT_EQ(lines[0].Date, may(13));
  // The other animal of the group is untouched.
  EXPECT_TRUE(linesOf(*s, "B2").empty());
  EXPECT_TRUE(animal(*s, "B2").AnimalIncome.value().isZero());
}

TEST_F(GradingTest, ClearingTakesTheSlaughterIncomeOutOfTheTotal) {
  struct Case {
    bool keepGrade;
    const char* grade;
    LONG date;
    const char* price;
  } cases[] = {
      {false, "", 0, "0"},            // the grading list's Delete: ungraded
      {true, "A2", may(12), "28.50"}, // Clear record: still filled
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(gradeAnimal(*s, input("B1", "250.40")).posting);
    ASSERT_TRUE(clearGrading(*s, "B1", c.keepGrade));
    FLA01 a = animal(*s, "B1");
    EXPECT_EQ(a.AnimalIncome.value(), num("100.00")) << c.keepGrade;
    EXPECT_TRUE(a.SlaughterIncome.value().isZero());
    EXPECT_TRUE(a.SlaughterMass.value().isZero());
    EXPECT_EQ(a.GradeCode.str(), c.grade);
    EXPECT_EQ(a.GradeDate, c.date);
    EXPECT_EQ(a.SalesUnitPrice.value(), num(c.price));
    EXPECT_TRUE(linesOf(*s, "B1").empty());
  }
  // An animal without a slaughter line is cleared all the same.
  EXPECT_TRUE(clearGrading(*s, "B2", false));
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(GradingTest, TheGroupFollowsItsGradedAnimalsAndMovesToHistoryWhole) {
  addSlaughteredGroup(*s, 8, may(10), "S1", 1);
  addSlaughtered(*s, "C9", 8);
  ASSERT_TRUE(gradeAnimal(*s, input("B1", "200")).posting);
  // Graded at a price of 0: it has a mass but no income, so it does not count as graded.
  ASSERT_TRUE(gradeAnimal(*s, input("B2", "300", "0")).posting);
  GroupGradingTotals t = groupGradingTotals(*s, 7);
  EXPECT_EQ(t.income, num("5700.00"));
  EXPECT_EQ(t.graded, 1);
  EXPECT_FALSE(mayMoveToHistoric(t.graded, salesGroup(*s, 7).NumberAnimals));

  EXPECT_TRUE(storeGroupTotals(*s, 7).written);
  EXPECT_EQ(salesGroup(*s, 7).SalesIncome.value(), num("5700.00"));
  EXPECT_EQ(salesGroup(*s, 7).AnimOutCount, 1);
  // Nothing to write while the stored income agrees.
  const GroupTotalsResult again = storeGroupTotals(*s, 7);
  EXPECT_TRUE(again.posting.isPosted());
  EXPECT_FALSE(again.written);

  ASSERT_TRUE(gradeAnimal(*s, input("B2", "300", "20.00")).posting);
  t = groupGradingTotals(*s, 7);
  EXPECT_EQ(t.income, num("11700.00"));
  EXPECT_EQ(t.graded, 2);
  EXPECT_TRUE(mayMoveToHistoric(t.graded, salesGroup(*s, 7).NumberAnimals));

  EXPECT_EQ(moveGroupToHistoric(*s, 7).animals, 2);
  EXPECT_EQ(animal(*s, "B1").Status, kOutOfHerd);
  EXPECT_EQ(animal(*s, "B2").Status, kOutOfHerd);
  EXPECT_EQ(salesGroup(*s, 7).PricePer, 3);
  // Another group awaiting grading stays.
  EXPECT_EQ(animal(*s, "C9").Status, kAwaitingGrading);
  EXPECT_EQ(salesGroup(*s, 8).PricePer, 1);
  // Historic animals no longer count in the group's grading.
  EXPECT_EQ(groupGradingTotals(*s, 7).graded, 0);
}

// Another user grades an animal of the group after this window read its list: the group takes the
// totals of its animals as they stand when it is written, that grading included.
TEST_F(GradingTest, TheGroupTakesItsAnimalsTotalsAsTheyStandWhenItIsWritten) {
  ASSERT_TRUE(gradeAnimal(*s, input("B1", "200")).posting);
  const GroupGradingTotals shown = groupGradingTotals(*s, 7);
  ASSERT_EQ(shown.income.toString(2), "5700.00");
  auto other = newSession("data");
  ASSERT_TRUE(gradeAnimal(*other, input("B2", "300", "20.00")).posting);

  EXPECT_TRUE(storeGroupTotals(*s, 7).written);
  EXPECT_EQ(salesGroup(*s, 7).SalesIncome.toString(), "11700.00");
  EXPECT_EQ(salesGroup(*s, 7).AnimOutCount, 2);
}

// Another user clears the grading of an animal after this window counted the group fully graded:
// the move finds it no longer so when it writes, and moves nothing.
TEST_F(GradingTest, AGroupNoLongerFullyGradedWhenItMovesIsNotMoved) {
  ASSERT_TRUE(gradeAnimal(*s, input("B1", "200")).posting);
  ASSERT_TRUE(gradeAnimal(*s, input("B2", "300")).posting);
  ASSERT_TRUE(mayMoveToHistoric(groupGradingTotals(*s, 7).graded, salesGroup(*s, 7).NumberAnimals));
  auto other = newSession("data");
  ASSERT_TRUE(clearGrading(*other, "B2", false));

  const GroupAnimalsResult notAllGraded = moveGroupToHistoric(*s, 7);
  EXPECT_EQ(notAllGraded.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(notAllGraded.posting.message, kNotAllGradedText);
  EXPECT_EQ(notAllGraded.animals, 0);
  EXPECT_EQ(animal(*s, "B1").Status, kAwaitingGrading);
  EXPECT_EQ(animal(*s, "B2").Status, kAwaitingGrading);
  EXPECT_EQ(salesGroup(*s, 7).PricePer, 1);
  EXPECT_TRUE(port.shown.empty()); // the window tells the user
  // In the user's language.
  tellUserLanguage(kAfrikaans);
  const GroupAnimalsResult inAfrikaans = moveGroupToHistoric(*s, 7);
  tellUserLanguage(kEnglish);
  EXPECT_EQ(inAfrikaans.posting.message,
            "Nie elke dier van die groep is gegradeer nie. Die groep is nie na geskiedenis geskuif "
            "nie.");

  // Graded again, the group moves.
  ASSERT_TRUE(gradeAnimal(*other, input("B2", "300")).posting);
  EXPECT_EQ(moveGroupToHistoric(*s, 7).animals, 2);
  EXPECT_EQ(animal(*s, "B2").Status, kOutOfHerd);
  EXPECT_EQ(salesGroup(*s, 7).PricePer, 3);
}

// Two computers grade from one group: the first reads the list, the second grades or changes
// what the first's row stands on, then the first saves its row. Refused as changed by another
// user, in the user's language, and nothing written: the second's work stands. Read again, the
// first's row goes through.
TEST_F(GradingTest, ARowSavedOverAnAnimalOrGroupChangedSinceItWasReadIsRefused) {
  struct Case {
    const char* what;
    bool animalChanged;
    std::function<void(Session&)> meanwhile;
  } cases[] = {
      {"the animal graded", true,
       [this](Session& o) { ASSERT_TRUE(gradeAnimal(o, input("B2", "300.00")).posting); }},
      {"the animal's grading cleared", true,
       [this](Session& o) { ASSERT_TRUE(clearGrading(o, "B2", false)); }},
      {"the group's account changed", false,
       [](Session& o) {
         auto& g = o.access<FLS10>();
         g.record = salesGroup(o, 7);
         g.record.AccCode = "S2";
         ASSERT_EQ(g.update(), Level::Benign);
       }},
      {"the group's out date changed", false,
       [](Session& o) {
         auto& g = o.access<FLS10>();
         g.record = salesGroup(o, 7);
         g.record.OutDate = may(11);
         ASSERT_EQ(g.update(), Level::Benign);
       }},
      {"the group moved to history", false,
       [](Session& o) {
         auto& g = o.access<FLS10>();
         g.record = salesGroup(o, 7);
         g.record.PricePer = 3;
         ASSERT_EQ(g.update(), Level::Benign);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // B2 graded before, so that a clearing has something to clear.
    ASSERT_TRUE(gradeAnimal(*s, input("B2", "280.00")).posting);
    const FLA01 read = animal(*s, "B2");
    const FLS10 group = salesGroup(*s, 7);
    auto other = newSession("data");
    c.meanwhile(*other);
    const FLA01 stored = animal(*s, "B2");
    const std::vector<FLT10> lines = linesOf(*s, "B2");

    GradingInput mine = input("B2", "250.40");
    mine.asRead = read;
    mine.salesGroup = 7;
    mine.outDate = group.OutDate;
    for (int language : {kEnglish, kAfrikaans}) {
      tellUserLanguage(language);
      const GradingResult r = gradeAnimal(*s, mine);
      tellUserLanguage(kEnglish);
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_TRUE(r.posting.changedMeanwhile);
      // A list row: the list shows what is on file now, there is no form to open again.
      EXPECT_EQ(r.posting.message,
                language == kEnglish
                    ? "This record was changed by another window or user since it was read, so "
                      "your changes were not saved.|The values now on file are shown: make your "
                      "changes again."
                    : "Hierdie rekord is deur 'n ander venster of gebruiker verander nadat dit "
                      "gelees is, dus is u veranderinge nie gestoor nie.|Die waardes wat nou op "
                      "lêer is, word gewys: maak u veranderinge weer.");
    }
    // Nor is an animal another user graded or cleared cleared again from the row as read.
    if (c.animalChanged) {
      EXPECT_EQ(clearGrading(*s, "B2", false, &read).outcome, PostingResult::Outcome::Refused);
    }
    const FLA01 after = animal(*s, "B2");
    EXPECT_TRUE(sameFields(FLA01::desc(), &stored, &after));
    const std::vector<FLT10> linesAfter = linesOf(*s, "B2");
    ASSERT_EQ(linesAfter.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(sameFields(FLT10::desc(), &lines[i], &linesAfter[i])) << i;

    // Read again, as the window reads it, the row goes through.
    const FLS10 now = salesGroup(*s, 7);
    if (now.PricePer != 3) {
      mine.asRead = after;
      mine.outDate = now.OutDate;
      mine.accountCode = now.AccCode.str();
      ASSERT_TRUE(gradeAnimal(*s, mine).posting);
      EXPECT_EQ(animal(*s, "B2").SlaughterMass.value(), num("250.40"));
    }
    // The group as it was, for the next case.
    salesGroup(*s, 7);
    auto& g = s->access<FLS10>();
    g.record = group;
    ASSERT_EQ(g.update(), Level::Benign);
  }
  EXPECT_TRUE(port.shown.empty()); // the window tells the user
}

TEST_F(GradingTest, FillGradesTheUngradedAndClearUngradesTheUnweighed) {
  addSlaughtered(*s, "B3", 7);
  addSlaughteredGroup(*s, 8, may(10), "S1", 1);
  addSlaughtered(*s, "C9", 8);
  addGradeRecord(*s, "B1", "Second", "20.00");
  // B3 has a grade of its own already: fill passes it over.
  GradingInput b3 = input("B3", "0", "20.00");
  b3.gradeCode = "B1";
  ASSERT_TRUE(gradeAnimal(*s, b3).posting);

  EXPECT_EQ(fillGroupGrading(*s, 7, may(11), *findGrade(*s, "A2")).animals, 2);
  for (const char* code : {"B1", "B2"}) {
    FLA01 a = animal(*s, code);
    EXPECT_EQ(a.GradeCode.str(), "A2") << code;
    EXPECT_EQ(a.GradeDate, may(11));
    EXPECT_EQ(a.SalesUnitPrice.value(), num("28.50"));
  }
  EXPECT_EQ(animal(*s, "B3").GradeCode.str(), "B1");
  EXPECT_TRUE(animal(*s, "C9").GradeCode.blank());

  // B1 is weighed; clearing the fill of grade A2 leaves it and B3 (another grade) graded.
  ASSERT_TRUE(gradeAnimal(*s, input("B1", "250.40", "28.50", may(11))).posting);
  EXPECT_EQ(clearGroupFill(*s, 7, "A2").animals, 1);
  EXPECT_EQ(animal(*s, "B1").GradeCode.str(), "A2");
  EXPECT_EQ(animal(*s, "B1").SlaughterIncome.value(), num("7136.40"));
  FLA01 b2 = animal(*s, "B2");
  EXPECT_TRUE(b2.GradeCode.blank());
  EXPECT_EQ(b2.GradeDate, 0);
  EXPECT_TRUE(b2.SalesUnitPrice.value().isZero());
  EXPECT_EQ(animal(*s, "B3").GradeCode.str(), "B1");
}

TEST_F(GradingTest, AWriteErrorLeavesTheAnimalAndItsLineAsBefore) {
  // The whole group graded, so that its move reaches the writes; C9 of another group waits for a
  // first grading.
  ASSERT_TRUE(gradeAnimal(*s, input("B2", "300")).posting);
  addSlaughteredGroup(*s, 8, may(10), "S1", 1);
  addSlaughtered(*s, "C9", 8);
  ASSERT_TRUE(gradeAnimal(*s, input("B1", "250.40")).posting);
  // The store refuses to rewrite an animal: the regrade's line has been rewritten by then.
  auto& a = s->access<FLA01>();
  ASSERT_EQ(a.open(), Level::Benign);
  test::FailWrites refuse(a.table(), test::Write::Update);
  a.close();
  port.shown.clear();

  GradingResult r = gradeAnimal(*s, input("B1", "260.00"));
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_NE(r.posting.message.find("disk full"), std::string::npos) << r.posting.message;
  auto lines = linesOf(*s, "B1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Credit.value(), num("7136.40"));
  EXPECT_EQ(animal(*s, "B1").AnimalIncome.value(), num("7236.40"));

  // A first grading that fails adds no line; a clear that fails keeps the line. Each failure
  // comes back with its text.
  const PostingResult failed[] = {
      gradeAnimal(*s, input("C9", "300")).posting,
      clearGrading(*s, "B1", false),
      moveGroupToHistoric(*s, 7).posting,
  };
  EXPECT_TRUE(linesOf(*s, "C9").empty());
  EXPECT_EQ(linesOf(*s, "B1").size(), 1u);
  EXPECT_EQ(animal(*s, "B1").Status, kAwaitingGrading);
  EXPECT_EQ(animal(*s, "B2").Status, kAwaitingGrading);
  EXPECT_EQ(salesGroup(*s, 7).PricePer, 1);
  for (const PostingResult& f : failed) {
    EXPECT_EQ(f.outcome, PostingResult::Outcome::Failed);
    EXPECT_NE(f.message.find("disk full"), std::string::npos) << f.message;
  }
  EXPECT_TRUE(port.shown.empty()); // the window tells each failure, once
}

// The group's animals cannot be read: no group step takes the part it read for the whole group.
// Moving to history would otherwise take the group off the grading list with its animals still
// awaiting grading.
TEST_F(GradingTest, AGroupStepThatCannotReadTheAnimalsChangesNothing) {
  ASSERT_TRUE(gradeAnimal(*s, input("B1", "250.40")).posting);
  const std::pair<const char*, std::function<PostingResult()>> steps[] = {
      {"move to history", [&] { return moveGroupToHistoric(*s, 7).posting; }},
      {"fill", [&] { return fillGroupGrading(*s, 7, may(11), *findGrade(*s, "A2")).posting; }},
      {"clear the fill", [&] { return clearGroupFill(*s, 7, "A2").posting; }},
      {"store the group's totals", [&] { return storeGroupTotals(*s, 7).posting; }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    port.shown.clear();
    PostingResult failed;
    {
      ptl::test::FieldTakenAway gone(s->access<FLA01>(), "GradeDate");
      failed = step();
    }
    EXPECT_EQ(failed.outcome, PostingResult::Outcome::Failed);
    EXPECT_NE(failed.message.find("GradeDate"), std::string::npos) << failed.message;
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(salesGroup(*s, 7).PricePer, 1);
    EXPECT_TRUE(salesGroup(*s, 7).SalesIncome.isZero());
    EXPECT_EQ(animal(*s, "B1").Status, kAwaitingGrading);
    EXPECT_EQ(animal(*s, "B1").GradeDate, may(12));
    EXPECT_TRUE(animal(*s, "B2").GradeCode.blank());
  }
}

TEST_F(GradingTest, AnIncomeTooLargeForItsFieldIsRefusedWhole) {
  // 99 999 999 999.99 a kilogram of 9 999.99 kg cannot be stored in an income.
  GradingResult r = gradeAnimal(*s, input("B1", "9999.99", "99999999999.99"));
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_FALSE(r.posting.message.empty());
  EXPECT_TRUE(animal(*s, "B1").GradeCode.blank());
  EXPECT_TRUE(linesOf(*s, "B1").empty());
}

} // namespace
