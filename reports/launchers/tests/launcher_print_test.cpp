#include "reports/launchers/tests/launcher_fixture.h"

#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/field_codes.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test;

namespace {

class LauncherPrintTest : public LauncherTest {
protected:
  // The herd the flag tests start from: in the herd untagged and tagged, out of the herd (status 1
  // and 2) untagged and tagged.
  void herd() {
    animal("A1", kInHerd, 0, "K1");
    animal("A2", kInHerd, 1, "K2");
    animal("A3", kOutOfHerd, 0, "K1");
    animal("A4", kOutOfHerd, 1, "K2");
    animal("A5", kAwaitingGrading, 0, "K1");
    camp("K1", 0);
    camp("K2", 1);
    salesGroup(3, 0);
    salesGroup(5, 1);
    type(6, "Feeding", 0);
    type(9, "Weighing", 1);
  }
  // Print as the window does it: the arguments prepared, or what it tells instead, shown once.
  std::optional<ReportArguments> print(LauncherKind kind, const LauncherChoices& choices) {
    PreparedPrint prepared = preparePrint(*session, kind, choices);
    if (!prepared.arguments)
      showPostingResult(session->userPort(), prepared.outcome);
    return prepared.arguments;
  }
  const Flags herdAnimals{{"A1", 0}, {"A2", 1}, {"A3", 0}, {"A4", 1}, {"A5", 0}};
  const Flags allInHerd{{"A1", 1}, {"A2", 1}, {"A3", 0}, {"A4", 1}, {"A5", 0}};
};

// Print with each launcher's "all" boxes as they open (ticked): every flag its boxes stand for is
// 1; animals out of the herd keep theirs; nothing is cleared; the other files are untouched.
TEST_F(LauncherPrintTest, TheAllBoxesTagEveryRecordTheyStandForAndClearNothing) {
  const Flags campsAsThey{{"K1", 0}, {"K2", 1}}, campsAll{{"K1", 1}, {"K2", 1}};
  const Flags groupsAsThey{{"3", 0}, {"5", 1}}, groupsAll{{"3", 1}, {"5", 1}};
  const Flags typesAsThey{{"6", 0}, {"9", 1}}, typesAll{{"6", 1}, {"9", 1}};
  struct Case {
    LauncherKind kind;
    bool allTicked;
    Flags animals, camps, groups, types;
  };
  const Case cases[] = {
      {LauncherKind::Adg, true, allInHerd, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::WeighList, true, allInHerd, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::AnimalCost, true, allInHerd, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::DryMatterIntake, true, allInHerd, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::AnimalTransactions, true, allInHerd, campsAsThey, groupsAsThey, typesAll},
      {LauncherKind::CampTransactions, true, herdAnimals, campsAll, groupsAsThey, typesAll},
      {LauncherKind::Slaughter, true, herdAnimals, campsAsThey, groupsAll, typesAsThey},
      {LauncherKind::SelectedAnimals, true, allInHerd, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::AnimalView, true, herdAnimals, campsAsThey, groupsAsThey, typesAsThey},
      // Unticked, the flags are used as they stand (the selected animals re-tag: their own test).
      {LauncherKind::Adg, false, herdAnimals, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::AnimalTransactions, false, herdAnimals, campsAsThey, groupsAsThey,
       typesAsThey},
      {LauncherKind::CampTransactions, false, herdAnimals, campsAsThey, groupsAsThey, typesAsThey},
      {LauncherKind::Slaughter, false, herdAnimals, campsAsThey, groupsAsThey, typesAsThey},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(launcherSpec(c.kind).procedure + std::string(c.allTicked ? " ticked" : ""));
    // Each case starts from the same flags.
    useFolder("case" + std::to_string(++n));
    herd();
    LauncherChoices choices;
    choices.allAnimals = choices.allTransactionTypes = choices.allCamps = choices.allSalesGroups =
        c.allTicked;
    choices.view = LauncherChoices::View::Active;
    std::optional<ReportArguments> args = print(c.kind, choices);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(animalFlags(), c.animals);
    EXPECT_EQ(campFlags(), c.camps);
    EXPECT_EQ(groupFlags(), c.groups);
    EXPECT_EQ(typeFlags(), c.types);
    EXPECT_TRUE(port.shown.empty());
  }
}

TEST_F(LauncherPrintTest, TheSexCodeComesFromTheTwoBoxes) {
  struct Case {
    bool male, female;
    BYTE code;
  };
  for (const Case& c :
       {Case{false, false, 0}, Case{true, true, 0}, Case{true, false, 2}, Case{false, true, 1}}) {
    LauncherChoices choices;
    choices.male = c.male;
    choices.female = c.female;
    for (LauncherKind kind :
         {LauncherKind::Adg, LauncherKind::WeighList, LauncherKind::SelectedAnimals}) {
      EXPECT_EQ(reportArguments(kind, choices, {}).sexCode, c.code)
          << launcherSpec(kind).procedure << " male " << c.male << " female " << c.female;
    }
  }
}

// A write that fails stops Print with the driver's text: no flag of the run stays written (they
// land together or not at all) and no report runs.
TEST_F(LauncherPrintTest, AFailedFlagWriteLeavesEveryFlagAsItWasAndRunsNoReport) {
  struct Case {
    LauncherKind kind;
    const char* failingTable; // a file written after others of the same run
    const char* field;
    const char* value;
  };
  for (const Case& c : {Case{LauncherKind::Adg, "FLA01", "AnimalCode", "A2"},
                        // The animals are written first, the types after them, in another store.
                        Case{LauncherKind::AnimalTransactions, "FLT90", "TrCode", "6"},
                        Case{LauncherKind::CampTransactions, "FLT90", "TrCode", "6"},
                        Case{LauncherKind::Slaughter, "FLS10", "SalesGroup", "5"}}) {
    SCOPED_TRACE(launcherSpec(c.kind).procedure);
    useFolder(std::string("fail") + launcherSpec(c.kind).procedure);
    herd();
    // A1 is written before A2 fails; then nothing may stay.
    animal("A6", kInHerd, 0, "K1");
    Table& table = std::string(c.failingTable) == "FLA01"   ? session->access<FLA01>().table()
                   : std::string(c.failingTable) == "FLT90" ? session->access<FLT90>().table()
                                                            : session->access<FLS10>().table();
    // A flag already 1 is not rewritten: the failing record is one that changes.
    if (std::string(c.failingTable) == "FLA01") {
      auto& a = session->access<FLA01>();
      a.record.clear();
      a.record.AnimalCode = "A2";
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.Checked = 0;
      ASSERT_EQ(a.update(), Level::Benign);
    }
    if (std::string(c.failingTable) == "FLS10") {
      auto& g = session->access<FLS10>();
      g.record.clear();
      g.record.SalesGroup = 5;
      ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
      g.record.Checked = 0;
      ASSERT_EQ(g.update(), Level::Benign);
    }
    const Flags animals = animalFlags(), camps = campFlags(), groups = groupFlags(),
                types = typeFlags();
    FailWrites refuse(table, {.write = Write::Update, .field = c.field, .value = c.value});
    port.shown.clear();
    LauncherChoices choices;
    std::optional<ReportArguments> args = print(c.kind, choices);
    EXPECT_FALSE(args.has_value()) << "no report runs";
    EXPECT_GE(refuse.failed(), 1);
    EXPECT_EQ(animalFlags(), animals);
    EXPECT_EQ(campFlags(), camps);
    EXPECT_EQ(groupFlags(), groups);
    EXPECT_EQ(typeFlags(), types);
    ASSERT_EQ(port.shown.size(), 1u) << "the failure, once";
    EXPECT_EQ(port.shown[0].kind, "stop");
    EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos) << port.shown[0].text;
  }
}

// "All dates": the period runs from the earliest to the latest date of the lines chosen, wherever
// they lie in the file.
TEST_F(LauncherPrintTest, AllDatesTakesTheEarliestAndTheLatestDateOfTheLinesChosen) {
  // In the file's own order the last in-herd line is not the latest, nor is the file's last line.
  line("A1", day(3, 1), 0);
  line("A1", day(5, 10), 0);
  line("A3", day(1, 5), 1);
  line("A3", day(6, 1), 1);
  line("A1", day(1, 15), 0);
  line("A3", day(4, 1), 1);
  line("A1", day(2, 1), 0);
  struct Case {
    PeriodLines lines;
    Period period;
  };
  for (const Case& c : {Case{PeriodLines::InHerd, {day(1, 15), day(5, 10)}},
                        Case{PeriodLines::OutAnimals, {day(1, 5), day(6, 1)}},
                        Case{PeriodLines::All, {day(1, 5), day(6, 1)}}}) {
    PeriodResult r = allDatesPeriod(*session, c.lines);
    EXPECT_TRUE(r.read);
    EXPECT_EQ(r.period.start, c.period.start) << int(c.lines);
    EXPECT_EQ(r.period.end, c.period.end) << int(c.lines);
  }

  // Which lines each launcher reads, and the period it hands its report.
  struct Launch {
    LauncherKind kind;
    bool out, includeOut;
    Period period;
  };
  for (const Launch& l :
       {Launch{LauncherKind::AnimalTransactions, false, false, {day(1, 15), day(5, 10)}},
        Launch{LauncherKind::AnimalTransactions, true, false, {day(1, 5), day(6, 1)}},
        Launch{LauncherKind::DryMatterIntake, false, false, {day(1, 15), day(5, 10)}},
        Launch{LauncherKind::DryMatterIntake, true, false, {day(1, 5), day(6, 1)}},
        Launch{LauncherKind::CampTransactions, false, false, {day(1, 15), day(5, 10)}},
        Launch{LauncherKind::CampTransactions, false, true, {day(1, 5), day(6, 1)}}}) {
    SCOPED_TRACE(launcherSpec(l.kind).procedure + std::string(l.out ? " out" : "") +
                 (l.includeOut ? " include out" : ""));
    LauncherChoices choices;
    choices.allAnimals = !l.out;
    choices.outAnimals = l.out;
    choices.includeOutAnimals = l.includeOut;
    std::optional<ReportArguments> args = print(l.kind, choices);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->startDate, l.period.start);
    EXPECT_EQ(args->endDate, l.period.end);
    EXPECT_EQ(args->outAnimals, l.out);
    EXPECT_EQ(args->includeOutAnimals, l.includeOut);
    // Dates typed with "All dates" off go as typed.
    choices.allDates = false;
    choices.startDate = day(2, 2);
    choices.endDate = day(2, 1);
    args = print(l.kind, choices);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->startDate, day(2, 2));
    EXPECT_EQ(args->endDate, day(2, 1));
  }
}

TEST_F(LauncherPrintTest, AllDatesWithoutLinesGivesAnEmptyPeriod) {
  line("A3", day(4, 1), 1);
  PeriodResult r = allDatesPeriod(*session, PeriodLines::InHerd);
  EXPECT_TRUE(r.read);
  EXPECT_EQ(r.period.start, 0);
  EXPECT_EQ(r.period.end, 0);
}

// Without "All Camps" the herd is tagged from the camps: in one transaction, every animal in the
// herd takes its camp's flag; animals out of the herd keep theirs.
TEST_F(LauncherPrintTest, SelectedAnimalsTagTheHerdFromTheTaggedCampsInOneGo) {
  camp("K1", 1);
  camp("K2", 0);
  camp("K3", 5);
  animal("A1", kInHerd, 0, "K1");
  animal("A2", kInHerd, 1, "K2");
  animal("A3", kInHerd, 0, "k3"); // camp codes match without regard to case
  animal("A4", kInHerd, 1, "ZZ"); // a camp not on file is not tagged
  animal("A5", kOutOfHerd, 0, "K1");
  animal("A6", kAwaitingGrading, 1, "K2");
  const Flags before = animalFlags();

  LauncherChoices choices;
  choices.allCamps = false;
  {
    FailWrites refuse(session->access<FLA01>().table(),
                      {.write = Write::Update, .field = "AnimalCode", .value = "A3"});
    EXPECT_FALSE(print(LauncherKind::SelectedAnimals, choices).has_value());
    EXPECT_EQ(animalFlags(), before) << "A1 and A2, written before A3 failed, are as they were";
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].kind, "stop");
    EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos);
  }
  ASSERT_TRUE(print(LauncherKind::SelectedAnimals, choices).has_value());
  EXPECT_EQ(animalFlags(),
            (Flags{{"A1", 1}, {"A2", 0}, {"A3", 1}, {"A4", 0}, {"A5", 0}, {"A6", 1}}));
  EXPECT_EQ(campFlags(), (Flags{{"K1", 1}, {"K2", 0}, {"K3", 5}})) << "the camps keep theirs";
}

// Each criterion is on by its own tick, whatever its value, so "ADG <= 0.00" can be asked; masses
// and gains go up to 9,999.99 kg; a value out of range is refused before anything is written.
TEST_F(LauncherPrintTest, SelectedAnimalsCriteriaAreOnByTheirTicks) {
  animal("A1", kInHerd, 0);
  LauncherChoices choices;
  choices.highestAdg = Number(0);
  choices.leastMass = *Number::parse("9999.99");
  choices.leastGain = *Number::parse("-12.5");
  choices.female = true;
  std::optional<ReportArguments> args = print(LauncherKind::SelectedAnimals, choices);
  ASSERT_TRUE(args.has_value());
  ASSERT_TRUE(args->highestAdg.has_value());
  EXPECT_EQ(*args->highestAdg, Number(0));
  EXPECT_EQ(*args->leastMass, *Number::parse("9999.99"));
  EXPECT_EQ(*args->leastGain, *Number::parse("-12.5"));
  EXPECT_FALSE(args->leastDays.has_value()) << "off: no value";
  EXPECT_EQ(args->sexCode, kFemalesOnly);

  // Untagged again, then refused: nothing is written.
  auto& a = session->access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.Checked = 0;
  ASSERT_EQ(a.update(), Level::Benign);
  choices.leastMass = *Number::parse("10000");
  EXPECT_FALSE(print(LauncherKind::SelectedAnimals, choices).has_value());
  EXPECT_EQ(animalFlags(), (Flags{{"A1", 0}}));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The mass must lie between 0 and 9,999.99 kg.");
}

// The animal view hands its choice to the report, which gathers its own rows: the work file is
// never written, so the scale import's unposted weighings there stay.
TEST_F(LauncherPrintTest, TheAnimalViewHandsItsChoiceAndLeavesTheWorkFileAlone) {
  add<FLW01>([](FLW01& w) { w.AnimalCode = "SCALE1"; });
  using View = LauncherChoices::View;
  struct Case {
    View view;
    ULONG purchaseGroup;
    LONG salesGroup;
    const char* camp;
  };
  for (const Case& c : {Case{View::Active, 0, 0, ""}, Case{View::PurchaseGroup, 12, 0, ""},
                        Case{View::SalesGroup, 0, 7, ""}, Case{View::Camp, 0, 0, "K2"}}) {
    LauncherChoices choices;
    choices.view = c.view;
    // What the other pickers chose earlier is not handed on.
    choices.purchaseGroup = 12;
    choices.salesGroup = 7;
    choices.campCode = "K2";
    std::optional<ReportArguments> args = print(LauncherKind::AnimalView, choices);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->purchaseGroup, c.purchaseGroup);
    EXPECT_EQ(args->salesGroup, c.salesGroup);
    EXPECT_EQ(args->campCode, c.camp);
  }
  EXPECT_FALSE(print(LauncherKind::AnimalView, {}).has_value());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "No records to print");
  EXPECT_FALSE(port.shown[0].caption.empty()) << "a title";

  auto& w = session->access<FLW01>();
  w.set();
  ASSERT_EQ(w.next(), Level::Benign);
  EXPECT_EQ(w.record.AnimalCode.str(), "SCALE1");
  EXPECT_NE(w.next(), Level::Benign);
}

} // namespace
