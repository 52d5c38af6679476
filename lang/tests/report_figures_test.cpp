// Every report at any size a yard reaches: each report the program can print is laid out with
// each of its bands printed once, its figures as a big yard has them - every number as wide as
// its picture shows and wider, as sums over many more lines are, and page numbers of seven
// digits - in either language. Each figure and each text (a heading in the longer words of
// Afrikaans) shows whole, never cut, a figure never hidden behind "#", and each stands apart
// from whatever else its line prints, where the preview, the printer and the PDF draw it.
#include "lang/tests/every_report.h"
#include "lang/window_walk.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/figures.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/placement.h"
#include "platform/reporting/render.h"
#include "reports/print_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ptl {
namespace {

using namespace reporting;

// The least room between a figure and its neighbour's letters: signs such as "%" and "/" stand
// close after a figure, but never touch it.
constexpr double kApart = 10;

// A text as it is drawn: where its letters start and end, the blanks that pad a figure left out.
struct Drawn {
  double left = 0, right = 0;
  Item item;
};

// What is wrong with the figures and texts of `doc`, one line a fault.
std::vector<std::string> faults(const Report& report, const Document& doc) {
  std::vector<std::string> out;
  reporting::detail::TextPlacer placer;
  for (const Page& page : doc.pages) {
    std::map<int, std::vector<Drawn>> lines;
    for (const Item& laid : page.items) {
      Item item = laid;
      // The page number of a report of millions of lines.
      if (item.rect.y < report.page.area.y && std::holds_alternative<Number>(item.value) &&
          std::get<Number>(item.value) == Number(1)) {
        item.text = formatFigure(Picture::parse(item.format), 9999999, 0);
        if (trimmed(item.text) != "9999999")
          out.push_back("the page number shows \"" + item.text + "\"");
      }
      const auto placed = placer.place(item);
      if (!placed)
        continue;
      double left = placed->x;
      if (placed->byGlyphs)
        for (const reporting::detail::Glyph& glyph : placed->glyphs)
          if (glyph.code != U' ') {
            left = placed->x + glyph.x;
            break;
          }
      lines[item.line].push_back({left, placed->x + placed->width, item});
      if (placed->cut)
        out.push_back("\"" + item.text + "\" is cut");
      if (std::holds_alternative<Number>(item.value) && item.text.find('#') != std::string::npos)
        out.push_back("\"" + item.text + "\" is hidden");
    }
    for (auto& [line, drawn] : lines) {
      std::sort(drawn.begin(), drawn.end(),
                [](const Drawn& a, const Drawn& b) { return a.left < b.left; });
      for (std::size_t k = 1; k < drawn.size(); ++k) {
        const Drawn &a = drawn[k - 1], &b = drawn[k];
        if (a.right + kApart > b.left)
          out.push_back("\"" + a.item.text + "\" runs into \"" + b.item.text + "\"");
      }
    }
  }
  return out;
}

TEST(EveryReport, PrintsEachFigureAndTextWholeAndApartAtAnySizeInEitherLanguage) {
  for (const SHORT language : {SHORT(1), SHORT(2)}) {
    SCOPED_TRACE(language == 1 ? "English" : "Afrikaans");
    test::layOutEveryReport(language, "ptl-report-figures", [](const Report& report) {
      // As wide as the pictures show, and a thousand times that.
      for (const int grown : {0, 3}) {
        const Document doc = paginate(test::everyBandOnce(report, test::BigYard{grown}), kA4);
        for (const std::string& fault : faults(report, doc))
          ADD_FAILURE() << report.procedureName() << " (" << grown << " digits more): " << fault;
      }
    });
  }
}

// The least room between a figure, or a column's heading, and a word or figure of the next
// column: more than a space, so that the two do not read as one ("300 B00002", "Laaste Dier"). In
// space widths of the font.
constexpr double kColumnsApart = 1.5;

bool alphanumeric(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80;
}

// The texts of one line of `doc` that stand closer than a space and a half to the next, as
// "left|right".
std::vector<std::string> readAsOne(const Document& doc) {
  std::vector<std::string> out;
  reporting::detail::TextPlacer placer;
  for (const Page& page : doc.pages) {
    std::map<int, std::vector<Drawn>> lines;
    for (const Item& item : page.items) {
      const auto placed = placer.place(item);
      if (!placed)
        continue;
      double left = placed->x;
      if (placed->byGlyphs)
        for (const reporting::detail::Glyph& glyph : placed->glyphs)
          if (glyph.code != U' ') {
            left = placed->x + glyph.x;
            break;
          }
      if (placed->cut)
        out.push_back("\"" + item.text + "\" is cut");
      lines[item.line].push_back({left, placed->x + placed->width, item});
    }
    for (auto& [line, drawn] : lines) {
      std::sort(drawn.begin(), drawn.end(),
                [](const Drawn& a, const Drawn& b) { return a.left < b.left; });
      for (std::size_t k = 1; k < drawn.size(); ++k) {
        const Drawn &a = drawn[k - 1], &b = drawn[k];
        const std::string left = trimmed(a.item.text), right = trimmed(b.item.text);
        if (left.empty() || right.empty() || !alphanumeric(left.back()) ||
            !alphanumeric(right.front()))
          continue;
        const double space = 0.278 * a.item.font.size * 1000 / 72;
        if (a.right + kColumnsApart * space > b.left)
          out.push_back(left + "|" + right);
      }
    }
  }
  return out;
}

// The camp list, three animals across, with the widest code, a date and masses of 99,999 kg in
// every column: each stands in a column of its own, its headings too, in either language. The
// documents go to PTL_ARTIFACT_DIR, when set, for a person to read.
TEST(EveryReport, TheCampListsWidestValuesAndHeadingsStandApartInEitherLanguage) {
  for (const SHORT language : {SHORT(1), SHORT(2)}) {
    SCOPED_TRACE(language == 1 ? "English" : "Afrikaans");
    bool laidOut = false;
    test::layOutEveryReport(language, "ptl-camp-list-apart", [&](const Report& report) {
      if (report.procedureName() != "PrintCampList")
        return;
      laidOut = true;
      ReportModel model = test::everyBandOnce(report);
      // A mass as wide as one can be: the cells are the model's own, laid out once.
      for (PrintedBand& band : model.bands)
        for (const Cell& cell : band.cells)
          if (Picture::parse(cell.control->picture()).kind == Picture::Kind::Number &&
              band.band->kind() == Band::Kind::Detail)
            const_cast<Cell&>(cell).text = model.store.keep("99,999");
      const Document doc = paginate(model, kA4);
      EXPECT_THAT(readAsOne(doc), ::testing::IsEmpty());
      if (const char* out = std::getenv("PTL_ARTIFACT_DIR")) {
        std::filesystem::create_directories(out);
        EXPECT_EQ(
            writePdf(doc, (std::filesystem::path(out) /
                           (std::string("camp_list_") + (language == 1 ? "en" : "af") + ".pdf"))
                              .string()),
            Attempt::done());
      }
    });
    EXPECT_TRUE(laidOut);
  }
}

} // namespace
} // namespace ptl
