#include "report_fixture.h"

#include "platform/base/picture.h"
#include "platform/reporting/figures.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/render.h"
#include "platform/reporting/report_run.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace ptl;
using namespace ptl::reporting;
using rtest::RDEPOT;
using rtest::RLINE;
using ::testing::ElementsAre;

namespace {

class PaginatorTest : public rtest::ReportTest {
protected:
  void depots(int n) {
    for (int i = 1; i <= n; ++i) {
      char code[4];
      std::snprintf(code, sizeof code, "C%02d", i);
      depot(code, "A depot");
    }
  }

  // The texts of a page's items, in the order placed.
  static std::vector<std::string> texts(const Page& page) {
    std::vector<std::string> out;
    for (const Item& i : page.items)
      if (i.kind == Item::Kind::Text)
        out.push_back(i.text);
    return out;
  }
  static const Item* find(const Page& page, const std::string& text) {
    for (const Item& i : page.items)
      if (i.kind == Item::Kind::Text && i.text == text)
        return &i;
    return nullptr;
  }
};

} // namespace

// The area holds as many whole bands as fit; the rest go on the next page, each page with its
// header (page number counted) and footer; nothing is split.
TEST_F(PaginatorTest, RowsPerPageAndPageNumbers) {
  depots(7);
  Report r("PrnDepots", "List of Depots");
  r.page.area = {1000, 1302, 6000, 1000};
  r.view<RDEPOT>(RDEPOT::CodeKey);
  r.pageHeader().pageNumber("p<<<#p", 5400, 0);
  r.pageHeader().text("Code", 0, 300);
  r.standardPageFooter();
  r.detail(300).field("RD:Code", "s3", 52);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  Document doc = paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 3u); // 300 mils a depot, 1000 a page: three a page
  EXPECT_THAT(texts(doc.pages[0]), ElementsAre("   1", "Code", "C01", "C02", "C03"));
  EXPECT_THAT(texts(doc.pages[1]), ElementsAre("   2", "Code", "C04", "C05", "C06"));
  EXPECT_THAT(texts(doc.pages[2]), ElementsAre("   3", "Code", "C07"));
  // Bands run down the area from its top; the header and footer stand at their places.
  const Item* c04 = find(doc.pages[1], "C04");
  const Item* c05 = find(doc.pages[1], "C05");
  ASSERT_TRUE(c04 && c05);
  EXPECT_EQ(c04->rect.x, 1052);
  EXPECT_EQ(c04->rect.y, 1302);
  EXPECT_EQ(c05->rect.y, 1602);
  EXPECT_EQ(find(doc.pages[2], "   3")->rect.y, 500);
  EXPECT_EQ(std::get<Number>(find(doc.pages[2], "   3")->value), Number(3));
  for (const Page& p : doc.pages) {
    const Item& rule = p.items.back();
    EXPECT_EQ(rule.kind, Item::Kind::Line);
    EXPECT_EQ(rule.rect.y, 10000);
    EXPECT_EQ(rule.rect.width, 6000);
  }
  // Printed lines are numbered down the document: header lines, then one line a depot.
  EXPECT_EQ(find(doc.pages[0], "   1")->line, 0);
  EXPECT_EQ(find(doc.pages[0], "Code")->line, 1);
  EXPECT_EQ(find(doc.pages[0], "C01")->line, 2);
  EXPECT_EQ(find(doc.pages[1], "   2")->line, 5);
  EXPECT_EQ(find(doc.pages[2], "C07")->line, 12);
  EXPECT_EQ(doc.pages[0].items.back().line, -1); // a rule is no printed line
}

// Narrow details fill a row across the page and share its printed lines; a group header starts
// a new row; a landscape report turns the paper.
TEST_F(PaginatorTest, NarrowDetailsStandSideBySideAndGroupsStartNewRows) {
  depot("K1", "Depot one");
  depot("K2", "Depot two");
  for (int day = 1; day <= 4; ++day)
    line("K1", "A1", day, 100 * day);
  line("K2", "A2", 1, 700);
  Report r("PrnCountList", "Count List");
  r.page.landscape = true;
  r.page.area = {500, 1500, 9000, 6000};
  r.view<RLINE>(RLINE::DepotKey);
  r.group("RL:Depot").header(250).field("RL:Depot", "s3", 0);
  Band& d = r.detail(200, 3000);
  d.field("RL:Lot", "s8", 0);
  d.field("RL:Qty", "N7.2B", 1000).right();
  d.text("__________", 2000, 50);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  Document doc = paginate(result.model);
  EXPECT_TRUE(doc.landscape);
  EXPECT_EQ(doc.pageWidth, 11000);
  EXPECT_EQ(doc.pageHeight, 8500);
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& p = doc.pages[0];
  // Row 1: K1's header; row 2: three details across; row 3: the fourth; row 4: K2; row 5.
  std::vector<std::pair<Mils, Mils>> lots;
  for (const Item& i : p.items)
    if (i.text == "A1" || i.text == "A2")
      lots.emplace_back(i.rect.x, i.rect.y);
  EXPECT_THAT(lots, ElementsAre(std::pair(500, 1750), std::pair(3500, 1750), std::pair(6500, 1750),
                                std::pair(500, 1950), std::pair(500, 2400)));
  // The three across make one printed line; the quantity beside its lot shares it, and the rule
  // to write on, a little lower, too.
  const Item* first = find(p, "A1");
  std::vector<int> lines;
  for (const Item& i : p.items)
    if (i.rect.y >= 1750 && i.rect.y < 1950 && i.kind == Item::Kind::Text)
      lines.push_back(i.line);
  ASSERT_EQ(lines.size(), 9u);
  for (int l : lines)
    EXPECT_EQ(l, first->line);
  EXPECT_EQ(find(p, "K2")->line, first->line + 2);
}

// A document takes the paper it is laid out on, turned for a landscape report; the paper is the
// one usual in the locale's territory, A4 in South Africa.
TEST_F(PaginatorTest, PagesTakeThePaperGivenTurnedForLandscape) {
  depot("K1", "Depot one");
  for (const bool landscape : {false, true}) {
    Report r("PrnDepots", "List of Depots");
    r.page.landscape = landscape;
    r.view<RDEPOT>(RDEPOT::CodeKey);
    r.detail(200).field("RD:Code", "s3", 52);
    RunResult result = runReport(r, session);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    const Document a4 = paginate(result.model, kA4);
    EXPECT_EQ(std::pair(a4.pageWidth, a4.pageHeight),
              landscape ? std::pair(11693, 8268) : std::pair(8268, 11693));
    const Document letter = paginate(result.model, kLetter);
    EXPECT_EQ(std::pair(letter.pageWidth, letter.pageHeight),
              landscape ? std::pair(11000, 8500) : std::pair(8500, 11000));
  }
  struct Case {
    QLocale locale;
    Mils width;
  } cases[] = {{QLocale(QLocale::English, QLocale::SouthAfrica), kA4.width},
               {QLocale(QLocale::Afrikaans, QLocale::SouthAfrica), kA4.width},
               {QLocale(QLocale::English, QLocale::UnitedKingdom), kA4.width},
               {QLocale::c(), kA4.width},
               {QLocale(QLocale::English, QLocale::UnitedStates), kLetter.width},
               {QLocale(QLocale::French, QLocale::Canada), kLetter.width},
               {QLocale(QLocale::Spanish, QLocale::Mexico), kLetter.width}};
  for (const Case& c : cases)
    EXPECT_EQ(localePaper(c.locale).width, c.width) << c.locale.name().toStdString();
}

// An empty report that prints anyway is one page with its header and footer.
TEST_F(PaginatorTest, AnEmptyReportIsOnePageWithItsHeader) {
  Report r("PrnDepots", "List of Depots");
  r.printsWhenEmpty = true;
  r.view<RDEPOT>();
  r.standardPageHeader("Page ");
  r.standardPageFooter();
  r.detail(200).field("RD:Code", "s3", 0);
  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  Document doc = paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.title, "List of Depots");
  EXPECT_EQ(doc.procedureName, "PrnDepots");
  const Item* title = find(doc.pages[0], "List of Depots");
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->font.bold);
  EXPECT_EQ(title->align, Align::Center);
  EXPECT_TRUE(find(doc.pages[0], "Page "));
  EXPECT_TRUE(find(doc.pages[0], "      1")); // room for seven digits
}

// A drawing is made when its band prints, from the record of that print, and lands where its
// band and its own place put it.
TEST_F(PaginatorTest, ADrawingIsMadeForEachPrintOfItsBandAndPlacedWithIt) {
  depots(2);
  Report r("PrnDepots", "Depot pictures");
  r.page.area = {1000, 1302, 6000, 8000};
  r.view<RDEPOT>(RDEPOT::CodeKey);
  std::string code;
  r.onRecord([&code](RunContext& run) {
    code = run.get<RDEPOT>().Code.str();
    return Take::Print;
  });
  r.detail(1000).drawing(500, 100, 2000, 800, [&code](Mils width, Mils height) {
    Item bar;
    bar.kind = Item::Kind::Box;
    bar.rect = {0, 0, width / 2, height};
    bar.filled = true;
    bar.fillColor = 0x3366cc;
    bar.lineWidth = -1;
    Item label;
    label.text = code;
    label.rect = {width / 2, 0, width / 2, 200};
    label.color = 0xff0000;
    return std::vector<Item>{bar, label};
  });

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  Document doc = paginate(result.model);
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<const Item*> bars;
  for (const Item& i : doc.pages[0].items)
    if (i.kind == Item::Kind::Box && i.filled)
      bars.push_back(&i);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0]->rect.x, 1500);
  EXPECT_EQ(bars[0]->rect.y, 1402);
  EXPECT_EQ(bars[1]->rect.y, 2402); // the second print, a band lower
  EXPECT_EQ(bars[0]->rect.width, 1000);
  const Item* second = find(doc.pages[0], "C02");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->rect.x, 2500);
  EXPECT_EQ(second->rect.y, 2402);
  EXPECT_EQ(second->color, 0xff0000u);
}

// A fixed text given no width has room for its widest letters: a lone "W" or "%" is not cut at
// its rectangle's side.
TEST_F(PaginatorTest, AFixedTextWithoutAWidthHasRoomForItsWidestLetters) {
  Report r("PrnDepots", "Depots");
  r.printsWhenEmpty = true;
  r.view<RDEPOT>();
  Band& d = r.pageHeader();
  d.text("W", 0, 0).fontSize(36);
  d.text("%", 1000, 0).fontSize(36).bold();
  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  Document doc = paginate(result.model);
  ASSERT_FALSE(doc.pages.empty());
  // Arial's "W" is 0.944 of the size wide, its "%" 0.889: in mils at 36 points.
  const Item* w = find(doc.pages[0], "W");
  const Item* percent = find(doc.pages[0], "%");
  ASSERT_TRUE(w && percent);
  EXPECT_GE(w->rect.width, 0.944 * 36 * 1000 / 72);
  EXPECT_GE(percent->rect.width, 0.889 * 36 * 1000 / 72);
}

namespace {

// Everything an item carries, as text, to compare two layouts of one report.
std::string whole(const Item& i) {
  std::string s = std::to_string(static_cast<int>(i.kind)) + " " + std::to_string(i.rect.x) +
                  "," + std::to_string(i.rect.y) + "," + std::to_string(i.rect.width) + "," +
                  std::to_string(i.rect.height) + " [" + i.text + "] " + i.font.name + " " +
                  std::to_string(i.font.size) + (i.font.bold ? "b" : "") +
                  (i.font.italic ? "i" : "") + (i.font.underline ? "u" : "") + " " +
                  std::to_string(static_cast<int>(i.align)) + " " + i.format + " " +
                  std::to_string(i.lineWidth) + " " + std::to_string(i.color) +
                  (i.filled ? " filled " + std::to_string(i.fillColor) : "") + " line " +
                  std::to_string(i.line) + " fitted " + std::to_string(i.fittedPoints) + " part " +
                  std::to_string(static_cast<int>(i.part)) + " value ";
  if (const auto* n = std::get_if<Number>(&i.value))
    s += "n" + n->toString(n->places()) + "/" + std::to_string(n->places());
  else if (const auto* d = std::get_if<DateValue>(&i.value))
    s += "d" + std::to_string(d->day);
  else if (const auto* t = std::get_if<std::string>(&i.value))
    s += "s" + *t;
  return s;
}

std::vector<std::string> whole(const Page& page) {
  std::vector<std::string> out;
  for (const Item& i : page.items)
    out.push_back(whole(i));
  return out;
}

// Laid out as the run prints, into pages kept in a file, the report has the pages of `doc`.
void expectSamePagesKeptInAFile(Report& r, Session& session, const Document& doc) {
  test::TempDir folder{"ptl-pages"};
  Document kept;
  ASSERT_TRUE(kept.pages.spill(folder.str()));
  Paginator paginator(r, kept);
  NoProgress progress;
  ASSERT_EQ(runReport(r, session, progress, paginator), Outcome::Completed);
  ASSERT_EQ(kept.pages.size(), doc.pages.size());
  for (std::size_t p = 0; p < kept.pages.size(); ++p)
    EXPECT_EQ(whole(kept.pages[p]), whole(doc.pages[p])) << "page " << p + 1;
}

} // namespace

// Laid out as the run prints, with the pages kept in a temporary file, a report has every item of
// every page as laid out from its whole model in memory; any page can be read again in any
// order, and the file leaves no trace in its folder.
TEST_F(PaginatorTest, PagesKeptInAFileAsTheRunPrintsAreThePagesOfTheWholeModel) {
  for (int d = 1; d <= 9; ++d) {
    char code[4];
    std::snprintf(code, sizeof code, "K%d", d);
    depot(code, "Depot");
    for (int day = 1; day <= 12; ++day)
      line(code, d % 2 ? "A1" : "B22", day, 100 * day + d, -25 * day, day % 3 ? 6 : 9);
  }
  Report r("PrnCountList", "Count List");
  r.page.area = {1000, 1302, 6000, 1500};
  r.view<RLINE>(RLINE::DepotKey).lookup<RDEPOT>(RDEPOT::CodeKey, {"RL:Depot"});
  r.standardPageHeader("Page ");
  r.standardPageFooter();
  Group& g = r.group("RL:Depot");
  g.header(250).field("RD:Desc", "s20", 0).bold().underline();
  Band& d = r.detail(200, 2000); // three across
  d.field("RL:Lot", "s8", 0);
  d.field("RL:Date", "d6", 600);
  d.field("RL:Amount", "n-10.2", 1300).decimal();
  g.footer(300).sum("RL:Qty", "N12.2", 2000).italic();
  r.reportFooter(300).average("RL:Amount", "n-14.4", 2000);

  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  const Document inMemory = paginate(result.model);
  ASSERT_GT(inMemory.pages.size(), 8u); // more than the pages kept in memory

  test::TempDir folder{"ptl-pages"};
  Document kept;
  ASSERT_TRUE(kept.pages.spill(folder.str()));
  Paginator paginator(r, kept);
  std::size_t told = 0;
  paginator.onPage([&](std::size_t pages) { told = pages; });
  NoProgress progress;
  ASSERT_EQ(runReport(r, session, progress, paginator), Outcome::Completed);
  EXPECT_EQ(told, inMemory.pages.size());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  ASSERT_EQ(kept.pages.size(), inMemory.pages.size());
  EXPECT_EQ(kept.title, inMemory.title);
  EXPECT_GT(kept.pages.storedBytes(), 0u);
  for (std::size_t p = kept.pages.size(); p-- > 0;)
    EXPECT_EQ(whole(kept.pages[p]), whole(inMemory.pages[p])) << "page " << p + 1;
  std::size_t p = 0;
  for (const Page& page : kept.pages)
    EXPECT_EQ(whole(page), whole(inMemory.pages[p++]));
}

// Whatever an item holds comes back from the file: values that are not its text, exact numbers
// of many places, dates, colours and fills, pens, fonts, the size a figure was fitted to and the
// page band it came from.
TEST_F(PaginatorTest, AKeptPageGivesBackWhatEachItemHolds) {
  Page page;
  Item t;
  t.text = "Caf\xc3\xa9 & Co";
  t.value = std::string("another value");
  t.font = {"DejaVu Serif", 14, true, true, true};
  t.align = Align::Center;
  t.rect = {-5, 123456, 0, 7};
  t.line = 4;
  page.items.push_back(t);
  Item n = t;
  n.value = *Number::parse("-12345678901234567.123456789");
  n.text = "-12,345,678,901,234,567.12";
  n.format = "n-30.2";
  n.line = 3;
  n.fittedPoints = 7;
  n.part = Item::Part::PageFooter;
  page.items.push_back(n);
  Item d;
  d.value = DateValue{80000};
  d.text = "01/01/2020";
  d.rect.y = 10;
  page.items.push_back(d);
  Item box;
  box.kind = Item::Kind::Box;
  box.filled = true;
  box.fillColor = 0x123456;
  box.color = 0xfedcba;
  box.lineWidth = -1;
  box.rect = {1, 2, 3, 4};
  box.part = Item::Part::PageHeader;
  page.items.push_back(box);
  Document doc;
  doc.pages.push_back(page);
  doc.pages.push_back(Page{});
  test::TempDir folder{"ptl-pages"};
  ASSERT_TRUE(doc.pages.spill(folder.str())); // those already there go to the file too
  doc.pages.push_back(page);
  ASSERT_EQ(doc.pages.size(), 3u);
  EXPECT_TRUE(doc.pages[1].items.empty());
  for (std::size_t p : {0u, 2u})
    EXPECT_EQ(whole(doc.pages[p]), whole(page));
  EXPECT_THROW(doc.pages.edit(0), std::logic_error);
}

// A long report numbers its pages past 9,999: the usual page header has room for seven digits,
// and a page number past its picture still prints whole, clear of the label before it.
TEST_F(PaginatorTest, PageNumbersPastTheirPicturePrintWhole) {
  Report r("PrnDepots", "List of Depots");
  r.standardPageHeader("Page");
  r.pageHeader().text("Sheet", 0, 600);
  r.pageHeader().pageNumber("p<<<#p", 500, 600).width(400).right();
  r.standardPageFooter();
  Band& d = r.detail(r.page.area.height);
  d.text("A page of its own", 0);
  ReportModel model;
  model.report = &r;
  model.pageHeader.band = &r.pageHeader();
  model.pageFooter.band = &r.pageFooter();
  PrintedBand page;
  page.band = &d;
  page.height = r.page.area.height;
  model.bands.assign(10001, page);
  Document doc = paginate(model);
  ASSERT_EQ(doc.pages.size(), 10001u);
  const Page& last = doc.pages.back();
  EXPECT_TRUE(find(last, "  10001")) << "seven digits' room";
  const Item* grown = find(last, "10001");
  ASSERT_TRUE(grown) << "four digits' picture";
  EXPECT_EQ(std::get<Number>(grown->value), Number(10001));
  const Item* sheet = find(last, "Sheet");
  ASSERT_TRUE(sheet);
  const double sheetEnds = sheet->rect.x + textAdvance("Sheet", r.font.size, false);
  EXPECT_GE(grown->rect.x + grown->rect.width - textAdvance("10001", r.font.size, false),
            sheetEnds + figureGap(r.font.size) - 1);
}

// A figure that outgrows its picture - a sum over many more lines than its picture was made for -
// prints whole. Where its line leaves it the room it takes the room, however narrow its own
// rectangle; where it does not, it prints in a smaller font that fits, a space clear of its
// neighbour, never over it and never cut.
TEST_F(PaginatorTest, AFigurePastItsPictureFitsTheRoomItsLineLeavesIt) {
  for (const char* lot : {"L1", "L2", "L3"})
    add<RLINE>([lot](RLINE& l) {
      l.Depot = "C01";
      l.Lot = lot;
      l.Qty = *Number::parse("99999.99");
      l.Amount = *Number::parse("9999999999.99");
    });
  Report r("PrnLines", "Lines");
  r.view<RLINE>(RLINE::DepotKey);
  r.detail(0);
  Band& totals = r.reportFooter(200);
  totals.text("Total :", 0, 0).bold();
  totals.sum("RL:Qty", "n9.2", 1500 - 500, 0).width(500).right();
  totals.sum("RL:Amount", "n-15.2", 2200 - 600, 0).width(600).right();
  RunResult result = runReport(r, session);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  Document doc = paginate(result.model);
  const Item* quantity = find(doc.pages[0], "299,999.97");
  const Item* amount = find(doc.pages[0], "29,999,999,999.97");
  const Item* label = find(doc.pages[0], "Total :");
  ASSERT_TRUE(quantity && amount && label);
  EXPECT_EQ(quantity->fittedPoints, 0) << "room enough left of its rectangle";
  ASSERT_GT(amount->fittedPoints, 0);
  EXPECT_LT(amount->fittedPoints, r.font.size);
  // Where the letters stand: each figure ends at its right edge.
  const auto ink = [](const Item& i) {
    const int points = i.fittedPoints > 0 ? i.fittedPoints : i.font.size;
    const double right = i.rect.x + i.rect.width;
    return std::pair(right - textAdvance(trimmed(i.text), points, i.font.bold), right);
  };
  const double labelEnds = label->rect.x + textAdvance("Total :", r.font.size, true);
  EXPECT_GE(ink(*quantity).first, labelEnds + figureGap(r.font.size) - 1);
  EXPECT_GE(ink(*amount).first, ink(*quantity).second + figureGap(r.font.size) - 1);
  // Each rectangle holds its figure and no two overlap.
  EXPECT_GE(ink(*quantity).first, quantity->rect.x);
  EXPECT_GE(ink(*amount).first, amount->rect.x);
  EXPECT_LE(quantity->rect.x + quantity->rect.width, amount->rect.x);
  EXPECT_GE(quantity->rect.x, labelEnds);
}

// A group's headings never stand last on a page without a line under them: a depot's heading, or
// a depot's and a lot's, that fit at the foot of a page where the line after them does not go
// over with it, to the top of the next page's area, and their printed lines follow that page's
// header. Laid out as the run prints into pages kept in a file, the pages are the same. The page
// header and footer items are marked as such, every other item as the report's own.
TEST_F(PaginatorTest, AGroupHeaderGoesToTheNextPageWithItsFirstLine) {
  line("K1", "A1", 1, 100);
  line("K1", "A1", 2, 200);
  line("K2", "B2", 3, 300);
  line("K2", "B2", 4, 400);
  const struct {
    Mils areaHeight;
    const char* what;
  } cases[] = {
      // K1: 250 + 150 + 2 x 200 = 800. K2's heading fits (1050), its lot's does not.
      {1100, "the lot's heading does not fit"},
      // Both headings fit (1200), the first line does not.
      {1300, "the line does not fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Report r("PrnCountList", "Count List");
    r.page.area = {1000, 1302, 6000, c.areaHeight};
    r.view<RLINE>(RLINE::DepotKey);
    r.pageHeader().text("Lots", 0, 300);
    r.standardPageFooter();
    r.pageFooter().text("Carried over", 0, 50);
    r.group("RL:Depot").header(250).field("RL:Depot", "s3", 0).bold();
    r.group("RL:Lot").header(150).field("RL:Lot", "s8", 200);
    r.detail(200).field("RL:Qty", "n4.2", 1000).right();

    RunResult result = runReport(r, session);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    const Document doc = paginate(result.model);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_THAT(texts(doc.pages[0]),
                ElementsAre("Lots", "K1", "A1", "1.00", "2.00", "Carried over"));
    EXPECT_THAT(texts(doc.pages[1]),
                ElementsAre("Lots", "K2", "B2", "3.00", "4.00", "Carried over"));
    const Page& next = doc.pages[1];
    const Item* depot = find(next, "K2");
    const Item* lot = find(next, "B2");
    const Item* first = find(next, "3.00");
    ASSERT_TRUE(depot && lot && first);
    EXPECT_EQ(depot->rect.y, 1302);
    EXPECT_EQ(lot->rect.y, 1302 + 250);
    EXPECT_EQ(first->rect.y, 1302 + 400);
    // Printed lines run down the document in the order they print.
    std::vector<int> lines;
    for (const Page& page : doc.pages)
      for (const std::string& text : texts(page))
        lines.push_back(find(page, text)->line);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()) &&
                std::adjacent_find(lines.begin(), lines.end()) == lines.end())
        << ::testing::PrintToString(lines);
    for (const Page& page : doc.pages)
      for (const Item& item : page.items) {
        const Item::Part part = item.text == "Lots"           ? Item::Part::PageHeader
                                : item.text == "Carried over" ||
                                        item.kind == Item::Kind::Line
                                    ? Item::Part::PageFooter
                                    : Item::Part::Body;
        EXPECT_EQ(item.part, part) << "[" << item.text << "]";
      }

    expectSamePagesKeptInAFile(r, session, doc);
  }
}

// A group's total never stands at the top of a page apart from its lines: the group's last line
// goes over with it (with the headings over that line, and the totals of inner groups already
// under it), where they fit together on a page; where they do not, the total goes alone, as a
// heading stays where its line cannot go with it. Laid out as the run prints into pages kept in
// a file, the pages are the same, and printed lines run down the document in order.
TEST_F(PaginatorTest, AGroupsTotalGoesToTheNextPageWithItsLastLine) {
  // K1: A1 250..400, 1.00 400..600, 2.00 ..800, A1's total 3.00 ..950; B1 ..1100, 4.00 ..1300,
  // B1's total 4.00 ..1450, K1's total 7.00 ..1650.
  line("K1", "A1", 1, 100);
  line("K1", "A1", 2, 200);
  line("K1", "B1", 3, 400);
  using Pages = std::vector<std::vector<std::string>>;
  const struct {
    Mils areaHeight;
    const char* what;
    Pages pages;
  } cases[] = {
      {1400,
       "B1's total goes with its line and the heading over it",
       {{"K1", "A1", "1.00", "2.00", "3.00"}, {"B1", "4.00", "4.00", "7.00"}}},
      {1500,
       "B1's total fits; K1's goes with it and its line",
       {{"K1", "A1", "1.00", "2.00", "3.00"}, {"B1", "4.00", "4.00", "7.00"}}},
      {900,
       "A1's total goes with its last line, K1's with B1's",
       {{"K1", "A1", "1.00"}, {"2.00", "3.00"}, {"B1", "4.00", "4.00", "7.00"}}},
      {400,
       "where a line and its total do not fit a page together, the total goes alone",
       {{"K1", "A1"}, {"1.00"}, {"2.00", "3.00"}, {"B1", "4.00"}, {"4.00", "7.00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Report r("PrnCountList", "Count List");
    r.page.area = {1000, 1302, 6000, c.areaHeight};
    r.view<RLINE>(RLINE::DepotKey);
    r.pageHeader().text("Lots", 0, 300);
    r.standardPageFooter();
    Group& depot = r.group("RL:Depot");
    Group& lot = r.group("RL:Lot");
    depot.header(250).field("RL:Depot", "s3", 0).bold();
    lot.header(150).field("RL:Lot", "s8", 200);
    r.detail(200).field("RL:Qty", "n4.2", 1000).right();
    lot.footer(150).sum("RL:Qty", "n6.2", 1000).right();
    depot.footer(200).sum("RL:Qty", "n6.2", 1000).right();

    RunResult result = runReport(r, session);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    const Document doc = paginate(result.model);
    Pages pages;
    std::vector<int> lines;
    for (const Page& page : doc.pages) {
      std::vector<std::string>& body = pages.emplace_back();
      for (const Item& item : page.items)
        if (item.kind == Item::Kind::Text && item.part == Item::Part::Body)
          body.push_back(item.text.substr(item.text.find_first_not_of(' ')));
      for (const Item& item : page.items)
        if (item.kind == Item::Kind::Text)
          lines.push_back(item.line);
    }
    EXPECT_EQ(pages, c.pages);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()) &&
                std::adjacent_find(lines.begin(), lines.end()) == lines.end())
        << ::testing::PrintToString(lines);
    // What went over starts at the top of the page's area.
    for (const Page& page : doc.pages) {
      Mils top = -1;
      for (const Item& item : page.items)
        if (item.part == Item::Part::Body && (top < 0 || item.rect.y < top))
          top = item.rect.y;
      EXPECT_EQ(top, 1302);
    }

    expectSamePagesKeptInAFile(r, session, doc);
  }
}

// A saved document is offered under the report's title, or under the name its report gives,
// the title in it as the user's language has it, made fit to name a file in the data set's
// folder: no folder, no several names, nothing other systems keep out of a name. Only where
// neither names it is it offered under the procedure's name.
TEST_F(PaginatorTest, ADocumentIsOfferedUnderTheNameItsReportGives) {
  const struct {
    const char* documentName;
    const char* title;
    const char* offered;
  } cases[] = {
      {"", "Voergrafieke", "Voergrafieke.pdf"},
      {"", "Lys van depots", "Lys van depots.pdf"},
      {"", " ", "PrnDepots.pdf"},
      {"%1", "Voergrafieke", "Voergrafieke.pdf"},
      {"%1 AB12", "Massa:voer-verslag vir", "Massa-voer-verslag vir AB12.pdf"},
      {"%1", "A/B \"C\" *?<>|\\", "A-B -C- ------.pdf"},
      {"%1", "..", "PrnDepots.pdf"},
      {"%1", "  ", "PrnDepots.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Report r("PrnDepots", "List of Depots");
    r.view<RDEPOT>(RDEPOT::CodeKey);
    r.detail(300).field("RD:Code", "s3", 52);
    r.documentName = c.documentName;
    r.setTitle(c.title); // as the translator sets it before the run
    r.printsWhenEmpty = true;
    const RunResult result = runReport(r, session);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    const Document doc = paginate(result.model);
    const std::filesystem::path offered = defaultDocumentPath(dir.str(), doc, ".pdf");
    EXPECT_EQ(offered.parent_path(), dir.path());
    EXPECT_EQ(offered.filename().string(), c.offered);
  }
}
