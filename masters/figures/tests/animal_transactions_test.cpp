/*
 * Checks that animalLineTotals sums the FLT10 debits and credits of one animal code, and that
 * animalLinesCaption and sharedChargesTitleValue format their texts.
 */
#include "masters/figures/animal_transactions.h"
#include "masters/figures/tests/animal_transactions_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test;

TEST_F(AnimalTransactionsTest, TotalsAndTitles) {
  addLine({"A1", 1, "100.10", "0"});
  addLine({"A1", 2, "0.35", "50.05"});
  addLine({"a1", 3, "1.00", "0"});
  addLine({"A2", 4, "999.99", "888.88"});
  addLine({"", 5, "7.00", "3.00"});
  // A1 debit is 100.10 + 0.35 = 101.45, and its credit is 50.05. The "a1" line is not counted, so
  // codes match by case. ZZ has no lines and still gets totals of 0.00.
  struct Case {
    const char* animal;
    const char* debit;
    const char* credit;
  } cases[] = {{"A1", "101.45", "50.05"},
               {"A2", "999.99", "888.88"},
               {"", "7.00", "3.00"},
               {"ZZ", "0.00", "0.00"}};
  for (const Case& c : cases) {
    auto t = animalLineTotals(session.access<FLT10>(), c.animal);
    ASSERT_TRUE(t) << c.animal;
    EXPECT_EQ(t->debit.toString(), c.debit) << c.animal;
    EXPECT_EQ(t->credit.toString(), c.credit) << c.animal;
  }

  // Trailing blanks of the code are dropped, and language 2 gives the other caption. The title
  // value pads the code to eight characters inside parentheses.
  EXPECT_EQ(animalLinesCaption("A1      ", 1), "Transactions for  A1");
  EXPECT_EQ(animalLinesCaption("A1", 2), "Transaksies vir  A1");
  EXPECT_EQ(animalLinesCaption("", 0), "Transactions for  ");
  EXPECT_EQ(sharedChargesTitleValue("AB12"), "(AB12    )");
  EXPECT_EQ(sharedChargesTitleValue("ABCDEFGH"), "(ABCDEFGH)");
}
