#include "reports/lists/group_lists.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"

namespace ptl::lists {

using reporting::Band;
using reporting::Report;

namespace {

std::unique_ptr<Report> newGroupList(const char* procedureName, const char* title) {
  auto r = std::make_unique<Report>(procedureName, title);
  r->font = {"Arial", 8};
  return r;
}

// Printed once, after the last group: the sums over every group listed, never per page.
Band& totalsBand(Report& r) {
  Band& totals = r.reportFooter(rowHeight(r) + 40);
  totals.line(0, 10, r.page.area.width);
  totals.text("Totals", 115, 40).width(700).right();
  return totals;
}

} // namespace

std::unique_ptr<Report> purchaseGroupsList() {
  auto r = newGroupList("PrnPurchases", "List of Purchase Groups");
  reporting::ViewFile& groups = r->view<FLB10>(FLB10::PurchaseGroupKey);
  groups.lookup<FLS01>(FLS01::SaleSiteCodeKey, {"B10:SaleSiteCode"});
  groups.lookup<FLB01>(FLB01::BuyersCodeKey, {"B10:BuyersCode"});
  groups.lookup<FLA10>(FLA10::AccCodeKey, {"B10:AccCode"});

  listPage(*r, "Page",
           {{{{"Pur#", 10},
              {"Date", 448},
              {"Price", 948},
              {"Add Costs", 1865},
              {"Count", 2771},
              {"Mass", 3229},
              {"Buyer", 4115},
              {"Sale site", 5073}},
             false}});

  Band& d = r->detail(rowHeight(*r));
  d.field("B10:PurchaseGroup", "n_6", 10);
  d.field("B10:PurchaseDate", "d17", 448);
  d.field("B10:PurchasePrice", "n15.2", 948).decimal();
  d.field("B10:AddCosts", "n15.2b", 1865).right();
  d.field("B10:NumberAnimals", "n6", 2771).right();
  // Whole kilograms.
  d.field("B10:GroupMass", "n13", 3229).decimal();
  // Names stop where the next column starts.
  d.field("B01:Name", "s30", 4115).width(5073 - 4115);
  d.field("S01:Description", "s25", 5073).width(6000 - 5073);

  Band& totals = totalsBand(*r);
  totals.sum("B10:PurchasePrice", "n15.2", 948, 40).decimal();
  totals.sum("B10:AddCosts", "n15.2b", 1865, 40).right();
  totals.sum("B10:NumberAnimals", "n6", 2760, 40).right();
  totals.sum("B10:GroupMass", "n13", 3229, 40).decimal();
  return r;
}

std::unique_ptr<Report> salesGroupsList() {
  auto r = newGroupList("PrnSales", "List of Sales Groups");
  reporting::ViewFile& groups = r->view<FLS10>(FLS10::SalesGroupKey);
  groups.lookup<FLA10>(FLA10::AccCodeKey, {"S10:AccCode"});
  groups.lookup<FLC01>(FLC01::ClientsCodeKey, {"S10:ClientsCode"});

  listPage(*r, "Page ",
           {{{{"Group#", 10},
              {"Date", 427},
              {"Type", 979},
              // Over the numbers' right edge: from the field's start it would run into "Type".
              {"Income", 1177, "n-15.2"},
              {"Count", 2167},
              {"Mass", 2625},
              {"Account", 3292},
              {"Client", 4771}},
             false}});

  Band& d = r->detail(rowHeight(*r));
  d.field("S10:SalesGroup", "n_6", 10).decimal();
  d.field("S10:OutDate", "d17", 427);
  // 1 left the herd, 2 sold, 3 slaughtered.
  d.field("S10:OutType", "n3", 979);
  d.field("S10:SalesIncome", "n-15.2", 1177).decimal();
  d.field("S10:NumberAnimals", "n6", 2167).decimal();
  // Whole kilograms.
  d.field("S10:SoldMass", "n8", 2625).decimal();
  d.field("S10:AccCode", "s4", 3292);
  // Names stop where the next column starts.
  d.field("A10:Description", "s25", 3615).width(4771 - 3615);
  d.field("C01:Name", "s30", 4771).width(6000 - 4771);

  Band& totals = totalsBand(*r);
  totals.sum("S10:SalesIncome", "n-15.2", 1177, 40).decimal();
  totals.sum("S10:NumberAnimals", "n6", 2167, 40).decimal();
  totals.sum("S10:SoldMass", "n8", 2625, 40).decimal();
  return r;
}

} // namespace ptl::lists
