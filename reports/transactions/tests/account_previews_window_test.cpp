// The account reports as their user sees them: the preview of each, its first page showing the
// title, the headings and the first lines. The pictures are kept for a person to look at.

#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/tests/preview_pictures.h"
#include "reports/transactions/account_detail_list.h"
#include "reports/transactions/month_account_totals.h"
#include "reports/transactions/tests/accounts_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;

namespace {

// The data made in SetUp is what both previews show, so the texts expected on each first page
// follow from the numbers written here.
class AccountPreviewsTest
    : public test::PreviewTest<test::AccountsTest, test::Blanks::Trimmed, test::Documents::All> {
protected:
  void SetUp() override {
    AccountsTest::SetUp();
    accountTypes();
    // Type 1 is the income account and type 2 the expense accounts, matching the two types that
    // accountTypes writes.
    const struct {
      const char* code;
      BYTE type;
      const char* description;
    } accounts[] = {{"SALE", 1, "Sales"},
                    {"FEED", 2, "Feed costs"},
                    {"VET", 2, "Veterinary costs"},
                    {"INT", 2, "Interest"}};
    for (const auto& a : accounts)
      account(a.code, a.type, a.description);
    // Document numbers run across every document: 4 months × 4 accounts × 2 days gives 32,
    // numbered 1 to 32.
    ULONG number = 0;
    for (int m = 1; m <= 4; ++m)
      for (const auto& a : accounts)
        for (int d : {3, 17}) {
          // Each buffer holds its text and the terminator: "2024-mm" needs 8 bytes and "2024mmdd"
          // needs 9.
          char month[8], look[9];
          std::snprintf(month, sizeof month, "2024-%02d", m);
          std::snprintf(look, sizeof look, "2024%02d%02d", m, d);
          // An income document has only a credit and takes its own number as its sales group; an
          // expense document has only a debit and purchase group 3.
          const bool income = a.type == 1;
          add<FLT01>([&](FLT01& t) {
            t.DocumentNumber = ++number;
            t.TrDate = date(2024, m, d);
            t.LookUpdate = look;
            t.MonthDesc = month;
            t.AccCode = a.code;
            t.Description = income ? "Sales group" : "Posting";
            t.TrDebit = num(income ? "0" : "12345.67");
            t.TrCredit = num(income ? "876543.21" : "0");
            t.SalesGroup = income ? number : 0;
            t.PurchaseGroup = income ? 0 : 3;
            t.NumberAnimals = 25;
          });
        }
  }
};

} // namespace

TEST_F(AccountPreviewsTest, MonthTotalsAndAccountDetail) {
  // A month's total is credit less debit: 2 × 876,543.21 = 1,753,086.42, less 3 × 2 × 12,345.67 =
  // 74,074.02, gives 1,679,012.40 for each month.
  preview(*accounts::monthAccountTotals(),
          {"Month Account Totals", "Accumulated", "2024-01", "Veterinary costs", "1,679,012.40"},
          "report_account_months.png");
  preview(*accounts::accountDetailList(),
          {"List of Accounts with Detail", "Debit (Expense)", "Credit (Income)", "FEED",
           "Feed costs", "Expense"},
          "report_account_detail.png");
}
