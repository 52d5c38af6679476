// The animal transactions report from small data sets: an animal's lines by type in date order
// with the sums of each type and of the animal, the tags and the period that choose the lines,
// the days in of animals that have left, sums beyond the stored fields' width, and an empty
// transaction file.

#include "animal_transactions_fixture.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"
#include "reports/transactions/animal_transactions_report.h"
#include "reports/transactions/camp_transactions_report.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::linereports;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class AnimalTransactionsTest : public test::TransactionLinesTest {
protected:
  // The report's printed lines with the cells that print nothing left out.
  std::vector<std::string> printed(const Report& report) {
    Run r = run(report);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    std::vector<std::string> out;
    for (const std::string& l : body(report, r.doc)) {
      std::string compact;
      std::size_t from = 0;
      while (from <= l.size()) {
        std::size_t bar = l.find('|', from);
        if (bar == std::string::npos)
          bar = l.size();
        if (bar > from)
          compact += (compact.empty() ? "" : "|") + l.substr(from, bar - from);
        from = bar + 1;
      }
      out.push_back(compact);
    }
    return out;
  }
  const int32_t march1 = date(2024, 3, 1), march31 = date(2024, 3, 31);
};

} // namespace

// Each animal with its header, each of its types with its lines in date order and the type's
// sums, then the animal's totals; a type left untagged prints nothing.
TEST_F(AnimalTransactionsTest, AnimalsByTypeInDateOrderWithTypeAndAnimalSums) {
  type(kFeeding, "Feeding");
  type(kWeighing, "Weighing");
  type(kTreatment, "Treatment", false);
  account("FEED", "Feed costs");
  add<FLR01>([](FLR01& b) {
    b.BreedCode = "BON";
    b.BreedDesc = "Bonsmara";
  });
  animal({.code = "A1", .purchaseDate = march1});
  animal({.code = "A2", .purchaseDate = date(2024, 3, 10), .camp = "K2"});
  line({"A2", date(2024, 3, 12), kFeeding, "K2", "5.25", "0", "10"});
  line({"A1", date(2024, 3, 6), kWeighing, "K1", "0", "1.50"});
  line({"A1", date(2024, 3, 3), kFeeding, "K1", "10.50", "0", "12.5", false, "FEED"});
  line({"A1", date(2024, 3, 2), kFeeding, "K1", "10", "0", "12", false, "FEED"});
  line({"A1", date(2024, 3, 4), kTreatment, "K1", "99"});
  line({"A1", date(2024, 3, 5), kWeighing, "K1", "0", "2.25"});

  std::unique_ptr<Report> report = animalTransactionsReport(march1, march31, false);
  EXPECT_THAT(printed(*report),
              ElementsAre("A1|12|0|BON|Bonsmara|2|K1|30", "Feeding",
                          "02/03/2024|K1|10.00|12.00|FEED|Feed costs",
                          "03/03/2024|K1|10.50|12.50|FEED|Feed costs", "20.50|24.50", "Weighing",
                          "05/03/2024|K1|2.25", "06/03/2024|K1|1.50", "3.75",
                          "Totals|A1|20.50|3.75", "A2|12|0|BON|Bonsmara|2|K2|21", "Feeding",
                          "12/03/2024|K2|5.25|10.00", "5.25|10.00", "Totals|A2|5.25"));
  Run r = run(*report);
  EXPECT_THAT(header(*report, r.doc.pages.at(0)),
              ElementsAre("List of Animal transactions",
                          "for period from :|01/03/2024|to|31/03/2024|Page|1",
                          "Animal Code|Purch grp|Sale grp|Breed|Sex (1-F 2-M)|Current camp|Days in",
                          "Date|Doc#|Camp|Dt (Exp)|Cr (Inc)|Weight|ADG|PDG|VC|Dose|RC|KgFeed|CF|"
                          "Account"));
  EXPECT_TRUE(r.doc.landscape);
  EXPECT_EQ(r.doc.procedureName, "PrintAnimTrans");
  EXPECT_TRUE(item(r.doc.pages[0], "A1").font.underline);
  EXPECT_TRUE(item(r.doc.pages[0], "20.50").font.bold);
}

// Which lines print: those of tagged animals still in the yard, or of every animal that has left
// when asked for them; of tagged types only; within the period, both ends in.
TEST_F(AnimalTransactionsTest, TagsOutAnimalsAndThePeriodChooseTheLines) {
  type(kFeeding, "Feeding");
  type(kTreatment, "Treatment", false);
  animal({.code = "IN1", .purchaseDate = march1});
  animal({.code = "IN2", .purchaseDate = march1, .tagged = false});
  animal({.code = "OUT1", .purchaseDate = march1, .tagged = false, .outDate = march31});
  animal({.code = "OUT2", .purchaseDate = march1, .outDate = march31});
  for (const char* code : {"IN1", "IN2", "OUT1", "OUT2"}) {
    const bool out = code[0] == 'O';
    line({code, date(2024, 3, 10), kFeeding, "K1", "1", "0", "0", out});
    line({code, date(2024, 3, 25), kFeeding, "K1", "2", "0", "0", out});
    line({code, date(2024, 3, 15), kTreatment, "K1", "4", "0", "0", out});
    line({code, date(2024, 3, 15), 8, "K1", "8", "0", "0", out}); // a type without a record
  }
  line({"GONE", date(2024, 3, 15), kFeeding, "K1", "16"}); // an animal without a record

  struct Case {
    bool outAnimals;
    int32_t start, end;
    std::vector<std::string> lines; // the animals' headers and the lines' dates
  };
  const Case cases[] = {
      {false, march1, march31, {"IN1", "10/03/2024", "25/03/2024"}},
      {true,
       march1,
       march31,
       {"OUT1", "10/03/2024", "25/03/2024", "OUT2", "10/03/2024", "25/03/2024"}},
      {false, date(2024, 3, 10), date(2024, 3, 10), {"IN1", "10/03/2024"}},
      {true, date(2024, 3, 11), march31, {"OUT1", "25/03/2024", "OUT2", "25/03/2024"}},
      {false, date(2024, 3, 11), date(2024, 3, 24), {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Report> report = animalTransactionsReport(c.start, c.end, c.outAnimals);
    Run r = run(*report);
    std::vector<std::string> seen;
    if (r.outcome == Outcome::Completed)
      for (const std::string& l : body(*report, r.doc)) {
        const std::string first = l.substr(0, l.find('|'));
        if (first.find('/') != std::string::npos || first.starts_with("IN") ||
            first.starts_with("OUT") || first == "GONE")
          seen.push_back(first);
      }
    EXPECT_EQ(r.outcome, c.lines.empty() ? Outcome::NoRecords : Outcome::Completed);
    EXPECT_THAT(seen, ElementsAreArray(c.lines)) << "out " << c.outAnimals << " from " << c.start;
  }
}

// The days in the yard at the period's end: to the day the animal left when it left within the
// period; blank when the stay is unknown.
TEST_F(AnimalTransactionsTest, DaysInOfAnAnimalThatLeftCountToItsOutDate) {
  struct Case {
    const char* what;
    int32_t purchase, outDate;
    std::optional<int32_t> days;
  };
  const Case cases[] = {
      {"in the yard", march1, 0, 30},
      {"left in the period", march1, date(2024, 3, 20), 19},
      {"left on the last day", march1, march31, 30},
      {"left after the period", march1, date(2024, 4, 10), 30},
      {"bought after the period", date(2024, 4, 5), 0, std::nullopt},
      {"no purchase date", 0, 0, std::nullopt},
      {"left, no purchase date", 0, date(2024, 3, 20), std::nullopt},
  };
  for (const Case& c : cases) {
    FLA01 a;
    a.clear();
    a.PurchaseDate = c.purchase;
    if (c.outDate) {
      a.OutDate = c.outDate;
      a.SalesGroup = 3;
    }
    EXPECT_EQ(daysInAtPeriodEnd(a, march31), c.days) << c.what;
  }

  // As the animal's header prints it.
  type(kFeeding, "Feeding");
  animal({.code = "OUT1", .purchaseDate = march1, .outDate = date(2024, 3, 20)});
  line({"OUT1", date(2024, 3, 20), kFeeding, "K1", "1", "0", "0", true});
  std::unique_ptr<Report> report = animalTransactionsReport(march1, march31, true);
  EXPECT_EQ(printed(*report).at(0), "OUT1|12|7|BON|2|K1|19");
}

// Sums are exact however far they outgrow a line's field: three hundred lines of the largest
// debit and feed a line holds.
TEST_F(AnimalTransactionsTest, SumsOutgrowTheLinesFields) {
  type(kFeeding, "Feeding");
  camp("K1", "North");
  animal({.code = "A1", .purchaseDate = march1});
  for (int i = 0; i < 300; ++i)
    line({"A1", march1 + i % 30, kFeeding, "K1", "99999.99", "0.01", "99999.99"});

  std::vector<std::string> lines = printed(*animalTransactionsReport(march1, march31, false));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "29,999,997.00|3.00|29,999,997.00");
  EXPECT_EQ(lines.back(), "Totals|A1|29,999,997.00|3.00");

  lines = printed(*campTransactionsReport(march1, march31, false));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "Camp total|29,999,997.00|3.00");
}

// No line at all - not even a transaction file yet, or an empty one - is "No Records" and a
// cancelled response, never a stop.
TEST_F(AnimalTransactionsTest, AnEmptyTransactionFileGivesNoRecords) {
  for (bool fileMade : {false, true}) {
    if (fileMade) {
      type(kFeeding, "Feeding");
      auto& lines = session->access<FLT10>();
      ASSERT_EQ(lines.open(), Level::Benign);
      lines.close();
    }
    for (const char* name : {"PRINTANIMTRANS", "PRINTCAMPTRANS"}) {
      port.shown.clear();
      ReportArguments args;
      args.startDate = march1;
      args.endDate = march31;
      EXPECT_EQ(callReport(name, *session, args, &errors), kReportCancelled) << name;
      ASSERT_EQ(port.shown.size(), 1u) << name;
      EXPECT_EQ(port.shown[0].caption, "No Records");
      EXPECT_EQ(port.shown[0].kind, "message");
    }
  }
}

// The reports only read: the rows a scale import keeps in the work file are there after both.
TEST_F(AnimalTransactionsTest, TheWorkFileIsLeftAlone) {
  type(kFeeding, "Feeding");
  camp("K1", "North");
  animal({.code = "A1", .purchaseDate = march1});
  line({"A1", date(2024, 3, 2), kFeeding, "K1", "10"});
  add<FLW01>([](FLW01& w) { w.AnimalCode = "A1"; });
  add<FLW01>([](FLW01& w) { w.AnimalCode = "A2"; });

  ReportArguments args;
  args.startDate = march1;
  args.endDate = march31;
  EXPECT_EQ(callReport("PRINTANIMTRANS", *session, args, &errors), kReportCompleted);
  EXPECT_EQ(callReport("PRINTCAMPTRANS", *session, args, &errors), kReportCompleted);
  auto& work = session->access<FLW01>();
  ASSERT_EQ(work.open(), Level::Benign);
  EXPECT_EQ(work.table().count(), 2);
  work.close();
}

// The launchers reach both reports by name, each reading its own out-animals choice.
TEST_F(AnimalTransactionsTest, LaunchersCallTheReportsByNameWithTheirChoices) {
  type(kFeeding, "Feeding");
  camp("K1", "North");
  animal({.code = "OUT1", .purchaseDate = march1, .outDate = date(2024, 3, 20)});
  line({"OUT1", date(2024, 3, 2), kFeeding, "K1", "10", "0", "0", true});

  struct Case {
    const char* report;
    bool outAnimals, includeOutAnimals;
    int response;
  };
  const Case cases[] = {
      {"PRINTANIMTRANS", true, false, kReportCompleted},
      {"PRINTANIMTRANS", false, true, kReportCancelled},
      {"PRINTCAMPTRANS", false, true, kReportCompleted},
      {"PRINTCAMPTRANS", true, false, kReportCancelled},
  };
  for (const Case& c : cases) {
    ReportArguments args;
    args.startDate = march1;
    args.endDate = march31;
    args.outAnimals = c.outAnimals;
    args.includeOutAnimals = c.includeOutAnimals;
    EXPECT_EQ(callReport(c.report, *session, args, &errors), c.response)
        << c.report << " " << c.outAnimals << c.includeOutAnimals;
  }
}
