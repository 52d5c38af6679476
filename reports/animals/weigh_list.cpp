#include "reports/animals/weigh_list.h"

#include "data/dictionary.h"
#include "reports/animals/figure_report_page.h"
#include "reports/print_report.h"

namespace ptl::animals {

using reporting::Report;

std::unique_ptr<Report> weighList(BYTE sexCode) {
  auto r = std::make_unique<Report>("PrintWeighList", "Weigh List");
  r->font = {"Arial", 8};
  r->view<FLA01>(FLA01::AnimalCodeKey);
  // Only animals still in the herd go to the scale: a tag left on an animal that has gone out
  // must not put it on the list.
  r->filter("(A01:Checked = 1) AND (A01:Status = 0)");
  // An animal of another sex is no row of the list: a choice that leaves no animal says "No
  // Records", as every report does, rather than printing an empty list.
  r->filter([sexCode](const reporting::Row& row) { return ofSex(row.get<FLA01>(), sexCode); });
  figureColumnsPage(*r, {});

  // Three animals to a row, with room to write between the rows: the animal, its last mass and
  // a line for the new one.
  const reporting::ColumnTable columns(
      r->font.size, {reporting::Column("", "A01:AnimalCode", "s8", 0).boldValues(),
                     reporting::numberColumn("", "A01:LastMass", "N7.2B", 1050, 450),
                     reporting::textColumn("__________", 1150)});
  columns.values(r->detail(2 * lineStep(*r), 2000), 60);
  return r;
}

} // namespace ptl::animals

namespace ptl {

int PRINTWEIGHLIST(Session& session, BYTE sexCode) {
  return printReport(session, *animals::weighList(sexCode));
}

} // namespace ptl
