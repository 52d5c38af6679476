#pragma once
// The camps and animals the camp tests write straight to the files, and what they read back, on
// a data-set fixture of either kind (with a window or without).

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/user_language.h"
#include "platform/records/store.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/tests/books_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl::test::camps {

inline int32_t day(int m, int d) {
  return dateFromYmd(2026, m, d);
}
// A move as moves() lists it.
inline std::string move(int32_t date, const char* to, const char* from) {
  return formatDate("@d6", date) + ":" + to + "<" + from;
}
inline std::string d6(int32_t date) {
  return formatDate("@d6", date);
}

// Three camps on file; `Base` gives the session, its scripted user and its data folder.
template <class Base> class CampFixture : public Base {
protected:
  using Base::Base;

  // Whatever a scenario posted, the books must still agree.
  void TearDown() override {
    ptl::test::expectBooksAgreeUnder(this->dir.path());
    Base::TearDown();
  }

  void SetUp() override {
    Base::SetUp();
    for (auto [code, desc] : {std::pair{"K1", "North camp"}, std::pair{"K2", "River camp"},
                              std::pair{"K3", "Feedlot pens"}}) {
      auto& c = this->session.template access<FLC10>();
      c.record.clear();
      c.record.CampCode = code;
      c.record.CampDesc = desc;
      ASSERT_EQ(c.insert(), Level::Benign);
    }
  }
  // An animal bought into `camp` on 5 January, with its purchase line.
  void addAnimal(const char* code, const char* camp, BYTE checked = 0, BYTE status = kInHerd) {
    auto& a = this->session.template access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.CampCode = camp;
    a.record.PurchaseDate = day(1, 5);
    a.record.PurchaseGroup = 3;
    a.record.PurchaseMass = Number(212);
    a.record.Checked = checked;
    a.record.Status = status;
    ASSERT_EQ(a.insert(), Level::Benign);
    addLine(code, day(1, 5), kTrPurchase, Number(212));
  }
  // The animal was bought on `date` after all: its purchase date and its purchase line move.
  void buyOn(const char* code, int32_t date) {
    auto& a = this->session.template access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.PurchaseDate = date;
    ASSERT_EQ(a.update(), Level::Benign);
    auto& t = this->session.template access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.Date = day(1, 5);
    ASSERT_EQ(t.fetch(FLT10::AnimDateKey), Level::Benign);
    t.record.Date = date;
    ASSERT_EQ(t.update(), Level::Benign);
  }
  void addLine(const char* code, int32_t date, BYTE trCode, const Number& weight = Number()) {
    auto& t = this->session.template access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.Date = date;
    t.record.TrCode = trCode;
    t.record.Weight = weight;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  FLA01 animal(const char* code) {
    auto& a = this->session.template access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign) << code;
    return a.record;
  }
  // The animal's camp-change lines as "date:camp<from".
  std::vector<std::string> moves(const char* code) {
    std::vector<std::string> out;
    auto& t = this->session.template access<FLT10>();
    Cursor c(t.table(), FLT10::AnimDateKey);
    FLT10 l;
    while (c.next(&l))
      if (l.AnimalCode == std::string_view(code) && l.TrCode == kTrCampChange)
        out.push_back(move(l.Date, l.CampCode.str().c_str(), l.CampChangedFrom.str().c_str()));
    return out;
  }
  void setLanguage(int language) { tellUserLanguage(language); }
};

} // namespace ptl::test::camps
