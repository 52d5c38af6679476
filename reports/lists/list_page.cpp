/*
 * Lays out the list reports' common frame: a new report in Arial at a given size, the row height,
 * where a column may start after another, and the page. listPage stacks each table's headings in
 * the page header, rules a line under them, adds the standard footer and fits the detail area
 * between the two; columnList does the same and puts the columns' values in a detail band.
 */
#include "reports/lists/list_page.h"

#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"

#include <algorithm>

namespace ptl::lists {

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

Mils after(const Report& r, const reporting::Column& previous, bool bold) {
  return after(r.font.size, previous, bold);
}

Mils after(int points, const reporting::Column& previous, bool bold) {
  const std::string& picture = previous.picture;
  // Pictures get a leading '@' before parsing; an empty one, or one already starting with '@', is
  // parsed as it stands.
  const Picture p = Picture::parse(picture.empty() || picture[0] == '@' ? picture : "@" + picture);
  const Mils space = reporting::characterWidth(points) / 2;
  // The column's x, plus its picture's width in letters (bold ones when `bold`), plus half a
  // character as a gap.
  return previous.x + p.width() * reporting::letterWidth(points, bold) + space;
}

void listPage(Report& r, std::string pageLabel, std::vector<HeadedTable> tables) {
  Mils y = r.standardPageHeader(std::move(pageLabel));
  Band& header = r.pageHeader();
  const Mils step = rowHeight(r);
  for (const HeadedTable& table : tables) {
    table.columns.headings(header, y, table.bold, 0, step);
    // Each table's headings take one step per heading line, so the next table's headings start
    // below them.
    y += step * table.columns.headingLines();
  }
  const Mils rule = y + 10;
  header.line(0, rule, r.page.header.width);
  r.standardPageFooter();
  // The header grows with its lines of headings; the bands start below it and end where the
  // footer starts.
  r.page.header.height = std::max<Mils>(r.page.header.height, rule + 61);
  // Read after standardPageFooter, which places the footer.
  const Mils footerTop = r.page.footer.y;
  r.page.area.y = r.page.header.y + r.page.header.height + 31;
  r.page.area.height = footerTop - r.page.area.y;
}

void listPage(Report& r, std::string pageLabel, const ColumnTable& columns, bool bold) {
  listPage(r, std::move(pageLabel), {{columns, bold}});
}

Band& columnList(Report& r, std::string pageLabel, const ColumnTable& columns, bool bold,
                 Mils height) {
  listPage(r, std::move(pageLabel), columns, bold);
  return columns.values(r.detail(height));
}

} // namespace ptl::lists
