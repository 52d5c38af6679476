#pragma once
// What the tests over every report share: a report laid out with each of its bands printed
// once, every value as wide as its picture lets it be, and the reports the shipped language file
// has texts for.
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/reporting/report.h"
#include "platform/reporting/report_model.h"

#include <algorithm>
#include <fstream>
#include <memory>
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

// One print of a band, each value at its widest and each drawing filling its rectangle.
inline PrintedBand printOnce(ReportModel& model, const Band& band) {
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
inline ReportModel everyBandOnce(const Report& report) {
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

} // namespace ptl::test
