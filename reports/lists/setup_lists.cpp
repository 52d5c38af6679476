#include "reports/lists/setup_lists.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"

#include <algorithm>

namespace ptl::lists {

namespace {

// These lists read their file in the order stored and print their page even with no record.
std::unique_ptr<Report> newSetupList(const char* procedureName, const char* title) {
  return newList(procedureName, title, 10, true);
}

// Their records print a line each, in plain type.
void setupColumns(Report& r, std::vector<Column> columns) {
  columnList(r, "Page", ColumnTable(r.font.size, std::move(columns)), false, rowHeight(r));
}

} // namespace

std::unique_ptr<Report> vetTreatmentsList() {
  auto r = newSetupList("PrnVetTreats", "List of Veterinary treatments");
  r->view<FLV01>(reporting::kRecordOrder);
  const Column code{"Code", "V01:TreatmentCode", "s4", 52};
  setupColumns(*r, {code,
                    {"Description", "V01:TreatDesc", "s25", after(*r, code)},
                    {"Cost", "V01:Cost", "N13.2B", 2500},
                    {"Units", "V01:Units", "N8.1B", 3600},
                    {"Unit cost", "V01:UnitCost", "N13.2B", 4300}});
  return r;
}

std::unique_ptr<Report> campsList() {
  auto r = newSetupList("PrnCamps", "List of Camps");
  r->view<FLC10>(reporting::kRecordOrder);
  const Column code{"Code", "C10:CampCode", "s3", 52};
  setupColumns(
      *r, {code, {"Description", "C10:CampDesc", "s25", std::max<Mils>(740, after(*r, code))}});
  return r;
}

std::unique_ptr<Report> unitsList() {
  auto r = newSetupList("PrnUnits", "List of Units");
  r->view<FLU01>(reporting::kRecordOrder);
  const Column code{"Code", "U01:UnitCode", "s5", 52};
  setupColumns(*r, {code,
                    {"Description", "U01:Description", "s20", after(*r, code)},
                    {"Units per Ton", "U01:UnitsPerTon", "N13.4", 2500}});
  return r;
}

std::unique_ptr<Report> interestRatesList() {
  auto r = newSetupList("PrnIntRates", "List of Interest rates");
  r->view<FLS90>(reporting::kRecordOrder).lookup<FLA10>(FLA10::AccCodeKey, {"S90:AccCode"});
  setupColumns(*r, {{"Number", "S90:RateNumber", "N4", 52},
                    {"Interest Rate", "S90:InterestRate", "N5.2", 600},
                    {"Account code", "S90:AccCode", "s4", 1700},
                    {"Description", "A10:Description", "s25", 2700}});
  return r;
}

std::unique_ptr<Report> gradesList() {
  auto r = newSetupList("PrnGrades", "List of Grades");
  r->view<FLG01>(reporting::kRecordOrder);
  const Column code{"Code", "G01:GradeCode", "s2", 52};
  setupColumns(*r, {code,
                    {"Description", "G01:Description", "s25", std::max<Mils>(740, after(*r, code))},
                    {"Sales unit price", "G01:SalesUnitPrice", "N15.2", 2800}});
  return r;
}

std::unique_ptr<Report> rationsList() {
  auto r = newSetupList("PrnRations", "List of Rations");
  // A ration's feeds in feed-code order (the composition's key is ration, feed).
  r->view<FLF02>(reporting::kRecordOrder)
      .children<FLF03>(FLF03::RationCodeKey, {"F02:RationCode"})
      .lookup<FLF01>(FLF01::FeedCodeKey, {"F03:FeedCode"});

  // The descriptions stand clear of the codes before them, the ration's printed bold; the feed's
  // figures move with them.
  const Column rationCode =
      Column("Ration code & description", "F02:RationCode", "s4", 0).valueBelow(10);
  const Mils description = after(*r, rationCode, true), moved = description - 450;
  const ColumnTable rationColumns(
      r->font.size, {rationCode, Column("", "F02:Description", "s25", description).valueBelow(10)});
  // A feed's line and, under it, its analysis and cost, which the ration's totals repeat. The
  // cost's headings stand over the right of its figures.
  const Mils second = rowHeight(*r);
  const auto analysis = [second](Column c) -> Column {
    return c.onHeadingLine(1).valueBelow(second);
  };
  const ColumnTable feedColumns(
      r->font.size,
      {{"Code", "F03:FeedCode", "s4", 0},
       {"Description", "F01:Description", "s25", description},
       {"Percentage", "F03:FeedPerc", "N5.1B", 2450 + moved},
       {"Feed Amount", "F03:FeedAmount", "N9.4B", 3400 + moved},
       reporting::textColumn("x", 4150 + moved),
       {"", "F01:UnitCode", "s5", 4270 + moved},
       Column("Feed cost", {}, "", 4950),
       analysis({"Prot%", "F01:ProteinPerc", "N5.2B", 0}),
       analysis({"Ca%", "F01:CalciumPerc", "N6.3B", 550}),
       analysis({"P%", "F01:PhosphatePerc", "N6.3B", 1150}),
       analysis({"Fib%", "F01:FibrePerc", "N5.2B", 1750}),
       analysis({"Moist%", "F01:MoisturePerc", "N5.2B", 2300}),
       analysis(Column("MJ", "F01:MegaJoules", "N10.2B", 2850).headedAt(3300)),
       analysis({"Ration Amount", "F03:FeedTonAmount", "N7.3B", 3700}),
       analysis(reporting::textColumn("ton", 4290)),
       analysis(Column("Ration cost", "F03:FeedCost", "N15.2B", 4800).headedAt(4950))});
  // Only the title stands in bold in the page header.
  listPage(*r, "Page", {{rationColumns, false}, {feedColumns, false}});

  Group& ration = r->group("F02:RationCode");
  Band& header = rationColumns.values(ration.header(240), 0, true);
  header.line(0, 210, r->page.area.width);

  // A ration without feeds gives one row with the feed's fields blank: only "x" and "ton" show.
  feedColumns.values(r->detail(2 * second));

  // The totals stored in the ration by its maintenance; the lines are not added up here.
  Band& footer = ration.footer(60 + second);
  footer.line(0, 20, r->page.area.width);
  const Mils y = 50;
  feedColumns.field(footer, "Prot%", "F02:ProteinPerc", y).bold();
  feedColumns.field(footer, "Ca%", "F02:CalciumPerc", y).bold();
  feedColumns.field(footer, "P%", "F02:PhosphatePerc", y, "N6.2B").bold();
  feedColumns.field(footer, "Fib%", "F02:FibrePerc", y).bold();
  feedColumns.field(footer, "Moist%", "F02:MoisturePerc", y).bold();
  feedColumns.field(footer, "MJ", "F02:MegaJoules", y).bold();
  feedColumns.field(footer, "Ration Amount", "F02:RationTotalAmount", y).bold();
  feedColumns.words(footer, "ton", y).bold();
  feedColumns.field(footer, "Ration cost", "F02:FeedCost", y).bold();
  return r;
}

} // namespace ptl::lists
