#include "reports/lists/list_page.h"

#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"

#include <algorithm>

namespace ptl::lists {

using reporting::Band;
using reporting::Report;

Mils rowHeight(const Report& r) {
  return reporting::lineHeight(r.font.size) + 14;
}

void listPage(Report& r, std::string pageLabel, const std::vector<HeadingRow>& rows) {
  Mils y = r.standardPageHeader(std::move(pageLabel));
  Band& header = r.pageHeader();
  const Mils step = rowHeight(r);
  for (const HeadingRow& row : rows) {
    for (const Heading& h : row.headings) {
      reporting::Control& c = header.text(h.text, h.x, y).bold(row.bold);
      if (h.over)
        c.width(Picture::parse(h.over).width() * reporting::characterWidth(r.font.size)).right();
    }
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

HeadingRow headingsOf(const std::vector<Column>& columns) {
  HeadingRow row;
  for (const Column& c : columns)
    row.headings.push_back({c.heading, c.x});
  return row;
}

Band& columnDetail(Report& r, Mils height, const std::vector<Column>& columns) {
  Band& d = r.detail(height);
  for (const Column& c : columns)
    d.field(c.field, c.picture, c.x);
  return d;
}

} // namespace ptl::lists
