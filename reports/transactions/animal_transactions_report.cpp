#include "reports/transactions/animal_transactions_report.h"

#include "data/dictionary.h"
#include "masters/figures/animal_figures.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"
#include "reports/report_calls.h"
#include "reports/report_frame.h"
#include "reports/transactions/camp_transactions_report.h"

#include <algorithm>

namespace ptl {

namespace linereports {

using reporting::Band;
using reporting::CellValue;
using reporting::Control;
using reporting::Group;
using reporting::Report;
using reporting::Row;
using reporting::Source;

// ---- the page ----

Mils lineReportRow() {
  return reporting::lineHeight(kLineReportPoints) + 14;
}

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
  h.pageNumber("p<<<#p", w - 600, 260).width(600).right();
  h.line(0, 430, w);
  return 460;
}

void endPageHeader(Report& r, Mils bottom) {
  r.page.header.height = bottom;
  r.standardPageFooter();
  r.page.area = {500, r.page.header.y + bottom + 31, 10000, 0};
  r.page.area.height = r.page.footer.y - r.page.area.y;
}

namespace {

Mils widthOf(const char* picture) {
  return Picture::parse(picture).width() * reporting::characterWidth(kLineReportPoints);
}

} // namespace

Control& numberAt(Band& b, Source source, const char* picture, Mils rightEdge, Mils y) {
  const Mils w = widthOf(picture);
  return b.field(std::move(source), picture, rightEdge - w, y).width(w).right();
}

Control& sumAt(Band& b, Source source, const char* picture, Mils rightEdge, Mils y) {
  const Mils w = widthOf(picture);
  return b.sum(std::move(source), picture, rightEdge - w, y).width(w).right();
}

Control& headingOver(Band& b, const char* text, const char* picture, Mils rightEdge, Mils y) {
  const Mils w = std::max<Mils>(widthOf(picture), 600);
  return b.text(text, rightEdge - w, y).width(w).right();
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
constexpr Mils kDate = 0, kDoc = 1100, kCamp = 1150, kDebit = 2150, kCredit = 3100, kWeight = 3700,
               kAdg = 4250, kPdg = 4800, kVetTreat = 4900, kDose = 5800, kRation = 5900,
               kKgFeed = 7000, kChangedFrom = 7100, kAccount = 7400, kAccountDesc = 7900;

// Pictures the stored values fit, so that none prints as #'s: a debit or credit line holds up to
// 99,999.99 and a feed line's kilograms as many (an opening line states a whole stay's). Sums
// are as wide as a yard's totals.
constexpr const char* kDocument = "N_7B"; // numbers go past 9999 in a few years
constexpr const char* kMoney = "N9.2B";
constexpr const char* kMass = "N8.2B";
constexpr const char* kGain = "N-7.3B";
constexpr const char* kDosage = "N8.2B";
constexpr const char* kKg = "N9.2B";
constexpr const char* kSum = "N15.2B";

} // namespace

std::unique_ptr<Report> animalTransactionsReport(LONG startDate, LONG endDate, bool outAnimals) {
  auto r = std::make_unique<Report>("PrintAnimTrans", "List of Animal transactions");
  reporting::ViewFile& lines = r->view<FLT10>(FLT10::AnimalTrCodeDateKey);
  lines.lookup<FLA10>(FLA10::AccCodeKey, {"T10:AccountCode"});
  lines.lookup<FLA01>(FLA01::AnimalCodeKey, {"T10:AnimalCode"})
      .lookup<FLR01>(FLR01::KeyBreedCode, {"A01:Breedcode"});
  lines.lookup<FLT90>(FLT90::TrCodeKey, {"T10:TrCode"});

  // The line's own part of the filter is tested before anything is looked up; the tags of the
  // joined animal and type after. An animal or type without a record has no tag.
  r->bind("Loc:StartDate", [startDate] { return Value(startDate); });
  r->bind("Loc:EndDate", [endDate] { return Value(endDate); });
  if (outAnimals) {
    // Every animal that has left, whatever its tag.
    r->filter("(T10:Removable = 1) AND (T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)");
    r->filter([](const Row& row) { return row.get<FLT90>().Checked == 1; });
  } else {
    r->filter("(T10:Removable = 0) AND (T10:Date >= Loc:StartDate) AND (T10:Date <= Loc:EndDate)");
    r->filter([](const Row& row) {
      return row.get<FLA01>().Checked == 1 && row.get<FLT90>().Checked == 1;
    });
  }

  Mils y = periodPageHeader(*r, startDate, endDate);
  Band& ph = r->pageHeader();
  const Mils row = lineReportRow();
  ph.text("Animal Code", 0, y).bold();
  ph.text("Purch grp", 1000, y).bold();
  ph.text("Sale grp", 1700, y).bold();
  ph.text("Breed", 2400, y).bold();
  ph.text("Sex (1-F 2-M)", 4200, y).bold();
  ph.text("Current camp", 5100, y).bold();
  ph.text("Days in", 6000, y).bold();
  y += row;
  ph.line(0, y + 10, r->page.header.width);
  y += 40;
  ph.text("Date", kDate, y).bold();
  headingOver(ph, "Doc#", kDocument, kDoc, y).bold();
  ph.text("Camp", kCamp, y).bold();
  headingOver(ph, "Dt (Exp)", kMoney, kDebit, y).bold();
  headingOver(ph, "Cr (Inc)", kMoney, kCredit, y).bold();
  headingOver(ph, "Weight", kMass, kWeight, y).bold();
  headingOver(ph, "ADG", kGain, kAdg, y).bold();
  headingOver(ph, "PDG", kGain, kPdg, y).bold();
  ph.text("VC", kVetTreat, y).bold();
  headingOver(ph, "Dose", kDosage, kDose, y).bold();
  ph.text("RC", kRation, y).bold();
  headingOver(ph, "KgFeed", kKg, kKgFeed, y).bold();
  ph.text("CF", kChangedFrom, y).bold();
  ph.text("Account", kAccount, y).bold();
  y += row;
  ph.line(0, y + 10, r->page.header.width);
  endPageHeader(*r, y + 40);

  Group& animal = r->group("T10:AnimalCode");
  Group& type = r->group("T10:TrCode");

  Band& ah = animal.header(row + 60);
  ah.field("T10:AnimalCode", "s10", 0, 20).bold().underline().fontSize(9);
  numberAt(ah, "A01:PurchaseGroup", "N6", 1500, 20);
  numberAt(ah, "A01:SalesGroup", "N6", 2150, 20);
  ah.field("A01:Breedcode", "s3", 2400, 20);
  ah.field("R01:BreedDesc", "s20", 2750, 20).width(4200 - 2750);
  ah.field("A01:Sex", "s1", 4200, 20);
  ah.field("A01:CampCode", "s3", 5100, 20);
  numberAt(
      ah,
      [endDate](const Row& row) -> CellValue {
        const std::optional<std::int32_t> days = daysInAtPeriodEnd(row.get<FLA01>(), endDate);
        return days ? CellValue(Number(static_cast<long long>(*days)))
                    : CellValue(reporting::NoValue{});
      },
      "N6B", 6450, 20);
  ah.line(0, row + 40, r->page.area.width);

  type.header(row + 20).field("T90:Description", "s25", 200, 10).bold().underline().fontSize(9);

  Band& d = r->detail(row);
  d.field("T10:Date", "d17", kDate);
  numberAt(d, "T10:DocumentNumber", kDocument, kDoc);
  d.field("T10:CampCode", "s3", kCamp);
  numberAt(d, "T10:Debit", kMoney, kDebit);
  numberAt(d, "T10:Credit", kMoney, kCredit);
  numberAt(d, "T10:Weight", kMass, kWeight);
  numberAt(d, "T10:ADG", kGain, kAdg);
  numberAt(d, "T10:PDG", kGain, kPdg);
  d.field("T10:VetTreatCode", "s4", kVetTreat);
  numberAt(d, "T10:Dosage", kDosage, kDose);
  d.field("T10:RationCode", "s6", kRation);
  numberAt(d, "T10:KgFeed", kKg, kKgFeed);
  d.field("T10:CampChangedFrom", "s3", kChangedFrom);
  d.field("T10:AccountCode", "s6", kAccount);
  d.field("A10:Description", "s25", kAccountDesc).width(r->page.area.width - kAccountDesc);

  // The type's sums, each under its column with a short rule above it.
  Band& tf = type.footer(row + 40);
  const Mils rule = widthOf(kMoney);
  for (Mils edge : {kDebit, kCredit, kKgFeed})
    tf.line(edge - rule, 10, rule);
  sumAt(tf, "T10:Debit", kSum, kDebit, 30).bold();
  sumAt(tf, "T10:Credit", kSum, kCredit, 30).bold();
  sumAt(tf, "T10:KgFeed", kSum, kKgFeed, 30).bold();

  Band& af = animal.footer(row + 100);
  af.line(0, 10, r->page.area.width);
  af.text("Totals", 0, 40).bold();
  af.field("T10:AnimalCode", "s10", 500, 40).bold();
  sumAt(af, "T10:Debit", kSum, kDebit, 40).bold();
  sumAt(af, "T10:Credit", kSum, kCredit, 40).bold();
  af.line(0, row + 60, r->page.area.width);
  return r;
}

} // namespace linereports

int PRINTANIMTRANS(Session& session, LONG startDate, LONG endDate, bool outAnimals) {
  std::unique_ptr<reporting::Report> report =
      linereports::animalTransactionsReport(startDate, endDate, outAnimals);
  return printReport(session, *report);
}

void registerTransactionLineReports() {
  registerReportCall("PRINTANIMTRANS", [](Session& session, const ReportArguments& args) {
    return PRINTANIMTRANS(session, args.startDate, args.endDate, args.outAnimals);
  });
  registerReportCall("PRINTCAMPTRANS", [](Session& session, const ReportArguments& args) {
    return PRINTCAMPTRANS(session, args.startDate, args.endDate, args.includeOutAnimals);
  });
}

} // namespace ptl
