#include "reports/lists/list_page.h"

#include "platform/reporting/paginator.h"

#include <algorithm>

namespace ptl::lists {

using reporting::Band;
using reporting::Report;

std::unique_ptr<Report> newList(const char* procedureName, const char* title, int points,
                                bool printsWhenEmpty) {
  auto r = std::make_unique<Report>(procedureName, title);
  r->font = {"Arial", points};
  r->printsWhenEmpty = printsWhenEmpty;
  return r;
}

Mils rowHeight(const Report& r) {
  return reporting::lineHeight(r.font.size) + 14;
}

namespace {

struct PlacedRow {
  ColumnTable columns;
  bool bold;
};

void placeRows(Report& r, std::string pageLabel, const std::vector<PlacedRow>& rows) {
  Mils y = r.standardPageHeader(std::move(pageLabel));
  Band& header = r.pageHeader();
  const Mils step = rowHeight(r);
  for (const PlacedRow& row : rows) {
    row.columns.headings(header, y, row.bold);
    y += step;
  }
  const Mils rule = y + 10;
  header.line(0, rule, r.page.header.width);
  r.standardPageFooter();
  // The header grows with its rows of headings; the bands start below it and end where the
  // footer starts.
  r.page.header.height = std::max<Mils>(r.page.header.height, rule + 61);
  const Mils footerTop = r.page.footer.y;
  r.page.area.y = r.page.header.y + r.page.header.height + 31;
  r.page.area.height = footerTop - r.page.area.y;
}

} // namespace

void listPage(Report& r, std::string pageLabel, const std::vector<HeadingRow>& rows) {
  std::vector<PlacedRow> placed;
  for (const HeadingRow& row : rows) {
    ColumnTable columns(r.font.size);
    for (const Heading& h : row.headings) {
      reporting::Column c(h.text, {}, h.over ? h.over : "", h.x);
      if (h.over) {
        c.align = reporting::Align::Right;
        c.x = h.x + columns.widthOf(h.over);
      }
      columns.add(std::move(c));
    }
    placed.push_back({std::move(columns), row.bold});
  }
  placeRows(r, std::move(pageLabel), placed);
}

void listPage(Report& r, std::string pageLabel, const ColumnTable& columns, bool bold) {
  placeRows(r, std::move(pageLabel), {{columns, bold}});
}

void columnList(Report& r, std::string pageLabel, const ColumnTable& columns, bool bold,
                Mils height) {
  listPage(r, std::move(pageLabel), columns, bold);
  columns.values(r.detail(height));
}

} // namespace ptl::lists
