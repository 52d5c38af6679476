#include "report_fixture.h"

#include "platform/reporting/column_table.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/report_run.h"

#include <gmock/gmock.h>

#include <stdexcept>

using namespace ptl;
using namespace ptl::reporting;
using rtest::RLINE;
using ::testing::ElementsAre;

namespace {

class ColumnTableTest : public rtest::ReportTest {
protected:
  // Every text item of the page whose text, trimmed, is `text`.
  static std::vector<const Item*> all(const Page& page, const std::string& text) {
    std::vector<const Item*> out;
    for (const Item& i : page.items) {
      if (i.kind != Item::Kind::Text)
        continue;
      std::string t = i.text;
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      if (t == text)
        out.push_back(&i);
    }
    return out;
  }
  static const Item& one(const Page& page, const std::string& text) {
    const auto found = all(page, text);
    EXPECT_EQ(found.size(), 1u) << text;
    static const Item none;
    return found.empty() ? none : *found.front();
  }
  static Mils rightOf(const Item& i) { return i.rect.x + i.rect.width; }
  // Each control of the band, a text by its words and a field by its source, with its depth.
  static std::vector<std::pair<std::string, Mils>> depths(const Band& band) {
    std::vector<std::pair<std::string, Mils>> out;
    for (const Control& c : band.controls())
      out.emplace_back(c.kind() == Control::Kind::Text ? c.text() : c.source().field(), c.rect().y);
    return out;
  }
};

} // namespace

// One declaration gives the heading, the values and the total of each column, on one edge: a
// text column starts where its heading starts; a number column, its heading (made wider where
// asked) and its wider total all end where the numbers end; the total sums what printed.
TEST_F(ColumnTableTest, HeadingValuesAndTotalStandOnTheColumnsEdge) {
  line("D1", "LOT1", 1, 150, 1000);
  line("D1", "LOT2", 2, 250, 234567);
  Report r("PrnLines", "Lines");
  r.view<RLINE>(RLINE::DepotKey);
  const ColumnTable columns(
      r.font.size, {{"Lot", "RL:Lot", "s8", 100},
                    numberColumn("Qty", "RL:Qty", "n9.2", 3000).headingAtLeast(1200),
                    numberColumn("Amount", "RL:Amount", "n-15.2", 5000, 0, Align::Decimal)
                        .withTotal("n-17.2"),
                    {"", "RL:Depot", "s3", 5200}});
  Mils y = r.standardPageHeader();
  columns.headings(r.pageHeader(), y);
  columns.values(r.detail(200));
  Band& footer = r.reportFooter(300);
  columns.rulesOverTotals(footer, 10);
  const std::vector<Control*> totals = columns.totals(footer, 40);
  ASSERT_EQ(totals.size(), 1u);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  const Document doc = paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& page = doc.pages[0];
  const Mils left = r.page.area.x;

  // Texts start at the column's x, heading and value alike.
  EXPECT_EQ(one(page, "Lot").rect.x, left + 100);
  EXPECT_EQ(one(page, "LOT1").rect.x, left + 100);
  // Numbers end at the column's edge; the heading is at least as wide as asked.
  const Item& qty = one(page, "Qty");
  EXPECT_EQ(rightOf(qty), left + 3000);
  EXPECT_EQ(qty.rect.width, 1200);
  EXPECT_EQ(qty.align, Align::Right);
  EXPECT_EQ(rightOf(one(page, "1.50")), left + 3000);
  EXPECT_EQ(rightOf(one(page, "Amount")), left + 5000);
  EXPECT_EQ(rightOf(one(page, "2,345.67")), left + 5000);
  EXPECT_EQ(one(page, "2,345.67").align, Align::Decimal);
  // The total, wider than the values, ends there too and adds what printed.
  const Item& total = one(page, "2,355.67");
  EXPECT_EQ(rightOf(total), left + 5000);
  EXPECT_GT(total.rect.width, one(page, "2,345.67").rect.width);
  // The rule over it is as wide as the column.
  bool ruled = false;
  for (const Item& i : page.items)
    if (i.kind == Item::Kind::Line && i.rect.x + i.rect.width == left + 5000 &&
        i.rect.width == one(page, "2,345.67").rect.width)
      ruled = true;
  EXPECT_TRUE(ruled);
  // A column without a heading prints its values only; a heading-less page has no empty text.
  EXPECT_EQ(all(page, "D1").size(), 2u);
  EXPECT_TRUE(all(page, "").empty());
}

// Totals may be asked for some columns by their headings; a table printed several times across
// moves its headings with each copy, keeping their order.
TEST_F(ColumnTableTest, TotalsOfChosenColumnsAndHeadingsAcross) {
  Report r("PrnLines", "Lines");
  r.view<RLINE>(RLINE::DepotKey);
  const ColumnTable columns(
      10, {numberColumn("Qty", "RL:Qty", "n9.2", 1000).withTotal("n11.2"),
           numberColumn("Amount", "RL:Amount", "n-15.2", 2000).withTotal("n-17.2")});
  Band& f = r.reportFooter(200);
  const std::vector<Control*> chosen = columns.totals(f, 0, {"Amount"});
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->source().field(), "RL:Amount");
  EXPECT_EQ(chosen[0]->kind(), Control::Kind::Total);
  EXPECT_EQ(columns.totals(f, 0).size(), 2u);

  Band& h = r.pageHeader();
  columns.headings(h, 0, false, 0);
  columns.headings(h, 0, false, 3000);
  std::vector<std::pair<std::string, Mils>> placed;
  for (const Control& c : h.controls()) {
    placed.emplace_back(c.text(), c.rect().x + c.rect().width);
    EXPECT_FALSE(c.isBold());
  }
  EXPECT_THAT(placed, ElementsAre(std::pair<std::string, Mils>{"Qty", 1000},
                                  std::pair<std::string, Mils>{"Amount", 2000},
                                  std::pair<std::string, Mils>{"Qty", 4000},
                                  std::pair<std::string, Mils>{"Amount", 5000}));
}

// A heading may stand over several columns, starting where it says; a sign between two figures
// is a column of fixed text, printed in its place among the values.
TEST_F(ColumnTableTest, AHeadingOverSeveralColumnsAndASignBetweenFigures) {
  Report r("PrnLines", "Lines");
  const ColumnTable columns(
      10, {numberColumn("Qty / Amount", "RL:Qty", "n9.2", 1000).headedAt(200),
           textColumn("/", 1050), numberColumn("", "RL:Amount", "n-15.2", 2500),
           textColumn("%", 2550, 150)});
  Band& h = r.pageHeader();
  columns.headings(h, 0);
  ASSERT_EQ(h.controls().size(), 1u);
  EXPECT_EQ(h.controls()[0].rect().x, 200);
  EXPECT_EQ(h.controls()[0].rect().width, 0);
  Band& d = columns.values(r.detail(200));
  ASSERT_EQ(d.controls().size(), 4u);
  EXPECT_EQ(d.controls()[1].kind(), Control::Kind::Text);
  EXPECT_EQ(d.controls()[1].text(), "/");
  EXPECT_EQ(d.controls()[1].rect().x, 1050);
  EXPECT_EQ(d.controls()[2].kind(), Control::Kind::Field);
  EXPECT_EQ(d.controls()[3].rect().width, 150);
}

// A figure that is no sum (a running total, a mean) stands where its column's values stand,
// through the column's picture or its own; a total may keep its column's alignment on the point,
// or end short of the column; a row of values may print bold.
TEST_F(ColumnTableTest, OtherFiguresInAColumnsPlaceAndTotalsAlignedOrMoved) {
  Report r("PrnLines", "Lines");
  const ColumnTable columns(
      10, {numberColumn("Amount", "RL:Amount", "n-15.2", 2000, 0, Align::Decimal)
               .withTotal("n-17.2", Align::Decimal),
           numberColumn("Qty", "RL:Qty", "n9.2", 3000).withTotal("n9.2").totalEndingAt(2900)});
  Band& f = r.reportFooter(200);
  const Rect amount = columns.valueRect(columns.column("Amount"));
  const Control& other = columns.field(f, "Amount", "RL:Qty", 40);
  EXPECT_EQ(other.source().field(), "RL:Qty");
  EXPECT_EQ(other.picture(), "n-15.2");
  EXPECT_EQ(other.rect().x, amount.x);
  EXPECT_EQ(other.rect().y, 40);
  EXPECT_EQ(other.rect().width, amount.width);
  EXPECT_EQ(other.alignment(), Align::Decimal);
  const Control& own = columns.field(f, "Qty", "RL:Amount", 0, "n-17.2");
  EXPECT_EQ(own.picture(), "n-17.2");
  EXPECT_EQ(own.rect().x + own.rect().width, 3000);
  EXPECT_THROW(columns.field(f, "Mass", "RL:Qty"), std::logic_error);

  const std::vector<Control*> totals = columns.totals(f, 60);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0]->alignment(), Align::Decimal);
  EXPECT_EQ(totals[0]->rect().x + totals[0]->rect().width, 2000);
  EXPECT_EQ(totals[1]->alignment(), Align::Right);
  EXPECT_EQ(totals[1]->rect().x + totals[1]->rect().width, 2900);

  const Band& d = columns.values(r.detail(200), 0, true);
  ASSERT_EQ(d.controls().size(), 2u);
  for (const Control& c : d.controls())
    EXPECT_TRUE(c.isBold());
}

// A column may print a tally of its value in place of the value: an average over the records a
// footer covers, or over the prints of another band (a group's first record, once a group); a
// key column may print bold among plain figures, and a card of figures stands each figure, with
// its label, at its own depth.
TEST_F(ColumnTableTest, TalliesBoldKeysAndFiguresOneUnderAnother) {
  line("D1", "LOT1", 1, 100, 1000);
  line("D1", "LOT2", 2, 300, 3000);
  line("D2", "LOT3", 3, 500, 8000);
  Report r("PrnLines", "Lines");
  r.view<RLINE>(RLINE::DepotKey);
  Group& depot = r.group("RL:Depot");
  Band& head = depot.header(200);
  const ColumnTable key(10,
                        {Column("", "RL:Depot", "s3", 0).boldValues(), {"", "RL:Lot", "s8", 1000}});
  key.values(head);
  r.detail(100);
  const ColumnTable means(
      10,
      {textColumn("Means", 0), numberColumn("", "RL:Qty", "n9.2", 2000).tallied(TotalKind::Average),
       numberColumn("", "RL:Amount", "n-15.2", 4000).tallied(TotalKind::Average, &head)});
  means.values(depot.footer(200));
  means.values(r.reportFooter(200));

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  const Document doc = paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& page = doc.pages[0];
  // Per record: D1's 1 and 3, then all three; per depot, its first record: D1's 10, then D1's
  // and D2's first.
  EXPECT_EQ(all(page, "2.00").size(), 1u);
  EXPECT_EQ(all(page, "3.00").size(), 1u);
  EXPECT_EQ(all(page, "10.00").size(), 1u);
  EXPECT_EQ(all(page, "45.00").size(), 1u);
  EXPECT_TRUE(all(page, "20.00").empty()); // D1's mean of every record: none counts twice
  EXPECT_EQ(rightOf(one(page, "45.00")), r.page.area.x + 4000);
  EXPECT_EQ(all(page, "Means").size(), 3u);
  EXPECT_TRUE(one(page, "D1").font.bold);
  EXPECT_FALSE(one(page, "LOT1").font.bold);

  const ColumnTable card(
      10, {numberColumn("Mass :", "RL:Qty", "n9.2", 1500).headedAt(40).below(300),
           textColumn("kg", 1550).below(300),
           numberColumn("Cost :", "RL:Amount", "n-15.2", 1500).headedAt(40).below(600)});
  Band& d = r.band(900);
  card.headings(d, 10, false);
  card.values(d, 10);
  EXPECT_THAT(depths(d), ElementsAre(std::pair<std::string, Mils>{"Mass :", 310},
                                     std::pair<std::string, Mils>{"Cost :", 610},
                                     std::pair<std::string, Mils>{"RL:Qty", 310},
                                     std::pair<std::string, Mils>{"kg", 310},
                                     std::pair<std::string, Mils>{"RL:Amount", 610}));
}

// A card of a record: each heading stands on its heading line, each value at its own depth
// below the detail's top (a heading need not head a value, nor a value have a heading); numbers
// may be placed by their left edge, their heading ending where they end.
TEST_F(ColumnTableTest, ACardsHeadingsStandOnTheirLinesAndItsValuesAtTheirOwnDepths) {
  Report r("PrnLines", "Lines");
  const ColumnTable card(10,
                         {{"Lot", "RL:Lot", "s8", 100},
                          numberFrom("Qty", "RL:Qty", "n9.2", 1000, 0, Align::Decimal),
                          Column("Depot", "RL:Depot", "s3", 100).onHeadingLine(1).valueBelow(250),
                          Column("Amount", "RL:Amount", "n-15.2", 2000)
                              .headedAt(2100)
                              .onHeadingLine(1)
                              .valueBelow(500),
                          Column("Notes", {}, "", 3000).onHeadingLine(2),
                          textColumn("kg", 1800).below(250)});
  EXPECT_EQ(card.headingLines(), 3);
  EXPECT_EQ(ColumnTable(10, {textColumn("/", 0)}).headingLines(), 0);

  Band& h = r.pageHeader();
  card.headings(h, 20, true, 0, 200);
  std::vector<std::pair<std::string, Rect>> headings;
  for (const Control& c : h.controls())
    headings.emplace_back(c.text(), c.rect());
  const Mils qtyWidth = card.widthOf("n9.2");
  ASSERT_EQ(headings.size(), 5u);
  // Line by line, each in the order of the columns.
  EXPECT_EQ(headings[0].first, "Lot");
  EXPECT_EQ(headings[0].second.y, 20);
  EXPECT_EQ(headings[1].first, "Qty");
  EXPECT_EQ(headings[1].second.x + headings[1].second.width, 1000 + qtyWidth);
  EXPECT_EQ(headings[2].first, "Depot");
  EXPECT_EQ(headings[2].second.y, 220);
  EXPECT_EQ(headings[3].first, "Amount");
  EXPECT_EQ(headings[3].second.x, 2100);
  EXPECT_EQ(headings[3].second.y, 220);
  EXPECT_EQ(headings[4].first, "Notes");
  EXPECT_EQ(headings[4].second.y, 420);

  Band& d = card.values(r.detail(800));
  EXPECT_THAT(depths(d), ElementsAre(std::pair<std::string, Mils>{"RL:Lot", 0},
                                     std::pair<std::string, Mils>{"RL:Qty", 0},
                                     std::pair<std::string, Mils>{"RL:Depot", 250},
                                     std::pair<std::string, Mils>{"RL:Amount", 500},
                                     std::pair<std::string, Mils>{"kg", 250}));
  const Control& qty = d.controls()[1];
  EXPECT_EQ(qty.rect().x, 1000);
  EXPECT_EQ(qty.rect().width, qtyWidth);
  EXPECT_EQ(qty.alignment(), Align::Decimal);
  EXPECT_EQ(d.controls()[3].rect().x, 2000);
}

// A footer repeating a card's figures prints a column's fixed text where the column prints it.
TEST_F(ColumnTableTest, AFooterRepeatsTheFixedTextsOfItsColumns) {
  Report r("PrnLines", "Lines");
  const ColumnTable columns(10, {{"Lot", "RL:Lot", "s8", 3000}, textColumn("ton", 2500, 300)});
  Band& f = r.reportFooter(300);
  const Control& ton = columns.words(f, "ton", 50);
  EXPECT_EQ(ton.text(), "ton");
  EXPECT_EQ(ton.rect().x, 2500);
  EXPECT_EQ(ton.rect().y, 50);
  EXPECT_EQ(ton.rect().width, 300);
  EXPECT_THROW(columns.words(f, "kg"), std::logic_error);
}
