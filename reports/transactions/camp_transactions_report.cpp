#include "reports/transactions/camp_transactions_report.h"

#include "data/dictionary.h"
#include "reports/print_report.h"
#include "reports/transactions/animal_transactions_report.h"

namespace ptl {

namespace linereports {

using reporting::Band;
using reporting::Group;
using reporting::Report;
using reporting::Row;

namespace {

// Where the columns of a line end (numbers) or start (texts), in mils.
constexpr Mils kDate = 0, kAnimal = 700;
constexpr LineColumnEdges kEdges{2450, 3400, 4000, 4550, 5100, 5200,
                                 6050, 6150, 7200, 7300, 7600, 8100};

} // namespace

std::unique_ptr<Report> campTransactionsReport(LONG startDate, LONG endDate,
                                               bool includeOutAnimals) {
  auto r = std::make_unique<Report>("PrintCampTrans", "List of Animal transactions");
  reporting::ViewFile& lines = r->view<FLT10>(FLT10::CampDateTrCodeAnimalKey);
  lines.lookup<FLC10>(FLC10::CampCodeKey, {"T10:CampCode"});
  lines.lookup<FLA10>(FLA10::AccCodeKey, {"T10:AccountCode"});
  lines.lookup<FLT90>(FLT90::TrCodeKey, {"T10:TrCode"});

  // The line's own part of the filter is tested before anything is looked up; the tags of the
  // joined camp and type after. A camp or type without a record has no tag.
  r->bind("Loc:StartDate", [startDate] { return Value(startDate); });
  r->bind("Loc:EndDate", [endDate] { return Value(endDate); });
  if (includeOutAnimals)
    r->filter("(T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)");
  else
    r->filter("(T10:Removable = 0) AND (T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)");
  r->filter([](const Row& row) {
    return row.get<FLC10>().Checked == 1 && row.get<FLT90>().Checked == 1;
  });

  // The columns of a line, and of the sums of a run and a camp under them.
  reporting::ColumnTable columns(kLineReportPoints, {{"Date", "T10:Date", "d17", kDate},
                                                     {"Animal", "T10:AnimalCode", "s10", kAnimal}});
  for (reporting::Column& c : lineFigureColumns(kEdges))
    columns.add(std::move(c));

  // The camp's heading is one text over its code and its description.
  const reporting::ColumnTable campHeading(kLineReportPoints,
                                           {{"Camp code       Description", {}, "", 0}});
  periodPage(*r, startDate, endDate, {&campHeading, &columns});
  const Mils row = lineReportRow();

  Group& camp = r->group("T10:CampCode");
  // Lines come in camp, date, type order: a run is the lines of one type on one date, or on
  // following dates when no other type comes between.
  Group& run = r->group("T10:TrCode");

  Band& ch = camp.header(row + 40);
  ch.field("T10:CampCode", "s3", 0, 20).bold();
  ch.field("C10:CampDesc", "s25", 700, 20).bold();

  run.header(row + 10).field("T90:Description", "s25", 200, 10).bold();

  columns.values(r->detail(row));

  // The run's sums, each under its column with a short rule above it.
  sumsUnderRules(run.footer(row + 40), columns, 600);
  debitCreditTotals(*r, camp, columns, "Camp total ");
  return r;
}

} // namespace linereports

int PRINTCAMPTRANS(Session& session, LONG startDate, LONG endDate, bool includeOutAnimals) {
  std::unique_ptr<reporting::Report> report =
      linereports::campTransactionsReport(startDate, endDate, includeOutAnimals);
  return printReport(session, *report);
}

} // namespace ptl
