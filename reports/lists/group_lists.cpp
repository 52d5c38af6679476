#include "reports/lists/group_lists.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"

#include <algorithm>

namespace ptl::lists {

using reporting::Align;

namespace {

// The groups' columns are placed where they start, their headings standing there too.
Column startingAt(Column c) {
  return c.headedAt(c.x);
}
// A column of numbers that starts at `x`, as wide as its picture, aligned as `align` says.
Column numbersFrom(const ColumnTable& table, const char* heading, const char* field,
                   const char* picture, Mils x, Align align) {
  return reporting::numberColumn(heading, field, picture, x + table.widthOf(picture), 0, align)
      .headedAt(x);
}

// The headings (not bold), the groups, and the sums over every group listed, printed once after
// the last group, never per page.
void groupList(Report& r, std::string pageLabel, const ColumnTable& columns) {
  columnList(r, std::move(pageLabel), columns, false, rowHeight(r));
  Band& totals = r.reportFooter(rowHeight(r) + 40);
  totals.line(0, 10, r.page.area.width);
  totals.text("Totals", 115, 40).width(700).right();
  columns.totals(totals, 40);
}

} // namespace

std::unique_ptr<Report> purchaseGroupsList() {
  auto r = newList("PrnPurchases", "List of Purchase Groups", 8);
  reporting::ViewFile& groups = r->view<FLB10>(FLB10::PurchaseGroupKey);
  groups.lookup<FLS01>(FLS01::SaleSiteCodeKey, {"B10:SaleSiteCode"});
  groups.lookup<FLB01>(FLB01::BuyersCodeKey, {"B10:BuyersCode"});
  groups.lookup<FLA10>(FLA10::AccCodeKey, {"B10:AccCode"});

  ColumnTable columns(r->font.size);
  columns.add({"Pur#", "B10:PurchaseGroup", "n_6", 10});
  columns.add({"Date", "B10:PurchaseDate", "d17", 448});
  columns.add(numbersFrom(columns, "Price", "B10:PurchasePrice", "n15.2", 948, Align::Decimal)
                  .withTotal("n15.2", Align::Decimal));
  columns.add(numbersFrom(columns, "Add Costs", "B10:AddCosts", "n15.2b", 1865, Align::Right)
                  .withTotal("n15.2b"));
  // The count's total stands a little left of the counts.
  columns.add(numbersFrom(columns, "Count", "B10:NumberAnimals", "n6", 2771, Align::Right)
                  .withTotal("n6")
                  .totalEndingAt(2760 + columns.widthOf("n6")));
  // Whole kilograms.
  columns.add(numbersFrom(columns, "Mass", "B10:GroupMass", "n13", 3229, Align::Decimal)
                  .withTotal("n13", Align::Decimal));
  // Names stop where the next column starts.
  columns.add(startingAt({"Buyer", "B01:Name", "s30", 4115, 5073 - 4115}));
  columns.add(startingAt({"Sale site", "S01:Description", "s25", 5073, 6000 - 5073}));
  groupList(*r, "Page", columns);
  return r;
}

std::unique_ptr<Report> salesGroupsList() {
  auto r = newList("PrnSales", "List of Sales Groups", 8);
  reporting::ViewFile& groups = r->view<FLS10>(FLS10::SalesGroupKey);
  groups.lookup<FLA10>(FLA10::AccCodeKey, {"S10:AccCode"});
  groups.lookup<FLC01>(FLC01::ClientsCodeKey, {"S10:ClientsCode"});

  ColumnTable columns(r->font.size);
  columns.add(numbersFrom(columns, "Group#", "S10:SalesGroup", "n_6", 10, Align::Decimal));
  columns.add({"Date", "S10:OutDate", "d17", 427});
  // 1 left the herd, 2 sold, 3 slaughtered.
  columns.add({"Type", "S10:OutType", "n3", 1010}); // clear of the widest date
  // Headed over the numbers' right edge: from the field's start it would run into "Type".
  columns.add(reporting::numberColumn("Income", "S10:SalesIncome", "n-15.2",
                                      1177 + columns.widthOf("n-15.2"), 0, Align::Decimal)
                  .withTotal("n-15.2", Align::Decimal));
  columns.add(numbersFrom(columns, "Count", "S10:NumberAnimals", "n6", 2167, Align::Decimal)
                  .withTotal("n6", Align::Decimal));
  // Whole kilograms.
  columns.add(numbersFrom(columns, "Mass", "S10:SoldMass", "n8", 2625, Align::Decimal)
                  .withTotal("n8", Align::Decimal));
  const Column account{"Account", "S10:AccCode", "s4", 3292};
  columns.add(account);
  // Names stop where the next column starts; the account's clear of its code.
  const Mils accountName = std::max<Mils>(3615, after(*r, account, true));
  columns.add({"", "A10:Description", "s25", accountName, 4771 - accountName});
  columns.add(startingAt({"Client", "C01:Name", "s30", 4771, 6000 - 4771}));
  groupList(*r, "Page ", columns);
  return r;
}

} // namespace ptl::lists
