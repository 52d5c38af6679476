// The month account totals from small sets of documents: one line a month and account in type and
// code order, the month's total and the running total, sums wider than a stored amount, and the
// shared work file left exactly as the report found it.

#include "reports/print_report.h"
#include "reports/transactions/month_account_totals.h"
#include "reports/transactions/tests/accounts_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class MonthAccountTotalsTest : public test::AccountsTest {
protected:
  // A document of `account` in month "yyyy-mm" (day `day`), for a debit or a credit.
  void document(const char* account, int y, int m, int day, const char* debit, const char* credit) {
    char month[8];
    std::snprintf(month, sizeof month, "%04d-%02d", y, m);
    AccountsTest::document(account, y, m, day, [&](FLT01& t) {
      t.MonthDesc = month;
      t.TrDebit = num(debit);
      t.TrCredit = num(credit);
    });
  }
  std::vector<std::string> report() {
    auto r = accounts::monthAccountTotals();
    Run result = run(*r);
    EXPECT_EQ(result.outcome, reporting::Outcome::Completed);
    // A second run of the same report starts its sums afresh.
    Run again = run(*r);
    EXPECT_EQ(body(*r, again.doc), body(*r, result.doc));
    return body(*r, result.doc);
  }
};

// Two documents of one account in a month make one line with credit less debit; a debit-only
// account prints negative. Within a month the accounts follow their type, then their code,
// whatever order the documents came in; months follow their text, which is date order.
TEST_F(MonthAccountTotalsTest, OneLineAMonthAndAccountInTypeAndCodeOrder) {
  account("SALE", 1, "Sales");
  account("FEED", 2, "Feed");
  account("VET", 2, "Veterinary");
  account("ADD", 3, "Other costs");
  document("VET", 2024, 2, 3, "120.00", "0");
  document("SALE", 2024, 2, 1, "0", "5000.00");
  document("FEED", 2024, 2, 9, "800.50", "0");
  document("SALE", 2024, 2, 20, "100.00", "250.00");
  document("ADD", 2024, 1, 31, "10.00", "0");
  document("vet", 2024, 2, 28, "30.00", "0"); // the code's case does not make another account
  document("FEED", 2023, 12, 15, "200.00", "0");

  EXPECT_EQ(report(), (std::vector<std::string>{
                          "2023-12",
                          "Feed|-200.00",
                          "-200.00|-200.00",
                          "2024-01",
                          "Other costs|-10.00",
                          "-10.00|-210.00",
                          "2024-02",
                          "Sales|5,150.00",
                          "Feed|-800.50",
                          "Veterinary|-150.00",
                          "4,199.50|3,989.50",
                      }));
}

// A grading's slaughter income and single treatments booked to an account without a document
// count in its month, once, beside its documents; a month of such lines only prints too, in its
// place. A line of a document counts through the document only.
TEST_F(MonthAccountTotalsTest, LinesWithoutADocumentCountInTheirAccountsMonth) {
  account("S1", 1, "Slaughter sales");
  account("VET", 5, "Veterinary");
  document("S1", 2024, 1, 20, "0", "1000.00");
  document("VET", 2024, 3, 5, "50.00", "0");
  line("B00001", "S1", 2024, 1, 25, 14, "0", "2790.10", 0, 5);
  line("B00002", "s1", 2024, 1, 25, 14, "0", "2801.45", 0, 5);
  line("B00001", "VET", 2024, 2, 1, 7, "12.75", "0", 0, 0, "DIP");
  line("B00002", "VET", 2024, 3, 1, 7, "99.00", "0", 1);
  line("B00003", "VET", 2024, 4, 2, 7, "5.10", "0", 0, 0, "INJ");
  line("B00004", "S1", 2024, 4, 9, 14, "0", "3000.00", 0, 6);

  EXPECT_EQ(report(), (std::vector<std::string>{
                          "2024-01",
                          "Slaughter sales|6,591.55",
                          "6,591.55|6,591.55",
                          "2024-02",
                          "Veterinary|-12.75",
                          "-12.75|6,578.80",
                          "2024-03",
                          "Veterinary|-50.00",
                          "-50.00|6,528.80",
                          "2024-04",
                          "Slaughter sales|3,000.00",
                          "Veterinary|-5.10",
                          "2,994.90|9,523.70",
                      }));
}

// The "Accumulated" column of the first month is its total; each later month's adds its own,
// also across page breaks.
TEST_F(MonthAccountTotalsTest, TheAccumulatedTotalRunsAcrossMonthsAndPages) {
  for (int a = 0; a < 30; ++a) {
    const std::string code = "A" + std::to_string(10 + a);
    account(code.c_str(), 1, ("Account " + code).c_str());
  }
  for (int m = 1; m <= 6; ++m)
    for (int a = 0; a < 30; ++a) {
      const std::string code = "A" + std::to_string(10 + a);
      document(code.c_str(), 2024, m, 1 + a % 28, "0", "1.25");
    }
  auto r = accounts::monthAccountTotals();
  Run result = run(*r);
  ASSERT_EQ(result.outcome, reporting::Outcome::Completed);
  ASSERT_GT(result.doc.pages.size(), 1u);
  std::vector<std::string> footers;
  for (const std::string& l : body(*r, result.doc))
    if (l.rfind("37.50|", 0) == 0)
      footers.push_back(l);
  EXPECT_EQ(footers, (std::vector<std::string>{"37.50|37.50", "37.50|75.00", "37.50|112.50",
                                               "37.50|150.00", "37.50|187.50", "37.50|225.00"}));
}

// A month's sum passes what the work file's amount field could hold (eleven whole digits); the
// report keeps it exact and prints it whole.
TEST_F(MonthAccountTotalsTest, SumsOfALargeYardAreExactAndPrintWhole) {
  account("SALE", 1, "Sales");
  document("SALE", 2024, 5, 2, "0", "75000000000.00");
  document("SALE", 2024, 5, 3, "0", "75000000000.00");
  document("SALE", 2024, 5, 4, "0", "0.01");
  EXPECT_EQ(report(), (std::vector<std::string>{
                          "2024-05",
                          "Sales|150,000,000,000.01",
                          "150,000,000,000.01|150,000,000,000.01",
                      }));
}

// A document whose account is not on file still counts, with an empty description, before the
// typed accounts.
TEST_F(MonthAccountTotalsTest, ADocumentOfAnUnknownAccountPrintsWithoutADescription) {
  account("SALE", 1, "Sales");
  document("SALE", 2024, 5, 2, "0", "10.00");
  document("GONE", 2024, 5, 3, "4.00", "0");
  EXPECT_EQ(report(), (std::vector<std::string>{
                          "2024-05",
                          "|-4.00",
                          "Sales|10.00",
                          "6.00|6.00",
                      }));
}

// No documents: "No Records", and nothing else is said.
TEST_F(MonthAccountTotalsTest, NoDocumentsGiveNoRecords) {
  account("SALE", 1, "Sales");
  auto r = accounts::monthAccountTotals();
  EXPECT_EQ(run(*r).outcome, reporting::Outcome::NoRecords);
  EXPECT_EQ(runReportHeadless(*session, *r), kReportCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "No Records");
}

// The work file belongs to every window of the data set: the weighings a scale import left there
// are neither printed nor removed, and the report adds nothing to it.
TEST_F(MonthAccountTotalsTest, TheWorkFilesRowsSurviveTheReportUnchanged) {
  account("SALE", 1, "Sales");
  document("SALE", 2024, 5, 2, "0", "10.00");
  for (int i = 0; i < 3; ++i)
    add<FLW01>([&](FLW01& w) {
      w.AnimalCode = ("K" + std::to_string(i)).c_str();
      w.TrDate = date(2024, 5, 1 + i);
      w.MonthDesc = "2024-05";
      w.AccCode = "SALE";
      w.Cost = num("999.00");
    });
  auto snapshot = [&] {
    std::vector<std::string> rows;
    auto& w = session->access<FLW01>();
    w.set();
    while (w.next() == Level::Benign)
      rows.push_back(std::string(w.record.AnimalCode.clip()) + "|" +
                     std::to_string(w.record.TrDate) + "|" + w.record.Cost.toString());
    return rows;
  };
  const std::vector<std::string> before = snapshot();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(report(), (std::vector<std::string>{"2024-05", "Sales|10.00", "10.00|10.00"}));
  EXPECT_EQ(snapshot(), before);
  // Through the procedure's own frame too.
  auto r = accounts::monthAccountTotals();
  EXPECT_EQ(printReport(*session, *r), kReportCompleted);
  EXPECT_EQ(snapshot(), before);
}

} // namespace
