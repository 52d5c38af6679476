#pragma once
// Animals bought on 1 January with their lines and interest postings, written straight to the
// files, for the interest tests of the posting and of its windows.

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/base/user_language.h"
#include "platform/records/store.h"
#include "transactions/charges/interest_windows.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/tests/books_check.h"

#include <vector>

namespace ptl::test::interest {

inline int32_t day(int m, int d) {
  return dateFromYmd(2026, m, d);
}
inline Number num(const char* text) {
  return *Number::parse(text);
}

// Whatever a scenario posts, the books must still agree.
class InterestTest : public test::BooksChecked<test::WindowTest<InterestWindow>> {
protected:
  InterestTest() : BooksChecked("ptl-interest") {}
  void SetUp() override {
    BooksChecked::SetUp();
    addAccount("RENT", "Interest charged");
  }

  // An animal bought on 1 January for `price`, its purchase line a debit of that price.
  void addAnimal(const char* code, const char* price, BYTE checked = 0, BYTE status = kInHerd,
                 ULONG salesGroup = 0) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseDate = day(1, 1);
    a.record.LastInterestDate = day(1, 1);
    a.record.Checked = checked;
    a.record.Status = status;
    a.record.SalesGroup = salesGroup;
    a.record.PurchasePrice = num(price);
    ASSERT_EQ(a.insert(), Level::Benign);
    addLine(code, day(1, 1), kTrPurchase, price);
  }
  // A line of an earlier posting; its amounts go to the animal's totals as that posting's would.
  void addLine(const char* code, int32_t date, BYTE trCode, const char* debit,
               const char* credit = "0") {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.Date = date;
    t.record.TrCode = trCode;
    t.record.Debit = num(debit);
    t.record.Credit = num(credit);
    ASSERT_EQ(t.insert(), Level::Benign);
    if (trCode == kTrPurchase)
      return;
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    if (trCode == kTrFeeding)
      a.record.AnimalFeedCosts += num(debit);
    else if (trCode == kTrTreatment)
      a.record.AnimalVetCosts += num(debit);
    else
      a.record.AnimalOtherCosts += num(debit);
    a.record.AnimalIncome += num(credit);
    ASSERT_EQ(a.update(), Level::Benign);
  }
  FLA01 animal(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign) << code;
    return a.record;
  }
  std::vector<FLT10> interestLines() {
    std::vector<FLT10> out;
    Cursor c(session.access<FLT10>().table(), FLT10::AnimDateKey);
    FLT10 l;
    while (c.next(&l))
      if (l.TrCode == kTrInterest)
        out.push_back(l);
    return out;
  }
  std::vector<FLT01> documents() {
    std::vector<FLT01> out;
    Cursor c(session.access<FLT01>().table(), FLT01::DocumentNoKey);
    FLT01 d;
    while (c.next(&d))
      out.push_back(d);
    return out;
  }
  InterestResult post(int32_t date, const char* rate = "10.00", bool all = true) {
    InterestPosting p;
    p.date = date;
    p.rate = num(rate);
    p.allAnimals = all;
    p.account = "RENT";
    return postInterest(session, p);
  }
  void setLanguage(int language) { tellUserLanguage(language); }
};

} // namespace ptl::test::interest
