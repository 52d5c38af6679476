// Three lists as their user sees them: the preview of each, its first page showing the list's
// title, headings and first records. The pictures are kept for a person to look at.

#include "reports/tests/preview_pictures.h"
#include "list_fixture.h"
#include "reports/lists/group_lists.h"
#include "reports/lists/table_lists.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;
using namespace ptl::lists;

namespace {

// The list fixture's seeded data set, fixed date and locale, run under the preview test's template
// with the Blanks::Kept and Documents::Pdf options as given.
class ListPreviewsTest
    : public test::PreviewTest<test::ListTest, test::Blanks::Kept, test::Documents::Pdf> {};

} // namespace

// The first three previews share one data set: two accounts, three purchase groups of one buyer,
// and one treatment mix. The client and the sales groups are added only after those three have
// been previewed.
TEST_F(ListPreviewsTest, AccountsGroupsAndTreatmentMixes) {
  add<FLA10>([](FLA10& a) {
    a.AccCode = "4000";
    a.Description = "Veterinary costs";
  });
  add<FLA10>([](FLA10& a) {
    a.AccCode = "5000";
    a.Description = "Sales";
  });
  buyer("B1", "First buyer");
  // Each of the three groups is dated 1 to 3 March and priced 12500.50, so the list has records to
  // total. The preview expects the group list's "Totals" line.
  for (ULONG g = 1; g <= 3; ++g)
    add<FLB10>([&](FLB10& b) {
      b.PurchaseGroup = g;
      b.PurchaseDate = date(2024, 3, int(g));
      b.PurchasePrice = num("12500.50");
      b.NumberAnimals = 10;
      b.GroupMass = num("2500");
      b.BuyersCode = "B1";
    });
  treatment("VAC", "Vaccine");
  mix("INTAKE", "Intake mix", "45", "4000");
  mixLine("INTAKE", "VAC", "1", "45");

  preview(*accountsList(), {"List of Accounts", "Code", "Veterinary costs", "Sales"},
          "report_list_accounts.png");
  preview(*purchaseGroupsList(), {"List of Purchase Groups", "Pur#", "First buyer", "Totals"},
          "report_list_purchase_groups.png");
  // "Cost / animal" is not among the seeded values, so it can only come from the text of the mix
  // list's own layout.
  preview(*treatmentMixList(),
          {"List of Veterinary treatments-mix", "INTAKE", "Vaccine", "Cost / animal"},
          "report_list_treatment_mixes.png");

  // The sales list prints a client's name through the group's ClientsCode, so client C1 must exist
  // for "Abattoir Karan" to appear. An income of 1234567.89 with 120 animals gives the widest
  // numbers of these previews.
  add<FLC01>([](FLC01& c) {
    c.ClientsCode = "C1";
    c.Name = "Abattoir Karan";
  });
  for (LONG g = 1; g <= 3; ++g)
    add<FLS10>([&](FLS10& s) {
      s.SalesGroup = g;
      s.OutDate = date(2024, 5, int(g));
      s.OutType = BYTE(g);
      s.SalesIncome = num("1234567.89");
      s.NumberAnimals = 120;
      s.SoldMass = 54321;
      s.AccCode = "5000";
      s.ClientsCode = "C1";
    });
  preview(*salesGroupsList(), {"List of Sales Groups", "Group#", "Abattoir Karan", "Totals"},
          "report_list_sales_groups.png");
}
