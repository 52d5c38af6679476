#pragma once
// Slaughtered sales groups and their animals, written straight to the files, for the grading tests.

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/framework/session.h"
#include "transactions/posting/field_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptl::test::grading {

inline LONG may(int d) {
  return dateFromYmd(2026, 5, d);
}

inline Number num(const char* text) {
  return *Number::parse(text);
}

// A slaughtered group out on `outDate`, booked to `account`.
inline void addSlaughteredGroup(Session& s, LONG group, LONG outDate, const char* account,
                                LONG animals) {
  auto& g = s.access<FLS10>();
  g.record.clear();
  g.record.SalesGroup = group;
  g.record.OutDate = outDate;
  g.record.OutType = kOutSlaughtered;
  g.record.AccCode = account;
  g.record.NumberAnimals = animals;
  g.record.PricePer = 1;
  ASSERT_EQ(g.insert(), Level::Benign);
}

// An animal of `group` awaiting grading, in `camp`, with an income total already of `income`.
inline void addSlaughtered(Session& s, const char* code, LONG group, const char* camp = "C1",
                           const char* income = "0", BYTE status = kAwaitingGrading) {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  a.record.SalesGroup = static_cast<ULONG>(group);
  a.record.CampCode = camp;
  a.record.Status = status;
  a.record.LastMass = num("480");
  a.record.AnimalIncome = num(income);
  ASSERT_EQ(a.insert(), Level::Benign);
  if (num(income).isZero())
    return;
  // The income came from an earlier additional credit.
  auto& t = s.access<FLT10>();
  t.record.clear();
  t.record.AnimalCode = code;
  t.record.Date = may(1);
  t.record.TrCode = kTrAdditionalCredit;
  t.record.Credit = num(income);
  ASSERT_EQ(t.insert(), Level::Benign);
}

inline void addGradeRecord(Session& s, const char* code, const char* description,
                           const char* price) {
  auto& g = s.access<FLG01>();
  g.record.clear();
  g.record.GradeCode = code;
  g.record.Description = description;
  g.record.SalesUnitPrice = num(price);
  ASSERT_EQ(g.insert(), Level::Benign);
}

inline FLA01 animal(Session& s, const char* code) {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  EXPECT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign) << code;
  return a.record;
}

inline FLS10 salesGroup(Session& s, LONG group) {
  auto& g = s.access<FLS10>();
  g.record.clear();
  g.record.SalesGroup = group;
  EXPECT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign) << group;
  return g.record;
}

// The animal's slaughter lines (the only lines grading writes), in file order.
inline std::vector<FLT10> linesOf(Session& s, const char* code) {
  auto& t = s.access<FLT10>();
  std::vector<FLT10> out;
  t.set();
  while (t.next() == Level::Benign)
    if (t.record.AnimalCode.str() == code && t.record.TrCode == kTrSlaughterIncome)
      out.push_back(t.record);
  return out;
}

} // namespace ptl::test::grading
