// The list of accounts with their documents: a group an account with its type, its documents in
// date order, and sums of debit, credit and animals that start again at each account.

#include "reports/transactions/account_detail_list.h"
#include "reports/transactions/tests/accounts_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class AccountDetailListTest : public test::AccountsTest {
protected:
  void SetUp() override {
    AccountsTest::SetUp();
    accountTypes();
  }
  void document(const char* account, int y, int m, int d, const char* description,
                const char* debit, const char* credit, ULONG purchaseGroup, ULONG salesGroup,
                LONG animals) {
    AccountsTest::document(account, y, m, d, [&](FLT01& t) {
      t.Description = description;
      t.TrDebit = num(debit);
      t.TrCredit = num(credit);
      t.PurchaseGroup = purchaseGroup;
      t.SalesGroup = salesGroup;
      t.NumberAnimals = animals;
    });
  }
};

TEST_F(AccountDetailListTest, AnAccountAGroupItsDocumentsInDateOrderAndItsOwnSums) {
  account("SALE", 1, "Sales");
  account("FEED", 2, "Feed");
  account("IDLE", 2, "Never used");
  account("ODD", 9, "Type unknown");
  document("SALE", 2024, 3, 20, "Sales group 4", "0", "25000.00", 0, 4, 12);
  document("FEED", 2024, 2, 1, "Feeding", "1500.25", "0", 0, 0, 40);
  document("SALE", 2024, 3, 2, "Sales group 3", "100.00", "18000.00", 0, 3, 9);
  document("FEED", 2024, 1, 15, "Purchase feed", "99.75", "0", 7, 0, 0);
  document("ODD", 2024, 1, 1, "Correction", "0", "5.00", 0, 0, 0);

  auto r = accounts::accountDetailList();
  Run result = run(*r);
  ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
  EXPECT_EQ(body(*r, result.doc),
            (std::vector<std::string>{
                // Accounts in code order; the documents by date; zeros print blank.
                "FEED|Feed|Expense",
                "15/01/2024|Purchase feed|99.75||7||",
                "01/02/2024|Feeding|1,500.25||||40",
                "1,600.00||40",
                // No documents: one empty line and blank sums.
                "IDLE|Never used|Expense",
                "||||||",
                "||",
                // A type that is not on file: an empty type description.
                "ODD|Type unknown|",
                "01/01/2024|Correction||5.00|||",
                "|5.00|",
                "SALE|Sales|Income",
                "02/03/2024|Sales group 3|100.00|18,000.00||3|9",
                "20/03/2024|Sales group 4||25,000.00||4|12",
                "100.00|43,000.00|21",
            }));
}

// Amounts booked to an account by lines without a document (a grading's slaughter income, single
// treatments) print among its documents by date, a line a day, kind and sales group or treatment,
// and count in its sums once; a line of a document counts through its document only.
TEST_F(AccountDetailListTest, LinesWithoutADocumentPrintAmongTheDocumentsAndCountOnce) {
  transactionTypes();
  account("S1", 1, "Slaughter sales");
  account("VET", 2, "Veterinary");
  account("ONLY", 2, "Lines only");
  document("S1", 2024, 3, 2, "Sales group 3", "100.00", "18000.00", 0, 3, 9);
  document("S1", 2024, 3, 20, "Sales group 4", "0", "25000.00", 0, 4, 12);
  // A grading of sales group 5 of three animals on 10 March, one of group 6 on 25 March.
  line("B00001", "S1", 2024, 3, 10, 14, "0", "2790.10", 0, 5);
  line("B00002", "s1", 2024, 3, 10, 14, "0", "2801.45", 0, 5);
  line("B00003", "S1", 2024, 3, 10, 14, "0", "2654.00", 0, 5);
  line("B00004", "S1", 2024, 3, 25, 14, "0", "3000.00", 0, 6);
  // Single treatments, and the line of a document booked to the same account.
  line("B00001", "VET", 2024, 2, 1, 7, "12.75", "0", 0, 0, "DIP");
  line("B00002", "VET", 2024, 2, 1, 7, "12.75", "0", 0, 0, "DIP");
  line("B00003", "VET", 2024, 2, 3, 7, "5.10", "0", 0, 0, "INJ");
  line("B00004", "VET", 2024, 2, 3, 7, "99.00", "0", 1);
  line("B00005", "ONLY", 2024, 4, 1, 7, "1.00", "0", 0, 0, "DIP");
  // A weighing has no account and no amount.
  line("B00001", "", 2024, 3, 1, 9, "0", "0");

  auto r = accounts::accountDetailList();
  Run result = run(*r);
  ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
  const std::vector<std::string> expected{
      "ONLY|Lines only|Expense",
      "01/04/2024|Treatment DIP|1.00||||1",
      "1.00||1",
      "S1|Slaughter sales|Income",
      "02/03/2024|Sales group 3|100.00|18,000.00||3|9",
      "10/03/2024|Slaughter income||8,245.55||5|3",
      "20/03/2024|Sales group 4||25,000.00||4|12",
      "25/03/2024|Slaughter income||3,000.00||6|1",
      "100.00|54,245.55|25",
      "VET|Veterinary|Expense",
      "01/02/2024|Treatment DIP|25.50||||2",
      "03/02/2024|Treatment INJ|5.10||||1",
      "30.60||3",
  };
  EXPECT_EQ(body(*r, result.doc), expected);
  // Another run of the same report prints the same.
  Run again = run(*r);
  EXPECT_EQ(body(*r, again.doc), expected);
}

// No accounts: "No Records".
TEST_F(AccountDetailListTest, NoAccountsGiveNoRecords) {
  document("SALE", 2024, 3, 20, "Sales group 4", "0", "25000.00", 0, 4, 12);
  auto r = accounts::accountDetailList();
  EXPECT_EQ(run(*r).outcome, reporting::Outcome::NoRecords);
}

} // namespace
