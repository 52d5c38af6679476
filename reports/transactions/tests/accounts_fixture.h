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

private:
  ULONG m_documents = 0;
};

} // namespace ptl::test
