/*
 * Checks accountTotals against FLT10. Before any line exists, FD, VT and XX (XX has no account
 * record) each total 0.00 on both sides. After five lines are added, each account's debits and
 * credits are summed by account code.
 */
#include "masters/tables/accounts.h"
#include "masters/tables/tests/accounts_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test;

TEST_F(AccountsTest, TotalsAddEveryLineOfTheAccountAndNoOther) {
  addAccount("FD", "Feed", 1);
  addAccount("VT", "Vet", 1);
  struct Case {
    const char* account;
    const char* debit;
    const char* credit;
  } cases[] = {{"FD", "0.00", "0.00"}, {"VT", "0.00", "0.00"}, {"XX", "0.00", "0.00"}};
  auto& lines = session.access<FLT10>();
  for (const Case& c : cases) {
    auto t = accountTotals(lines, c.account);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->debit.toString(), c.debit) << "an account without lines totals nothing";
    EXPECT_EQ(t->credit.toString(), c.credit);
  }
  addLine({"FD", "A1", 1, "100.10", "0"});
  addLine({"FD", "A2", 1, "200.20", "0"});
  // A line with a debit and a credit counts in both; a reversal is not netted.
  addLine({"FD", "A3", 2, "0.35", "50.05"});
  // This lower-case "fd" line is left out of FD's total. FD's debit is 100.10 + 200.20 + 0.35 =
  // 301.65, without this line's 1.00, so totals match account codes by exact case.
  addLine({"fd", "A4", 3, "1.00", "0"});
  addLine({"VT", "A1", 4, "999.99", "888.88"});
  Case after[] = {{"FD", "301.65", "50.05"}, {"VT", "999.99", "888.88"}, {"XX", "0.00", "0.00"}};
  for (const Case& c : after) {
    auto t = accountTotals(lines, c.account);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->debit.toString(), c.debit) << c.account;
    EXPECT_EQ(t->credit.toString(), c.credit) << c.account;
  }
}
