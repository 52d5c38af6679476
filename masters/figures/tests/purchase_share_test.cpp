// An animal's share of its purchase's additional costs, read from what is stored: the group, its
// purchase lines and, for costs of the animal's own, its additional debits; before and after a
// year-end closing moved them to the history files.

#include "masters/figures/purchase_share.h"

#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "transactions/posting/tests/books_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ptl;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

// A stored animal: its mass on its purchase line, what its other costs hold, the additional
// debit posted on it since (0 for none).
struct Stored {
  const char* code;
  const char* mass;
  const char* price;
  const char* other;
  const char* debitSince;
};

class PurchaseShareTest : public test::DataFolderTest {
protected:
  // Every data set a test made keeps its books.
  void TearDown() override {
    session.reset();
    test::expectBooksAgreeUnder(dir.path());
    DataFolderTest::TearDown();
  }

  // A group as a purchase posts it (document 5), its animals, their purchase lines and the
  // documents of the debits since; `moved`: as a year-end closing leaves them, the group and the
  // lines in the history files.
  void post(FLB10 g, const std::vector<Stored>& animals, bool moved) {
    g.PurchaseGroup = 1;
    g.PurchaseDate = dateFromYmd(2024, 3, 1);
    g.DocumentNumber = 5;
    g.NumberAnimals = static_cast<LONG>(animals.size());
    Number debit, since;
    for (const Stored& st : animals) {
      debit += num(st.price);
      since += num(st.debitSince);
    }
    document(5, 1, g.PurchaseDate, debit, moved);
    if (!since.isZero())
      document(6, 10, g.PurchaseDate + 9, since, moved);
    if (moved) {
      auto& h = s().access<FLHB10>();
      h.record.clear();
      h.record.PURCHASEGROUP = g.PurchaseGroup;
      h.record.PURCHASEDATE = g.PurchaseDate;
      h.record.PURCHASEPRICE = g.PurchasePrice;
      h.record.ADDCOSTS = g.AddCosts;
      h.record.PRICESPLIT = g.PriceSplit;
      h.record.NUMBERANIMALS = g.NumberAnimals;
      h.record.DOCUMENTNUMBER = g.DocumentNumber;
      h.record.MASSPER = g.MassPer;
      h.record.PRICEPER = g.PricePer;
      h.record.ADDCOSTPER = g.AddCostPer;
      h.record.YearEndNumber = 1;
      ASSERT_EQ(h.insert(), Level::Benign);
    } else {
      auto& b = s().access<FLB10>();
      b.record = g;
      ASSERT_EQ(b.insert(), Level::Benign);
    }
    for (const Stored& st : animals) {
      auto& a = s().access<FLA01>();
      a.record.clear();
      a.record.AnimalCode = st.code;
      a.record.PurchaseGroup = g.PurchaseGroup;
      a.record.PurchaseDate = g.PurchaseDate;
      a.record.PurchaseMass = num(st.mass);
      a.record.PurchasePrice = num(st.price);
      a.record.AnimalOtherCosts = num(st.other);
      a.record.YearEndNumber = moved ? 1 : 0;
      a.record.Status = moved ? 2 : 0;
      ASSERT_EQ(a.insert(), Level::Benign);
      line(st.code, 5, 1, g.PurchaseDate, st.price, st.mass, moved);
      if (!num(st.debitSince).isZero())
        line(st.code, 6, 10, g.PurchaseDate + 9, st.debitSince, "0", moved);
    }
  }
  void document(ULONG number, BYTE code, LONG date, const Number& debit, bool moved) {
    if (moved) {
      auto& d = s().access<FLHT01>();
      d.record.clear();
      d.record.DOCUMENTNUMBER = number;
      d.record.TRCODE = code;
      d.record.TRDATE = date;
      d.record.TRDEBIT = debit;
      d.record.YearEndNumber = 1;
      ASSERT_EQ(d.insert(), Level::Benign);
      return;
    }
    auto& d = s().access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    d.record.TrCode = code;
    d.record.TrDate = date;
    d.record.TrDebit = debit;
    ASSERT_EQ(d.insert(), Level::Benign);
  }
  void line(const char* animal, ULONG document, BYTE code, LONG date, const char* debit,
            const char* weight, bool moved) {
    if (moved) {
      auto& l = s().access<FLHT10>();
      l.record.clear();
      l.record.ANIMALCODE = animal;
      l.record.DOCUMENTNUMBER = document;
      l.record.TRCODE = code;
      l.record.DATE = date;
      l.record.DEBIT = num(debit);
      l.record.WEIGHT = num(weight);
      l.record.REMOVABLE = 1;
      l.record.YearEndNumber = 1;
      ASSERT_EQ(l.insert(), Level::Benign);
      return;
    }
    auto& l = s().access<FLT10>();
    l.record.clear();
    l.record.AnimalCode = animal;
    l.record.DocumentNumber = document;
    l.record.TrCode = code;
    l.record.Date = date;
    l.record.Debit = num(debit);
    l.record.Weight = num(weight);
    ASSERT_EQ(l.insert(), Level::Benign);
  }
  Session& s() { return *session; }
  std::vector<std::string> shares(bool inPrice) {
    PurchaseShares shares(s());
    std::vector<std::string> out;
    auto& a = s().access<FLA01>();
    a.set(FLA01::AnimalCodeKey);
    while (a.tryNext() == Level::Benign) {
      const PurchaseShare share = shares.of(a.record);
      out.push_back((inPrice ? share.inPrice : share.inOtherCosts).toString(2));
    }
    return out;
  }
  // As the animal query reads them: the totals take every animal's share in its other costs
  // first, then the rows their whole shares, from the same reading.
  std::pair<std::vector<std::string>, std::vector<std::string>> otherCostsThenPrices() {
    PurchaseShares shares(s());
    std::vector<FLA01> animals;
    auto& a = s().access<FLA01>();
    a.set(FLA01::AnimalCodeKey);
    while (a.tryNext() == Level::Benign)
      animals.push_back(a.record);
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    for (const FLA01& animal : animals)
      out.first.push_back(shares.inOtherCostsOf(animal).toString(2));
    for (const FLA01& animal : animals)
      out.second.push_back(shares.of(animal).inPrice.toString(2));
    return out;
  }

  std::unique_ptr<Session> session;
};

FLB10 flags(BYTE massPer, BYTE pricePer, BYTE addCostPer, const char* split, const char* price,
            const char* addCosts) {
  FLB10 g;
  g.clear();
  g.MassPer = massPer;
  g.PricePer = pricePer;
  g.AddCostPer = addCostPer;
  g.PriceSplit = split;
  g.PurchasePrice = num(price);
  g.AddCosts = num(addCosts);
  return g;
}

struct Case {
  const char* name;
  FLB10 group;
  std::vector<Stored> animals;
  std::vector<std::string> inPrice, inOtherCosts;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // 30,000.00 and 600.00 by mass over 200, 250 and 300 kg: the prices hold 160.00, 200.00 and
      // 240.00, the other costs 200.00 each besides a debit of 10.00 posted since.
      {"group costs by mass",
       flags(0, 1, 1, "1", "30000", "600"),
       {{"A1", "200", "8160.00", "210.00", "10.00"},
        {"A2", "250", "10200.00", "210.00", "10.00"},
        {"A3", "300", "12240.00", "200.00", "0"}},
       {"160.00", "200.00", "240.00"},
       {"200.00", "200.00", "200.00"}},
      // By number: each price holds 66.67, its share of 200.01; of that, its shares of the price
      // (33.34, 33.33, 33.33) and of the costs, each within a cent of 33.33 and 33.3367.
      {"group costs by number",
       flags(1, 1, 1, "2", "100", "100.01"),
       {{"B1", "250", "66.67", "33.34", "0"},
        {"B2", "250", "66.67", "33.34", "0"},
        {"B3", "250", "66.67", "33.33", "0"}},
       {"33.33", "33.34", "33.34"},
       {"33.34", "33.34", "33.33"}},
      // The same with the lines in another order than the codes: each animal's share is its own
      // line's, wherever its code sorts.
      {"group costs by number, lines not in code order",
       flags(1, 1, 1, "2", "100", "100.01"),
       {{"E3", "250", "66.67", "33.34", "0"},
        {"E1", "250", "66.67", "33.34", "0"},
        {"E2", "250", "66.67", "33.33", "0"}},
       {"33.34", "33.34", "33.33"},
       {"33.34", "33.33", "33.34"}},
      // Costs of the animals' own: what their other costs hold besides the debits since.
      {"costs per animal",
       flags(0, 0, 0, "2", "2000", "110"),
       {{"C1", "300", "1050.00", "70.00", "20.00"}, {"C2", "300", "1060.00", "60.00", "0"}},
       {"50.00", "60.00"},
       {"50.00", "60.00"}},
  };
  return all;
}

} // namespace

TEST_F(PurchaseShareTest, SharesAsThePostingSplitTheCostsBeforeAndAfterAClosing) {
  int folder = 0;
  for (const Case& c : cases())
    for (bool moved : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (moved ? ", moved to the history" : ""));
      session = newSession("case" + std::to_string(++folder));
      post(c.group, c.animals, moved);
      EXPECT_EQ(shares(true), c.inPrice);
      EXPECT_EQ(shares(false), c.inOtherCosts);
      EXPECT_EQ(otherCostsThenPrices(), std::pair(c.inOtherCosts, c.inPrice));
    }
}

// What a purchase posted here did not make has no share: an animal brought over from an old data
// set (no purchase line), a group without additional costs, a group not on file.
TEST_F(PurchaseShareTest, WithoutAPurchaseLineOrAdditionalCostsThereIsNoShare) {
  session = newSession();
  post(flags(1, 1, 0, "2", "1000", "0"), {{"D1", "300", "1000.00", "5.00", "5.00"}}, false);
  auto& a = s().access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "OLD";
  a.record.PurchaseGroup = 1;
  a.record.AnimalOtherCosts = num("40.00");
  FLA01 old = a.record;
  FLA01 lost = old;
  lost.AnimalCode = "LOST";
  lost.PurchaseGroup = 9;
  PurchaseShares shares(s());
  for (const FLA01& animal : {old, lost}) {
    const PurchaseShare share = shares.of(animal);
    EXPECT_TRUE(share.inPrice.isZero() && share.inOtherCosts.isZero()) << animal.AnimalCode.str();
  }
  a.record.AnimalCode = "D1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_TRUE(shares.of(a.record).inOtherCosts.isZero());
}
