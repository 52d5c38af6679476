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

// No accounts: "No Records".
TEST_F(AccountDetailListTest, NoAccountsGiveNoRecords) {
  document("SALE", 2024, 3, 20, "Sales group 4", "0", "25000.00", 0, 4, 12);
  auto r = accounts::accountDetailList();
  EXPECT_EQ(run(*r).outcome, reporting::Outcome::NoRecords);
}

} // namespace
