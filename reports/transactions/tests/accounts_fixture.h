#pragma once
// What the account reports' tests share: the account types of the language shown and accounts
// of those types.

#include "reports/lists/tests/list_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace ptl::test {

class AccountsTest : public ListTest {
protected:
  // The account types of the language shown.
  void accountTypes() {
    auto& types = session->access<FLA90>();
    for (auto [type, description] : {std::pair{1, "Income"}, std::pair{2, "Expense"}}) {
      types.record.clear();
      types.record.AccType = static_cast<BYTE>(type);
      types.record.Description = description;
      ASSERT_EQ(types.insert(), Level::Benign);
    }
  }
  void account(const char* code, BYTE type, const char* description) {
    add<FLA10>([&](FLA10& a) {
      a.AccCode = code;
      a.AccType = type;
      a.Description = description;
    });
  }
  // A document of `account` on the day, numbered after the ones before it; `fill` gives the rest.
  template <class Fill> void document(const char* account, int y, int m, int d, Fill fill) {
    char look[9];
    std::snprintf(look, sizeof look, "%04d%02d%02d", y, m, d);
    add<FLT01>([&](FLT01& t) {
      t.DocumentNumber = ++m_documents;
      t.TrDate = date(y, m, d);
      t.LookUpdate = look;
      t.AccCode = account;
      fill(t);
    });
  }

  // A transaction line of an animal, booked to `account`; `document` 0 for one without a document
  // (a grading's slaughter income, a single treatment).
  void line(const char* animal, const char* account, int y, int m, int d, BYTE trCode,
            const char* debit, const char* credit, ULONG document = 0, LONG salesGroup = 0,
            const char* treatment = "") {
    add<FLT10>([&](FLT10& l) {
      l.AnimalCode = animal;
      l.AccountCode = account;
      l.Date = date(y, m, d);
      l.TrCode = trCode;
      l.Debit = num(debit);
      l.Credit = num(credit);
      l.DocumentNumber = document;
      l.SalesGroup = salesGroup;
      l.VetTreatCode = treatment;
    });
  }
  // The transaction types the lines are named by.
  void transactionTypes() {
    auto& types = session->access<FLT90>();
    for (auto [code, description] : {std::pair{7, "Treatment"}, std::pair{14, "Slaughter income"}}) {
      types.record.clear();
      types.record.TrCode = static_cast<BYTE>(code);
      types.record.Description = description;
      ASSERT_EQ(types.insert(), Level::Benign);
    }
  }

private:
  ULONG m_documents = 0;
};

} // namespace ptl::test
