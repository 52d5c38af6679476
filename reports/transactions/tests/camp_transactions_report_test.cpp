// The camp transactions report from small data sets: a camp's lines in runs of one type in date
// order with each run's sums and the camp's totals, and the tags, out animals and period that
// choose the lines.

#include "animal_transactions_fixture.h"
#include "reports/transactions/camp_transactions_report.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::linereports;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class CampTransactionsTest : public test::TransactionLinesTest {
protected:
  const int32_t march1 = date(2024, 3, 1), march31 = date(2024, 3, 31);
};

} // namespace

// On one date the feeding and the weighing lines of a camp are two runs; feeding on the next two
// dates with nothing between is one run. Each run has its type's header and its sums, each camp
// its header and totals; camps in code order.
TEST_F(CampTransactionsTest, CampsInRunsOfOneTypeWithRunSumsAndCampTotals) {
  type(kFeeding, "Feeding");
  type(kWeighing, "Weighing");
  camp("K2", "South");
  camp("K1", "North");
  account("FEED", "Feed costs");
  const int32_t d1 = date(2024, 3, 5), d2 = date(2024, 3, 6), d3 = date(2024, 3, 7);
  line({"B", d1, kFeeding, "K1", "3", "0", "10", false, "FEED"});
  line({"A", d1, kWeighing, "K1", "0", "1"});
  line({"A", d1, kFeeding, "K1", "2", "0", "8", false, "FEED"});
  line({"B", d3, kFeeding, "K1", "5", "0", "11"});
  line({"A", d2, kFeeding, "K1", "4", "0", "9"});
  line({"A", d1, kFeeding, "K2", "7", "0", "20"});

  std::unique_ptr<Report> report = campTransactionsReport(march1, march31, false);
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("K1|North", "Feeding", "05/03/2024|A|2.00||||||||8.00||FEED|Feed costs",
                          "05/03/2024|B|3.00||||||||10.00||FEED|Feed costs", "5.00||18.00",
                          "Weighing", "05/03/2024|A||1.00||||||||||", "|1.00|", "Feeding",
                          "06/03/2024|A|4.00||||||||9.00|||", "07/03/2024|B|5.00||||||||11.00|||",
                          "9.00||20.00", "Camp total|14.00|1.00", "K2|South", "Feeding",
                          "05/03/2024|A|7.00||||||||20.00|||", "7.00||20.00", "Camp total|7.00|"));
  const reporting::Page& page = r.doc.pages.at(0);
  EXPECT_THAT(header(*report, page),
              ElementsAre("List of Animal transactions",
                          "for period from :|01/03/2024|to|31/03/2024|Page|1",
                          "Camp code       Description",
                          "Date|Animal|Dt (Exp)|Cr (Inc)|Weight|ADG|PDG|VC|Dose|RC|KgFeed|CF|"
                          "Account"));
  EXPECT_EQ(r.doc.procedureName, "PrintCampTrans");
  EXPECT_TRUE(r.doc.landscape);
}

// Which lines print: those of tagged camps and tagged types in the period, whatever the animals'
// tags; those of animals that have left only when asked for.
TEST_F(CampTransactionsTest, CampAndTypeTagsOutAnimalsAndThePeriodChooseTheLines) {
  type(kFeeding, "Feeding");
  type(kTreatment, "Treatment", false);
  camp("K1", "North");
  camp("K2", "South", false);
  camp("K3", "Empty"); // tagged, without lines
  animal({.code = "UNTAGGED", .purchaseDate = march1, .tagged = false});
  line({"UNTAGGED", date(2024, 3, 10), kFeeding, "K1", "1"});
  line({"OUT", date(2024, 3, 11), kFeeding, "K1", "2", "0", "0", true});
  line({"IN", date(2024, 3, 12), kTreatment, "K1", "4"});
  line({"IN", date(2024, 3, 13), kFeeding, "K2", "8"});
  line({"IN", date(2024, 3, 14), kFeeding, "K9", "16"}); // a camp without a record
  line({"IN", date(2024, 3, 14), 8, "K1", "32"});        // a type without a record
  line({"IN", date(2024, 4, 1), kFeeding, "K1", "64"});

  struct Case {
    bool includeOut;
    int32_t start, end;
    std::vector<std::string> animals;
  };
  const Case cases[] = {
      {false, march1, march31, {"UNTAGGED"}},
      {true, march1, march31, {"UNTAGGED", "OUT"}},
      {true, date(2024, 3, 11), date(2024, 4, 1), {"OUT", "IN"}},
      {false, date(2024, 3, 11), march31, {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Report> report = campTransactionsReport(c.start, c.end, c.includeOut);
    reporting::RunResult result = reporting::runReport(*report, *session);
    std::vector<std::string> animals;
    for (const reporting::PrintedBand& b : result.model.bands)
      if (b.band->kind() == reporting::Band::Kind::Detail)
        animals.push_back(ListTest::trimmed(std::string(b.cells[1].text)));
    EXPECT_EQ(result.outcome, c.animals.empty() ? Outcome::NoRecords : Outcome::Completed);
    EXPECT_THAT(animals, ElementsAreArray(c.animals)) << c.includeOut << " from " << c.start;
  }
}
