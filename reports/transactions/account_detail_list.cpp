#include "reports/transactions/account_detail_list.h"

#include "data/dictionary.h"
#include "platform/base/picture.h"
#include "platform/reporting/paginator.h"
#include "reports/lists/list_page.h"

#include <string_view>

namespace ptl::accounts {

using reporting::Band;
using reporting::Group;
using reporting::Mils;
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

  // The number columns, by where they end.
  constexpr Mils kDebitEnd = 3300, kCreditEnd = 4300, kPurEnd = 4800, kSalEnd = 5300,
                 kCountEnd = 5950;
  const Mils debit = startOf(kDebitEnd, "n15.2b");
  const Mils credit = startOf(kCreditEnd, "n15.2b");
  const Mils pur = startOf(kPurEnd, "n_6b");
  const Mils sal = startOf(kSalEnd, "n_6b");
  const Mils count = startOf(kCountEnd, "n6b");
  // The account's sums may pass what one document needs: two more digits.
  const Mils debitSum = startOf(kDebitEnd, "n17.2b");
  const Mils creditSum = startOf(kCreditEnd, "n17.2b");
  const Mils countSum = startOf(kCountEnd, "n9b");

  // The account's headings, a rule, then the documents' headings.
  Mils y = r->standardPageHeader("Page ");
  Band& ph = r->pageHeader();
  const Mils step = lists::rowHeight(*r);
  ph.text("Code", 52, y).bold();
  ph.text("Description", 700, y).bold();
  ph.text("Account Type", 3000, y).bold();
  y += step;
  ph.line(0, y + 10, r->page.header.width);
  y += 40;
  auto over = [&](const char* text, Mils x, const char* picture) {
    ph.text(text, x, y).width(widthOf(picture)).right().bold();
  };
  ph.text("Date", 52, y).bold();
  ph.text("Description", 700, y).bold();
  over("Debit (Expense)", debit, "n15.2b");
  over("Credit (Income)", credit, "n15.2b");
  over("Pur#", pur, "n_6b");
  over("Sal#", sal, "n_6b");
  over("Count", count, "n6b");
  y += step;
  ph.line(0, y + 10, r->page.header.width);
  r->standardPageFooter();

  Group& account = r->group("A10:AccCode");
  Band& header = account.header(step + 40);
  header.field("A10:AccCode", "s4", 52, 40).bold();
  header.field("A10:Description", "s25", 700, 40).bold();
  header.field("A90:Description", "s25", 3000, 40).bold();

  // Zero values print blank, so an account without documents shows an empty line.
  Band& d = r->detail(step);
  d.field("T01:TrDate", "d17b", 52);
  d.field("T01:Description", "s25", 700).width(debit - 700);
  d.field("T01:TrDebit", "n15.2b", debit).decimal();
  d.field("T01:TrCredit", "n15.2b", credit).decimal();
  d.field("T01:PurchaseGroup", "n_6b", pur).right();
  d.field("T01:SalesGroup", "n_6b", sal).right();
  d.field("T01:NumberAnimals", "n6b", count).right();

  Band& footer = account.footer(2 * step + 40);
  footer.line(debitSum, 10, kCreditEnd - debitSum);
  footer.sum("T01:TrDebit", "n17.2b", debitSum, 30).decimal();
  footer.sum("T01:TrCredit", "n17.2b", creditSum, 30).decimal();
  footer.sum("T01:NumberAnimals", "n9b", countSum, 30).right();
  footer.line(0, step + 50, r->page.area.width);
  return r;
}

} // namespace ptl::accounts
