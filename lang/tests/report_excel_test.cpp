// Every report's Excel file keeps the page's columns: each report the program can print is laid
// out with each of its bands printed once (its narrow details across a whole row), written as a
// workbook and read back. Every printed line is a row with each of its items in a cell of its
// own, left to right as on the page; every heading, figure and total of a table's column stands
// in the column of the heading over it (the nearest of a heading printed several times across);
// and figures that end where others end, a total under its figures, share their column - also
// with a big yard's figures, wider than their pictures.
#include "lang/tests/every_report.h"
#include "lang/window_walk.h"
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/render.h"
#include "platform/reporting/writer_support.h"
#include "reports/print_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace ptl {
namespace {

using namespace reporting;

// The column letters of each row of the sheet, in the order of the row's cells.
std::map<int, std::vector<std::string>> sheetRows(const std::string& xlsx) {
  ptl::RunOptions options;
  options.captureOutput = true;
  const ptl::RunResult read =
      ptl::runAndWait("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"}, options);
  EXPECT_EQ(read.exitCode, 0) << read.output;
  std::map<int, std::vector<std::string>> rows;
  const std::regex cell(R"re(<c r="([A-Z]+)([0-9]+)")re");
  for (auto it = std::sregex_iterator(read.output.begin(), read.output.end(), cell);
       it != std::sregex_iterator(); ++it)
    rows[std::stoi((*it)[2])].push_back((*it)[1]);
  return rows;
}

// "A" is 0, "AA" 26.
int columnNumber(const std::string& letters) {
  int n = 0;
  for (const char c : letters)
    n = n * 26 + (c - 'A' + 1);
  return n - 1;
}

struct Placed {
  const Item* item;
  int column;
  int row;
};

bool numeric(const Item& item) {
  return item.align == Align::Right || item.align == Align::Decimal;
}

// What is wrong with the workbook written from `doc`, one line a fault.
std::vector<std::string> faults(const Report& report, const Document& doc,
                                const std::string& xlsx) {
  std::vector<std::string> out;
  const std::map<int, std::vector<std::string>> rows = sheetRows(xlsx);
  // Each printed line is the next row: its items, left to right, are the row's cells. The page
  // header's lines stand once at the top, the page footer's once at the end.
  std::vector<Placed> placed;
  int row = 0;
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const reporting::detail::PrintedLine& line :
         reporting::detail::printedLines(doc.pages[p], static_cast<int>(p))) {
      const Item::Part part = reporting::detail::partOf(line);
      if ((part == Item::Part::PageHeader && p > 0) ||
          (part == Item::Part::PageFooter && p + 1 < doc.pages.size()))
        continue;
      ++row;
      const auto cells = rows.find(row);
      const std::size_t count = cells == rows.end() ? 0 : cells->second.size();
      if (count != line.items.size()) {
        out.push_back("row " + std::to_string(row) + " holds " + std::to_string(count) +
                      " cells for " + std::to_string(line.items.size()) + " items");
        continue;
      }
      for (std::size_t i = 0; i < count; ++i)
        placed.push_back({line.items[i], columnNumber(cells->second[i]), row});
    }
  const auto where = [](const Placed& p) {
    return "\"" + p.item->text + "\" (row " + std::to_string(p.row) + ", x " +
           std::to_string(p.item->rect.x) + ")";
  };
  // The headings: items of a table's column in the page header.
  std::multimap<std::uint32_t, const Placed*> headings;
  for (const Placed& p : placed)
    if (p.item->column != 0 && p.item->rect.y < report.page.area.y)
      headings.emplace(p.item->column, &p);
  for (const Placed& p : placed) {
    if (p.item->column == 0 || p.item->rect.y < report.page.area.y)
      continue;
    // The copy of the heading nearest the item.
    const Placed* over = nullptr;
    const auto [first, last] = headings.equal_range(p.item->column);
    for (auto h = first; h != last; ++h)
      if (!over || std::abs(h->second->item->rect.x - p.item->rect.x) <
                       std::abs(over->item->rect.x - p.item->rect.x))
        over = h->second;
    if (over && over->column != p.column)
      out.push_back(where(p) + " is not in the column of its heading " + where(*over));
  }
  // Figures ending at one edge, on lines of their own, share a column.
  std::map<Mils, const Placed*> byEdge;
  for (const Placed& p : placed) {
    if (!numeric(*p.item) || p.item->rect.y < report.page.area.y)
      continue;
    const Mils edge = p.item->rect.x + p.item->rect.width;
    const auto [at, added] = byEdge.emplace(edge, &p);
    if (!added && at->second->row != p.row && at->second->column != p.column)
      out.push_back(where(p) + " ends where " + where(*at->second) + " does, in another column");
  }
  return out;
}

TEST(EveryReport, KeepsEachFigureUnderItsHeadingInExcel) {
  test::TempDir dir("ptl-report-excel");
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.shippedData = PTL_LANG_SOURCES;
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  std::set<std::string> written;
  walk.services().set(ReportFrameHooks{[&](Session&, const Report& report) {
    if (!report.offersWordAndExcel || !written.insert(report.procedureName()).second)
      return kReportCancelled;
    // Its values as wide as their pictures let them be, and a big yard's figures past them.
    for (const std::optional<test::BigYard>& yard :
         {std::optional<test::BigYard>(), std::optional(test::BigYard{3})}) {
      const Document doc = paginate(test::everyBandOnce(report, yard), kA4);
      const std::string xlsx = (dir / (report.procedureName() + ".xlsx")).string();
      EXPECT_EQ(writeXlsx(doc, xlsx), Attempt::done()) << report.procedureName();
      for (const std::string& fault : faults(report, doc, xlsx))
        ADD_FAILURE() << report.procedureName() << (yard ? " (a big yard)" : "") << ": " << fault;
    }
    return kReportCancelled;
  }});
  walk.walkAll();
  walk.finish();
  EXPECT_GE(written.size(), 28u);
}

} // namespace
} // namespace ptl
