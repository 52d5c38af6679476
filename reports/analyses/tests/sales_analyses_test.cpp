// The sales analyses from small data sets: the months and purchase groups they print, their sums,
// averages, daily gain and rentability, the blanks where a divisor is zero, the stay of an animal,
// the work file left alone, and the tagging of purchase groups.

#include "analyses_fixture.h"
#include "platform/records/store.h"
#include "reports/analyses/sales_analyses.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::analyses;
using reporting::Outcome;

namespace {

using SalesAnalysesTest = test::AnalysesTest;

TEST_F(SalesAnalysesTest, MonthsPrintInDateOrderWithTheirSumsAveragesGainAndRentability) {
  months();
  auto report = monthlySalesAnalysis();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  const std::vector<std::string> b = body(*report, r.doc);
  // March: one animal that lost mass and money, 64 days from New Year over a leap February.
  EXPECT_EQ(block(b, "2024-03"), (std::vector<std::string>{
                                     "2024-03|Total|Average|Total|Average",
                                     "Purchase Mass :|300|300|Purchase Costs :|7,000.00|7,000.00",
                                     "Sold Mass :|290|290|Feed Costs :|500.00|500.00",
                                     "Slaughter Mass :|0|0|Other Costs :|0.00|0.00",
                                     "Kg feed :|400|400|Interest Costs :|20.00|20.00",
                                     "Days In :|64|Veterinary Costs :|0.00|0.00",
                                     "Sales Income :|6,500.00|6,500.00|# of Animals :|1",
                                     "ADG :|-0.156|Profit :|-1,020.00", "Rentability % :|-77.36"}));
  // April: two animals, each mass rounded to whole kilograms (200.7 is 201, 160.5 is 161), and
  // so are the averages (225.5 is 226); 10 March to 30 April is 51 days.
  EXPECT_EQ(block(b, "2024-04"),
            (std::vector<std::string>{"2024-04|Total|Average|Total|Average",
                                      "Purchase Mass :|451|226|Purchase Costs :|11,000.00|5,500.00",
                                      "Sold Mass :|611|306|Feed Costs :|3,500.00|1,750.00",
                                      "Slaughter Mass :|331|166|Other Costs :|70.00|35.00",
                                      "Kg feed :|1,701|851|Interest Costs :|180.00|90.00",
                                      "Days In :|40|Veterinary Costs :|35.50|17.75",
                                      "Sales Income :|17,000.00|8,500.00|# of Animals :|2",
                                      "ADG :|2.000|Profit :|2,214.50", "Rentability % :|136.67"}));
  // Only the months animals left in: not June's empty group, not the herd.
  EXPECT_TRUE(block(b, "2024-06").empty());
}

TEST_F(SalesAnalysesTest, TheRentabilityDividesTheYearByTheWholeAverageStay) {
  SalesSums s;
  s.animals = 1;
  s.daysIn = 200;
  s.purchasePrice = Number(100000);
  s.income = Number(110000);
  SalesFigures f = monthFigures(s);
  EXPECT_EQ(f.profit, Number(10000));
  ASSERT_TRUE(f.intCap);
  EXPECT_EQ(*f.intCap, num("18.25"));
  // An average of 200.9 days is 200 days.
  s.animals = 10;
  s.daysIn = 2009;
  s.purchasePrice = Number(1000000);
  s.income = Number(1100000);
  f = monthFigures(s);
  EXPECT_EQ(f.aveDaysIn, 200);
  EXPECT_EQ(*f.intCap, num("18.25"));
}

// Every figure whose divisor is zero is empty, and prints blank; the others stand.
TEST_F(SalesAnalysesTest, AFigureWithNothingToDivideByIsBlank) {
  SalesSums sameDay; // a month whose animals left on the day they came: no days, no costs
  sameDay.animals = 2;
  sameDay.purchaseMass = 400;
  sameDay.soldMass = 400;
  SalesSums inHerd; // a purchase group with no animal sold and no income
  inHerd.notSold = 2;
  inHerd.daysIn = 30;
  inHerd.purchaseMass = 500;
  inHerd.purchasePrice = Number(12000);
  SalesSums soldNoCosts = inHerd; // income without costs
  soldNoCosts.animals = 1;
  soldNoCosts.purchasePrice = Number(0);
  soldNoCosts.income = Number(500);
  soldNoCosts.outDays = 0;
  SalesSums under1Day = soldNoCosts; // an average stay below one day
  under1Day.purchasePrice = Number(100);
  under1Day.daysIn = 2;

  const SalesFigures m = monthFigures(sameDay);
  EXPECT_EQ(m.avePurchMass, 200);
  EXPECT_EQ(m.aveDaysIn, 0);
  EXPECT_FALSE(m.adg);
  EXPECT_FALSE(m.intCap);

  const SalesFigures g = purchaseGroupFigures(inHerd);
  EXPECT_EQ(g.avePurchMass, 250);
  EXPECT_EQ(g.aveDaysIn, 15);
  EXPECT_EQ(*g.avePurchCosts, Number(6000));
  EXPECT_FALSE(g.aveSoldMass);
  EXPECT_FALSE(g.aveSlaughMass);
  EXPECT_FALSE(g.aveSalesIncome);
  EXPECT_FALSE(g.adg);
  // No income: nothing earned, a rentability of 0 rather than a loss.
  ASSERT_TRUE(g.intCap);
  EXPECT_TRUE(g.intCap->isZero());
  EXPECT_EQ(*g.aveProfit, Number(-6000));

  EXPECT_FALSE(purchaseGroupFigures(soldNoCosts).intCap);
  EXPECT_FALSE(purchaseGroupFigures(under1Day).intCap);
  const SalesFigures none = purchaseGroupFigures(SalesSums{});
  EXPECT_FALSE(none.avePurchMass);
  EXPECT_FALSE(none.aveDaysIn);
  EXPECT_FALSE(none.aveProfit);
}

// The stay ends on the out date once the animal has left, whatever the period or today; the
// purchase day is not counted; a missing date gives no stay rather than thousands of days.
TEST_F(SalesAnalysesTest, AnAnimalThatHasLeftCountsItsDaysToItsOutDate) {
  struct Case {
    const char* what;
    ULONG salesGroup;
    int32_t bought, out;
    std::int64_t days;
  };
  const int32_t t = today.today();
  for (const Case& c : {
           Case{"sold", 4, date(2024, 3, 10), date(2024, 4, 30), 51},
           Case{"out, no sales group", 0, date(2024, 3, 10), date(2024, 4, 30), 51},
           Case{"in the herd", 0, date(2024, 7, 1), 0, 14},
           Case{"bought today", 0, t, 0, 0},
           Case{"no purchase date", 4, 0, date(2024, 4, 30), 0},
           Case{"out before bought", 4, date(2024, 5, 1), date(2024, 4, 30), 0},
       }) {
    FLA01 a;
    a.clear();
    a.SalesGroup = c.salesGroup;
    a.PurchaseDate = c.bought;
    a.OutDate = c.out;
    EXPECT_EQ(daysInYard(a, t), c.days) << c.what;
  }
}

TEST_F(SalesAnalysesTest, TaggedPurchaseGroupsPrintTheirSoldAndUnsoldAnimals) {
  purchaseGroups();
  auto report = purchaseGroupSalesAnalysis();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  const std::vector<std::string> b = body(*report, r.doc);
  // Group 1: one animal out, one in the herd; the veterinary costs among the other costs.
  EXPECT_EQ(block(b, "1|"), (std::vector<std::string>{
                                "1|01/01/2024|First buyer|North sale",
                                "Purchase Mass :|420|210|Purchase Costs :|10,500.00|5,250.00",
                                "Sold Mass :|320|320|Feed Costs :|3,300.00|1,650.00",
                                "Slaughter Mass :|170|170|Other Costs :|120.00|60.00",
                                "Kg feed :|2,000|1,000|Interest Costs :|220.00|110.00",
                                "Days In :|158|# of Animals Sold :|1", "Not Sold :|1",
                                "Sales Income :|9,000.00|9,000.00|Profit :|-5,140.00|-2,570.00",
                                "ADG :|0.992|Rentability % :|-83.97"}));
  // Group 2: nothing sold: the sold averages and the gain are blank, the rentability 0.
  EXPECT_EQ(
      block(b, "2|"),
      (std::vector<std::string>{
          "2|01/07/2024||", "Purchase Mass :|250|250|Purchase Costs :|6,000.00|6,000.00",
          "Sold Mass :|0||Feed Costs :|100.00|100.00",
          "Slaughter Mass :|0||Other Costs :|0.00|0.00", "Kg feed :|0|0|Interest Costs :|0.00|0.00",
          "Days In :|14|# of Animals Sold :|0", "Not Sold :|1",
          "Sales Income :|0.00||Profit :|-6,100.00|-6,100.00", "ADG :||Rentability % :|0.00"}));
  // Untagged, and tagged without animals: no row.
  EXPECT_TRUE(block(b, "3|").empty());
  EXPECT_TRUE(block(b, "4|").empty());
}

// Nothing to analyse is "No Records": the frame says so and shows no pages.
TEST_F(SalesAnalysesTest, NothingToAnalyseIsNoRecords) {
  EXPECT_EQ(run(*monthlySalesAnalysis()).outcome, Outcome::NoRecords);
  EXPECT_EQ(run(*purchaseGroupSalesAnalysis()).outcome, Outcome::NoRecords);
  salesGroup(1, date(2024, 4, 30));
  purchaseGroup(1, date(2024, 1, 1), 1);
  animal({.code = "A1", .purchaseGroup = 1, .bought = date(2024, 1, 1)});
  // A sales group without animals; an animal in the herd.
  EXPECT_EQ(run(*monthlySalesAnalysis()).outcome, Outcome::NoRecords);
  // A tagged group's animal is analysed; untagged, nothing is.
  EXPECT_EQ(run(*purchaseGroupSalesAnalysis()).outcome, Outcome::Completed);
  ASSERT_TRUE(PurchaseGroupMarks(*session).clearAll());
  EXPECT_EQ(run(*purchaseGroupSalesAnalysis()).outcome, Outcome::NoRecords);
  EXPECT_EQ(PRINTSALESANPURCGROUP(*session), 2);
}

// The work file belongs to whoever wrote it: the analyses neither add to its rows, nor take them
// in, nor delete them.
TEST_F(SalesAnalysesTest, WorkFileRowsPutThereBeforehandSurviveEveryRunUnchanged) {
  months();
  purchaseGroups();
  auto& w = session->access<FLW01>();
  auto put = [&](auto fill) {
    w.record.clear();
    fill(w.record);
    ASSERT_EQ(w.insert(), Level::Benign);
  };
  // A scale import's unposted weighing, and rows another user's analyses are printing now.
  put([&](FLW01& r) {
    r.AnimalCode = "A1";
    r.TrDate = date(2024, 7, 14);
    r.LastMass = num("412.5");
  });
  put([&](FLW01& r) {
    r.MonthDesc = "2024-04";
    r.NumberAnimals = 7;
    r.PurchasePrice = num("70000");
  });
  put([&](FLW01& r) {
    r.PurchaseGroup = 1;
    r.NumberAnimals = 9;
    r.AnimalIncome = num("1");
  });
  auto rows = [&] {
    std::vector<std::vector<char>> all;
    w.set();
    while (w.next() == Level::Benign) {
      const auto* p = reinterpret_cast<const char*>(&w.record);
      all.emplace_back(p, p + sizeof(FLW01));
    }
    return all;
  };
  const auto before = rows();
  ASSERT_EQ(before.size(), 3u);

  auto monthly = monthlySalesAnalysis();
  Run m = run(*monthly);
  ASSERT_EQ(m.outcome, Outcome::Completed);
  EXPECT_EQ(rows(), before);
  // April's figures are its two animals', not the other run's seven.
  EXPECT_EQ(block(body(*monthly, m.doc), "2024-04")[6],
            "Sales Income :|17,000.00|8,500.00|# of Animals :|2");

  auto groups = purchaseGroupSalesAnalysis();
  Run g = run(*groups);
  ASSERT_EQ(g.outcome, Outcome::Completed);
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(block(body(*groups, g.doc), "1|")[5], "Days In :|158|# of Animals Sold :|1");
  // The procedures alike, without windows.
  PRNSALESANALYSIS(*session);
  EXPECT_EQ(PRINTSALESANPURCGROUP(*session), 1);
  EXPECT_EQ(rows(), before);
}

// A month's veterinary costs are not cut to a narrow field: a large herd's sum prints whole.
TEST_F(SalesAnalysesTest, AMonthsLargeSumsPrintWhole) {
  salesGroup(1, date(2024, 4, 30));
  for (const char* code : {"V1", "V2", "V3"})
    animal({.code = code,
            .salesGroup = 1,
            .bought = date(2024, 1, 1),
            .out = date(2024, 4, 30),
            .price = "9999999.99",
            .vet = "99999.99"});
  auto report = monthlySalesAnalysis();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  const auto b = block(body(*report, r.doc), "2024-04");
  ASSERT_EQ(b.size(), 9u);
  EXPECT_EQ(b[1], "Purchase Mass :|0|0|Purchase Costs :|29,999,999.97|9,999,999.99");
  EXPECT_EQ(b[5], "Days In :|120|Veterinary Costs :|299,999.97|99,999.99");
}

// Select One turns a group's tag over as the file holds it; Select All and Clear All change every
// group in one go; the analysis leaves the tags as they were.
TEST_F(SalesAnalysesTest, TheTagListsFlagsStayAfterTheAnalysis) {
  purchaseGroups();
  PurchaseGroupMarks marks(*session);
  EXPECT_EQ(marks.toggle(3).flag, 1);
  EXPECT_EQ(marks.toggle(3).flag, 0);
  // Any non-zero flag is a tag, and Select One clears it.
  EXPECT_EQ(marks.toggle(4).flag, 0);
  EXPECT_EQ(markOf(4), 0);
  EXPECT_EQ(marks.toggle(99).posting.outcome, PostingResult::Outcome::Refused);

  ASSERT_TRUE(marks.markAll());
  for (ULONG g : {1, 2, 3, 4})
    EXPECT_EQ(markOf(g), 1) << g;
  ASSERT_TRUE(marks.clearAll());
  for (ULONG g : {1, 2, 3, 4})
    EXPECT_EQ(markOf(g), 0) << g;

  ASSERT_EQ(marks.toggle(1).flag, 1);
  ASSERT_EQ(marks.toggle(3).flag, 1);
  EXPECT_EQ(PRINTSALESANPURCGROUP(*session), 1);
  EXPECT_EQ(markOf(1), 1);
  EXPECT_EQ(markOf(2), 0);
  EXPECT_EQ(markOf(3), 1);
  EXPECT_EQ(markOf(4), 0);
}

// While another user holds the data set, a write of the tags fails: the user is told why and no
// flag changes.
TEST_F(SalesAnalysesTest, AFailedWriteOfTheTagsIsToldAndChangesNothing) {
  purchaseGroups();
  PurchaseGroupMarks marks(*session);
  session->access<FLB10>().useFile();
  auto other = newSession();
  auto& held = other->access<FLB10>();
  held.useFile();
  Transaction hold(held.database());
  ASSERT_TRUE(hold.began());

  const std::size_t shown = port.shown.size();
  const FilePosting marked = marks.markAll();
  EXPECT_EQ(marked.posting.outcome, PostingResult::Outcome::Failed);
  showFilePosting(&port, session->access<FLB10>(), marked); // as the tag list shows it
  ASSERT_GT(port.shown.size(), shown);
  EXPECT_EQ(port.shown.back().kind, "message");
  EXPECT_EQ(port.shown.back().text.rfind("Nothing was posted or changed: another user was writing",
                                         0),
            0u)
      << port.shown.back().text;
  const std::size_t afterAll = port.shown.size();
  EXPECT_EQ(marks.toggle(2).posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_GT(port.shown.size(), afterAll);
  hold.rollback();

  for (auto [g, flag] : {std::pair<ULONG, BYTE>{1, 1}, {2, 1}, {3, 0}, {4, 2}})
    EXPECT_EQ(markOf(g), flag) << g;
}

} // namespace

// A month's block prints whole: a year of months runs over pages, each starting with a month.
TEST_F(SalesAnalysesTest, AMonthsBlockIsNeverSplitAcrossPages) {
  for (int m = 1; m <= 12; ++m) {
    salesGroup(m, date(2023, m, 28));
    const std::string code = "Y" + std::to_string(m);
    animal({.code = code.c_str(),
            .salesGroup = ULONG(m),
            .bought = date(2022, 12, 1),
            .out = date(2023, m, 28),
            .price = "1000",
            .income = "1500"});
  }
  auto report = monthlySalesAnalysis();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  ASSERT_GE(r.doc.pages.size(), 2u);
  int months = 0;
  for (const reporting::Page& p : r.doc.pages) {
    const auto lines = ListTest::lines(p, report->page.area.y, report->page.footer.y);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("2023-", 0), 0u) << lines.front();
    EXPECT_EQ(lines.size() % 9, 0u) << "whole blocks on a page";
    for (const std::string& l : lines)
      months += l.rfind("2023-", 0) == 0;
    // Every page has its heading.
    EXPECT_EQ(header(*report, p).back(), "Month");
  }
  EXPECT_EQ(months, 12);
}
