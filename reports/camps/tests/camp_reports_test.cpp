// The reports of one camp: only the chosen camp's animals, in animal-code order, side by side
// across the page; the gains report's weighings and its camp averages; the camp list's totals.

#include "reports/camps/camp_reports.h"
#include "reports/lists/tests/list_fixture.h"
#include "reports/print_report.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::camps;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAre;

namespace {

class CampReportsTest : public test::ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    camp("K1", "North camp");
    camp("K2", "South camp");
  }
  void camp(const char* code, const char* description) {
    add<FLC10>([&](FLC10& c) {
      c.CampCode = code;
      c.CampDesc = description;
    });
  }
  void animal(const char* code, const char* campCode, BYTE status, int purchaseDay,
              const char* purchaseMass, const char* lastMass, const char* lastAdg = "0",
              const char* lastPdg = "0") {
    add<FLA01>([&](FLA01& a) {
      a.AnimalCode = code;
      a.CampCode = campCode;
      a.Status = status;
      a.PurchaseDate = date(2024, 3, purchaseDay);
      a.PurchaseMass = num(purchaseMass);
      a.LastMass = num(lastMass);
      a.LastADG = num(lastAdg);
      a.LastPDG = num(lastPdg);
    });
  }
  void line(const char* animalCode, BYTE trCode, int day, const char* weight, const char* adg,
            const char* pdg, BYTE removable = 0) {
    add<FLT10>([&](FLT10& t) {
      t.AnimalCode = animalCode;
      t.TrCode = trCode;
      t.Date = date(2024, 4, day);
      t.Weight = num(weight);
      t.ADG = num(adg);
      t.PDG = num(pdg);
      t.Removable = removable;
    });
  }
  static Camp north() { return {"K1", "North camp"}; }
};

} // namespace

// The camp's animals in the herd, two to a row in code order; those out of the herd and those
// of other camps are left out.
TEST_F(CampReportsTest, TheWeighListPrintsTheCampsAnimalsInTheHerdTwoAcross) {
  animal("A003", "K1", 0, 3, "250", "312.5");
  animal("A001", "K1", 0, 1, "240", "0");
  animal("A002", "K1", 2, 2, "230", "300");
  animal("A004", "K2", 0, 4, "260", "320");
  animal("A005", "K1", 0, 5, "270", "330");
  std::unique_ptr<Report> report = campWeighList(north());
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("K1|North camp", "A001||__________|A003|312.50|__________",
                          "A005|330.00|__________"));
  EXPECT_THAT(header(*report, r.doc.pages[0]),
              ElementsAre("Weigh List", "as at :|15/07/2024|Page|1"));
  EXPECT_EQ(r.doc.procedureName, "PrintCampWeighList");
}

// The gains report keeps the weighing lines of animals in the herd: the purchase line and the
// lines of an animal that left do not print, an animal without weighings prints nothing, and an
// animal's weighings stand three to a row under its header. The weighings' averages count each
// weighing; the last gains count each animal once, however many weighings it has.
TEST_F(CampReportsTest, TheGainsReportPrintsWeighingsThreeAcrossAndAveragesEachAnimalOnce) {
  animal("B1", "K1", 0, 1, "200", "260", "1.000", "1.200");
  animal("B2", "K1", 0, 2, "210", "230", "0.400", "0.500");
  animal("B3", "K1", 2, 3, "220", "240", "2.000", "2.000"); // left the herd
  animal("B4", "K1", 0, 4, "230", "0");                     // never weighed
  animal("B5", "K2", 0, 5, "240", "250", "3.000", "3.000"); // another camp
  line("B1", 1, 1, "200", "0", "0");
  line("B1", 9, 10, "220", "0.800", "0.900");
  line("B1", 9, 20, "240", "0.900", "1.100");
  line("B1", 9, 30, "260", "1.000", "1.200");
  line("B1", 9, 25, "250", "0.950", "1.000"); // stored last, printed last
  line("B2", 9, 15, "230", "0.400", "0.500");
  line("B3", 9, 15, "240", "2.000", "2.000", 1);
  line("B5", 9, 15, "250", "3.000", "3.000");

  std::unique_ptr<Report> report = campAdg(north());
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("K1|North camp", "B1|01/03/2024|200.00",
                          "10/04/2024|220.00|0.800|0.900|20/04/2024|240.00|0.900|1.100|30/04/2024|"
                          "260.00|1.000|1.200",
                          "25/04/2024|250.00|0.950|1.000", "B2|02/03/2024|210.00",
                          "15/04/2024|230.00|0.400|0.500",
                          // (0.8 + 0.9 + 1.0 + 0.95 + 0.4) / 5 and (0.9 + 1.1 + 1.2 + 1.0 + 0.5) /
                          // 5; (1.0 + 0.4) / 2 and (1.2 + 0.5) / 2.
                          "Camp Average ADG|0.810|Camp Average PDG|0.940",
                          "Average of last ADG|0.700|Average of last PDG|0.850"));
  EXPECT_THAT(header(*report, r.doc.pages[0]),
              ElementsAre("Camp Average Daily Gains", "as at :|15/07/2024|Page|1",
                          "Animal|Purc Date|Mass",
                          "Date|Mass|ADG|PDG|Date|Mass|ADG|PDG|Date|Mass|ADG|PDG"));
}

// The camp list: three to a row, the camp's count and mass totals; a total of nothing is blank.
TEST_F(CampReportsTest, TheCampListPrintsThreeAcrossWithTheCampsTotals) {
  animal("C1", "K1", 0, 1, "200.40", "0");
  animal("C2", "K1", 0, 2, "210.30", "0");
  animal("C3", "K1", 1, 3, "220", "0"); // not in the herd
  animal("C4", "K1", 0, 4, "230.20", "0");
  animal("C5", "K1", 0, 5, "240", "0");
  animal("C6", "K2", 0, 6, "250", "300");
  std::unique_ptr<Report> report = campList(north());
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("K1|North camp",
                          "C1|01/03/2024|200|0|C2|02/03/2024|210|0|C4|04/03/2024|230|0",
                          "C5|05/03/2024|240|0", "Number of animals :|4",
                          "Total purchase mass :|880.90", "Total last mass :|"));
  EXPECT_THAT(header(*report, r.doc.pages[0]),
              ElementsAre("Camp List", "as at :|15/07/2024|Page|1",
                          "Animal|Purchase|Last|Animal|Purchase|Last|Animal|Purchase|Last",
                          "Date|Mass|Mass|Date|Mass|Mass|Date|Mass|Mass"));
  EXPECT_TRUE(find(r.doc.pages[0], "Page "));
}

// A camp without an animal to print gives "No Records" and no pages, whichever report it is.
TEST_F(CampReportsTest, AnEmptyCampGivesNoRecords) {
  animal("D1", "K2", 0, 1, "200", "210");
  line("D1", 9, 5, "210", "0.5", "0.5");
  animal("D2", "K1", 2, 1, "200", "210");
  line("D2", 9, 5, "210", "0.5", "0.5", 1);
  for (auto make : {campWeighList, campAdg, campList}) {
    std::unique_ptr<Report> report = make(north());
    SCOPED_TRACE(report->procedureName());
    EXPECT_EQ(run(*report).outcome, Outcome::NoRecords);
  }
  // Through the procedures, as the pickers call them: the camp in the camp buffer.
  session->buffer<FLC10>().CampCode = "K1";
  for (auto print : {PRINTCAMPWEIGHLIST, PRINTCAMPADG, PRINTCAMPLIST}) {
    port.shown.clear();
    EXPECT_EQ(print(*session), kReportCancelled);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "No Records");
  }
}
