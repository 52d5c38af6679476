#include "report_fixture.h"

#include "platform/reporting/report_run.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::reporting;
using rtest::RDEPOT;
using rtest::RITEM;
using rtest::RKIT;
using rtest::RLINE;
using rtest::RPART;
using ::testing::ElementsAre;

namespace {

class RunnerTest : public rtest::ReportTest {
protected:
  // Two depots; the first with two lots, the second with one lot counted four times.
  void depotLines() {
    depot("K1", "Depot one");
    depot("K2", "Depot two");
    line("K1", "A1", 1, 10050, 500);
    line("K1", "A1", 2, 0, -725);
    line("K1", "A2", 1, 20000);
    for (int day = 1; day <= 4; ++day)
      line("K2", "A3", day, 1000 * day);
  }
};

class CancelAfter : public RunProgress {
public:
  explicit CancelAfter(int rows) : m_rows(rows) {}
  void percent(int p) override { seen.push_back(p); }
  bool cancelled() const override { return m_asked++ > m_rows; }
  std::vector<int> seen;

private:
  int m_rows;
  mutable int m_asked = 0;
};

} // namespace

// Depot and lot breaks, totals that start again with each group and one over the whole
// report, details three across the page, and the report footer after the last group.
TEST_F(RunnerTest, TwoLevelGroupsGiveTheirBandsInOrderWithTotalsAndDetailsAcross) {
  depotLines();
  FixedClock clock(dateFromYmd(2024, 6, 15));
  ScopedClock fixed(clock);
  // A window's record buffer stays as it was.
  auto& buffer = session.buffer<RLINE>();
  buffer.clear();
  buffer.Lot = "MINE";

  Report r("PrnDepotLines", "Depot lines");
  r.view<RLINE>(RLINE::DepotKey).lookup<RDEPOT>(RDEPOT::CodeKey, {"RL:Depot"});
  r.standardPageHeader();
  Group& depot = r.group("RL:Depot");
  Group& lot = r.group("RL:Lot");
  depot.header(200).field("RL:Depot", "s3", 0);
  depot.header(200).field("RD:Desc", "s20", 500);
  depot.footer(200).count("n4", 0);
  depot.footer(200).sum("RL:Qty", "n12.2", 1000);
  lot.header(200).field("RL:Lot", "s8", 0);
  lot.footer(200).sum("RL:Amount", "n-12.2", 1000);
  Band& detail = r.detail(200, 2000);
  const Control& date = detail.field("RL:Date", "d17", 0);
  const Control& qty = detail.field("RL:Qty", "N9.2B", 900);
  r.reportFooter(200).count("n6", 0);
  r.reportFooter(200).sum("RL:Qty", "n12.2", 1000);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  EXPECT_THAT(
      rtest::describe(result.model),
      ElementsAre("group 0 header |K1 |Depot one", "group 1 header |A1",
                  "detail |01/03/2024 |100.50", "detail+1 |02/03/2024 |", "group 1 footer |-2.25",
                  "group 1 header |A2", "detail |01/03/2024 |200.00", "group 1 footer |0.00",
                  "group 0 footer |3 |300.50", "group 0 header |K2 |Depot two",
                  "group 1 header |A3", "detail |01/03/2024 |10.00", "detail+1 |02/03/2024 |20.00",
                  "detail+2 |03/03/2024 |30.00", "detail |04/03/2024 |40.00",
                  "group 1 footer |0.00", "group 0 footer |4 |100.00", "report footer |7 |400.50"));
  // Across the page: the second and third detail stand beside the first.
  const auto& across = result.model.bands[12];
  EXPECT_EQ(across.x, 2000);
  EXPECT_EQ(result.model.bands[13].x, 4000);

  // A cell holds its value as well as its text.
  const PrintedBand& first = result.model.bands[2];
  EXPECT_EQ(std::get<DateValue>(first.cell(date)->value()).day, dateFromYmd(2024, 3, 1));
  EXPECT_EQ(std::get<Number>(first.cell(qty)->value()), Number::scaled(10050, 2));
  EXPECT_EQ(first.text(qty), "   100.50");

  // The page header: today in the short date, no page number until the pages are made.
  EXPECT_EQ(rtest::describe(result.model.pageHeader), "page header |15/06/2024");
  EXPECT_EQ(session.buffer<RLINE>().Lot, "MINE");
  EXPECT_TRUE(port.shown.empty());
}

// A group on a value that never changes has its footer once, after the last record: grand
// totals under the list. A group on the report's own value breaks when that value does.
TEST_F(RunnerTest, GroupsOnTheReportsOwnValuesBreakWhenTheValueChanges) {
  depotLines();
  Report r("PrnLots", "Lots");
  r.view<RLINE>(RLINE::DepotKey);
  Group& all = r.group([](const Row&) { return 1; });
  Group& month = r.group([](const Row& row) { return row.get<RLINE>().Date / 2; });
  all.footer(200).text("Totals", 0);
  all.footer(200).sum("RL:Qty", "n10.2", 1000);
  month.footer(200).count("n3", 0);
  r.detail(200).field("RL:Lot", "s8", 0);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  std::vector<std::string> bands = rtest::describe(result.model);
  EXPECT_EQ(std::count(bands.begin(), bands.end(), "group 0 footer |400.50"), 1);
  EXPECT_EQ(bands.back(), "group 0 footer |400.50");
  EXPECT_GT(std::count_if(bands.begin(), bands.end(),
                          [](const std::string& b) { return b.starts_with("group 1 footer"); }),
            2);
}

// An empty view (or one whose filter lets nothing through) makes no report; a report that
// prints when empty gets its page header alone.
TEST_F(RunnerTest, AnEmptyViewGivesNoRecords) {
  Report r("PrnDepots", "List of Depots");
  r.view<RDEPOT>();
  r.standardPageHeader();
  r.detail(200).field("RD:Code", "s3", 0);

  RunResult empty = runReport(r, session);
  EXPECT_EQ(empty.outcome, Outcome::NoRecords);
  EXPECT_TRUE(empty.model.bands.empty());

  depot("K1", "Depot one");
  r.filter("RD:Code = 'K9'");
  EXPECT_EQ(runReport(r, session).outcome, Outcome::NoRecords);

  r.printsWhenEmpty = true;
  RunResult printed = runReport(r, session);
  ASSERT_EQ(printed.outcome, Outcome::Completed);
  EXPECT_TRUE(printed.model.bands.empty());
  EXPECT_EQ(printed.model.pageHeader.cells.size(), 1u); // today
  EXPECT_TRUE(port.shown.empty());
}

// A file of the view that cannot be opened is reported once, and nothing of the report runs.
TEST_F(RunnerTest, AFileThatCannotBeOpenedIsReportedOnceAndNoReportRuns) {
  depotLines();
  // The depots file is stored in a layout the program does not know.
  {
    auto store = Database::open(dir.str());
    Table old(store, rtest::RITEM::desc(), "RDEPOT");
    ASSERT_TRUE(old.upgrade());
  }
  Report r("PrnDepotLines", "Depot lines");
  r.view<RLINE>(RLINE::DepotKey).lookup<RDEPOT>(RDEPOT::CodeKey, {"RL:Depot"});
  r.detail(200).field("RD:Desc", "s20", 0);
  int hooks = 0;
  r.onRecord([&](RunContext&) {
    ++hooks;
    return Take::Print;
  });

  RunResult result = runReport(r, session);
  EXPECT_EQ(result.outcome, Outcome::FileError);
  EXPECT_TRUE(result.model.bands.empty());
  EXPECT_EQ(hooks, 0);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "File Open Error");
  // The lines file it opened first is closed again.
  EXPECT_FALSE(session.manager(RLINE::desc()).opened());
}

// Totals are exact and wide: a sum of quantities beyond what a quantity field holds, of counts
// beyond a byte, and their averages, print whole.
TEST_F(RunnerTest, TotalsNeverOverflowTheFieldsTheyAdd) {
  depot("K1", "Depot one");
  for (int day = 1; day <= 3; ++day)
    line("K1", "A1", day, 9999999, 0, 200); // 99,999.99 kg, code 200
  Report r("PrnTotals", "Totals");
  r.view<RLINE>(RLINE::DepotKey);
  r.detail(200).field("RL:Qty", "n10.2", 0);
  Band& f = r.reportFooter(200);
  const Control& sum = f.sum("RL:Qty", "n12.2", 0);
  const Control& average = f.average("RL:Qty", "n12.2", 1000);
  const Control& codes = f.sum("RL:Code", "n6", 2000);
  const Control& count = f.count("n6", 3000);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  const PrintedBand& footer = result.model.bands.back();
  EXPECT_EQ(footer.text(sum), "  299,999.97");
  EXPECT_EQ(footer.text(average), "   99,999.99");
  EXPECT_EQ(footer.text(codes), "   600");
  EXPECT_EQ(footer.text(count), "     3");
  EXPECT_EQ(std::get<Number>(footer.cell(sum)->value()), Number::scaled(29999997, 2));
}

// Outer joins: a lookup that finds nothing reads blank, every child of a one-to-many join is a
// row, a parent without children is one row with blank children, and a join below a join
// follows its own parent.
TEST_F(RunnerTest, OuterJoinsGiveOneRowPerChildAndBlankFieldsWhereNothingMatches) {
  add<RKIT>([](RKIT& m) {
    m.Code = "M1";
    m.Desc = "First kit";
    m.Cost = Number::scaled(1250, 2);
  });
  add<RKIT>([](RKIT& m) {
    m.Code = "M2";
    m.Desc = "Empty kit";
    m.Cost = Number::scaled(99, 2);
  });
  add<RPART>([](RPART& p) {
    p.Kit = "M1";
    p.Item = "I2";
  });
  add<RPART>([](RPART& p) {
    p.Kit = "M1";
    p.Item = "I1";
  });
  add<RPART>([](RPART& p) {
    p.Kit = "M1";
    p.Item = "I9"; // no such item
  });
  add<RITEM>([](RITEM& i) {
    i.Code = "I1";
    i.Desc = "Item one";
  });
  add<RITEM>([](RITEM& i) {
    i.Code = "I2";
    i.Desc = "Item two";
  });

  Report r("PrnKits", "Kits");
  r.view<RKIT>(RKIT::CodeKey)
      .children<RPART>(RPART::KitKey, {"RK:Code"})
      .lookup<RITEM>(RITEM::CodeKey, {"RP:Item"});
  Group& kit = r.group("RK:Code");
  kit.header(200).field("RK:Desc", "s20", 0);
  kit.footer(200).count("n3", 0);
  kit.footer(200).field("RK:Cost", "n8.2", 1000); // the kit that ends, not the next one
  Band& d = r.detail(200);
  d.field("RP:Item", "s4", 0);
  d.field("RI:Desc", "s20", 500);
  std::vector<bool> itemFound;
  r.onRecord([&](RunContext& run) {
    itemFound.push_back(run.row().found(RITEM::desc()));
    return Take::Print;
  });

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  EXPECT_THAT(rtest::describe(result.model),
              ElementsAre("group 0 header |First kit", "detail |I1 |Item one",
                          "detail |I2 |Item two", "detail |I9 |", "group 0 footer |3 |12.50",
                          "group 0 header |Empty kit", "detail | |", "group 0 footer |1 |0.99"));
  EXPECT_THAT(itemFound, ElementsAre(true, true, false, false));
}

// The view's filter (over joined fields and bound names), its range, and the report's code:
// values computed per record, records left out, a control hidden, a band printed by the code,
// and bands printed after the report footer.
TEST_F(RunnerTest, FilterRangeAndTheReportsOwnCodeShapeWhatPrints) {
  depotLines();
  line("K1", "A1", 3, 30000);
  line("K3", "A9", 5, 50000);
  int32_t firstDay = dateFromYmd(2024, 3, 2);
  Report r("PrnSome", "Some lines");
  r.view<RLINE>(RLINE::DepotKey).lookup<RDEPOT>(RDEPOT::CodeKey, {"RL:Depot"});
  r.rangeEquals({std::string("K1")});
  r.bind("Loc:FirstDay", [&] { return ptl::Value(static_cast<long long>(firstDay)); });
  r.filter("(RL:Date >= Loc:FirstDay OR RL:Qty > 150) AND RD:Desc = 'Depot one'");
  struct {
    Number doubled;
    int seen = 0;
  } own;
  Group& lot = r.group("RL:Lot");
  lot.header(200).field("RL:Lot", "s8", 0);
  Band& d = r.detail(200);
  const Control& doubled = d.field([&](const Row&) { return own.doubled; }, "n-10.2", 0);
  const Control& runningQty = d.sum("RL:Qty", "n10.2", 2000);
  Band& note = r.band(200);
  note.text("big one", 0);
  r.reportFooter(200).sum("RL:Qty", "n10.2", 2000);
  Band& after = r.band(200);
  after.field([&](const Row&) { return own.seen; }, "n3", 0);
  r.onRecord([&](RunContext& run) {
    ++own.seen;
    const RLINE& l = run.get<RLINE>();
    if (l.Lot == "A2")
      return Take::Skip; // A2 and its header never show
    own.doubled = l.Qty.value() * Number(2);
    run.hide(doubled, l.Qty.isZero());
    if (l.Qty.value() > Number(100))
      run.print(note);
    return Take::Print;
  });
  r.onEnd([&](RunContext& run) {
    EXPECT_EQ(run.total(runningQty), Number::scaled(30000, 2));
    EXPECT_EQ(run.totalCount(runningQty), 2);
    run.print(after);
  });

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  // Day 1 of A1 fails the filter, K2 and K3 lie outside the range.
  EXPECT_THAT(rtest::describe(result.model),
              ElementsAre("group 0 header |A1", "detail |0.00", "band", "detail |600.00 |300.00",
                          "report footer |300.00", "band |3"));
  EXPECT_FALSE(result.model.bands[1].shows(doubled));
  EXPECT_TRUE(result.model.bands[3].shows(doubled));
}

// Cancel stops the run before its next record and leaves no model; progress only rises.
TEST_F(RunnerTest, CancelStopsTheRunAndLeavesNoModel) {
  depotLines();
  Report r("PrnDepotLines", "Depot lines");
  r.view<RLINE>(RLINE::DepotKey);
  r.detail(200).field("RL:Lot", "s8", 0);
  CancelAfter cancel(3);
  RunResult result = runReport(r, session, cancel);
  EXPECT_EQ(result.outcome, Outcome::Cancelled);
  EXPECT_TRUE(result.model.bands.empty());
  EXPECT_TRUE(std::is_sorted(cancel.seen.begin(), cancel.seen.end()));

  CancelAfter never(1000);
  ASSERT_EQ(runReport(r, session, never).outcome, Outcome::Completed);
  ASSERT_FALSE(never.seen.empty());
  EXPECT_EQ(never.seen.back(), 100);
}
