#include "reports/transactions/account_detail_list.h"

#include "data/dictionary.h"
#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"
#include "reports/lists/list_page.h"

#include <string_view>

namespace ptl::accounts {

using lists::ColumnTable;
using reporting::Align;
using reporting::Band;
using reporting::Column;
using reporting::Group;
using reporting::Mils;
using reporting::numberColumn;
using reporting::Report;

namespace {

constexpr int kPoints = 8;

// The width a field of `picture` takes.
Mils widthOf(std::string_view picture) {
  return Picture::parse(picture).width() * reporting::characterWidth(kPoints);
}
// Where a field of `picture` starts so that it ends at `rightEdge`, as its column does.
Mils startOf(Mils rightEdge, std::string_view picture) {
  return rightEdge - widthOf(picture);
}

} // namespace

std::unique_ptr<Report> accountDetailList() {
  auto r = std::make_unique<Report>("PrnAccountDetail", "List of Accounts with Detail");
  r->font = {"Arial", 8};
  r->page.area = {1000, 1500, 6000, 8500};
  r->page.header = {1000, 500, 6000, 979};
  // Every account, with its documents in date order (an account without any prints once, its
  // document fields blank) and its type in the user's language.
  reporting::ViewFile& accounts = r->view<FLA10>(FLA10::AccCodeKey);
  accounts.children<FLT01>(FLT01::AccCodeDateKey, {"A10:AccCode"});
  accounts.lookup<FLA90>(FLA90::AccTypeKey, {"A10:AccType"});

  // The account's line, in its group's header under the first row of headings.
  const ColumnTable accountColumns(kPoints, {{"Code", "A10:AccCode", "s4", 52},
                                             {"Description", "A10:Description", "s25", 700},
                                             {"Account Type", "A90:Description", "s25", 3000}});
  // Its documents under the second row, the number columns by where they end. Zero values print
  // blank, so an account without documents shows an empty line. The account's sums may pass
  // what one document needs: two more digits.
  constexpr Mils kDebitEnd = 3300, kCreditEnd = 4420, kCountEnd = 5950;
  const ColumnTable documentColumns(
      kPoints,
      {{"Date", "T01:TrDate", "d17b", 52},
       // The description stops where the debits start; its heading only as wide as it is.
       Column("Description", "T01:Description", "s25", 700, startOf(kDebitEnd, "n15.2b") - 700)
           .headedAt(700),
       // The amounts' headings are longer than their figures in Afrikaans: each takes the
       // room between its column's end and the one before it.
       numberColumn("Debit (Expense)", "T01:TrDebit", "n15.2b", kDebitEnd, 0, Align::Decimal)
           .withTotal("n17.2b", Align::Decimal)
           .headingAtLeast(kCreditEnd - kDebitEnd - 40),
       numberColumn("Credit (Income)", "T01:TrCredit", "n15.2b", kCreditEnd, 0, Align::Decimal)
           .withTotal("n17.2b", Align::Decimal)
           .headingAtLeast(kCreditEnd - kDebitEnd - 40),
       numberColumn("Pur#", "T01:PurchaseGroup", "n_6b", 4800),
       numberColumn("Sal#", "T01:SalesGroup", "n_6b", 5300),
       numberColumn("Count", "T01:NumberAnimals", "n6b", kCountEnd).withTotal("n9b")});

  // The account's headings, a rule, then the documents' headings.
  Mils y = r->standardPageHeader("Page ");
  Band& ph = r->pageHeader();
  const Mils step = lists::rowHeight(*r);
  accountColumns.headings(ph, y);
  y += step;
  ph.line(0, y + 10, r->page.header.width);
  y += 40;
  documentColumns.headings(ph, y);
  y += step;
  ph.line(0, y + 10, r->page.header.width);
  r->standardPageFooter();

  Group& account = r->group("A10:AccCode");
  accountColumns.values(account.header(step + 40), 40, true);
  documentColumns.values(r->detail(step));

  Band& footer = account.footer(2 * step + 40);
  const Mils debitSum = startOf(kDebitEnd, "n17.2b");
  footer.line(debitSum, 10, kCreditEnd - debitSum);
  documentColumns.totals(footer, 30);
  footer.line(0, step + 50, r->page.area.width);
  return r;
}

} // namespace ptl::accounts
