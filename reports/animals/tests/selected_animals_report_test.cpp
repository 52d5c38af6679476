// "Animal List": the tagged animals in the herd that pass the criteria chosen in its launcher.

#include "animal_view_fixture.h"
#include "reports/animals/animal_selection_reports.h"
#include "reports/animals/selected_animals_report.h"
#include "reports/report_calls.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::animals;

namespace {

class SelectedAnimalsTest : public test::AnimalReportTest {
protected:
  void SetUp() override {
    AnimalReportTest::SetUp();
    // Today is 15 July 2024.
    herdAnimal("A1", "2", "450", "1.20", date(2024, 5, 16), "300");  // 60 days, gains 150
    herdAnimal("A2", "1", "380", "-0.10", date(2024, 7, 15), "400"); // bought today, loses 20
    herdAnimal("A3", "1", "400", "0", date(2024, 4, 16), "250");     // 90 days, did not grow
    herdAnimal("A4", "2", "1200", "0.80", date(2024, 1, 17), "600"); // a heavy one
    herdAnimal("A5", "2", "9999.99", "0.50", date(2024, 6, 15), "9000");
    // Tagged, but out of the herd; and in the herd, but not tagged.
    animal("X1", [&](FLA01& a) {
      a.Checked = 1;
      a.Status = 2;
      a.LastMass = num("500");
    });
    animal("X2", [&](FLA01& a) { a.LastMass = num("500"); });
  }

  void herdAnimal(const char* code, const char* sex, const char* mass, const char* adg,
                  int32_t bought, const char* boughtMass) {
    animal(code, [&](FLA01& a) {
      a.Sex = sex;
      a.Checked = 1;
      a.CampCode = "K1";
      a.LastMass = num(mass);
      a.LastADG = num(adg);
      a.PurchaseDate = bought;
      a.PurchaseMass = num(boughtMass);
    });
  }

  std::vector<std::string> printed(const AnimalCriteria& criteria) {
    auto report = selectedAnimalsReport(criteria);
    Run r = run(*report);
    EXPECT_EQ(r.outcome, reporting::Outcome::Completed);
    return body(*report, r.doc);
  }
};

using Codes = std::vector<std::string>;

} // namespace

// One line a tagged animal in the herd, in code order, under the report's headings; a tagged
// animal that has left the herd is not one of them.
TEST_F(SelectedAnimalsTest, ListsTheTaggedAnimalsInTheHerd) {
  auto report = selectedAnimalsReport({});
  Run r = run(*report);
  ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
  ASSERT_EQ(r.doc.pages.size(), 1u);
  EXPECT_EQ(header(*report, r.doc.pages[0]), (Codes{"Animal List", "as at :|15/07/2024|Page|1",
                                                    "Code|Camp|Mass|ADG|Days in|Gain|Notes"}));
  // A heavy animal's mass has room; a bought-today animal's days print blank; a loss shows.
  EXPECT_EQ(body(*report, r.doc),
            (Codes{"A1|K1|450.00|1.200|60|150.00", "A2|K1|380.00|-0.100||-20.00",
                   "A3|K1|400.00|0.000|90|150.00", "A4|K1|1,200.00|0.800|180|600.00",
                   "A5|K1|9,999.99|0.500|30|999.99"}));
  // Each line has its ruled line for notes.
  int rules = 0;
  for (const reporting::Item& i : r.doc.pages[0].items)
    if (i.kind == reporting::Item::Kind::Line && i.rect.x > 4000)
      ++rules;
  EXPECT_EQ(rules, 5);
}

// Each criterion is on when its box is ticked, whatever its value, and the others are ignored.
TEST_F(SelectedAnimalsTest, EachCriterionIsOnByItsOwnTick) {
  struct Case {
    const char* name;
    AnimalCriteria criteria;
    Codes expected;
  };
  auto criteria = [](std::optional<const char*> mass, std::optional<int32_t> days,
                     std::optional<const char*> adg, std::optional<const char*> gain,
                     BYTE sex = 0) {
    AnimalCriteria c;
    if (mass)
      c.leastMass = num(*mass);
    c.leastDays = days;
    if (adg)
      c.highestAdg = num(*adg);
    if (gain)
      c.leastGain = num(*gain);
    c.sexCode = sex;
    return c;
  };
  const auto none = std::nullopt;
  const Case cases[] = {
      {"no criterion", criteria(none, none, none, none), {"A1", "A2", "A3", "A4", "A5"}},
      {"weight >= 400", criteria("400", none, none, none), {"A1", "A3", "A4", "A5"}},
      {"weight >= 1,000.00", criteria("1000", none, none, none), {"A4", "A5"}},
      {"weight >= 9,999.99", criteria("9999.99", none, none, none), {"A5"}},
      {"weight >= 0 is on and passes all",
       criteria("0", none, none, none),
       {"A1", "A2", "A3", "A4", "A5"}},
      {"days >= 1 leaves out today's", criteria(none, 1, none, none), {"A1", "A3", "A4", "A5"}},
      {"days >= 90", criteria(none, 90, none, none), {"A3", "A4"}},
      {"ADG <= 0.00", criteria(none, none, "0", none), {"A2", "A3"}},
      {"ADG <= 0.50: a negative ADG passes", criteria(none, none, "0.5", none), {"A2", "A3", "A5"}},
      {"gain >= 0.00 leaves out a loss", criteria(none, none, none, "0"), {"A1", "A3", "A4", "A5"}},
      {"gain >= 200", criteria(none, none, none, "200"), {"A4", "A5"}},
      {"weight, days and ADG", criteria("400", 60, "1.00", none), {"A3", "A4"}},
      {"all four", criteria("400", 60, "1.20", "150"), {"A1", "A3", "A4"}},
      {"females", criteria(none, none, none, none, kFemalesOnly), {"A2", "A3"}},
      {"males", criteria(none, none, none, none, kMalesOnly), {"A1", "A4", "A5"}},
      {"males and ADG <= 0", criteria(none, none, "0", none, kMalesOnly), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codes(printed(c.criteria)), c.expected);
  }
}

// Both sex boxes or neither give both sexes; an animal whose sex is not recorded is neither male
// nor female.
TEST_F(SelectedAnimalsTest, SexCodes) {
  animal("A6", [](FLA01& a) {
    a.Sex = "";
    a.Checked = 1;
  });
  EXPECT_EQ(sexCodeOf(true, true), kBothSexes);
  EXPECT_EQ(codes(printed({})), (Codes{"A1", "A2", "A3", "A4", "A5", "A6"}));
  AnimalCriteria females;
  females.sexCode = sexCodeOf(false, true);
  EXPECT_EQ(codes(printed(females)), (Codes{"A2", "A3"}));
  AnimalCriteria males;
  males.sexCode = sexCodeOf(true, false);
  EXPECT_EQ(codes(printed(males)), (Codes{"A1", "A4", "A5"}));
}

// The launcher calls the report by name with its arguments; it runs through the frame. With no
// animal tagged in the herd the frame says "No Records"; tagged animals none of which passes give
// the page without lines.
TEST_F(SelectedAnimalsTest, TheLauncherCallsItByName) {
  registerAnimalSelectionReports(reportCalls(services));
  ReportArguments args;
  args.highestAdg = num("0");
  args.sexCode = kFemalesOnly;
  EXPECT_EQ(callReport("PRINTSELECTEDANIMALS", *session, args, &errors), kReportCompleted);
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
  EXPECT_EQ(codes(framedLines), (Codes{"A2", "A3"}));

  args.leastMass = num("20000");
  EXPECT_EQ(callReport("PRINTSELECTEDANIMALS", *session, args, &errors), kReportCompleted);
  EXPECT_TRUE(framedLines.empty());

  for (const char* code : {"A1", "A2", "A3", "A4", "A5"}) {
    auto& a = session->access<FLA01>();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = 0;
    ASSERT_EQ(a.update(), Level::Benign);
  }
  port.shown.clear();
  EXPECT_EQ(callReport("PRINTSELECTEDANIMALS", *session, {}, &errors), kReportCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "No Records");
}
