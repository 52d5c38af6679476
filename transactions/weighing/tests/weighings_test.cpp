#include "transactions/weighing/weighings.h"

#include "platform/base/user_language.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/weighing/tests/weighings_fixture.h"

#include <optional>

using namespace ptl;
using namespace ptl::test::weighings;

namespace {

TEST(DailyGain, IsTheGainPerDayToTwoPlacesAndZeroOverNoDays) {
  struct Case {
    const char* gain;
    LONG days;
    const char* expected;
  } cases[] = {
      {"30", 30, "1.00"}, {"10", 3, "3.33"},  {"20", 3, "6.67"},
      {"-5", 2, "-2.50"}, {"-1", 3, "-0.33"}, {"1", 8, "0.13"}, // 0.125 rounds half away from zero
      {"-1", 8, "-0.13"}, {"45", 0, "0.00"},  {"-12", 0, "0.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dailyGain(num(c.gain), c.days), num(c.expected)) << c.gain << " over " << c.days;
}

// The walk over one animal's lines, from the lines as stored to the gains and the last mass.
TEST_F(WeighingTest, TheWalkGivesEveryWeighingItsGainsAndTheAnimalItsLastMass) {
  struct Gains {
    int day;
    const char* adg;
    const char* pdg;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::optional<int> deleteLine; // index into lines, deleted through the posting
    std::vector<Gains> weighings;  // every weighing afterwards, date order
    int lastDay;
    const char* lastMass;
    const char* lastAdg;
    const char* lastPdg;
  } cases[] = {
      {"first weighing",
       {{kTrPurchase, 0, "200"}, {kTrWeighing, 30, "230"}},
       {},
       {{30, "1.00", "1.00"}},
       30,
       "230",
       "1.00",
       "1.00"},
      {"same-day weighing: no days for its period gain",
       {{kTrPurchase, 0, "200"}, {kTrWeighing, 30, "230"}, {kTrWeighing, 30, "232"}},
       {},
       {{30, "1.00", "1.00"}, {30, "1.07", "0.00"}},
       30,
       "232",
       "1.07",
       "0.00"},
      {"weighing inserted between two, the later one stale",
       {{kTrPurchase, 0, "200"},
        {kTrWeighing, 30, "230", "1", "1"},
        {kTrWeighing, 60, "260", "1", "1"},
        {kTrWeighing, 45, "250"}},
       {},
       {{30, "1.00", "1.00"}, {45, "1.11", "1.33"}, {60, "1.00", "0.67"}},
       60,
       "260",
       "1.00",
       "0.67"},
      {"deleting the last weighing",
       {{kTrPurchase, 0, "200"}, {kTrWeighing, 30, "230"}, {kTrWeighing, 60, "290", "1.5", "2"}},
       2,
       {{30, "1.00", "1.00"}},
       30,
       "230",
       "1.00",
       "1.00"},
      {"deleting the only weighing leaves the purchase line last",
       {{kTrPurchase, 0, "200"}, {kTrWeighing, 30, "230", "1", "1"}},
       1,
       {},
       0,
       "200",
       "0.00",
       "0.00"},
      {"zero days: a weighing on the purchase date",
       {{kTrPurchase, 0, "200"}, {kTrWeighing, 0, "205"}, {kTrWeighing, 10, "215"}},
       {},
       {{0, "0.00", "0.00"}, {10, "1.50", "1.00"}},
       10,
       "215",
       "1.50",
       "1.00"},
      {"lines before the purchase and of other codes are passed over",
       {{kTrWeighing, -5, "190", "9", "9"},
        {kTrPurchase, 0, "200"},
        {kTrTreatment, 5, "999"},
        {kTrWeighing, 20, "220"}},
       {},
       {{-5, "9.00", "9.00"}, {20, "1.00", "1.00"}},
       20,
       "220",
       "1.00",
       "1.00"},
      {"no purchase line: the purchase mass stands first",
       {{kTrWeighing, 10, "180"}},
       {},
       {{10, "-2.00", "-2.00"}},
       10,
       "180",
       "-2.00",
       "-2.00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string code = "W" + std::to_string(++n);
    addAnimal(code.c_str());
    std::vector<std::int64_t> positions;
    for (const Line& l : c.lines)
      positions.push_back(addLine(code.c_str(), l));
    if (c.deleteLine) {
      EXPECT_TRUE(deleteWeighingLine(session, positions[*c.deleteLine]).isPosted());
    } else {
      GainWalkResult r = walkWeighingGains(session, code);
      EXPECT_EQ(r.level, Level::Benign);
    }
    std::vector<FLT10> got = lines(code.c_str());
    ASSERT_EQ(got.size(), c.weighings.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Date, kBought + c.weighings[i].day) << i;
      EXPECT_EQ(got[i].ADG, num(c.weighings[i].adg)) << i;
      EXPECT_EQ(got[i].PDG, num(c.weighings[i].pdg)) << i;
    }
    FLA01 a = animal(code.c_str());
    EXPECT_EQ(a.LastMassDate, kBought + c.lastDay);
    EXPECT_EQ(a.LastMass, num(c.lastMass));
    EXPECT_EQ(a.LastADG, num(c.lastAdg));
    EXPECT_EQ(a.LastPDG, num(c.lastPdg));
  }
}

// The group weighing's close and the scale import run the walk with their differences.
TEST_F(WeighingTest, TheWalksVariantsDropZeroMassesOrKeepTheAnimalsGains) {
  addAnimal("G1");
  addLine("G1", {kTrPurchase, 0, "200"});
  addLine("G1", {kTrWeighing, 10, "220"});
  addLine("G1", {kTrWeighing, 20, "0"});
  const std::int64_t second = addLine("G1", {kTrPurchase, 25, "0"}); // never deleted by a walk

  GainWalkOptions group;
  group.zeroMassCounts = false;
  GainWalkResult r = walkWeighingGains(session, "G1", group);
  EXPECT_EQ(r.level, Level::Benign);
  EXPECT_EQ(r.weighingsDeleted, 1);
  EXPECT_EQ(r.massLines, 2);
  ASSERT_EQ(lines("G1").size(), 1u);
  EXPECT_EQ(lines("G1", kTrPurchase).size(), 2u);
  FLA01 a = animal("G1");
  EXPECT_EQ(a.LastMass, num("220"));
  EXPECT_EQ(a.LastADG, num("2"));

  // The import's walk: a mass of 0 counts, and the animal's gains stay.
  addLine("G1", {kTrWeighing, 30, "0"});
  GainWalkOptions import;
  import.setAnimalGains = false;
  EXPECT_EQ(walkWeighingGains(session, "G1", import).level, Level::Benign);
  a = animal("G1");
  EXPECT_EQ(a.LastMass, num("0"));
  EXPECT_EQ(a.LastMassDate, kBought + 30);
  EXPECT_EQ(a.LastADG, num("2"));
  EXPECT_EQ(lines("G1").back().ADG, num("-6.67"));

  EXPECT_EQ(walkWeighingGains(session, "NOSUCH").level, Level::Notify);
  // No animal is bought twice: the second purchase line was there for the walk only.
  ASSERT_TRUE(session.access<FLT10>().table().remove(second));
}

TEST_F(WeighingTest, ARowWithoutDateOrMassOrBelowZeroOrBeforeThePurchaseIsNotWritten) {
  addAnimal("A1");
  struct Case {
    LONG date;
    const char* mass;
    const char* message;
    PostingResult::Outcome outcome;
    SHORT language = 1;
  } cases[] = {
      // What the row lacks, named as the list heads its cell.
      {0, "250", "Date: type a date.", PostingResult::Outcome::Refused},
      {kBought + 5, "0", "Massa: tik 'n waarde groter as 0.", PostingResult::Outcome::Refused, 2},
      {kBought + 5, "0", "Mass: type a value above 0.", PostingResult::Outcome::Refused},
      // A mass below 0 would become the animal's last mass.
      {kBought + 5, "-250", "Mass: -250 cannot be below 0.", PostingResult::Outcome::Refused},
      {kBought - 1, "250", "Transaction before animal purchase date!|Transaction cancelled for A1",
       PostingResult::Outcome::Refused},
  };
  for (const Case& c : cases) {
    port.shown.clear();
    tellUserLanguage(c.language);
    RowResult r = postWeighingRow(session, {"A1", 0, c.date, num(c.mass)});
    tellUserLanguage(1);
    EXPECT_EQ(r.posting.outcome, c.outcome) << c.message;
    // The list shows the result the posting returned, the date check's refusal too.
    showPostingResult(session.userPort(), r.posting);
    ASSERT_EQ(port.shown.size(), 1u) << c.message;
    EXPECT_EQ(port.shown[0].text, c.message);
    EXPECT_TRUE(lines("A1").empty());
  }
  EXPECT_EQ(animal("A1").LastMass, num("200"));
}

// A mass too wide for the line's field is refused as the row's message says, and nothing is
// written.
TEST_F(WeighingTest, AMassThatDoesNotFitTheLineIsRefusedWhole) {
  addAnimal("A1");
  addLine("A1", {kTrPurchase, 0, "200"});
  RowResult r = postWeighingRow(session, {"A1", 0, kBought + 5, num("99999999")});
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
  showPostingResult(session.userPort(), r.posting); // as the list does
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, kNoDateOrWeight);
  EXPECT_TRUE(lines("A1").empty());
  EXPECT_EQ(animal("A1").LastMass, num("200"));
}

// Before the last camp change the user chooses the camp of the line; the animal stays put.
TEST_F(WeighingTest, AWeighingBeforeTheLastCampChangeGoesToTheCampChosen) {
  struct Case {
    int answer; // 1 Yes, 2 No, 3 " Current camp "
    const char* lineCamp;
  } cases[] = {{1, "OLD"}, {3, "NEW"}, {2, nullptr}};
  int n = 0;
  for (const Case& c : cases) {
    std::string code = "M" + std::to_string(++n);
    addAnimal(code.c_str(), "200", "NEW", kBought + 20);
    addLine(code.c_str(), {kTrCampChange, 20, "0"}, "OLD");
    port.answerChoice(c.answer);
    RowResult r =
        postWeighingRow(session, {code, 0, kBought + 10, num("215"), [this](const CampQuestion& q) {
                                    return askCampForAll(&port, q);
                                  }});
    std::vector<FLT10> got = lines(code.c_str());
    if (!c.lineCamp) {
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_TRUE(got.empty());
    } else {
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Posted);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].CampCode.str(), c.lineCamp);
      EXPECT_EQ(got[0].ADG, num("1.5"));
    }
    EXPECT_EQ(animal(code.c_str()).CampCode.str(), "NEW") << c.answer;
  }
}

TEST_F(WeighingTest, ChangingAMassMovesThatLinesGainsAndTheNextPeriodGainOnly) {
  addAnimal("A1");
  addLine("A1", {kTrPurchase, 0, "200"});
  RowResult first = postWeighingRow(session, {"A1", 0, kBought + 10, num("220")});
  RowResult second = postWeighingRow(session, {"A1", 0, kBought + 20, num("250")});
  RowResult third = postWeighingRow(session, {"A1", 0, kBought + 30, num("260")});
  ASSERT_EQ(third.posting.outcome, PostingResult::Outcome::Posted);
  std::vector<FLT10> before = lines("A1");
  ASSERT_EQ(before.size(), 3u);

  RowResult changed = postWeighingRow(session, {"A1", second.position, kBought + 20, num("240")});
  EXPECT_EQ(changed.posting.outcome, PostingResult::Outcome::Posted);
  EXPECT_EQ(changed.position, second.position);
  std::vector<FLT10> after = lines("A1");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].ADG, before[0].ADG);
  EXPECT_EQ(after[0].PDG, before[0].PDG);
  EXPECT_EQ(after[1].ADG, num("2.00"));
  EXPECT_EQ(after[1].PDG, num("2.00"));
  EXPECT_EQ(after[2].ADG, before[2].ADG);
  EXPECT_EQ(after[2].PDG, num("2.00"));
  EXPECT_EQ(after[1].CampCode.str(), "C1");
  EXPECT_EQ(after[1].TrCode, kTrWeighing);
  (void)first;
}

// A write that fails part-way leaves the files as they were: no line without its walk.
TEST_F(WeighingTest, AFailedWriteUndoesTheWholePosting) {
  addAnimal("A1");
  addLine("A1", {kTrPurchase, 0, "200"});
  RowResult kept = postWeighingRow(session, {"A1", 0, kBought + 10, num("220")});
  ASSERT_EQ(kept.posting.outcome, PostingResult::Outcome::Posted);
  failAnimalWrites();
  port.shown.clear();

  RowResult r = postWeighingRow(session, {"A1", 0, kBought + 20, num("250")});
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  showPostingResult(session.userPort(), r.posting); // as the list does
  EXPECT_EQ(port.shown.size(), 1u);                 // the error, told once
  EXPECT_EQ(lines("A1").size(), 1u);

  // The delete's failure was told by the file's handler; the window, showing the result as it
  // does every result, tells nothing more.
  port.shown.clear();
  const PostingResult deleted = deleteWeighingLine(session, kept.position);
  EXPECT_EQ(deleted.outcome, PostingResult::Outcome::Failed);
  showPostingResult(session.userPort(), deleted);
  EXPECT_EQ(port.shown.size(), 1u); // the error, told once
  EXPECT_EQ(lines("A1").size(), 1u);
  EXPECT_EQ(animal("A1").LastMass, num("220"));
}

} // namespace
