#pragma once
// What the tests over every report share: a report laid out with each of its bands printed
// once, every value as wide as its picture lets it be (or a big yard's figures, past their
// pictures), and the reports the shipped language file has texts for.
#include "lang/window_walk.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/figures.h"
#include "platform/reporting/report.h"
#include "platform/reporting/report_model.h"
#include "reports/print_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ptl::test {

using namespace reporting;

// The widest text a value of the control can show.
inline std::string widest(const Control& c) {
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

// A big yard's figures: each number `grown` digits wider than the widest its picture shows (a
// sum over that many times the lines), negative, printed whole as a run prints it; dates as
// dates; texts as long as a code.
struct BigYard {
  int grown = 0;
};

// The value of a control as a big yard prints it.
inline void bigYardValue(ReportModel& model, const Control& c, const BigYard& yard, Cell& cell) {
  const Picture p = Picture::parse(c.picture());
  switch (p.kind) {
  case Picture::Kind::Number:
  case Picture::Kind::Pattern: {
    int digits = 1;
    for (int d = 17 - p.places; d > 1; --d)
      if (formatText(p, "-" + std::string(static_cast<std::size_t>(d), '9') + ".9").find('#') ==
          std::string::npos) {
        digits = d;
        break;
      }
    digits = std::min(digits + yard.grown, 17 - p.places);
    const std::string nines(static_cast<std::size_t>(digits + p.places), '9');
    cell.kind = Cell::Kind::Number;
    cell.places = static_cast<std::int8_t>(p.places);
    cell.scaled = -std::stoll(nines);
    cell.text = model.store.keep(formatFigure(p, cell.scaled, p.places));
    return;
  }
  case Picture::Kind::Date:
  case Picture::Kind::Time:
    cell.kind = Cell::Kind::Date;
    cell.scaled = dateFromYmd(2026, 12, 28);
    cell.text = model.store.keep(formatDate(p, static_cast<std::int32_t>(cell.scaled)));
    return;
  case Picture::Kind::Text:
    break;
  }
  cell.kind = Cell::Kind::Text;
  cell.text = model.store.keep(
      std::string(static_cast<std::size_t>(std::min(p.size > 0 ? p.size : 8, 8)), '8'));
}

// One print of a band, each value at its widest (or as `yard` has it) and each drawing filling
// its rectangle.
inline PrintedBand printOnce(ReportModel& model, const Band& band,
                             const std::optional<BigYard>& yard = {}) {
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
      if (yard) {
        bigYardValue(model, c, *yard, cell);
        continue;
      }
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
inline ReportModel everyBandOnce(const Report& report, const std::optional<BigYard>& yard = {}) {
  ReportModel model;
  model.report = &report;
  model.today = dateFromYmd(2026, 12, 28);
  const Mils area = report.page.area.width;
  for (const auto& band : report.bands()) {
    switch (band->kind()) {
    case Band::Kind::PageHeader:
      model.pageHeader = printOnce(model, *band, yard);
      continue;
    case Band::Kind::PageFooter:
      model.pageFooter = printOnce(model, *band, yard);
      continue;
    default:
      break;
    }
    const bool narrow = (band->kind() == Band::Kind::Detail || band->kind() == Band::Kind::Extra) &&
                        band->width() > 0 && band->width() < area;
    const int across = narrow ? area / band->width() : 1;
    for (int column = 0; column < across; ++column) {
      PrintedBand printed = printOnce(model, *band, yard);
      printed.column = column;
      printed.x = narrow ? column * band->width() : 0;
      model.bands.push_back(std::move(printed));
    }
  }
  return model;
}

// The reports the shipped language file has texts for: "[PrintADG report]" names PrintADG.
inline std::set<std::string> shippedReports() {
  std::set<std::string> names;
  std::ifstream in(std::string(PTL_LANG_SOURCES) + "/PTL02.lang");
  const std::string tail = " report]";
  for (std::string line; std::getline(in, line);)
    if (line.size() > tail.size() + 1 && line.front() == '[' &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      names.insert(line.substr(1, line.size() - tail.size() - 1));
  return names;
}

// Walks the whole program in `language` (in a fresh program folder named `dirName`) with each
// report handed to `layOut` in place of its run, and checks that every shipped report came by.
// Gives the names of the reports laid out.
inline std::set<std::string> layOutEveryReport(SHORT language, const char* dirName,
                                               const std::function<void(const Report&)>& layOut) {
  TempDir dir(dirName);
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = language;
  settings.shippedData = PTL_LANG_SOURCES;
  WindowWalk walk(settings);
  std::set<std::string> laidOut;
  if (!walk.start()) {
    ADD_FAILURE() << "the program did not start";
    return laidOut;
  }
  walk.services().set(ReportFrameHooks{[&](Session&, const Report& report) {
    laidOut.insert(report.procedureName());
    layOut(report);
    return kReportCancelled;
  }});
  walk.walkAll();
  walk.finish();
  for (const std::string& name : shippedReports())
    EXPECT_TRUE(laidOut.count(name)) << name << " was not laid out";
  return laidOut;
}

} // namespace ptl::test
