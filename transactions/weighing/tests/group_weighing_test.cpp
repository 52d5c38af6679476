#include "transactions/weighing/group_weighing.h"

#include "platform/base/user_language.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/weighing/tests/group_weighing_fixture.h"

#include <map>
#include <optional>

using namespace ptl;
using namespace ptl::test::group_weighing;

namespace {

// Which animals "Fill list" weighs and tags, with all animals or the tagged ones.
struct FillCase {
  bool all;
  std::map<std::string, std::string> weighed; // animal -> mass on the date afterwards
  std::vector<std::string> tagged;
};
class GroupFillTest : public GroupWeighingTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(GroupFillTest, FillGivesEachChosenAnimalInTheHerdOneWeighingAndATag) {
  const FillCase& c = GetParam();
  addAnimal({.code = "A1"});
  addAnimal({.code = "A2", .checked = 1});
  addAnimal({.code = "A3", .checked = 1});
  addAnimal({.code = "OUT", .status = kOutOfHerd, .checked = 1});
  addLine("A3", kTrWeighing, kWeighed, "251"); // already weighed on the date: kept as it is

  GroupFillResult r = fillGroupWeighing(session, c.all, kWeighed);
  EXPECT_TRUE(r.posting.isPosted());
  EXPECT_EQ(r.kept, 1);
  EXPECT_EQ(massesOn(kWeighed), c.weighed);
  EXPECT_EQ(weighings("A3").size(), 1u);
  std::vector<std::string> tagged;
  for (const char* code : {"A1", "A2", "A3"})
    if (animal(code).Checked == 1)
      tagged.push_back(code);
  EXPECT_EQ(tagged, c.tagged);
  EXPECT_TRUE(weighings("OUT").empty());
}

INSTANTIATE_TEST_SUITE_P(
    AllOrTagged, GroupFillTest,
    ::testing::Values(
        FillCase{true, {{"A1", "0.00"}, {"A2", "0.00"}, {"A3", "251.00"}}, {"A1", "A2", "A3"}},
        FillCase{false, {{"A2", "0.00"}, {"A3", "251.00"}}, {"A2", "A3"}}));

// The date check decides per animal: refused animals are tagged without a line; an earlier camp
// goes on the line only.
TEST_F(GroupWeighingTest, FillBooksTheCampTheDateCheckChoseAndTagsRefusedAnimals) {
  addAnimal({.code = "EARLY"}); // weighed before its purchase: refused
  addAnimal({.code = "MOVED", .camp = "NEW", .lastCampChange = kWeighed + 5});
  addLine("MOVED", kTrCampChange, kWeighed + 5, "0", "OLD");
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "EARLY";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.PurchaseDate = kWeighed + 1;
  ASSERT_EQ(a.update(), Level::Benign);
  auto& t = session.access<FLT10>();
  t.record.clear();
  t.record.AnimalCode = "EARLY";
  ASSERT_EQ(t.fetch(FLT10::AnimKey), Level::Benign); // its purchase line
  t.record.Date = kWeighed + 1;
  ASSERT_EQ(t.update(), Level::Benign);

  port.answerChoice(1); // post to the camp it was in on the date
  GroupFillResult r = fillGroupWeighing(
      session, true, kWeighed, [this](const CampQuestion& q) { return askCampForAll(&port, q); });
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.refused, 1);
  EXPECT_EQ(r.passedOver.text(), "Transaction before animal purchase date - 1 animal: EARLY.");
  EXPECT_TRUE(weighings("EARLY").empty());
  EXPECT_EQ(animal("EARLY").Checked, 1);
  std::vector<FLT10> moved = weighings("MOVED");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].CampCode.str(), "OLD");
  EXPECT_EQ(animal("MOVED").CampCode.str(), "NEW");

  // The refused animal is tagged but has no line: zeroing names it, the split passes it over.
  port.shown.clear();
  GroupZeroResult z = zeroGroupWeighing(session, true, kWeighed);
  EXPECT_TRUE(z.posting.isPosted());
  EXPECT_EQ(z.missing, std::vector<std::string>{"EARLY"});
  EXPECT_TRUE(port.shown.empty()) << "the window tells of the animal not zeroed";
  GroupSplitResult s = splitGroupTotal(session, true, kWeighed, num("300"));
  EXPECT_EQ(s.written, 1);
  EXPECT_EQ(weighings("MOVED")[0].Weight, num("300"));
}

struct SplitCase {
  const char* name;
  std::vector<const char*> lastMasses;
  const char* total;
  std::vector<const char*> shares;
};
class GroupSplitTest : public GroupWeighingTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(GroupSplitTest, SplitSharesTheTotalByLastMassToTwoPlaces) {
  const SplitCase& c = GetParam();
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < c.lastMasses.size(); ++i) {
    codes.push_back("S" + std::to_string(i));
    addAnimal({.code = codes.back().c_str(), .lastMass = c.lastMasses[i]});
  }
  addAnimal({.code = "SOLD", .lastMass = "900", .salesGroup = 4});
  ASSERT_TRUE(fillGroupWeighing(session, true, kWeighed).posting.isPosted());
  // A sold animal's weighing is never split (and its last mass does not count either).
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "SOLD";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.Checked = 0;
  ASSERT_EQ(a.update(), Level::Benign);

  EXPECT_TRUE(splitGroupTotal(session, true, kWeighed, num(c.total)).posting.isPosted());
  std::map<std::string, std::string> masses = massesOn(kWeighed);
  for (std::size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(masses[codes[i]], c.shares[i]) << c.name;
  EXPECT_EQ(masses["SOLD"], "0.00") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shares, GroupSplitTest,
    ::testing::Values(
        SplitCase{"by last mass", {"300", "500"}, "1000", {"375.00", "625.00"}},
        SplitCase{"to two places, adding up to the total",
                  {"100", "100", "100"},
                  "100",
                  {"33.34", "33.33", "33.33"}},
        SplitCase{"no last mass at all: equal shares", {"0", "0"}, "401", {"200.50", "200.50"}}));

// A listed animal that the split passes over (it is in a sales group) keeps its part of the total
// unwritten: the others take their own parts to the hundredth, as if it had been split with them.
TEST_F(GroupWeighingTest, SplitLeavesTheShareOfAListedAnimalItPassesOver) {
  addAnimal({.code = "S0", .lastMass = "100"});
  addAnimal({.code = "S1", .lastMass = "100"});
  addAnimal({.code = "SOLD", .lastMass = "100", .salesGroup = 4});
  ASSERT_TRUE(fillGroupWeighing(session, true, kWeighed).posting.isPosted());
  GroupSplitResult split = splitGroupTotal(session, true, kWeighed, num("100"));
  ASSERT_TRUE(split.posting.isPosted());
  EXPECT_EQ(split.written, 2);
  std::map<std::string, std::string> masses = massesOn(kWeighed);
  EXPECT_EQ(masses["S0"], "33.34");
  EXPECT_EQ(masses["S1"], "33.33");
  EXPECT_EQ(masses["SOLD"], "0.00");
}

// Closing: weighings left at mass 0 go, the others get their gains, every animal its last mass.
TEST_F(GroupWeighingTest, ClosingWalksTheHerdAndDropsWeighingsOfMassZero) {
  addAnimal({.code = "A1", .purchaseMass = "200"});
  addAnimal({.code = "A2", .purchaseMass = "300"});
  addAnimal({.code = "A3", .purchaseMass = "250"});
  addLine("A2", kTrWeighing, kBought + 10, "320");
  addLine("A3", kTrWeighing, kBought + 5, "0"); // an old weighing without mass: goes too
  ASSERT_TRUE(fillGroupWeighing(session, true, kWeighed).posting.isPosted());
  auto& t = session.access<FLT10>();
  t.record.clear();
  t.record.Date = kWeighed;
  t.record.AnimalCode = "A1";
  t.record.TrCode = kTrWeighing;
  ASSERT_EQ(t.fetch(FLT10::DateAnimalTrcodeKey), Level::Benign);
  t.record.Weight = num("230");
  ASSERT_EQ(t.update(), Level::Benign);

  GroupCloseResult r = closeGroupWeighing(session);
  EXPECT_TRUE(r.posting.isPosted());
  EXPECT_EQ(r.animals, 3);
  EXPECT_EQ(r.weighingsDeleted, 3); // A2's and A3's of the date, and A3's old one

  struct Expect {
    const char* code;
    std::size_t weighings;
    LONG lastDate;
    const char* lastMass;
    const char* lastAdg;
    const char* lastPdg;
  } expected[] = {
      {"A1", 1, kWeighed, "230", "1.00", "1.00"},
      {"A2", 1, kBought + 10, "320", "2.00", "2.00"},
      {"A3", 0, kBought, "250", "0", "0"},
  };
  for (const Expect& e : expected) {
    FLA01 a = animal(e.code);
    EXPECT_EQ(weighings(e.code).size(), e.weighings) << e.code;
    EXPECT_EQ(a.LastMassDate, e.lastDate) << e.code;
    EXPECT_EQ(a.LastMass, num(e.lastMass)) << e.code;
    EXPECT_EQ(a.LastADG, num(e.lastAdg)) << e.code;
    EXPECT_EQ(a.LastPDG, num(e.lastPdg)) << e.code;
  }
}

// A total below 0 would give every animal a mass below 0: it is refused, naming the total, and
// no weighing changes.
TEST_F(GroupWeighingTest, ASplitOfATotalBelowZeroIsRefusedAndWritesNothing) {
  addAnimal({.code = "A1", .lastMass = "300"});
  ASSERT_TRUE(fillGroupWeighing(session, true, kWeighed).posting.isPosted());
  GroupSplitResult split = splitGroupTotal(session, true, kWeighed, num("-400"));
  EXPECT_EQ(split.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(split.written, 0);
  EXPECT_EQ(split.posting.message, "Total: -400 cannot be below 0.");
  EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"A1", "0.00"}}));
}

// Each step lands whole or not at all when a write fails.
TEST_F(GroupWeighingTest, AFailedWriteLeavesEveryFileAsItWas) {
  addAnimal({.code = "A1", .lastMass = "300"});
  addAnimal({.code = "A2", .lastMass = "500"});

  // Fill: the tags are written after the lines; a failing tag write takes the lines back.
  std::optional<test::FailWrites> animals = failUpdates<FLA01>();
  GroupFillResult fill = fillGroupWeighing(session, true, kWeighed);
  EXPECT_EQ(fill.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(fill.added, 0);
  EXPECT_TRUE(massesOn(kWeighed).empty());
  EXPECT_EQ(animal("A1").Checked, 0);
  EXPECT_EQ(fill.posting.message, "disk is full");

  // Close: a failing animal write leaves the lines of mass 0 and the last masses as they were.
  animals.reset();
  ASSERT_TRUE(fillGroupWeighing(session, true, kWeighed).posting.isPosted());
  animals = failUpdates<FLA01>();
  GroupCloseResult close = closeGroupWeighing(session);
  EXPECT_EQ(close.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(close.animals, 0);
  EXPECT_EQ(massesOn(kWeighed).size(), 2u);
  EXPECT_EQ(animal("A1").LastMass, num("300"));

  // Split: a failing line write after the first share leaves every mass as it was.
  animals.reset();
  auto& t10 = session.access<FLT10>();
  test::FailWrites failSecond(
      t10.table(),
      {.write = test::Write::Update, .field = "AnimalCode", .value = "A2", .text = "disk is full"});
  GroupSplitResult split = splitGroupTotal(session, true, kWeighed, num("1000"));
  EXPECT_EQ(split.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(split.posting.message, "disk is full");
  EXPECT_EQ(split.written, 0);
  EXPECT_EQ(massesOn(kWeighed),
            (std::map<std::string, std::string>{{"A1", "0.00"}, {"A2", "0.00"}}));
}

} // namespace

// Two clerks weigh two groups on one date, on two computers: their lists overlap in A2. Each
// clerk's Split and Zero write only rows still stored as that clerk's list read them: the other's
// split over A2 refuses them in words with nothing written, and so does a row the other deleted.
// One clerk's Finished leaves the other's weighings of mass 0 for the other's own Finished.
TEST_F(GroupWeighingTest, OneClerksStepsNeverWriteOverOrCloseTheOthersListUnseen) {
  for (const char* code : {"A1", "A2", "A3", "A4"})
    addAnimal({.code = code, .lastMass = "300"});
  ScriptedUserPort otherPort;
  ErrorHandler otherErrors;
  otherErrors.setUserPort(&otherPort);
  Session other(&otherPort);
  other.dataDir = session.dataDir;
  other.errors = &otherErrors;

  const GroupFillResult mine =
      fillGroupWeighing(session, false, kWeighed, {}, std::vector<std::string>{"A1", "A2"});
  ASSERT_TRUE(mine.posting.isPosted());
  EXPECT_EQ(mine.listed, (std::vector<std::string>{"A1", "A2"}));
  const GroupFillResult theirs =
      fillGroupWeighing(other, false, kWeighed, {}, std::vector<std::string>{"A2", "A3", "A4"});
  ASSERT_TRUE(theirs.posting.isPosted());
  EXPECT_EQ(theirs.kept, 1);
  const GroupList myRows{{"A1", num("0")}, {"A2", num("0")}};
  const GroupList theirRows{{"A2", num("0")}, {"A3", num("0")}};
  ASSERT_TRUE(splitGroupTotal(other, false, kWeighed, num("600"), &theirRows).posting.isPosted());
  const auto afterTheirs = massesOn(kWeighed);
  EXPECT_EQ(afterTheirs.at("A2"), "300.00");

  for (int language : {kEnglish, kAfrikaans}) {
    tellUserLanguage(language);
    const GroupSplitResult split = splitGroupTotal(session, false, kWeighed, num("500"), &myRows);
    const GroupZeroResult zero = zeroGroupWeighing(session, false, kWeighed, &myRows);
    tellUserLanguage(kEnglish);
    EXPECT_EQ(split.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(zero.posting.outcome, PostingResult::Outcome::Refused);
    const Ymd d = ymdFromDate(kWeighed);
    const std::string day =
        std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
    EXPECT_EQ(split.posting.message,
              language == kEnglish
                  ? "The weighing of animal A2 on " + day +
                        " was changed by another user since your list was read. Nothing was split."
                  : "Die weging van dier A2 op " + day +
                        " is deur 'n ander gebruiker verander nadat u lys gelees is. Niks is "
                        "verdeel nie.");
    EXPECT_EQ(massesOn(kWeighed), afterTheirs) << "nothing written";
  }

  // Their Finished walks their own animals and leaves my list's weighing of mass 0 (A1).
  const std::vector<std::string> theirList{"A2", "A3", "A4"};
  ASSERT_TRUE(closeGroupWeighing(other, &theirList).posting.isPosted());
  EXPECT_EQ(weighings("A1").size(), 1u) << "my list's row stays";
  EXPECT_TRUE(weighings("A4").empty()) << "their own row of mass 0 went";

  // A row of mine another user deleted: my split is refused in words, nothing written.
  auto& t = other.access<FLT10>();
  ASSERT_EQ(t.useFile(), Level::Benign);
  t.record.clear();
  t.record.Date = kWeighed;
  t.record.AnimalCode = "A1";
  t.record.TrCode = kTrWeighing;
  ASSERT_EQ(t.fetch(FLT10::DateAnimalTrcodeKey), Level::Benign);
  ASSERT_EQ(t.remove(), Level::Benign);
  const GroupList rowsNow{{"A1", num("0")}, {"A2", num("300")}};
  const GroupSplitResult gone = splitGroupTotal(session, false, kWeighed, num("500"), &rowsNow);
  EXPECT_EQ(gone.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_NE(gone.posting.message.find("A1"), std::string::npos) << gone.posting.message;
  EXPECT_NE(gone.posting.message.find("is no longer on file"), std::string::npos);
  EXPECT_EQ(massesOn(kWeighed).at("A2"), "300.00");

  // My own Finished, and the books agree.
  const std::vector<std::string> myList{"A1", "A2"};
  ASSERT_TRUE(closeGroupWeighing(session, &myList).posting.isPosted());
}
