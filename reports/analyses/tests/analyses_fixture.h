#pragma once
// The analyses' tests: the lists' data set (a fixed today and locale, records written straight to
// the files, pages read back as lines) with sales groups, purchase groups and their animals.

#include "reports/lists/tests/list_fixture.h"

#include <string>

namespace ptl::test {

class AnalysesTest : public ListTest {
protected:
  // An animal's figures; the money and masses as texts.
  struct Animal {
    const char* code;
    ULONG purchaseGroup = 0;
    ULONG salesGroup = 0;
    int32_t bought = 0;
    int32_t out = 0;
    const char* purchaseMass = "0";
    const char* lastMass = "0";
    const char* slaughterMass = "0";
    const char* price = "0";
    const char* income = "0";
    const char* feed = "0";
    const char* interest = "0";
    const char* other = "0";
    const char* vet = "0";
    const char* kgFeed = "0";
  };
  void animal(const Animal& a) {
    add<FLA01>([&](FLA01& r) {
      r.AnimalCode = a.code;
      r.PurchaseGroup = a.purchaseGroup;
      r.SalesGroup = a.salesGroup;
      r.PurchaseDate = a.bought;
      r.OutDate = a.out;
      r.Status = a.out ? 2 : 0;
      r.PurchaseMass = num(a.purchaseMass);
      r.LastMass = num(a.lastMass);
      r.SlaughterMass = num(a.slaughterMass);
      r.PurchasePrice = num(a.price);
      r.AnimalIncome = num(a.income);
      r.AnimalFeedCosts = num(a.feed);
      r.AnimalInterest = num(a.interest);
      r.AnimalOtherCosts = num(a.other);
      r.AnimalVetCosts = num(a.vet);
      r.KgFeedIntake = num(a.kgFeed);
    });
  }
  void salesGroup(LONG number, int32_t out) {
    add<FLS10>([&](FLS10& s) {
      s.SalesGroup = number;
      s.OutDate = out;
      s.OutType = 2;
    });
  }
  void purchaseGroup(ULONG number, int32_t bought, BYTE mark, const char* buyerCode = "",
                     const char* saleSite = "") {
    add<FLB10>([&](FLB10& b) {
      b.PurchaseGroup = number;
      b.PurchaseDate = bought;
      b.Mark = mark;
      b.BuyersCode = buyerCode;
      b.SaleSiteCode = saleSite;
    });
  }
  void saleSite(const char* code, const char* description) {
    add<FLS01>([&](FLS01& s) {
      s.SaleSiteCode = code;
      s.Description = description;
    });
  }
  BYTE markOf(ULONG group) {
    auto& f = session->access<FLB10>();
    f.record.clear();
    f.record.PurchaseGroup = group;
    EXPECT_EQ(f.tryFetch(FLB10::PurchaseGroupKey), Level::Benign) << group;
    return f.record.Mark;
  }
  // The lines printed after the line that starts with `first`, up to the next block's rule.
  static std::vector<std::string> block(const std::vector<std::string>& body,
                                        const std::string& first, std::size_t count = 9) {
    for (std::size_t i = 0; i < body.size(); ++i)
      if (body[i].rfind(first, 0) == 0)
        return {body.begin() + i, body.begin() + std::min(body.size(), i + count)};
    return {};
  }
};

} // namespace ptl::test
