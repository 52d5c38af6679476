#include "reports/lists/setup_lists.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"

namespace ptl::lists {

using reporting::Band;
using reporting::Group;
using reporting::Report;

namespace {

// These lists read their file in the order stored and print their page even with no record.
std::unique_ptr<Report> newSetupList(const char* procedureName, const char* title) {
  return newList(procedureName, title, 10, true);
}

// Their page label is "Page", and only the title stands in bold in their page header.
void setupPage(Report& r, std::vector<HeadingRow> rows) {
  for (HeadingRow& row : rows)
    row.bold = false;
  listPage(r, "Page", rows);
}

} // namespace

std::unique_ptr<Report> vetTreatmentsList() {
  auto r = newSetupList("PrnVetTreats", "List of Veterinary treatments");
  r->view<FLV01>(reporting::kRecordOrder);
  const ColumnTable columns(r->font.size, {
      {"Code", "V01:TreatmentCode", "s4", 52},
      {"Description", "V01:TreatDesc", "s25", 500},
      {"Cost", "V01:Cost", "N13.2B", 2500},
      {"Units", "V01:Units", "N8.1B", 3600},
      {"Unit cost", "V01:UnitCost", "N13.2B", 4300}});
  columnList(*r, "Page", columns, false, rowHeight(*r));
  return r;
}

std::unique_ptr<Report> campsList() {
  auto r = newSetupList("PrnCamps", "List of Camps");
  r->view<FLC10>(reporting::kRecordOrder);
  const ColumnTable columns(r->font.size, {
      {"Code", "C10:CampCode", "s3", 52},
      {"Description", "C10:CampDesc", "s25", 740}});
  columnList(*r, "Page", columns, false, rowHeight(*r));
  return r;
}

std::unique_ptr<Report> unitsList() {
  auto r = newSetupList("PrnUnits", "List of Units");
  r->view<FLU01>(reporting::kRecordOrder);
  const ColumnTable columns(r->font.size, {
      {"Code", "U01:UnitCode", "s5", 52},
      {"Description", "U01:Description", "s20", 740},
      {"Units per Ton", "U01:UnitsPerTon", "N13.4", 2500}});
  columnList(*r, "Page", columns, false, rowHeight(*r));
  return r;
}

std::unique_ptr<Report> interestRatesList() {
  auto r = newSetupList("PrnIntRates", "List of Interest rates");
  r->view<FLS90>(reporting::kRecordOrder).lookup<FLA10>(FLA10::AccCodeKey, {"S90:AccCode"});
  const ColumnTable columns(r->font.size, {
      {"Number", "S90:RateNumber", "N4", 52},
      {"Interest Rate", "S90:InterestRate", "N5.2", 600},
      {"Account code", "S90:AccCode", "s4", 1700},
      {"Description", "A10:Description", "s25", 2700}});
  columnList(*r, "Page", columns, false, rowHeight(*r));
  return r;
}

std::unique_ptr<Report> gradesList() {
  auto r = newSetupList("PrnGrades", "List of Grades");
  r->view<FLG01>(reporting::kRecordOrder);
  const ColumnTable columns(r->font.size, {
      {"Code", "G01:GradeCode", "s2", 52},
      {"Description", "G01:Description", "s25", 740},
      {"Sales unit price", "G01:SalesUnitPrice", "N15.2", 2800}});
  columnList(*r, "Page", columns, false, rowHeight(*r));
  return r;
}

namespace {

// The columns of the rations list's second detail line, which its totals line repeats.
constexpr Mils kProtein = 0;
constexpr Mils kCalcium = 550;
constexpr Mils kPhosphate = 1150;
constexpr Mils kFibre = 1750;
constexpr Mils kMoisture = 2300;
constexpr Mils kMegaJoules = 2850;
constexpr Mils kTonAmount = 3700;
constexpr Mils kTon = 4290;
constexpr Mils kCost = 4800;
// Over the right of the cost, whose digits stand to the right.
constexpr Mils kCostHeading = 4950;

} // namespace

std::unique_ptr<Report> rationsList() {
  auto r = newSetupList("PrnRations", "List of Rations");
  // A ration's feeds in feed-code order (the composition's key is ration, feed).
  r->view<FLF02>(reporting::kRecordOrder)
      .children<FLF03>(FLF03::RationCodeKey, {"F02:RationCode"})
      .lookup<FLF01>(FLF01::FeedCodeKey, {"F03:FeedCode"});

  setupPage(*r, {{{{"Ration code & description", 0}}},
                 {{{"Code", 0},
                   {"Description", 450},
                   {"Percentage", 2450},
                   {"Feed Amount", 3400},
                   {"Feed cost", kCostHeading}}},
                 {{{"Prot%", kProtein},
                   {"Ca%", kCalcium},
                   {"P%", kPhosphate},
                   {"Fib%", kFibre},
                   {"Moist%", kMoisture},
                   {"MJ", kMegaJoules + 450},
                   {"Ration Amount", kTonAmount},
                   {"Ration cost", kCostHeading}}}});

  Group& ration = r->group("F02:RationCode");
  Band& header = ration.header(240);
  header.field("F02:RationCode", "s4", 0, 10).bold();
  header.field("F02:Description", "s25", 450, 10).bold();
  header.line(0, 210, r->page.area.width);

  // A ration without feeds gives one row with the feed's fields blank: only "x" and "ton" show.
  const Mils second = rowHeight(*r);
  Band& d = r->detail(2 * second);
  d.field("F03:FeedCode", "s4", 0);
  d.field("F01:Description", "s25", 450);
  d.field("F03:FeedPerc", "N5.1B", 2450);
  d.field("F03:FeedAmount", "N9.4B", 3400);
  d.text("x", 4150);
  d.field("F01:UnitCode", "s5", 4270);
  d.field("F01:ProteinPerc", "N5.2B", kProtein, second);
  d.field("F01:CalciumPerc", "N6.3B", kCalcium, second);
  d.field("F01:PhosphatePerc", "N6.3B", kPhosphate, second);
  d.field("F01:FibrePerc", "N5.2B", kFibre, second);
  d.field("F01:MoisturePerc", "N5.2B", kMoisture, second);
  d.field("F01:MegaJoules", "N10.2B", kMegaJoules, second);
  d.field("F03:FeedTonAmount", "N7.3B", kTonAmount, second);
  d.text("ton", kTon, second);
  d.field("F03:FeedCost", "N15.2B", kCost, second);

  // The totals stored in the ration by its maintenance; the lines are not added up here.
  Band& footer = ration.footer(60 + second);
  footer.line(0, 20, r->page.area.width);
  footer.field("F02:ProteinPerc", "N5.2B", kProtein, 50).bold();
  footer.field("F02:CalciumPerc", "N6.3B", kCalcium, 50).bold();
  footer.field("F02:PhosphatePerc", "N6.2B", kPhosphate, 50).bold();
  footer.field("F02:FibrePerc", "N5.2B", kFibre, 50).bold();
  footer.field("F02:MoisturePerc", "N5.2B", kMoisture, 50).bold();
  footer.field("F02:MegaJoules", "N10.2B", kMegaJoules, 50).bold();
  footer.field("F02:RationTotalAmount", "N7.3B", kTonAmount, 50).bold();
  footer.text("ton", kTon, 50).bold();
  footer.field("F02:FeedCost", "N15.2B", kCost, 50).bold();
  return r;
}

} // namespace ptl::lists
