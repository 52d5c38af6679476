/*
 * Fixture for the accounts window tests. Each test starts with three account types, and accounts
 * and FLT10 lines are added by inserting records directly before the window is driven.
 */
#pragma once
// The accounts tests' data set: account types, accounts and lines written straight to the files.

#include "masters/tests/masters_test.h"

#include <QComboBox>

namespace ptl::test {

class AccountsTest : public test::WindowTest<> {
protected:
  AccountsTest() : WindowTest("ptl-accounts") {}

  void SetUp() override {
    WindowTest::SetUp();
    // Types 1, 2 and 3 exist before every test body runs.
    addType(1, "Expenses");
    addType(2, "Income");
    addType(3, "Assets");
  }

  void addType(BYTE type, const char* desc) {
    auto& t = session.access<FLA90>();
    t.record.clear();
    t.record.AccType = type;
    t.record.Description = desc;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // Debit and credit are decimal strings; ration, treatment and trCode default to blank and 0.
  struct Line {
    const char* account;
    const char* animal;
    ULONG document;
    const char* debit;
    const char* credit;
    const char* ration = "";
    const char* treatment = "";
    BYTE trCode = 0;
  };
  void addLine(const Line& l) {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AccountCode = l.account;
    t.record.AnimalCode = l.animal;
    t.record.DocumentNumber = l.document;
    // Every line is dated the same day.
    t.record.Date = day("03/04/2023");
    // The strings must be valid numbers, as parse's result is used directly.
    t.record.Debit = *Number::parse(l.debit);
    t.record.Credit = *Number::parse(l.credit);
    t.record.RationCode = l.ration;
    t.record.VetTreatCode = l.treatment;
    t.record.TrCode = l.trCode;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // Makes the account's record the one in the accounts buffer, as the list does.
  void makeCurrent(const char* code) {
    auto& a = session.access<FLA10>();
    a.record.AccCode = code;
    ASSERT_EQ(a.fetch(FLA10::AccCodeKey), Level::Benign);
  }
  FLA10 account(const char* code) {
    auto& a = session.access<FLA10>();
    a.record.clear();
    a.record.AccCode = code;
    // EXPECT rather than ASSERT, so a missing account is reported and the test goes on with
    // whatever the buffer holds.
    EXPECT_EQ(a.tryFetch(FLA10::AccCodeKey), Level::Benign) << code;
    return a.record;
  }

  static void chooseType(QWidget& form, const char* type) {
    auto* c = form.findChild<QComboBox*>("?A90:Description");
    ASSERT_TRUE(c);
    int i = c->findText(type);
    ASSERT_GE(i, 0) << type;
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so it is emitted by hand, as a user's choice would
    // emit it.
    c->activated(i);
  }
};

} // namespace ptl::test
