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
  // Two months of sales and a group with no animals; an animal in the herd has no sales group.
  void months() {
    salesGroup(1, date(2024, 4, 30));
    salesGroup(2, date(2024, 3, 5));
    salesGroup(3, date(2024, 6, 1));
    animal({.code = "A1",
            .salesGroup = 1,
            .bought = date(2024, 3, 10),
            .out = date(2024, 4, 30),
            .purchaseMass = "200.7",
            .lastMass = "300.9",
            .slaughterMass = "160.5",
            .price = "5000",
            .income = "9000",
            .feed = "2000",
            .interest = "100",
            .other = "50",
            .vet = "25.50",
            .kgFeed = "1000.6"});
    animal({.code = "A2",
            .salesGroup = 1,
            .bought = date(2024, 4, 1),
            .out = date(2024, 4, 30),
            .purchaseMass = "250",
            .lastMass = "310",
            .slaughterMass = "170",
            .price = "6000",
            .income = "8000",
            .feed = "1500",
            .interest = "80",
            .other = "20",
            .vet = "10",
            .kgFeed = "700"});
    animal({.code = "A3",
            .salesGroup = 2,
            .bought = date(2024, 1, 1),
            .out = date(2024, 3, 5),
            .purchaseMass = "300",
            .lastMass = "290",
            .price = "7000",
            .income = "6500",
            .feed = "500",
            .interest = "20",
            .kgFeed = "400"});
    animal({.code = "A4", .bought = date(2024, 1, 1), .purchaseMass = "999", .price = "9999"});
  }

  // Two tagged groups, one with an animal out and one in the herd, the other all in the herd; an
  // untagged group; a group tagged with another non-zero flag and no animals.
  void purchaseGroups() {
    buyer("B1", "First buyer");
    saleSite("S1", "North sale");
    purchaseGroup(1, date(2024, 1, 1), 1, "B1", "S1");
    purchaseGroup(2, date(2024, 7, 1), 1);
    purchaseGroup(3, date(2024, 2, 1), 0);
    purchaseGroup(4, date(2024, 3, 1), 2);
    animal({.code = "P1",
            .purchaseGroup = 1,
            .salesGroup = 5,
            .bought = date(2024, 1, 1),
            .out = date(2024, 5, 1),
            .purchaseMass = "200",
            .lastMass = "320",
            .slaughterMass = "170",
            .price = "5000",
            .income = "9000",
            .feed = "1500",
            .interest = "100",
            .other = "40",
            .vet = "60",
            .kgFeed = "900"});
    animal({.code = "P2",
            .purchaseGroup = 1,
            .bought = date(2024, 1, 1),
            .purchaseMass = "220",
            .lastMass = "350",
            .price = "5500",
            .feed = "1800",
            .interest = "120",
            .vet = "20",
            .kgFeed = "1100"});
    animal({.code = "P3",
            .purchaseGroup = 2,
            .bought = date(2024, 7, 1),
            .purchaseMass = "250",
            .lastMass = "260",
            .price = "6000",
            .feed = "100"});
    animal({.code = "P4",
            .purchaseGroup = 3,
            .bought = date(2024, 2, 1),
            .purchaseMass = "300",
            .price = "7000"});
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
