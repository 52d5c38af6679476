// Every report's layout fits both papers in use, A4 and US Letter: each report the program can
// print is laid out with each of its bands printed once, every value as wide as its picture lets
// it be, and no item may stand outside its page. The reports are found as the program prints
// them: the walk calls every procedure and every report a launcher calls.
#include "lang/window_walk.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/report.h"
#include "reports/report_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace ptl {
namespace {

using namespace reporting;

// The widest text a value of the control can show.
std::string widest(const Control& c) {
  const Picture p = Picture::parse(c.picture());
  const std::string unknown(12, 'W'); // a text whose picture gives no width
  if (c.picture().empty())
    return unknown;
  switch (p.kind) {
  case Picture::Kind::Number:
    return std::string(static_cast<std::size_t>(p.width() > 0 ? p.width() : 12), '8');
  case Picture::Kind::Date:
    return formatDate(p, dateFromYmd(2026, 12, 28));
  case Picture::Kind::Time:
    return formatTime(p, timeFromHms(23, 58, 58));
  case Picture::Kind::Pattern: {
    std::string s = p.pattern;
    std::replace_if(
        s.begin(), s.end(), [](char ch) { return ch == '#' || ch == '<'; }, '8');
    return s;
  }
  case Picture::Kind::Text:
    return p.size > 0 ? std::string(static_cast<std::size_t>(p.size), 'W') : unknown;
  }
  return unknown;
}

// One print of a band, each value at its widest and each drawing filling its rectangle.
PrintedBand printOnce(ReportModel& model, const Band& band) {
  PrintedBand printed;
  printed.band = &band;
  printed.height = band.height();
  std::size_t values = 0;
  for (const Control& c : band.controls())
    values += c.kind() == Control::Kind::Field || c.kind() == Control::Kind::Total;
  std::span<Cell> cells = model.store.cells(values);
  std::size_t next = 0;
  auto drawn = std::make_shared<std::vector<PrintedBand::Drawn>>();
  for (const Control& c : band.controls()) {
    if (c.kind() == Control::Kind::Field || c.kind() == Control::Kind::Total) {
      Cell& cell = cells[next++];
      cell.control = &c;
      cell.kind = Cell::Kind::Text;
      cell.text = model.store.keep(widest(c));
    } else if (c.kind() == Control::Kind::Drawing) {
      Item box;
      box.kind = Item::Kind::Box;
      box.rect = {0, 0, c.rect().width, c.rect().height};
      drawn->push_back({&c, {box}});
    }
  }
  printed.cells = cells;
  printed.drawn = std::move(drawn);
  return printed;
}

// The report with every band printed once, and narrow details across a whole row.
ReportModel everyBandOnce(const Report& report) {
  ReportModel model;
  model.report = &report;
  model.today = dateFromYmd(2026, 12, 28);
  const Mils area = report.page.area.width;
  for (const auto& band : report.bands()) {
    switch (band->kind()) {
    case Band::Kind::PageHeader:
      model.pageHeader = printOnce(model, *band);
      continue;
    case Band::Kind::PageFooter:
      model.pageFooter = printOnce(model, *band);
      continue;
    default:
      break;
    }
    const bool narrow = (band->kind() == Band::Kind::Detail || band->kind() == Band::Kind::Extra) &&
                        band->width() > 0 && band->width() < area;
    const int across = narrow ? area / band->width() : 1;
    for (int column = 0; column < across; ++column) {
      PrintedBand printed = printOnce(model, *band);
      printed.column = column;
      printed.x = narrow ? column * band->width() : 0;
      model.bands.push_back(std::move(printed));
    }
  }
  return model;
}

// Most printers cannot print the quarter of an inch nearest the edge of the paper.
constexpr Mils kMargin = 250;

// What stands outside its page, one line an item.
std::vector<std::string> outside(const Document& doc) {
  std::vector<std::string> out;
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const Item& i : doc.pages[p].items) {
      const Mils left = std::min(i.rect.x, i.rect.x + i.rect.width);
      const Mils right = std::max(i.rect.x, i.rect.x + i.rect.width);
      const Mils top = std::min(i.rect.y, i.rect.y + i.rect.height);
      const Mils bottom = std::max(i.rect.y, i.rect.y + i.rect.height);
      if (left < kMargin || top < kMargin || right > doc.pageWidth - kMargin ||
          bottom > doc.pageHeight - kMargin)
        out.push_back("page " + std::to_string(p + 1) + ": \"" + i.text + "\" from (" +
                      std::to_string(left) + ", " + std::to_string(top) + ") to (" +
                      std::to_string(right) + ", " + std::to_string(bottom) + ") on " +
                      std::to_string(doc.pageWidth) + " x " + std::to_string(doc.pageHeight));
    }
  return out;
}

// The reports the shipped language file has texts for: "[PrintADG report]" names PrintADG.
std::set<std::string> shippedReports() {
  std::set<std::string> names;
  std::ifstream in(std::string(PTL_LANG_SOURCES) + "/PTL02.lang");
  const std::string tail = " report]";
  for (std::string line; std::getline(in, line);)
    if (line.size() > tail.size() + 1 && line.front() == '[' &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      names.insert(line.substr(1, line.size() - tail.size() - 1));
  return names;
}

TEST(EveryReport, FitsA4AndLetterInEitherLanguage) {
  for (const SHORT language : {SHORT(1), SHORT(2)}) {
    SCOPED_TRACE(language == 1 ? "English" : "Afrikaans");
    test::TempDir dir("ptl-report-paper");
    WalkSettings settings;
    settings.programDir = dir / "prog";
    settings.language = language;
    settings.shippedData = PTL_LANG_SOURCES;
    WindowWalk walk(settings);
    ASSERT_TRUE(walk.start());
    // Each report is laid out in place of its run, with its texts already in the language.
    std::set<std::string> laidOut;
    walk.services().set(ReportFrameHooks{[&laidOut](Session&, const Report& report) {
      laidOut.insert(report.procedureName());
      const ReportModel model = everyBandOnce(report);
      for (const Paper paper : {kA4, kLetter}) {
        const Document doc = paginate(model, paper);
        for (const std::string& item : outside(doc))
          ADD_FAILURE() << report.procedureName() << " on "
                        << (paper.width == kA4.width ? "A4" : "Letter") << ", " << item;
      }
      return kReportCancelled;
    }});
    walk.walkAll();
    walk.finish();
    for (const std::string& name : shippedReports())
      EXPECT_TRUE(laidOut.count(name)) << name << " was not laid out";
    EXPECT_GE(laidOut.size(), 32u);
  }
}

} // namespace
} // namespace ptl
