// The documents written from a laid-out report, read back with the tools a user's machine has:
// poppler for the PDF, unzip for the Excel and Word packages.

#include "platform/reporting/figures.h"
#include "platform/reporting/placement.h"
#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/base/testing/decimal_comma.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/tests/font_app_fixture.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace ptl::reporting {
namespace {

namespace fs = std::filesystem;

Item text(Mils x, Mils y, Mils width, std::string shown, int line, Align align = Align::Left,
          bool bold = false) {
  Item item;
  item.rect = {x, y, width, 170};
  item.text = std::move(shown);
  item.align = align;
  item.font.bold = bold;
  item.line = line;
  return item;
}

Item number(Mils x, Mils y, Mils width, std::string shown, const char* value, std::string format,
            int line) {
  Item item = text(x, y, width, std::move(shown), line, Align::Decimal);
  item.value = *Number::parse(value);
  item.format = std::move(format);
  return item;
}

Item rule(Mils x, Mils y, Mils width, Mils thickness = 10) {
  Item item;
  item.kind = Item::Kind::Line;
  item.rect = {x, y, width, 0};
  item.lineWidth = thickness;
  return item;
}

const std::int32_t kIdes = dateFromYmd(2024, 3, 15); // Excel's day 45366

// A small report: a header on every page (title, date, page number, headings between rules) and
// three detail lines a page, with texts that XML must escape.
Document report(int pages, bool landscape = false) {
  Document doc;
  doc.title = "Treatment mixes";
  doc.procedureName = "PrnProcess";
  doc.landscape = landscape;
  if (landscape)
    std::swap(doc.pageWidth, doc.pageHeight);
  int line = 0;
  for (int p = 0; p < pages; ++p) {
    Page page;
    page.items.push_back(text(1000, 500, 6000, "Treatment mixes", line++, Align::Center, true));
    page.items.push_back(text(1000, 750, 1500, "as at : 15/03/2024", line));
    page.items.push_back(text(6000, 750, 400, "Page", line));
    page.items.push_back(text(6400, 750, 600, std::to_string(p + 1), line++, Align::Right));
    page.items.push_back(rule(1000, 950, 6000));
    page.items.push_back(text(1000, 1000, 800, "Code", line, Align::Left, true));
    page.items.push_back(text(1800, 1000, 1200, "Description", line, Align::Left, true));
    page.items.push_back(text(3000, 1000, 1500, "Amount", line, Align::Right, true));
    page.items.push_back(text(4600, 1000, 1200, "Date", line++, Align::Left, true));
    page.items.push_back(rule(1000, 1200, 6000));
    for (int d = 0; d < 3; ++d) {
      const Mils y = 1302 + d * 180;
      page.items.push_back(text(1000, y, 800, "M" + std::to_string(p) + std::to_string(d), line));
      page.items.push_back(text(1800, y, 1200, "Smith & Sons <A>", line));
      page.items.push_back(number(3000, y, 1500, "1,234.50", "1234.5", "n-15.2", line));
      Item date = text(4600, y, 1200, "15/03/2024", line++);
      date.value = DateValue{kIdes};
      date.format = "d6";
      page.items.push_back(date);
    }
    page.items.push_back(rule(1000, doc.pageHeight - 1000, 6000));
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

std::string run(const std::string& program, const std::vector<std::string>& args) {
  RunOptions options;
  options.captureOutput = true;
  const RunResult result = runAndWait(program, args, options);
  EXPECT_TRUE(result.started) << program << ": " << result.error;
  EXPECT_EQ(result.exitCode, 0) << program << ": " << result.output;
  return result.output;
}

// The texts of each page of a PDF as a reader lays them out.
std::vector<std::string> pdfPages(const fs::path& pdf) {
  const std::string layout = run("pdftotext", {"-layout", pdf.string(), "-"});
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (auto feed = layout.find('\f'); feed != std::string::npos; feed = layout.find('\f', from)) {
    pages.push_back(layout.substr(from, feed - from));
    from = feed + 1;
  }
  return pages;
}

std::string unzipped(const fs::path& archive, const std::string& member) {
  // unzip reads a member's name as a pattern: "[" opens a set of characters.
  std::string pattern;
  for (const char c : member)
    pattern += c == '[' ? std::string("[[]") : std::string(1, c);
  return run("unzip", {"-p", archive.string(), pattern});
}

bool wellFormed(const std::string& xml) {
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd())
    reader.readNext();
  return !reader.hasError();
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

class WritersTest : public FontAppTest {
protected:
  test::TempDir dir{"writers"};
};

TEST_F(WritersTest, PdfHoldsEveryPageWithItsTextsUnderTheProcedureName) {
  struct Case {
    bool landscape;
    const char* pageSize;
  } cases[] = {{false, "612 x 792 pts (letter)"}, {true, "792 x 612 pts (letter)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
    Document doc = report(3, c.landscape);
    doc.pages.edit(2).items.push_back(text(1000, 7000, 3000, "M\u00fcller & S\u00f6hne", 99));
    const fs::path pdf = defaultDocumentPath(dir.str(), doc, ".pdf");
    ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());
    EXPECT_EQ(pdf.filename(), "Treatment mixes.pdf");

    const std::string info = run("pdfinfo", {pdf.string()});
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           PrnProcess\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       " + std::string(c.pageSize)), std::string::npos) << info;
    EXPECT_NE(info.find("Encrypted:       no"), std::string::npos) << info;

    // Arial itself, or the font made to its metrics, embedded.
    const std::string fonts = run("pdffonts", {pdf.string()});
    EXPECT_TRUE(std::regex_search(fonts, std::regex(R"((LiberationSans|Arial)[-A-Za-z]* .* yes )")))
        << fonts;

    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
      const std::string& page = pages[p];
      EXPECT_NE(page.find("Treatment mixes"), std::string::npos) << page;
      EXPECT_TRUE(std::regex_search(page, std::regex("Page +" + std::to_string(p + 1) + "\n")))
          << page;
      EXPECT_TRUE(std::regex_search(
          page, std::regex("M" + std::to_string(p) + "2 +Smith & Sons <A> +1,234.50 +15/03/2024")))
          << page;
      EXPECT_EQ(count(page, "1,234.50"), 3) << page;
    }
    EXPECT_NE(pages[2].find("M\u00fcller & S\u00f6hne"), std::string::npos) << pages[2];
  }
}

// A long document kept in its file is written by several threads at once: every page still
// stands in its place in order, and a face first met on a late page is embedded with its glyphs.
TEST_F(WritersTest, ALongPdfKeepsItsPagesInOrderAndEveryFaceItUses) {
  constexpr int kPages = 150;
  Document doc = report(kPages);
  Item late = text(1000, 7000, 3000, "Late quiet words", 999);
  late.font.italic = true;
  doc.pages.edit(140).items.push_back(late);
  ASSERT_TRUE(doc.pages.spill(dir.str()));
  const fs::path pdf = dir.path() / "long.pdf";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());

  const std::string info = run("pdfinfo", {pdf.string()});
  EXPECT_NE(info.find("Pages:           150\n"), std::string::npos) << info;
  const std::string fonts = run("pdffonts", {pdf.string()});
  EXPECT_TRUE(std::regex_search(fonts, std::regex(R"((Italic|Oblique)[-A-Za-z]* .* yes )")))
      << fonts;
  const std::vector<std::string> pages = pdfPages(pdf);
  ASSERT_EQ(pages.size(), std::size_t(kPages));
  for (int p = 0; p < kPages; ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(std::regex_search(pages[p], std::regex("Page +" + std::to_string(p + 1) + "\n")));
    EXPECT_NE(pages[p].find("M" + std::to_string(p) + "2 "), std::string::npos);
    EXPECT_EQ(pages[p].find("Late quiet words") != std::string::npos, p == 140);
  }
}

// Where texts stand, read back from the PDF and checked against Arial's published widths (in
// thousandths of the size: digits 556, point and comma 278, minus and parentheses 333). A font
// of other metrics than Arial's moves every one of them.
TEST_F(WritersTest, TextsStandWhereTheirAlignmentPutsThem) {
  struct Case {
    const char* shown;
    Align align;
    const char* format;
    double expected; // the text's left edge in points
  };
  // Every text stands in a rectangle from 1 to 3 inches: 72 to 216 points, 10-point Arial. A
  // decimal column's point stands at 216 less the point and two places: 216 - 13.9 = 202.1;
  // a text stands that far left of its anchor as its width before the point.
  const double dp = 202.1;
  const Case cases[] = {
      {"1,234.50", Align::Decimal, "n-15.2", dp - 25.02},
      {"7.25-", Align::Decimal, "n15.2-", dp - 5.56},      // a trailing sign hangs out
      {"12", Align::Decimal, "n-15.2", dp - 11.12},        // no point: its end stands there
      {"(3.10)", Align::Decimal, "n(15.2)", dp - 8.89},    // "(3"
      {"1.234,50", Align::Decimal, "n-15..2", dp - 25.02}, // the point is a comma
      {"66", Align::Decimal, "n-7", 216 - 11.12},          // no places: the end at the edge
      {"1,234.50", Align::Right, "", 216 - 38.92},
      {"12.5", Align::Center, "", 144 - 19.46 / 2},
      {"42", Align::Left, "", 72},
      {"\u00e912", Align::Right, "", 216 - 16.68}, // beyond ASCII: e acute is 556 too
  };
  Document doc = report(0);
  doc.pages.push_back({});
  int line = 0;
  for (const Case& c : cases) {
    Item item = text(1000, 1000 + line * 300, 2000, c.shown, line, c.align);
    item.format = c.format;
    doc.pages.edit(0).items.push_back(item);
    ++line;
  }
  const fs::path pdf = dir / "aligned.pdf";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());
  const std::string boxes = run("pdftotext", {"-bbox", pdf.string(), "-"});
  const std::regex word(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  std::vector<std::pair<double, std::string>> words;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    words.emplace_back(std::stod((*it)[1]), (*it)[2]);
  ASSERT_EQ(words.size(), std::size(cases)) << boxes;
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(cases[i].shown);
    EXPECT_EQ(words[i].second, cases[i].shown);
    EXPECT_NEAR(words[i].first, cases[i].expected, 0.1);
  }
}

// The PDF's resolution follows its font sizes; a large or odd size still shows its text, at
// its size and where it was put.
TEST_F(WritersTest, TextsOfAnySizeStandAtTheirPlaceAndSize) {
  const int sizes[] = {9, 10, 11, 36, 72, 96};
  Document doc = report(0);
  doc.pages.push_back({});
  Mils y = 500;
  for (const int size : sizes) {
    Item item = text(1000, y, 6000, "H" + std::to_string(size), size);
    item.font.size = size;
    doc.pages.edit(0).items.push_back(item);
    y += size * 20;
  }
  const fs::path pdf = dir / "sizes.pdf";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());
  const std::string boxes = run("pdftotext", {"-bbox", pdf.string(), "-"});
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  // pdftotext orders the words its own way: each is found by its text.
  std::map<std::string, std::pair<double, double>> words; // left and right edges
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    words[(*it)[5]] = {std::stod((*it)[1]), std::stod((*it)[3])};
  ASSERT_EQ(words.size(), std::size(sizes)) << boxes;
  for (const int size : sizes) {
    SCOPED_TRACE(size);
    const auto found = words.find("H" + std::to_string(size));
    ASSERT_NE(found, words.end()) << boxes;
    EXPECT_NEAR(found->second.first, 72, 0.1);
    // "H" and digits are 0.722 and 0.556 of the size wide in Arial.
    const double width = (0.722 + 0.556 * (size < 10 ? 1 : 2)) * size;
    EXPECT_NEAR(found->second.second - found->second.first, width, 0.01 * size);
  }
}

// The PDF drawn by a reader: the outlines of the embedded fonts show, an underline runs the width
// of its text, a text too wide for its rectangle is cut at the rectangle's side, and the reader
// finds nothing to complain of.
TEST_F(WritersTest, AReaderDrawsThePdfsTextsFromItsOwnFonts) {
  Document doc = report(0);
  doc.pages.push_back({});
  Item big = text(1000, 1000, 5000, "HELLO", 0, Align::Left, true);
  big.font.size = 24;
  Item under = text(1000, 2000, 5000, "under lined", 1);
  under.font.underline = true;
  under.font.size = 12;
  Item wide = text(1000, 3000, 500, "WWWWWWWWWWWWWWWW", 2);
  doc.pages.edit(0).items = {big, under, wide};
  const fs::path pdf = dir / "drawn.pdf";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());

  // 100 dots to the inch: a dot is 10 mils.
  RunOptions options;
  options.captureOutput = true;
  const RunResult drawn =
      runAndWait("pdftoppm", {"-r", "100", "-gray", "-singlefile", pdf.string(),
                              (dir / "drawn").string()},
                 options);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
  EXPECT_EQ(drawn.output, "") << "the reader complained";
  QImage page((dir / "drawn.pgm").c_str());
  ASSERT_FALSE(page.isNull());
  const auto dark = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
  const auto darkIn = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += dark(x, y);
    return n;
  };

  // "HELLO", 24 points bold: its capitals stand from about 3 dots below the rectangle's top.
  EXPECT_GT(darkIn(100, 180, 100, 135), 200);
  // The underline: one row under the text dark from its first letter to its last.
  bool underlined = false;
  for (int y = 200; y < 225 && !underlined; ++y) {
    bool whole = true;
    for (int x = 101; x < 150 && whole; ++x)
      whole = dark(x, y);
    underlined = whole;
  }
  EXPECT_TRUE(underlined);
  // The wide text shows inside its half inch and nowhere right of it.
  EXPECT_GT(darkIn(100, 149, 300, 315), 50);
  EXPECT_EQ(darkIn(152, 400, 295, 320), 0);
}

// The paginator works out a figure's room from the report font's widths (figures.h): they are
// the widths the preview, the printer and the PDF draw each letter with.
TEST_F(WritersTest, TheRoomOfATextIsMeasuredAsItIsDrawn) {
  detail::TextPlacer placer;
  for (const bool bold : {false, true})
    for (char c = ' '; c < 127; ++c) {
      SCOPED_TRACE(std::string(bold ? "bold " : "") + "'" + c + "'");
      Item item = text(1000, 1000, 0, std::string("a") + c + "a", 0, Align::Left, bold);
      item.font.size = 72; // a point a thousandth of its size
      const auto placed = placer.place(item);
      ASSERT_TRUE(placed);
      EXPECT_NEAR(placed->width, textAdvance(item.text, 72, bold), 0.5);
    }
}

// A figure the page prints smaller to fit its room is drawn at that size in the PDF, on the
// line's baseline and ending where it would, and written at that size in Word, its decimal tab
// stop where its point stands; Excel keeps the report's size.
TEST_F(WritersTest, AFigureFittedToItsRoomIsDrawnAtItsSize) {
  Document doc = report(0);
  doc.pages.push_back({});
  Item before = number(1000, 1000, 1500, "1,234.50", "1234.5", "n-15.2", 0);
  Item fitted = number(2550, 1000, 1000, "29,999,999,999.97", "29999999999.97", "n-15.2", 0);
  fitted.fittedPoints = 6;
  doc.pages.edit(0).items = {before, fitted};
  const fs::path pdf = dir / "fitted.pdf";
  const fs::path docx = dir / "fitted.docx";
  const fs::path xlsx = dir / "fitted.xlsx";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());
  ASSERT_EQ(writeDocx(doc, docx.string()), Attempt::done());
  ASSERT_EQ(writeXlsx(doc, xlsx.string()), Attempt::done());

  const std::string boxes = run("pdftotext", {"-bbox", pdf.string(), "-"});
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::map<std::string, std::vector<double>> words;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    words[(*it)[5]] = {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                       std::stod((*it)[4])};
  ASSERT_EQ(words.count("29,999,999,999.97"), 1u) << boxes;
  ASSERT_EQ(words.count("1,234.50"), 1u) << boxes;
  const std::vector<double>& small = words["29,999,999,999.97"];
  EXPECT_NEAR(small[2], 3550 * 0.072, 0.1); // ends at its right edge
  EXPECT_NEAR(small[2] - small[0], textAdvance("29,999,999,999.97", 6, false) * 0.072, 0.1);
  EXPECT_GT(small[0], words["1,234.50"][2]);

  const std::string body = unzipped(docx, "word/document.xml");
  EXPECT_NE(body.find(R"(<w:rPr><w:sz w:val="12"/></w:rPr><w:tab/>)"
                      R"(<w:t xml:space="preserve">29,999,999,999.97</w:t>)"),
            std::string::npos)
      << body;
  // The stop stands the point and two places of 6-point digits short of 3.55 inches (less the
  // inch of margin): 3672 twips less (2 x 0.556 + 0.278) x 120.
  const std::string styles = unzipped(docx, "word/styles.xml");
  EXPECT_NE(styles.find(R"(<w:tab w:val="decimal" w:pos="3505"/>)"), std::string::npos) << styles;

  const std::string sheet = unzipped(xlsx, "xl/styles.xml");
  EXPECT_EQ(sheet.find(R"(<sz val="6"/>)"), std::string::npos) << sheet;
}

// A graph's colours: a filled box without sides, a coloured rule and a coloured text come out in
// their colours in the PDF and in the preview alike.
TEST_F(WritersTest, FilledBoxesAndColouredItemsKeepTheirColours) {
  Document doc = report(0);
  doc.pages.push_back({});
  Item bar;
  bar.kind = Item::Kind::Box;
  bar.rect = {1000, 1000, 1000, 1000}; // 100 to 200 dots at 100 to the inch
  bar.filled = true;
  bar.fillColor = 0x0000ff;
  bar.lineWidth = -1;
  Item rule;
  rule.kind = Item::Kind::Line;
  rule.rect = {3000, 1500, 2000, 0};
  rule.lineWidth = 40;
  rule.color = 0x00ff00;
  Item red = text(1000, 3000, 3000, "MMMMMMMM", 1);
  red.font.size = 36;
  red.color = 0xff0000;
  doc.pages.edit(0).items = {bar, rule, red};

  const fs::path pdf = dir / "colours.pdf";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());
  ASSERT_EQ(runCommand({"pdftoppm", "-r", "100", "-singlefile", "-png", pdf.string(),
                        (dir / "colours").string()}),
            0);
  const QImage drawn((dir / "colours.png").c_str());
  QImage previewed(850, 1100, QImage::Format_RGB32);
  previewed.fill(Qt::white);
  {
    QPainter painter(&previewed);
    paintPage(painter, doc, 0, 100);
  }
  for (const QImage& page : {drawn, previewed}) {
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(QColor(page.pixel(150, 150)), QColor(Qt::blue));
    EXPECT_EQ(QColor(page.pixel(98, 150)), QColor(Qt::white)); // no sides
    EXPECT_EQ(QColor(page.pixel(400, 150)), QColor(Qt::green));
    // Somewhere in the big letters: pure red.
    bool red = false;
    for (int x = 100; x < 400 && !red; ++x)
      red = QColor(page.pixel(x, 320)) == QColor(Qt::red);
    EXPECT_TRUE(red);
  }
}

// A character no glyph of the report's font draws still prints, with a font that has it.
TEST_F(WritersTest, ATextBeyondItsFontPrintsWithAnotherFont) {
  if (!QFontDatabase::hasFamily("DejaVu Sans"))
    GTEST_SKIP() << "no font here draws the check mark";
  Document doc = report(2);
  doc.pages.edit(1).items.push_back(text(1000, 7000, 3000, "Checked \u2713", 99));
  const fs::path pdf = dir / "beyond.pdf";
  ASSERT_EQ(writePdf(doc, pdf.string()), Attempt::done());
  EXPECT_NE(run("pdfinfo", {pdf.string()}).find("Pages:           2\n"), std::string::npos);
  const std::string texts = run("pdftotext", {pdf.string(), "-"});
  EXPECT_NE(texts.find("Checked \u2713"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Smith & Sons <A>"), std::string::npos) << texts;
}

// An underline runs under its text on a painter moved to the page's corner, as a preview's is.
TEST_F(WritersTest, AnUnderlineStaysUnderItsTextOnAMovedPainter) {
  Document doc = report(0);
  doc.pages.push_back({});
  Item under = text(1000, 1000, 5000, "under lined", 0);
  under.font.underline = true;
  under.font.size = 12;
  doc.pages.edit(0).items.push_back(under);
  QImage image(900, 1200, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.translate(40, 60);
    paintPage(painter, doc, 0, 100);
  }
  const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  // The text starts at 100 + 40 dots; its baseline stands about 11 dots below 100 + 60.
  int underlineRow = -1;
  for (int y = 160; y < 185 && underlineRow < 0; ++y) {
    bool whole = true;
    for (int x = 141; x < 200 && whole; ++x)
      whole = dark(x, y);
    if (whole)
      underlineRow = y;
  }
  EXPECT_GE(underlineRow, 170) << "no rule under the text";
  // Nothing dark left of the text, where a misplaced rule would start.
  for (int y = 150; y < 190; ++y)
    EXPECT_FALSE(dark(120, y)) << y;
}

// The preview draws the same items on a picture of the page at the screen's resolution.
TEST_F(WritersTest, PageIsDrawnAtTheDotsPerInchAsked) {
  Document doc = report(0);
  doc.pages.push_back({});
  doc.pages.edit(0).items.push_back(rule(1000, 2000, 2000, 20)); // 100 to 300 dots at 100 to the inch
  Item box;
  box.kind = Item::Kind::Box;
  box.rect = {4000, 3000, 1000, 500};
  box.lineWidth = 20;
  doc.pages.edit(0).items.push_back(box);
  QImage image(850, 1100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paintPage(painter, doc, 0, 100);
    paintPage(painter, doc, 1, 100); // no such page: nothing
  }
  const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  EXPECT_TRUE(dark(100, 200));
  EXPECT_TRUE(dark(299, 200));
  EXPECT_FALSE(dark(97, 200));
  EXPECT_FALSE(dark(302, 200));
  EXPECT_FALSE(dark(200, 203));
  EXPECT_TRUE(dark(400, 340));  // the box's left side
  EXPECT_TRUE(dark(500, 340));  // its right side
  EXPECT_TRUE(dark(450, 300));  // its top
  EXPECT_FALSE(dark(450, 340)); // not filled
}

// An underlined text is underlined where it stands, from its first letter to its last, and
// nowhere else.
TEST_F(WritersTest, AnUnderlinedTextIsUnderlinedUnderItself) {
  Document doc = report(0);
  doc.pages.push_back({});
  Item t = text(3000, 2000, 2000, "Feeding", 0);
  t.font.underline = true;
  doc.pages.edit(0).items.push_back(t);
  QImage image(850, 1100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paintPage(painter, doc, 0, 100);
  }
  // Each dot of a row dark, between two x.
  const auto ruled = [&image](int y, int fromX, int toX) {
    for (int x = fromX; x < toX; ++x)
      if (qGray(image.pixel(x, y)) >= 160)
        return false;
    return true;
  };
  bool under = false;
  for (int y = 205; y < 230 && !under; ++y)
    under = ruled(y, 302, 340);
  EXPECT_TRUE(under);
  for (int y = 150; y < 260; ++y)
    for (int x = 0; x < 295; ++x)
      ASSERT_GE(qGray(image.pixel(x, y)), 160) << x << "," << y;
}

struct Cell {
  std::string ref, attributes, value;
};

std::vector<Cell> cells(const std::string& sheet) {
  std::vector<Cell> found;
  const std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"([^>]*?)(?:/>|>(.*?)</c>))re");
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell);
       it != std::sregex_iterator(); ++it)
    found.push_back({(*it)[1], (*it)[2], (*it)[3]});
  return found;
}

const Cell* cellAt(const std::vector<Cell>& all, const std::string& ref) {
  for (const Cell& c : all)
    if (c.ref == ref)
      return &c;
  return nullptr;
}

TEST_F(WritersTest, XlsxHoldsOneRowAPrintedLineWithNumbersAsNumbers) {
  Document doc = report(2);
  // A zero in a blank-when-zero picture shows nothing but is still the number 0.
  doc.pages.edit(1).items.push_back(number(3000, 9000, 1500, "", "0", "N13.2B", 99));
  // A text from an old file in Latin-1 still makes valid XML.
  doc.pages.edit(1).items.push_back(text(1000, 9000, 1500, "Caf\xe9 M\u00fcller", 99));
  const fs::path xlsx = dir / "PrnProcess.xlsx";
  ASSERT_EQ(writeXlsx(doc, xlsx.string()), Attempt::done());

  const std::string sheet = unzipped(xlsx, "xl/worksheets/sheet1.xml");
  const std::string styles = unzipped(xlsx, "xl/styles.xml");
  ASSERT_TRUE(wellFormed(sheet) && wellFormed(styles));
  // Per page: title, date and page number, headings, three details; the rules are no rows.
  EXPECT_EQ(count(sheet, "<row "), 2 * 6 + 1) << sheet;
  const std::vector<Cell> all = cells(sheet);

  // Headings and details share columns where they stood on the page; "Amount" and its numbers
  // are column C.
  for (const char* ref : {"A1", "A2", "A3", "B3", "C3", "D3", "A4", "B4", "A9"})
    ASSERT_NE(cellAt(all, ref), nullptr) << ref << "\n" << sheet;
  EXPECT_NE(cellAt(all, "C3")->attributes.find(R"(t="inlineStr")"), std::string::npos); // "Amount"
  for (const char* ref : {"C4", "C5", "C6", "C10", "C13"}) {
    const Cell* amount = cellAt(all, ref);
    ASSERT_NE(amount, nullptr) << ref;
    EXPECT_EQ(amount->attributes.find("t="), std::string::npos) << ref << " is not a number";
  }
  EXPECT_EQ(cellAt(all, "C4")->value, "<v>1234.5</v>");
  EXPECT_EQ(cellAt(all, "C13")->value, "<v>0</v>");
  // The date is Excel's day number, shown as the picture shows it.
  EXPECT_EQ(cellAt(all, "D4")->value, "<v>45366</v>");
  EXPECT_EQ(cellAt(all, "D4")->attributes.find("t="), std::string::npos);
  EXPECT_NE(styles.find(R"(formatCode="#,##0.00")"), std::string::npos) << styles;
  EXPECT_NE(styles.find(R"(formatCode="#,##0.00;-#,##0.00;")"), std::string::npos) << styles;
  // Day first as printed, whatever the reader's own date separator.
  EXPECT_NE(styles.find(R"(formatCode="dd\/mm\/yyyy")"), std::string::npos) << styles;
  // Texts stand in their rows, escaped: the rows are written as they come, so a long report takes
  // no more memory than a row.
  EXPECT_NE(sheet.find("<t>Smith &amp; Sons &lt;A&gt;</t>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<t>Treatment mixes</t>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<t>Caf\u00e9 M\u00fcller</t>"), std::string::npos) << sheet;
  // The sheet prints as the report does: portrait on Letter, one page wide.
  EXPECT_NE(sheet.find(R"(<pageSetup paperSize="1" fitToHeight="0" orientation="portrait"/>)"),
            std::string::npos)
      << sheet;
  ASSERT_EQ(writeXlsx(report(1, true), xlsx.string()), Attempt::done());
  EXPECT_NE(unzipped(xlsx, "xl/worksheets/sheet1.xml")
                .find(R"(<pageSetup paperSize="1" fitToHeight="0" orientation="landscape"/>)"),
            std::string::npos);
}

// The library prints a workbook's numbers by the process's locale: under a desktop's decimal comma
// it wrote <v>12,75</v>, width="1,28515625" and margins of 0,7, which a spreadsheet reads as 12,
// 1 and 0. Every number of the sheet keeps its point, and the process keeps its own locale.
TEST_F(WritersTest, XlsxWritesItsNumbersWithAPointUnderADecimalCommaLocale) {
  PTL_UNDER_DECIMAL_COMMA();
  Document doc = report(1);
  doc.pages.edit(0).items.push_back(number(3000, 9000, 1500, "12.75", "12.75", "N13.2", 99));
  const fs::path xlsx = dir / "PrnProcess.xlsx";
  ASSERT_EQ(writeXlsx(doc, xlsx.string()), Attempt::done());
  const std::string sheet = unzipped(xlsx, "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(wellFormed(sheet)) << sheet;
  EXPECT_NE(sheet.find("<v>1234.5</v>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<v>12.75</v>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("width=\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<pageMargins left=\"0.7\""), std::string::npos) << sheet;
  // No number of the sheet, in a value or an attribute, with a comma.
  EXPECT_FALSE(std::regex_search(sheet, std::regex(R"([">][-0-9]+,[0-9]+["<])"))) << sheet;
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.2f", 12.75);
  EXPECT_STREQ(shown, "12,75") << "the process's own locale is left as it was";
}

// A total wider than the figures it adds, ending where they end, stands in their column, so that
// a sum over the column in the sheet is the printed total; a text that starts where the total
// starts keeps a column of its own only where nothing joins it.
TEST_F(WritersTest, XlsxPutsATotalInTheColumnOfItsFigures) {
  Document doc;
  doc.procedureName = "PrnCosts";
  Page page;
  page.items.push_back(text(1000, 500, 600, "Code", 0, Align::Left, true));
  page.items.push_back(text(2000, 500, 600, "Purch", 0, Align::Right, true));
  page.items.push_back(text(1000, 700, 600, "A1", 1));
  page.items.push_back(number(2000, 700, 600, "10.50", "10.5", "n10.2", 1));
  page.items.push_back(text(1000, 900, 600, "A2", 2));
  page.items.push_back(number(2000, 900, 600, "4.25", "4.25", "n10.2", 2));
  page.items.push_back(text(1000, 1100, 600, "Totals :", 3, Align::Left, true));
  page.items.push_back(number(1600, 1100, 1000, "14.75", "14.75", "n15.2", 3)); // wider
  doc.pages.push_back(page);
  const fs::path xlsx = dir / "PrnCosts.xlsx";
  ASSERT_EQ(writeXlsx(doc, xlsx.string()), Attempt::done());
  const std::vector<Cell> all = cells(unzipped(xlsx, "xl/worksheets/sheet1.xml"));
  for (const auto& [ref, value] : std::vector<std::pair<const char*, const char*>>{
           {"B2", "<v>10.5</v>"}, {"B3", "<v>4.25</v>"}, {"B4", "<v>14.75</v>"}}) {
    const Cell* c = cellAt(all, ref);
    ASSERT_NE(c, nullptr) << ref;
    EXPECT_EQ(c->value, value) << ref;
  }
  EXPECT_NE(cellAt(all, "B1"), nullptr) << "the heading over the figures";
  EXPECT_NE(cellAt(all, "A4"), nullptr) << "the label before the total";
  EXPECT_EQ(cellAt(all, "C4"), nullptr);
}

// The column letters and the row of a cell's reference ("AB12").
std::pair<std::string, int> splitRef(const std::string& ref) {
  const std::size_t digits = ref.find_first_of("0123456789");
  return {ref.substr(0, digits), std::stoi(ref.substr(digits))};
}

// Columns in the order Excel shows them: "B" before "AA".
bool columnBefore(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// A band of two lines under two lines of headings, as a card of figures prints: each line's
// figures under the heading of their column, whether the heading ends where they do, stands
// over their left ("Days in" over a number) or over several figures ("Last mass - Purchase
// mass"); the totals of each line, from tables of their own, end where its figures end. In the
// sheet every figure stands in its heading's column, every total in its figures' column, and
// each line keeps its order left to right.
TEST_F(WritersTest, XlsxPutsEveryLineOfABandUnderItsHeadings) {
  Document doc;
  doc.procedureName = "PrintAnimalCost";
  Page page;
  int line = 0;
  Mils y = 500;
  const auto keyed = [](Item item, std::uint32_t column) {
    item.column = column;
    return item;
  };
  const auto figure = [&](Mils left, Mils right, const char* value, std::uint32_t column) {
    Item item = number(left, y, right - left, value, value, "n-15.2", line);
    item.column = column;
    page.items.push_back(item);
  };
  page.items.push_back(keyed(text(0, y, 600, "Code", line, Align::Left, true), 1));
  page.items.push_back(keyed(text(630, y, 620, "Purch", line, Align::Right, true), 2));
  page.items.push_back(keyed(text(1930, y, 620, "Vet", line++, Align::Right, true), 3));
  y += 150;
  page.items.push_back(
      keyed(text(0, y, 1400, "Last mass - Purchase mass", line, Align::Left, true), 10));
  page.items.push_back(keyed(text(1730, y, 820, "Total cost", line, Align::Right, true), 11));
  page.items.push_back(keyed(text(3000, y, 700, "Days in", line++, Align::Left, true), 12));
  const struct {
    const char *code, *purch, *vet, *last, *bought, *gain, *cost, *days;
  } animals[] = {{"A1", "5000", "150.5", "300", "200", "100", "6500", "187"},
                 {"B2", "4000", "20", "250", "240", "10", "4000", "5"}};
  for (const auto& a : animals) {
    y += 150;
    page.items.push_back(keyed(text(0, y, 600, a.code, line), 1));
    figure(630, 1250, a.purch, 2);
    figure(1930, 2550, a.vet, 3);
    ++line;
    y += 150;
    figure(0, 450, a.last, 10);
    page.items.push_back(keyed(text(490, y, 60, "-", line), 13));
    figure(550, 1000, a.bought, 14);
    page.items.push_back(keyed(text(1040, y, 60, "=", line), 15));
    figure(1080, 1600, a.gain, 16);
    figure(1730, 2550, a.cost, 11);
    figure(3200, 3450, a.days, 12);
    ++line;
  }
  y += 150;
  page.items.push_back(text(0, y, 1000, "Totals :", line, Align::Left, true));
  figure(330, 1250, "9000", 20);
  figure(1630, 2550, "170.5", 21);
  ++line;
  y += 150;
  page.items.push_back(text(0, y, 1200, "Mean mass change :", line, Align::Left, true));
  figure(1080, 1600, "55", 22);
  figure(1630, 2550, "10500", 23);
  ++line;
  doc.pages.push_back(page);

  const fs::path xlsx = dir / "PrintAnimalCost.xlsx";
  ASSERT_EQ(writeXlsx(doc, xlsx.string()), Attempt::done());
  const std::vector<Cell> all = cells(unzipped(xlsx, "xl/worksheets/sheet1.xml"));
  // The column of the cell of row `row` that shows `shown` (a text, or a number's value).
  const auto columnOf = [&all](int row, const std::string& shown) {
    for (const Cell& c : all)
      if (splitRef(c.ref).second == row &&
          (c.value == "<v>" + shown + "</v>" ||
           c.value.find("<t>" + shown + "</t>") != std::string::npos))
        return splitRef(c.ref).first;
    ADD_FAILURE() << "nothing shows " << shown << " in row " << row;
    return std::string();
  };
  const struct {
    const char* heading;
    int headingRow;
    std::vector<std::pair<int, const char*>> figures; // row, value
  } columns[] = {
      {"Code", 1, {{3, "A1"}, {5, "B2"}}},
      {"Purch", 1, {{3, "5000"}, {5, "4000"}, {7, "9000"}}},
      {"Vet", 1, {{3, "150.5"}, {5, "20"}, {7, "170.5"}}},
      {"Last mass - Purchase mass", 2, {{4, "300"}, {6, "250"}}},
      {"Total cost", 2, {{4, "6500"}, {6, "4000"}, {8, "10500"}}},
      {"Days in", 2, {{4, "187"}, {6, "5"}}},
  };
  for (const auto& c : columns) {
    const std::string column = columnOf(c.headingRow, c.heading);
    for (const auto& [row, value] : c.figures)
      EXPECT_EQ(columnOf(row, value), column) << c.heading << ": " << value;
  }
  // The mass gained and its mean share a column.
  EXPECT_EQ(columnOf(4, "100"), columnOf(8, "55"));
  EXPECT_EQ(columnOf(6, "10"), columnOf(8, "55"));
  // A line keeps its items' order.
  std::vector<std::string> second;
  for (const char* shown : {"300", "-", "200", "=", "100", "6500", "187"})
    second.push_back(columnOf(4, shown));
  EXPECT_TRUE(std::is_sorted(second.begin(), second.end(), columnBefore) &&
              std::adjacent_find(second.begin(), second.end()) == second.end());
}

// A report longer than a sheet goes on in the next sheet of the workbook, at the start of a page,
// so each sheet opens with the page header's headings; a page longer than a whole sheet goes on
// where the sheet ends. Nothing is lost.
TEST_F(WritersTest, XlsxGoesOnInTheNextSheetWhereASheetIsFull) {
  const struct {
    int pages;
    std::uint32_t rowsASheet;
    std::vector<int> rowsInSheets;
  } cases[] = {
      {3, 10, {6, 6, 6}}, // a page of six lines does not fit after another in ten rows
      {3, 12, {12, 6}},
      {1, 4, {4, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.rowsASheet) + " rows");
    const fs::path xlsx = dir / "PrnProcess.xlsx";
    ASSERT_EQ(detail::writeXlsx(report(c.pages), xlsx.string(), c.rowsASheet), Attempt::done());
    const std::string workbook = unzipped(xlsx, "xl/workbook.xml");
    int titles = 0;
    for (std::size_t n = 1; n <= c.rowsInSheets.size(); ++n) {
      const std::string name = "Sheet" + std::to_string(n);
      EXPECT_NE(workbook.find(R"(<sheet name=")" + name + '"'), std::string::npos) << workbook;
      const std::string sheet = unzipped(xlsx, "xl/worksheets/sheet" + std::to_string(n) + ".xml");
      EXPECT_EQ(count(sheet, "<row "), c.rowsInSheets[n - 1]) << name;
      titles += count(sheet, "<t>Treatment mixes</t>");
      if (c.rowsASheet >= 6) { // every sheet starts a page: its title and headings come first
        EXPECT_NE(sheet.find(R"(<c r="A1" s="1" t="inlineStr"><is><t>Treatment mixes</t>)"),
                  std::string::npos)
            << sheet;
      }
      EXPECT_NE(sheet.find(R"(orientation="portrait")"), std::string::npos);
    }
    EXPECT_EQ(workbook.find(R"(<sheet name="Sheet)" + std::to_string(c.rowsInSheets.size() + 1)),
              std::string::npos);
    EXPECT_EQ(titles, c.pages);
  }
}

// The report as the paginator marks it: each page's title, date, page number, headings and rules
// from the page header, each with a table's column under them, and a footer's text.
Document markedReport(int pages) {
  Document doc = report(pages);
  for (int p = 0; p < pages; ++p) {
    Page& page = doc.pages.edit(static_cast<std::size_t>(p));
    for (std::size_t i = 0; i < 10; ++i)
      page.items[i].part = Item::Part::PageHeader;
    for (std::size_t i = 0; i < page.items.size(); ++i) {
      Item& item = page.items[i];
      if (item.kind == Item::Kind::Text && item.rect.y >= 1000)
        item.column = static_cast<std::uint32_t>(item.rect.x); // one a column
    }
    page.items.back().part = Item::Part::PageFooter;
    Item more = text(1000, doc.pageHeight - 900, 2000, "Continued", 1000 * (p + 1));
    more.part = Item::Part::PageFooter;
    page.items.push_back(more);
  }
  return doc;
}

// The number format of a cell's style ("" for none): `attributes` holds its s="n".
std::string numberFormatOf(const std::string& styles, const std::string& attributes) {
  std::smatch s;
  const int style = std::regex_search(attributes, s, std::regex(R"re(s="([0-9]+)")re"))
                        ? std::stoi(s[1])
                        : 0;
  const std::size_t xfs = styles.find("<cellXfs");
  std::vector<int> formats;
  const std::regex xf(R"re(<xf numFmtId="([0-9]+)")re");
  for (auto it = std::sregex_iterator(styles.begin() + static_cast<std::ptrdiff_t>(xfs),
                                      styles.end(), xf);
       it != std::sregex_iterator(); ++it)
    formats.push_back(std::stoi((*it)[1]));
  if (style >= static_cast<int>(formats.size()))
    return "?";
  const std::string id = std::to_string(formats[static_cast<std::size_t>(style)]);
  std::smatch code;
  if (std::regex_search(styles, code,
                        std::regex(R"re(<numFmt numFmtId=")re" + id + R"re(" formatCode="([^"]*)")re")))
    return code[1];
  return "built-in " + id;
}

// A clerk sorts and filters the sheet: the title and headings stand once at its top, the headings
// frozen in sight above the report's lines and printed at the top of every printed page, and the
// lines of all pages follow without the pages' headers between them; the last page's footer ends
// the sheet. A report that goes on in a second sheet opens it with the title and headings again.
TEST_F(WritersTest, XlsxHoldsTheHeadingsOnceFrozenAboveEveryPagesLines) {
  const fs::path xlsx = dir / "PrnProcess.xlsx";
  for (const auto& [rowsASheet, rowsInSheets] :
       std::vector<std::pair<std::uint32_t, std::vector<int>>>{{1048576, {13}},
                                                                {7, {6, 6, 7}}}) {
    SCOPED_TRACE(std::to_string(rowsASheet) + " rows a sheet");
    ASSERT_EQ(detail::writeXlsx(markedReport(3), xlsx.string(), rowsASheet), Attempt::done());
    const std::string workbook = unzipped(xlsx, "xl/workbook.xml");
    int details = 0;
    for (std::size_t n = 1; n <= rowsInSheets.size(); ++n) {
      const std::string name = "Sheet" + std::to_string(n);
      SCOPED_TRACE(name);
      const std::string sheet = unzipped(xlsx, "xl/worksheets/sheet" + std::to_string(n) + ".xml");
      ASSERT_TRUE(wellFormed(sheet));
      EXPECT_EQ(count(sheet, "<row "), rowsInSheets[n - 1]);
      const std::vector<Cell> all = cells(sheet);
      ASSERT_NE(cellAt(all, "A1"), nullptr);
      EXPECT_NE(cellAt(all, "A1")->value.find("<t>Treatment mixes</t>"), std::string::npos);
      EXPECT_EQ(count(sheet, "<t>Treatment mixes</t>"), 1);
      EXPECT_EQ(count(sheet, "<t>Code</t>"), 1);
      ASSERT_NE(cellAt(all, "A3"), nullptr);
      EXPECT_NE(cellAt(all, "A3")->value.find("<t>Code</t>"), std::string::npos);
      EXPECT_NE(sheet.find(R"(<pane ySplit="3" topLeftCell="A4" activePane="bottomLeft" )"
                           R"(state="frozen"/>)"),
                std::string::npos)
          << sheet;
      EXPECT_NE(workbook.find(R"(<definedName name="_xlnm.Print_Titles" localSheetId=")" +
                              std::to_string(n - 1) + "\">" + name + "!$3:$3</definedName>"),
                std::string::npos)
          << workbook;
      details += count(sheet, "<t>Smith &amp; Sons &lt;A&gt;</t>");
      // The footer's text once, at the end of the last sheet.
      EXPECT_EQ(count(sheet, "<t>Continued</t>"), n == rowsInSheets.size() ? 1 : 0);
    }
    EXPECT_EQ(details, 9);
  }
}

// A date shows in the sheet as the report printed it, day first where the picture puts the day
// first, whatever the reader's own settings: the program's short date ("d17") in its own form,
// never the reader's short date.
TEST_F(WritersTest, XlsxDatesShowAsThePictureShowsThem) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::SouthAfrica));
  const struct {
    const char* picture;
    const char* format;
  } cases[] = {{"d17", R"(dd\/mm\/yyyy)"}, {"d6", R"(dd\/mm\/yyyy)"}, {"d06", R"(dd\/mm\/yyyy)"},
               {"d5", R"(dd\/mm\/yy)"},    {"d2", R"(mm\/dd\/yyyy)"}, {"d10", R"(yyyy\/mm\/dd)"},
               {"d12", "yyyymmdd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    Document doc;
    Page page;
    Item date = text(1000, 500, 1200, formatDate(c.picture, kIdes), 0);
    date.value = DateValue{kIdes};
    date.format = c.picture;
    page.items.push_back(date);
    doc.pages.push_back(page);
    const fs::path xlsx = dir / "dates.xlsx";
    ASSERT_EQ(writeXlsx(doc, xlsx.string()), Attempt::done());
    const std::vector<Cell> all = cells(unzipped(xlsx, "xl/worksheets/sheet1.xml"));
    ASSERT_NE(cellAt(all, "A1"), nullptr);
    EXPECT_EQ(cellAt(all, "A1")->value, "<v>45366</v>");
    EXPECT_EQ(numberFormatOf(unzipped(xlsx, "xl/styles.xml"), cellAt(all, "A1")->attributes),
              c.format);
  }
  QLocale::setDefault(before);
}

TEST_F(WritersTest, DocxHoldsTheTextsEscapedOnePageAPage) {
  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    Document doc = report(3, landscape);
    doc.pages.edit(1).items.push_back(text(1000, 9000, 3000, "Tab\there \"quoted\" 'single'", 99));
    doc.pages.edit(1).items.push_back(text(4000, 9000, 3000, "Caf\xe9 M\u00fcller", 99));
    const fs::path docx = dir / "PrnProcess.docx";
    ASSERT_EQ(writeDocx(doc, docx.string()), Attempt::done());

    run("unzip", {"-tq", docx.string()});
    const std::string body = unzipped(docx, "word/document.xml");
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels", "word/styles.xml"})
      EXPECT_TRUE(wellFormed(unzipped(docx, part))) << part;
    ASSERT_TRUE(wellFormed(body)) << body;
    ASSERT_TRUE(wellFormed(unzipped(docx, "word/styles.xml")));
    // Six printed lines and three rules a page, and the two lines added.
    EXPECT_EQ(count(body, "<w:p>"), 3 * 9 + 1);
    // Each rule is a paragraph with a border under it, across the text area as the rule was.
    EXPECT_EQ(count(body, R"(<w:pBdr><w:bottom w:val="single" w:sz="6" w:space="0")"), 9);
    // The rules run from the left margin to 7 inches: half an inch short of the portrait page's
    // text area (which ends an inch from the edge), three inches of the landscape one's.
    EXPECT_EQ(count(body, landscape ? R"(<w:ind w:left="0" w:right="4320"/>)"
                                    : R"(<w:ind w:left="0" w:right="720"/>)"),
              9);
    EXPECT_EQ(count(body, "<w:pageBreakBefore/>"), 2);
    EXPECT_EQ(count(body, ">Smith &amp; Sons &lt;A&gt;</w:t>"), 9);
    EXPECT_EQ(count(body, "<w:t xml:space=\"preserve\">1,234.50</w:t>"), 9);
    EXPECT_NE(body.find(">Tab here &quot;quoted&quot; &apos;single&apos;</w:t>"),
              std::string::npos);
    // Bold headings, in one run; the amounts on a decimal tab stop, the page number on a right
    // one.
    EXPECT_NE(body.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Code</w:t>)"
                        R"(<w:tab/><w:t xml:space="preserve">Description</w:t>)"
                        R"(<w:tab/><w:t xml:space="preserve">Amount</w:t>)"),
              std::string::npos);
    const std::string styles = unzipped(docx, "word/styles.xml");
    EXPECT_NE(styles.find(R"(<w:tab w:val="decimal")"), std::string::npos) << styles;
    EXPECT_NE(styles.find(R"(<w:tab w:val="right")"), std::string::npos) << styles;
    EXPECT_NE(styles.find(R"(w:ascii="Arial")"), std::string::npos);
    EXPECT_EQ(body.find(R"(w:orient="landscape")") != std::string::npos, landscape);
  }
}

// A document that cannot be written says which file, and leaves nothing behind: not in a folder
// that does not exist, not over a folder of the same name.
TEST_F(WritersTest, FailedWriteNamesTheFileAndLeavesNothing) {
  const Document doc = report(1);
  fs::create_directories(dir / "taken.pdf");
  fs::create_directories(dir / "taken.xlsx");
  fs::create_directories(dir / "taken.docx");
  using Writer = Attempt (*)(const Document&, const std::string&);
  const struct {
    Writer write;
    const char* extension;
  } writers[] = {{writePdf, ".pdf"}, {writeXlsx, ".xlsx"}, {writeDocx, ".docx"}};
  for (const auto& w : writers) {
    for (const fs::path& target : {dir / "missing" / (std::string("PrnProcess") + w.extension),
                                   dir / (std::string("taken") + w.extension)}) {
      SCOPED_TRACE(target.string());
      const Attempt written = w.write(doc, target.string());
      EXPECT_FALSE(written);
      // A folder in the document's place is refused by the gate, naming it, before any write.
      const std::string told = target.parent_path() == dir.path()
                                   ? target.string() + " is not a file that can be read or written"
                                   : "The document " + target.string() + " could not be written: ";
      EXPECT_NE(written.failure.find(told), std::string::npos) << written;
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"taken.docx", "taken.pdf", "taken.xlsx"}));
  for (const char* name : {"taken.docx", "taken.pdf", "taken.xlsx"})
    EXPECT_TRUE(fs::is_empty(dir / name)) << name;
}

// Writing again replaces the document whole.
TEST_F(WritersTest, WritingAgainReplacesTheDocument) {
  const fs::path pdf = dir / "PrnProcess.pdf";
  ASSERT_EQ(writePdf(report(2), pdf.string()), Attempt::done());
  ASSERT_EQ(writePdf(report(1), pdf.string()), Attempt::done());
  EXPECT_NE(run("pdfinfo", {pdf.string()}).find("Pages:           1\n"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace ptl::reporting
