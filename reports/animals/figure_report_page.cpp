/*
 * Builds the page the figure reports share: the standard header with rows of column headings
 * stacked under it, a closing rule, the standard footer, and a report area fitted between header
 * and footer. It also tests an animal's sex against a code. The line step comes from the report's
 * font, so the font must be set before the page is laid out.
 */
#include "reports/animals/figure_report_page.h"

#include "platform/reporting/paginator.h"

#include <algorithm>

namespace ptl::animals {

using reporting::Band;
using reporting::Report;

Mils lineStep(const Report& r) {
  return reporting::lineHeight(r.font.size) + 14;
}

void figureColumnsPage(Report& r, const std::vector<ColumnHeadings>& rows) {
  Mils y = r.standardPageHeader("Page");
  Band& header = r.pageHeader();
  const Mils step = lineStep(r);
  const Mils width = r.page.header.width;
  for (const ColumnHeadings& row : rows) {
    if (row.ruleAbove) {
      header.line(0, y + 5, width);
      // A rule above a row pushes that row 30 mils down.
      y += 30;
    }
    for (int i = 0; i < row.times; ++i)
      row.columns->headings(header, y, true, i * row.across);
    y += step;
  }
  r.standardPageFooter();
  if (!rows.empty()) {
    const Mils rule = y + 10;
    header.line(0, rule, width);
    // The header grows with its rows of headings.
    r.page.header.height = std::max<Mils>(r.page.header.height, rule + 61);
  }
  // The bands start below the header and end where the footer starts.
  r.page.area.y = r.page.header.y + r.page.header.height + 31;
  r.page.area.height = r.page.footer.y - r.page.area.y;
}

bool ofSex(const FLA01& animal, BYTE sexCode) {
  if (sexCode == 0)
    return true;
  const std::string_view sex = animal.Sex.clip();
  // "2" reads as 2, while "M", "12" or blank read as 0, so only a single digit can match a nonzero
  // code.
  const int asNumber = sex.size() == 1 && sex[0] >= '0' && sex[0] <= '9' ? sex[0] - '0' : 0;
  return asNumber == sexCode;
}

} // namespace ptl::animals
