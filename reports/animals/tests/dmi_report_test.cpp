// The dry matter intake report: the feeding lines of a period per animal with the dry matter in
// them, runs and animals totalled; the summary form with its "Start date :" and " End date :"
// lines; the weighings between runs; the out animals.

#include "reports/animals/dmi_report.h"
#include "reports/lists/tests/list_fixture.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::dmi;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAre;

namespace {

constexpr BYTE kFeeding = 6;
constexpr BYTE kWeighing = 9;

class DmiReportTest : public test::ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    add<FLT90>([](FLT90& t) {
      t.TrCode = kFeeding;
      t.Description = "Feeding";
    });
    add<FLT90>([](FLT90& t) {
      t.TrCode = kWeighing;
      t.Description = "Weighing";
    });
    add<FLR01>([](FLR01& b) {
      b.BreedCode = "BR";
      b.BreedDesc = "Brahman";
    });
    add<FLF02>([](FLF02& f) {
      f.RationCode = "R1";
      f.Description = "Grower ration";
      f.MoisturePerc = num("12.50");
    });
    add<FLF02>([](FLF02& f) {
      f.RationCode = "DRY";
      f.Description = "Dry lick";
      f.MoisturePerc = num("0");
    });
  }
  void animal(const char* code, BYTE checked, int purchaseDay, LONG outDate = 0) {
    add<FLA01>([&](FLA01& a) {
      a.AnimalCode = code;
      a.Checked = checked;
      a.Status = outDate ? 2 : 0;
      a.OutDate = outDate;
      a.PurchaseDate = purchaseDay ? date(2024, 3, purchaseDay) : 0;
      a.PurchaseMass = num("250.50");
      a.Breedcode = "BR";
      a.Sex = "2";
      a.CampCode = "K1";
    });
  }
  void feed(const char* animalCode, int day, const char* kg, BYTE removable = 0,
            const char* ration = "R1") {
    add<FLT10>([&](FLT10& t) {
      t.AnimalCode = animalCode;
      t.TrCode = kFeeding;
      t.Date = date(2024, 4, day);
      t.CampCode = "K1";
      t.RationCode = ration;
      t.KgFeed = num(kg);
      t.Removable = removable;
    });
  }
  void weigh(const char* animalCode, int day, const char* mass, const char* adg, const char* pdg,
             BYTE removable = 0) {
    add<FLT10>([&](FLT10& t) {
      t.AnimalCode = animalCode;
      t.TrCode = kWeighing;
      t.Date = date(2024, 4, day);
      t.CampCode = "K1";
      t.Weight = num(mass);
      t.ADG = num(adg);
      t.PDG = num(pdg);
      t.Removable = removable;
    });
  }
  // One tagged animal fed, weighed, fed again, and fed on after the period (1 to 10 April); a
  // second fed once in the period and again after it; one not tagged. " End date :" prints with
  // its leading blank, which the printed lines here leave out.
  void herd() {
    animal("A1", 1, 1);
    animal("A2", 1, 11);
    animal("A3", 0, 1);
    feed("A1", 1, "10");
    feed("A1", 2, "10");
    weigh("A1", 3, "300", "1.000", "1.200");
    feed("A1", 4, "12");
    feed("A1", 5, "12");
    feed("A1", 6, "12");
    feed("A1", 20, "12"); // after the period
    feed("A2", 2, "8");
    feed("A2", 15, "8"); // after the period
    feed("A3", 2, "9");
  }
  std::vector<std::string> report(DmiOptions o) {
    std::unique_ptr<Report> r = dryMatterReport(o);
    Run result = run(*r);
    EXPECT_EQ(result.outcome, Outcome::Completed);
    return body(*r, result.doc);
  }
  static DmiOptions april(bool summarise, bool withWeights, bool outAnimals = false) {
    return {date(2024, 4, 1), date(2024, 4, 10), outAnimals, summarise, withWeights};
  }
};

} // namespace

// Every feeding line of a tagged animal in the herd within the period, one run an animal when
// the weighings are left out; 12.50 % moisture in 10.00 kg leaves 8.75 kg of dry matter. Days in
// count from purchase to the period's end.
TEST_F(DmiReportTest, TheFullFormListsEachFeedingLineWithItsDryMatter) {
  herd();
  EXPECT_THAT(report(april(false, false)),
              ElementsAre("A1|250.50|BR|Brahman|2|K1|40", "Feeding",
                          "01/04/2024|K1||||R1|Grower ration|12.50|10.00|8.75",
                          "02/04/2024|K1||||R1|Grower ration|12.50|10.00|8.75",
                          "04/04/2024|K1||||R1|Grower ration|12.50|12.00|10.50",
                          "05/04/2024|K1||||R1|Grower ration|12.50|12.00|10.50",
                          "06/04/2024|K1||||R1|Grower ration|12.50|12.00|10.50", "56.00|49.00",
                          "56.00|49.00", "A2|250.50|BR|Brahman|2|K1|30", "Feeding",
                          "02/04/2024|K1||||R1|Grower ration|12.50|8.00|7.00", "8.00|7.00",
                          "8.00|7.00"));
}

// With the weighings a weighing ends the feeding run before it and starts a run of its own.
TEST_F(DmiReportTest, TheWeighingsSplitTheFeedingRuns) {
  herd();
  std::vector<std::string> lines = report(april(false, true));
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 12),
              ElementsAre("A1|250.50|BR|Brahman|2|K1|40", "Feeding",
                          "01/04/2024|K1||||R1|Grower ration|12.50|10.00|8.75",
                          "02/04/2024|K1||||R1|Grower ration|12.50|10.00|8.75", "20.00|17.50",
                          "Weighing", "03/04/2024|K1|300.00|1.000|1.200|||||",
                          // No figures under a weighing.
                          "Feeding", "04/04/2024|K1||||R1|Grower ration|12.50|12.00|10.50",
                          "05/04/2024|K1||||R1|Grower ration|12.50|12.00|10.50",
                          "06/04/2024|K1||||R1|Grower ration|12.50|12.00|10.50", "36.00|31.50"));
}

// The summary form: each feeding run prints its first date and, when it has more lines, its
// last, with the run's sums; a weighing prints whole and its run shows no figures. The last run
// of the period gets its " End date :" line although the animal is fed on after the period; a
// run of one line prints only its "Start date :".
TEST_F(DmiReportTest, TheSummaryFormPrintsTheStartAndEndOfEachRun) {
  herd();
  EXPECT_THAT(report(april(true, true)),
              ElementsAre("A1|250.50|BR|Brahman|2|K1|40", "Feeding", "Start date :|01/04/2024||",
                          "End date :|02/04/2024||", "Kg feed :|20.00", "Dry matter :|17.50",
                          "Weighing", "03/04/2024|K1|300.00|1.000|1.200|||||",
                          // The weighings' run shows no figures.
                          "Feeding", "Start date :|04/04/2024||", "End date :|06/04/2024||",
                          "Kg feed :|36.00", "Dry matter :|31.50", "Total kg feed :|56.00",
                          "Total dry matter :|49.00", "A2|250.50|BR|Brahman|2|K1|30", "Feeding",
                          "Start date :|02/04/2024||", "Kg feed :|8.00", "Dry matter :|7.00",
                          "Total kg feed :|8.00", "Total dry matter :|7.00"));
  std::unique_ptr<Report> r = dryMatterReport(april(true, true));
  EXPECT_TRUE(find(run(*r).doc.pages.at(0), " End date :")) << "with its leading blank";
  // Without the weighings the animal's feeding lines are one run.
  std::vector<std::string> lines = report(april(true, false));
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 8),
              ElementsAre("A1|250.50|BR|Brahman|2|K1|40", "Feeding", "Start date :|01/04/2024||",
                          "End date :|06/04/2024||", "Kg feed :|56.00", "Dry matter :|49.00",
                          "Total kg feed :|56.00", "Total dry matter :|49.00"));
}

// Out animals: the lines of animals that left, tagged or not; days in count to the day the
// animal left when that came before the period's end.
TEST_F(DmiReportTest, OutAnimalsCountTheirDaysInToTheirOutDate) {
  herd();
  animal("O1", 0, 1, date(2024, 4, 5));
  feed("O1", 2, "10", 1);
  feed("O1", 3, "10", 1, "DRY");
  weigh("O1", 4, "280", "0.500", "0.600", 1);
  animal("O2", 0, 0, date(2024, 4, 9)); // no purchase date: no days in
  feed("O2", 9, "10", 1, "DRY");
  EXPECT_THAT(report(april(false, false, true)),
              ElementsAre("O1|250.50|BR|Brahman|2|K1|35", "Feeding",
                          "02/04/2024|K1||||R1|Grower ration|12.50|10.00|8.75",
                          "03/04/2024|K1||||DRY|Dry lick||10.00|10.00", "20.00|18.75",
                          "20.00|18.75", "O2|250.50|BR|Brahman|2|K1|", "Feeding",
                          "09/04/2024|K1||||DRY|Dry lick||10.00|10.00", "10.00|10.00",
                          "10.00|10.00"));
}

// The sums are exact however large they grow: a whole herd's kilograms pass what a day's line
// holds.
TEST_F(DmiReportTest, TheSumsHaveRoomForALargeHerd) {
  animal("A1", 1, 1);
  for (int day = 1; day <= 4; ++day)
    feed("A1", day, "45678.91", 0, "DRY");
  EXPECT_THAT(report(april(true, false)),
              ElementsAre("A1|250.50|BR|Brahman|2|K1|40", "Feeding", "Start date :|01/04/2024||",
                          "End date :|04/04/2024||", "Kg feed :|182,715.64",
                          "Dry matter :|182,715.64", "Total kg feed :|182,715.64",
                          "Total dry matter :|182,715.64"));
}

// Nothing in the period: "No Records". The work file's rows are never touched.
TEST_F(DmiReportTest, NoLinesGiveNoRecordsAndTheWorkFileIsLeftAlone) {
  add<FLW01>([](FLW01& w) { w.AnimalCode = "SCALE1"; });
  herd();
  std::unique_ptr<Report> r =
      dryMatterReport({date(2024, 5, 1), date(2024, 5, 31), false, false, false});
  EXPECT_EQ(run(*r).outcome, Outcome::NoRecords);
  report(april(true, true));
  EXPECT_EQ(session->access<FLW01>().records(), 1);
}

// The launcher calls the report by name with its arguments; the report runs through the frame.
TEST_F(DmiReportTest, TheLauncherCallsTheReportByName) {
  herd();
  registerDryMatterReport(reportCalls(services));
  std::string ran;
  std::vector<std::string> lines;
  services.set(ReportFrameHooks{[&](Session& s, const Report& r) {
    ran = r.procedureName();
    Run result = run(r);
    lines = body(r, result.doc);
    (void)s;
    return kReportCompleted;
  }});
  ReportArguments a;
  a.startDate = date(2024, 4, 1);
  a.endDate = date(2024, 4, 10);
  a.summarise = true;
  EXPECT_EQ(callReport("PRINTDMI", *session, a, &errors), kReportCompleted);
  services.set(ReportFrameHooks{});
  EXPECT_EQ(ran, "PrintDMI");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], "End date :|06/04/2024||");
}
