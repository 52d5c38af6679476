#include "reports/transactions/animal_transactions_report.h"

#include "data/dictionary.h"
#include "masters/figures/animal_figures.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"
#include "reports/transactions/camp_transactions_report.h"

#include <algorithm>

namespace ptl {

namespace linereports {

using reporting::Band;
using reporting::CellValue;
using reporting::ColumnTable;
using reporting::Control;
using reporting::Group;
using reporting::numberColumn;
using reporting::Report;
using reporting::Row;
using reporting::Source;

// ---- the page ----

Mils lineReportRow() {
  return reporting::lineHeight(kLineReportPoints) + 14;
}

namespace {

Mils periodPageHeader(Report& r, LONG startDate, LONG endDate) {
  r.font = {"Arial", kLineReportPoints};
  r.page.landscape = true;
  r.page.header = {500, 400, 10000, 0};
  // The footer's rule a quarter of an inch clear of the foot of A4, the shorter paper turned.
  r.page.footer = {500, 8000, 10000, 219};
  Band& h = r.pageHeader();
  const Mils w = r.page.header.width;
  h.text(r.title(), 0, 0).size(w, 0).center().bold().fontSize(kLineReportPoints + 2);
  h.text("for period from :", 0, 260);
  h.field([startDate](const Row&) { return reporting::dateCell(startDate); }, "d17", 1000, 260);
  h.text("to", 1750, 260);
  h.field([endDate](const Row&) { return reporting::dateCell(endDate); }, "d17", 1950, 260);
  h.text("Page", w - 900, 260);
  h.pageNumber(reporting::kPageNumberPicture, w - 600, 260).width(600).right();
  h.line(0, 430, w);
  return 460;
}

void endPageHeader(Report& r, Mils bottom) {
  r.page.header.height = bottom;
  r.standardPageFooter();
  r.page.area = {500, r.page.header.y + bottom + 31, 10000, 0};
  r.page.area.height = r.page.footer.y - r.page.area.y;
}

} // namespace

void periodPage(Report& r, LONG startDate, LONG endDate,
                std::initializer_list<const ColumnTable*> headingRows) {
  Mils y = periodPageHeader(r, startDate, endDate);
  Band& ph = r.pageHeader();
  for (const ColumnTable* row : headingRows) {
    row->headings(ph, y);
    y += lineReportRow();
    ph.line(0, y + 10, r.page.header.width);
    y += 40;
  }
  endPageHeader(r, y);
}

void sumsUnderRules(Band& band, const ColumnTable& columns, Mils ruleWidth) {
  columns.rulesOverTotals(band, 10, ruleWidth);
  columns.totals(band, 30, {}, true);
}

Band& debitCreditTotals(Report& r, Group& group, const ColumnTable& columns, const char* label) {
  const Mils row = lineReportRow();
  Band& band = group.footer(row + 100);
  band.line(0, 10, r.page.area.width);
  band.text(label, 0, 40).bold();
  columns.totals(band, 40, {"Dt (Exp)", "Cr (Inc)"}, true);
  band.line(0, row + 60, r.page.area.width);
  return band;
}

reporting::Column lineNumber(const char* heading, Source value, const char* picture, Mils rightEdge,
                             const char* total) {
  return reporting::numberColumn(heading, std::move(value), picture, rightEdge)
      .headingAtLeast(600)
      .withTotal(total);
}

namespace {

// Pictures the stored values fit, so that none prints as #'s: a debit or credit line holds up to
// 99,999.99 and a feed line's kilograms as many (an opening line states a whole stay's). Sums
// are as wide as a yard's totals.
constexpr const char* kMoney = "N9.2B";
constexpr const char* kMass = "N8.2B";
constexpr const char* kGain = "N-7.3B";
constexpr const char* kDosage = "N8.2B";
constexpr const char* kKg = "N9.2B";
constexpr const char* kSum = "N15.2B";
// The width of the landscape page's lines.
constexpr Mils kLineWidth = 10000;

} // namespace

std::vector<reporting::Column> lineFigureColumns(const LineColumnEdges& at) {
  return {lineNumber("Dt (Exp)", "T10:Debit", kMoney, at.debit, kSum),
          lineNumber("Cr (Inc)", "T10:Credit", kMoney, at.credit, kSum),
          lineNumber("Weight", "T10:Weight", kMass, at.weight),
          lineNumber("ADG", "T10:ADG", kGain, at.adg),
          lineNumber("PDG", "T10:PDG", kGain, at.pdg),
          {"VC", "T10:VetTreatCode", "s4", at.vetTreat},
          lineNumber("Dose", "T10:Dosage", kDosage, at.dose),
          {"RC", "T10:RationCode", "s6", at.ration},
          lineNumber("KgFeed", "T10:KgFeed", kKg, at.kgFeed, kSum),
          {"CF", "T10:CampChangedFrom", "s3", at.changedFrom},
          {"Account", "T10:AccountCode", "s6", at.account},
          {"", "A10:Description", "s25", at.accountDesc, kLineWidth - at.accountDesc}};
}

// ---- days in ----

std::optional<std::int32_t> daysInAtPeriodEnd(const FLA01& animal, LONG endDate) {
  // The animal query's stay (animal_figures.h): to the out date for an animal that has left, and
  // unknown rather than made up. An animal that left after the period was still in the yard at
  // its end.
  FLA01 stay = animal;
  if (stay.SalesGroup != 0 && stay.OutDate > endDate)
    stay.SalesGroup = 0;
  const std::optional<std::int32_t> days = animalDaysIn(stay, endDate);
  // Counted as this report always has: without the day of purchase.
  if (!days)
    return std::nullopt;
  return *days - 1;
}

// ---- the report ----

namespace {

// Where the columns of a transaction line end (numbers) or start (texts), in mils.
constexpr Mils kDate = 0, kDoc = 1100, kCamp = 1150;
constexpr LineColumnEdges kEdges{2150, 3100, 3700, 4250, 4800, 4900,
                                 5800, 5900, 7000, 7100, 7400, 7900};
constexpr const char* kDocument = "N_7B"; // numbers go past 9999 in a few years

// The lines of the period: of the animals still in the yard whose tag is set, or of every animal
// that has left; of the tagged types either way.
void selectLines(Report& r, LONG startDate, LONG endDate, bool outAnimals) {
  reporting::ViewFile& lines = r.view<FLT10>(FLT10::AnimalTrCodeDateKey);
  lines.lookup<FLA10>(FLA10::AccCodeKey, {"T10:AccountCode"});
  lines.lookup<FLA01>(FLA01::AnimalCodeKey, {"T10:AnimalCode"})
      .lookup<FLR01>(FLR01::KeyBreedCode, {"A01:Breedcode"});
  lines.lookup<FLT90>(FLT90::TrCodeKey, {"T10:TrCode"});

  // The line's own part of the filter is tested before anything is looked up; the tags of the
  // joined animal and type after. An animal or type without a record has no tag.
  r.bind("Loc:StartDate", [startDate] { return Value(startDate); });
  r.bind("Loc:EndDate", [endDate] { return Value(endDate); });
  if (outAnimals) {
    // Every animal that has left, whatever its tag.
    r.filter("(T10:Removable = 1) AND (T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)");
    r.filter([](const Row& row) { return row.get<FLT90>().Checked == 1; });
  } else {
    r.filter("(T10:Removable = 0) AND (T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)");
    r.filter([](const Row& row) {
      return row.get<FLA01>().Checked == 1 && row.get<FLT90>().Checked == 1;
    });
  }
}

} // namespace

std::unique_ptr<Report> animalTransactionsReport(LONG startDate, LONG endDate, bool outAnimals) {
  auto r = std::make_unique<Report>("PrintAnimTrans", "List of Animal transactions");
  selectLines(*r, startDate, endDate, outAnimals);

  // The columns of a line, and of the sums of a type and an animal under them.
  ColumnTable columns(kLineReportPoints, {{"Date", "T10:Date", "d17", kDate},
                                          lineNumber("Doc#", "T10:DocumentNumber", kDocument, kDoc),
                                          {"Camp", "T10:CampCode", "s3", kCamp}});
  for (reporting::Column& c : lineFigureColumns(kEdges))
    columns.add(std::move(c));
  // The animal's line in its group header, under the first row of headings.
  const ColumnTable animalColumns(
      kLineReportPoints, {{"Animal Code", {}, "", 0},
                          {"Purch grp", {}, "", 1000},
                          numberColumn("", "A01:PurchaseGroup", "N6", 1500),
                          {"Sale grp", {}, "", 1700},
                          numberColumn("", "A01:SalesGroup", "N6", 2150),
                          {"Breed", "A01:Breedcode", "s3", 2400},
                          {"", "R01:BreedDesc", "s20", 2750, 4200 - 2750},
                          {"Sex (1-F 2-M)", "A01:Sex", "s1", 4200},
                          {"Current camp", "A01:CampCode", "s3", 5100},
                          {"Days in", {}, "", 6000},
                          numberColumn(
                              "",
                              [endDate](const Row& row) -> CellValue {
                                const std::optional<std::int32_t> days =
                                    daysInAtPeriodEnd(row.get<FLA01>(), endDate);
                                return days ? CellValue(Number(static_cast<long long>(*days)))
                                            : CellValue(reporting::NoValue{});
                              },
                              "N6B", 6450)});

  periodPage(*r, startDate, endDate, {&animalColumns, &columns});
  const Mils row = lineReportRow();

  Group& animal = r->group("T10:AnimalCode");
  Group& type = r->group("T10:TrCode");

  Band& ah = animal.header(row + 60);
  ah.field("T10:AnimalCode", "s10", 0, 20).bold().underline().fontSize(9);
  animalColumns.values(ah, 20);
  ah.line(0, row + 40, r->page.area.width);

  type.header(row + 20).field("T90:Description", "s25", 200, 10).bold().underline().fontSize(9);

  columns.values(r->detail(row));

  // The type's sums, each under its column with a short rule above it.
  sumsUnderRules(type.footer(row + 40), columns);
  // The animal's debits and credits.
  debitCreditTotals(*r, animal, columns, "Totals").field("T10:AnimalCode", "s10", 500, 40).bold();
  return r;
}

} // namespace linereports

int PRINTANIMTRANS(Session& session, LONG startDate, LONG endDate, bool outAnimals) {
  std::unique_ptr<reporting::Report> report =
      linereports::animalTransactionsReport(startDate, endDate, outAnimals);
  return printReport(session, *report);
}

void registerTransactionLineReports(ReportCalls& calls) {
  calls.add("PRINTANIMTRANS", [](Session& session, const ReportArguments& args) {
    return PRINTANIMTRANS(session, args.startDate, args.endDate, args.outAnimals);
  });
  calls.add("PRINTCAMPTRANS", [](Session& session, const ReportArguments& args) {
    return PRINTCAMPTRANS(session, args.startDate, args.endDate, args.includeOutAnimals);
  });
}

} // namespace ptl
