#include "transactions/purchases/purchases.h"

#include "data/amount_split.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "masters/figures/purchase_share.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/base/user_language.h"
#include "platform/records/store.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/charges/additional.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/retagging.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/posting/tests/field_taken_away.h"
#include "transactions/weighing/weighings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

std::vector<std::string> texts(const std::vector<Number>& values) {
  std::vector<std::string> out;
  for (const Number& v : values)
    out.push_back(v.toString(2));
  return out;
}

// Whatever a scenario posts, the books must still agree.
class PurchasesTest : public test::BooksChecked<test::DataSetTest> {
protected:
  PurchasesTest() : test::BooksChecked<test::DataSetTest>("ptl-purchases") {}
  // The account and camps the groups below are bought on and into.
  void SetUp() override {
    test::BooksChecked<test::DataSetTest>::SetUp();
    FLA10 account;
    account.clear();
    account.AccCode = "P100";
    add(account);
    for (const char* camp : {"C1", "C2", "C9"}) {
      FLC10 c;
      c.clear();
      c.CampCode = camp;
      add(c);
    }
  }

  template <class R> std::vector<R> all() {
    auto& f = s->access<R>();
    EXPECT_EQ(f.open(), Level::Benign);
    std::vector<R> out;
    Cursor c(f.table(), -1);
    R r;
    while (c.next(&r))
      out.push_back(r);
    f.close();
    return out;
  }
  FLA01 animal(const std::string& code) {
    for (const FLA01& a : all<FLA01>())
      if (a.AnimalCode.str() == code)
        return a;
    ADD_FAILURE() << "no animal " << code;
    return {};
  }
  template <class R> void add(R record) {
    auto& f = s->access<R>();
    ASSERT_EQ(f.open(), Level::Benign);
    f.record = record;
    ASSERT_EQ(f.insert(), Level::Benign);
    f.close();
  }

  // A new group with every attribute given once for the group.
  static FLB10 group(ULONG number, LONG animals) {
    FLB10 g;
    g.clear();
    g.PurchaseGroup = number;
    g.PurchaseDate = dateFromYmd(2024, 5, 17);
    g.NumberAnimals = animals;
    g.BuyersCode = "BY1";
    g.SaleSiteCode = "SITE1";
    g.AccCode = "P100";
    g.GroupGender = "2";
    g.Camp = "C1";
    g.BreedCode = "BON";
    g.AutoPrefix = "AB";
    g.AutoStartNumber = 7;
    g.PriceSplit = "2";
    for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                       &g.PrefixPer, &g.NumberPer})
      *flag = 1;
    return g;
  }
  static PurchaseAnimalEntry entry(ULONG number, const char* mass, const char* price = "0",
                                   const char* addCosts = "0") {
    PurchaseAnimalEntry e;
    e.prefix = "AB";
    e.number = number;
    e.mass = num(mass);
    e.price = num(price);
    e.addCosts = num(addCosts);
    e.sex = "1";
    e.camp = "C2";
    e.breed = "AFR";
    return e;
  }

  // An animal as its per-animal form shows it in an edit of its group, taken back unchanged.
  static PurchaseAnimalEntry shownEntry(const FLA01& a) {
    PurchaseAnimalEntry e;
    e.prefix = a.NumberPrefix.str();
    e.number = a.AnimalNumber;
    e.mass = a.PurchaseMass.value();
    e.price = a.PurchasePrice.value();
    e.addCosts = a.AnimalOtherCosts.value();
    e.sex = a.Sex.str();
    e.camp = a.CampCode.str();
    e.breed = a.Breedcode.str();
    return e;
  }

  Session* s = &session;
};

} // namespace

TEST_F(PurchasesTest, AnimalCodesAndTheProposedStartNumber) {
  EXPECT_EQ(purchaseAnimalCode("AB", 7), "AB00007");
  EXPECT_EQ(purchaseAnimalCode("AB ", 12345), "AB12345");
  EXPECT_EQ(purchaseAnimalCode("", 42), "00042");

  struct Case {
    std::vector<const char*> codes;
    const char* prefix;
    USHORT proposed;
  };
  const Case cases[] = {
      {{"AB00012", "ABC0003", "AA00090"}, "AB", 13}, // a letter after the prefix is another prefix
      {{"XY00004"}, "AB", 1},                        // no animal with the prefix
      {{"00005", "X0009"}, "", 6},                   // a blank prefix takes codes without letters
      {{"AB00003", "AB00041", "C00099"}, "AB", 42},  // the last in code order counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    auto& a = s->access<FLA01>();
    ASSERT_EQ(a.open(), Level::Benign);
    ASSERT_TRUE(static_cast<bool>(a.table().removeAll()));
    for (const char* code : c.codes) {
      a.record.clear();
      a.record.AnimalCode = code;
      ASSERT_EQ(a.insert(), Level::Benign);
    }
    a.close();
    EXPECT_EQ(proposeStartNumber(*s, c.prefix), c.proposed);
  }
}

TEST_F(PurchasesTest, SharesAddUpExactlyToTheTotal) {
  struct Case {
    const char* total;
    std::vector<Number> weights;
    std::vector<std::string> shares;
  };
  const Case cases[] = {
      {"100", {1, 1, 1}, {"33.34", "33.33", "33.33"}},
      {"8800", {300, 500}, {"3300.00", "5500.00"}},
      {"1000", {1, 1, 1, 1, 1, 1}, {"166.67", "166.67", "166.67", "166.67", "166.66", "166.66"}},
      {"10", {0, 0}, {"5.00", "5.00"}}, // no weight at all: equal shares
      {"0.05", {2, 1}, {"0.03", "0.02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    std::vector<Number> shares = splitAmount(num(c.total), c.weights);
    EXPECT_EQ(texts(shares), c.shares);
    Number sum;
    for (const Number& x : shares)
      sum += x;
    EXPECT_EQ(sum, num(c.total));
  }
  EXPECT_TRUE(splitAmount(num("5"), {}).empty());
}

// Additional costs of less than a cent an animal (1.00 over 300 animals, by mass): each animal's
// share of them, in its price and in its other costs, is its own within a cent and none below 0,
// and the shares add up to the group's; the figures that read the shares back (the animals as an
// edit shows them, the purchase shares) agree with what was posted, and the shown animals posted
// again keep their prices. Handed to the last animal, the remainder made its share 1.00.
TEST_F(PurchasesTest, CostsOfLessThanACentAnAnimalAreEachAnimalsOwnShare) {
  const int n = 300;
  FLB10 g = group(1, n);
  g.MassPer = 0; // each animal its own mass
  g.PriceSplit = "1";
  g.PurchasePrice = num("300000");
  g.AddCosts = num("1.00");
  std::vector<PurchaseAnimalEntry> entries;
  for (int i = 0; i < n; ++i)
    entries.push_back(entry(static_cast<ULONG>(i + 1), std::to_string(250 + i * 37 % 100).c_str()));
  PurchaseResult r = postPurchase(*s, {g, true, entries});
  ASSERT_TRUE(r.posting) << r.posting.message;
  EXPECT_EQ(r.debit, num("300001.00"));
  std::map<std::string, Number> masses;
  Number herdMass;
  for (const PostedAnimal& p : r.animals) {
    masses[p.code] = p.mass;
    herdMass += p.mass;
  }

  const Number cent = num("0.01");
  // A share within a cent of `amount`'s exact share by mass, and not below 0.
  auto expectShare = [&](const Number& share, const char* amount, const std::string& code) {
    EXPECT_LT((share - num(amount) * masses[code] / herdMass).abs(), cent)
        << code << " " << share.toString();
    EXPECT_FALSE(share.isNegative()) << code;
  };
  std::map<std::string, FLA01> stored;
  Number prices, otherCosts;
  for (const FLA01& a : all<FLA01>()) {
    const std::string code = a.AnimalCode.str();
    expectShare(a.PurchasePrice.value(), "300001", code);
    EXPECT_LT((a.AnimalOtherCosts.value() - num("1") / Number(n)).abs(), cent) << code;
    EXPECT_FALSE(a.AnimalOtherCosts.value().isNegative()) << code;
    stored[code] = a;
    prices += a.PurchasePrice.value();
    otherCosts += a.AnimalOtherCosts.value();
  }
  ASSERT_EQ(stored.size(), masses.size());
  EXPECT_EQ(prices, num("300001"));
  EXPECT_EQ(otherCosts, num("1"));

  std::vector<FLA01> shown;
  ASSERT_TRUE(purchaseGroupAnimals(*s, 1, shown));
  ASSERT_EQ(shown.size(), masses.size());
  PurchaseShares shares(*s);
  Number inPrices, entered;
  for (const FLA01& a : shown) {
    const std::string code = a.AnimalCode.str();
    const PurchaseShare share = shares.of(stored[code]);
    expectShare(share.inPrice, "1", code);
    expectShare(a.PurchasePrice.value(), "300000", code);
    EXPECT_EQ(a.PurchasePrice.value() + share.inPrice, stored[code].PurchasePrice.value()) << code;
    // The edit shows the share its price holds as its additional costs; its other costs hold the
    // share by number, with nothing posted since.
    EXPECT_EQ(a.AnimalOtherCosts.value(), share.inPrice) << code;
    EXPECT_EQ(stored[code].AnimalOtherCosts.value(), share.inOtherCosts) << code;
    inPrices += share.inPrice;
    entered += a.PurchasePrice.value();
  }
  EXPECT_EQ(inPrices, num("1"));
  EXPECT_EQ(entered, num("300000"));

  PurchasePosting again{all<FLB10>().front(), false, {}};
  for (const FLA01& a : shown) {
    PurchaseAnimalEntry e = entry(a.AnimalNumber, "0");
    e.mass = a.PurchaseMass.value();
    e.price = a.PurchasePrice.value();
    e.addCosts = a.AnimalOtherCosts.value();
    again.animals.push_back(e);
  }
  ASSERT_TRUE(postPurchase(*s, again).posting);
  for (const FLA01& a : all<FLA01>())
    EXPECT_EQ(a.PurchasePrice, stored[a.AnimalCode.str()].PurchasePrice) << a.AnimalCode.str();
}

TEST_F(PurchasesTest, AWholeGroupMakesItsAnimalsLinesAndDocument) {
  FLB10 g = group(4, 3);
  g.GroupMass = num("1000");
  g.PurchasePrice = num("10000");
  g.AddCosts = num("100");
  PurchaseResult r = postPurchase(*s, {g, true, {}});
  ASSERT_TRUE(r.posting) << r.posting.message;
  EXPECT_EQ(r.documentNumber, 1u);
  EXPECT_EQ(r.debit, num("10100"));

  struct Expect {
    const char* code;
    ULONG number;
    const char *mass, *price, *other;
  };
  const Expect expected[] = {{"AB00007", 7, "333.34", "3366.67", "33.34"},
                             {"AB00008", 8, "333.33", "3366.67", "33.33"},
                             {"AB00009", 9, "333.33", "3366.66", "33.33"}};
  std::vector<FLT10> lines = all<FLT10>();
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Expect& e = expected[i];
    SCOPED_TRACE(e.code);
    FLA01 a = animal(e.code);
    EXPECT_EQ(a.NumberPrefix.str(), "AB");
    EXPECT_EQ(a.AnimalNumber, e.number);
    EXPECT_EQ(a.PurchaseMass.toString(), e.mass);
    EXPECT_EQ(a.LastMass.toString(), e.mass);
    EXPECT_EQ(a.PurchasePrice.toString(), e.price);
    EXPECT_EQ(a.AnimalOtherCosts.toString(), e.other);
    EXPECT_EQ(a.Sex.str(), "2");
    EXPECT_EQ(a.CampCode.str(), "C1");
    EXPECT_EQ(a.Breedcode.str(), "BON");
    EXPECT_EQ(a.SaleSiteCode.str(), "SITE1");
    EXPECT_EQ(a.PurchaseGroup, 4u);
    EXPECT_EQ(a.Status, kInHerd);
    for (LONG date : {a.PurchaseDate, a.LastMassDate, a.LastInterestDate})
      EXPECT_EQ(date, g.PurchaseDate);

    const FLT10& l = lines[i];
    EXPECT_EQ(l.AnimalCode.str(), e.code);
    EXPECT_EQ(l.DocumentNumber, 1u);
    EXPECT_EQ(l.TrCode, kTrPurchase);
    EXPECT_EQ(l.Date, g.PurchaseDate);
    EXPECT_EQ(l.CampCode.str(), "C1");
    EXPECT_EQ(l.Debit.toString(), e.price);
    EXPECT_EQ(l.Weight.toString(), e.mass);
    EXPECT_EQ(l.AccountCode.str(), "P100");
  }

  std::vector<FLT01> docs = all<FLT01>();
  ASSERT_EQ(docs.size(), 1u);
  const FLT01& d = docs[0];
  EXPECT_EQ(d.TrCode, kTrPurchase);
  EXPECT_EQ(d.TrDate, g.PurchaseDate);
  EXPECT_EQ(d.Description.str(), "Purchase :BY1-SITE1(4)");
  EXPECT_EQ(d.TrDebit.toString(), "10100.00");
  EXPECT_EQ(d.AccCode.str(), "P100");
  EXPECT_EQ(d.MonthDesc.str(), "2024-05");
  EXPECT_EQ(d.LookUpdate.str(), "20240517");
  EXPECT_EQ(d.PurchaseGroup, 4u);
  EXPECT_EQ(d.NumberAnimals, 3);
  EXPECT_EQ(d.CostPerAnimal.toString(), "3366.67");
  EXPECT_EQ(d.TotalMass, 1000u);
  EXPECT_EQ(d.TrNumber, 0u); // purchases have no running number

  std::vector<FLB10> groups = all<FLB10>();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].DocumentNumber, 1u);
  EXPECT_EQ(s->buffer<FLB10>().PurchaseGroup, 4u); // the stored group is left for the browse
  EXPECT_EQ(all<FLM01>().size(), 1u);
}

TEST_F(PurchasesTest, PricesPerAnimalFollowTheSplit) {
  struct Case {
    const char* name;
    BYTE massPer, pricePer, addCostPer;
    const char* split;
    const char *groupPrice, *groupAddCosts;
    std::vector<PurchaseAnimalEntry> animals;
    std::vector<std::string> prices, others;
    const char* debit;
    const char* groupMass;
  };
  const Case cases[] = {
      {"group price by mass, group additional costs",
       0,
       1,
       1,
       "1",
       "8000",
       "800",
       {entry(1, "300"), entry(2, "500")},
       {"3300.00", "5500.00"},
       {"400.00", "400.00"},
       "8800.00",
       "800.00"},
      // The purchase price holds the share of the additional costs by mass (160.00, 200.00,
      // 240.00); the other costs hold an even share of them too, as they always have.
      {"group price and costs by mass over three animals",
       0,
       1,
       1,
       "1",
       "30000",
       "600",
       {entry(1, "200"), entry(2, "250"), entry(3, "300")},
       {"8160.00", "10200.00", "12240.00"},
       {"200.00", "200.00", "200.00"},
       "30600.00",
       "750.00"},
      {"own prices and own additional costs by number",
       1,
       0,
       0,
       "2",
       "0",
       "0",
       {entry(1, "0", "1000", "50"), entry(2, "0", "1200", "60")},
       {"1050.00", "1260.00"},
       {"50.00", "60.00"},
       "2310.00",
       "600.00"},
      {"group price by mass with a remainder",
       0,
       1,
       1,
       "1",
       "1000",
       "0",
       {entry(1, "100"), entry(2, "100"), entry(3, "100")},
       {"333.34", "333.33", "333.33"},
       {"0.00", "0.00", "0.00"},
       "1000.00",
       "300.00"},
      {"group price by number, own additional costs",
       0,
       1,
       0,
       "2",
       "100",
       "0",
       {entry(1, "250", "0", "1"), entry(2, "260", "0", "2"), entry(3, "270", "0", "3")},
       {"34.34", "35.33", "36.33"},
       {"1.00", "2.00", "3.00"},
       "106.00",
       "780.00"},
      {"group price by mass, own additional costs",
       0,
       1,
       0,
       "1",
       "900",
       "0",
       {entry(1, "100", "0", "10"), entry(2, "200", "0", "20")},
       {"310.00", "620.00"},
       {"10.00", "20.00"},
       "930.00",
       "300.00"},
  };
  ULONG number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FLB10 g = group(number, static_cast<LONG>(c.animals.size()));
    g.MassPer = c.massPer;
    g.PricePer = c.pricePer;
    g.AddCostPer = c.addCostPer;
    g.SexPer = 0; // the animals' own sex
    g.PriceSplit = c.split;
    g.GroupMass = num("600");
    g.PurchasePrice = num(c.groupPrice);
    g.AddCosts = num(c.groupAddCosts);
    std::vector<PurchaseAnimalEntry> animals = c.animals;
    for (PurchaseAnimalEntry& e : animals)
      e.prefix = "G" + std::to_string(number);
    PurchaseResult r = postPurchase(*s, {g, true, animals});
    ASSERT_TRUE(r.posting) << r.posting.message;
    ASSERT_EQ(r.animals.size(), c.prices.size());
    std::vector<std::string> prices, others;
    Number sum;
    for (const PostedAnimal& p : r.animals) {
      FLA01 a = animal(p.code);
      prices.push_back(a.PurchasePrice.toString());
      others.push_back(a.AnimalOtherCosts.toString());
      sum += a.PurchasePrice.value();
      EXPECT_EQ(a.Sex.str(), "1");
      EXPECT_EQ(a.CampCode.str(), "C1"); // the group's camp: its flag is 1
    }
    EXPECT_EQ(prices, c.prices);
    EXPECT_EQ(others, c.others);
    EXPECT_EQ(r.debit, num(c.debit));
    EXPECT_EQ(sum, num(c.debit)); // the animals carry the whole document
    EXPECT_EQ(r.group.GroupMass.toString(), c.groupMass);
    ++number;
  }
}

TEST_F(PurchasesTest, EditingAGroupRewritesItsAnimalsLinesAndDocument) {
  FLB10 g = group(1, 2);
  g.GroupMass = num("600");
  g.PurchasePrice = num("2000");
  ASSERT_TRUE(postPurchase(*s, {g, true, {}}).posting);
  // Life after the purchase: a weighing and a later mass, a feeding, an additional debit and
  // interest.
  FLT10 w;
  w.clear();
  w.AnimalCode = "AB00007";
  w.Date = dateFromYmd(2024, 6, 1);
  w.TrCode = kTrWeighing;
  w.Weight = num("360");
  add(w);
  struct Later {
    ULONG document;
    BYTE code;
    const char* debit;
  };
  for (const Later& l : {Later{2, kTrFeeding, "12.50"}, Later{3, kTrAdditionalDebit, "20.00"},
                         Later{4, kTrInterest, "5.00"}}) {
    FLT01 d;
    d.clear();
    d.DocumentNumber = l.document;
    d.TrCode = l.code;
    d.TrDate = w.Date;
    d.TrDebit = num(l.debit);
    add(d);
    FLT10 line = w;
    line.TrCode = l.code;
    line.DocumentNumber = l.document;
    line.Debit = num(l.debit);
    add(line);
  }
  {
    auto& a = s->access<FLA01>();
    ASSERT_EQ(a.open(), Level::Benign);
    a.record.clear();
    a.record.AnimalCode = "AB00007";
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.LastMass = num("360");
    a.record.LastMassDate = w.Date;
    a.record.AnimalFeedCosts = num("12.50");
    a.record.AnimalOtherCosts += num("20.00");
    a.record.AnimalInterest = num("5.00");
    a.record.LastInterestDate = w.Date;
    ASSERT_EQ(a.update(), Level::Benign);
    a.close();
  }

  FLB10 stored = all<FLB10>().front();
  stored.PurchasePrice = num("2400");
  stored.GroupMass = num("700");
  stored.Camp = "C9";
  PurchaseResult r = postPurchase(*s, {stored, false, {}});
  ASSERT_TRUE(r.posting) << r.posting.message;
  EXPECT_EQ(r.documentNumber, 1u); // the group keeps its document

  FLA01 a = animal("AB00007");
  EXPECT_EQ(a.PurchasePrice.toString(), "1200.00");
  EXPECT_EQ(a.PurchaseMass.toString(), "350.00");
  // Weighed since its purchase: the weighing stays its last mass.
  EXPECT_EQ(a.LastMass.toString(), "360.00");
  EXPECT_EQ(a.LastMassDate, w.Date);
  // Never weighed: its last mass is the purchase's again.
  EXPECT_EQ(animal("AB00008").LastMass.toString(), "350.00");
  EXPECT_EQ(animal("AB00008").LastMassDate, g.PurchaseDate);
  // Interest was charged up to its last interest line: not again from the purchase.
  EXPECT_EQ(a.LastInterestDate, w.Date);
  EXPECT_EQ(animal("AB00008").LastInterestDate, g.PurchaseDate);
  EXPECT_EQ(a.CampCode.str(), "C9");
  EXPECT_EQ(a.AnimalFeedCosts.toString(), "12.50"); // other totals stay
  // The purchase's other costs are rewritten, the additional debit booked since stays.
  EXPECT_EQ(a.AnimalOtherCosts.toString(), "20.00");
  std::vector<FLT10> lines = all<FLT10>();
  ASSERT_EQ(lines.size(), 6u); // rewritten, not added
  int purchaseLines = 0;
  for (const FLT10& l : lines) {
    if (l.TrCode != kTrPurchase) {
      EXPECT_EQ(l.Weight.toString(), "360.00");
      continue;
    }
    ++purchaseLines;
    EXPECT_EQ(l.Debit.toString(), "1200.00");
    EXPECT_EQ(l.CampCode.str(), "C9");
  }
  EXPECT_EQ(purchaseLines, 2);
  std::vector<FLT01> docs = all<FLT01>();
  ASSERT_EQ(docs.size(), 4u);
  EXPECT_EQ(docs[0].TrDebit.toString(), "2400.00");
  EXPECT_EQ(docs[0].TotalMass, 700u);
  ASSERT_EQ(all<FLB10>().size(), 1u);
  EXPECT_EQ(all<FLB10>().front().PurchasePrice.toString(), "2400.00");
}

// Another user posts on a group's animals while the group's edit form is open: what that user
// posted stays when the edit is posted. The form reads the animals when it opens; another session
// then books an additional debit on them and weighs one of them; then the edit is posted with the
// values the form showed, the camp changed.
TEST_F(PurchasesTest, EditingAGroupKeepsWhatAnotherUserPostedMeanwhile) {
  FLB10 g = group(1, 2);
  g.MassPer = 0;
  g.AddCostPer = 0;
  g.PurchasePrice = num("2000");
  ASSERT_TRUE(postPurchase(*s, {g, true, {entry(7, "300", "0", "50"), entry(8, "400", "0", "60")}})
                  .posting);
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  auto debitBoth = [&other](const char* amount) {
    AdditionalInput in;
    in.splitOption = kSplitByNumber;
    in.trCode = kTrAdditionalDebit;
    in.date = dateFromYmd(2024, 6, 1);
    in.description = "Dipping";
    in.accountCode = "P100";
    in.debit = num(amount);
    ASSERT_TRUE(postAdditional(other, in, nullptr).posting);
  };
  debitBoth("40.00"); // before the form opens

  std::vector<FLA01> shown;
  ASSERT_TRUE(purchaseGroupAnimals(*s, 1, shown));
  ASSERT_EQ(shown.size(), 2u);
  // The form shows the purchase's additional costs, without the debit booked since.
  EXPECT_EQ(shown[0].AnimalOtherCosts.toString(), "50.00");
  EXPECT_EQ(shown[1].AnimalOtherCosts.toString(), "60.00");

  debitBoth("60.00");
  const LONG weighed = dateFromYmd(2024, 6, 2);
  ASSERT_EQ(postWeighingRow(other, {"AB00008", 0, weighed, num("420")}).posting.outcome,
            PostingResult::Outcome::Posted);

  PurchasePosting edit{all<FLB10>().front(), false, {}};
  edit.group.Camp = "C9";
  for (const FLA01& a : shown)
    edit.animals.push_back(shownEntry(a));
  PurchaseResult r = postPurchase(*s, edit);
  ASSERT_TRUE(r.posting) << r.posting.message;

  // Each animal: its share of the additional costs and both debits of 20 and 30.
  EXPECT_EQ(animal("AB00007").AnimalOtherCosts.toString(), "100.00");
  EXPECT_EQ(animal("AB00008").AnimalOtherCosts.toString(), "110.00");
  EXPECT_EQ(animal("AB00007").PurchasePrice.toString(), "1050.00");
  EXPECT_EQ(animal("AB00008").CampCode.str(), "C9");
  EXPECT_EQ(animal("AB00008").LastMass.toString(), "420.00");
  EXPECT_EQ(animal("AB00008").LastMassDate, weighed);
  EXPECT_EQ(animal("AB00007").LastMass.toString(), "300.00");
  EXPECT_EQ(r.group.AddCosts.toString(), "110.00");
  ptl::test::expectBooksAgree(session);
}

// An animal moved to another camp after its purchase stays where it was moved when its group is
// edited: with the group's camp or the animals' own, moved before the form read the group or by
// another user between that read and OK. Typing another camp for it is refused, naming it.
// Two computers on one data set: the first opens a purchase group's edit form, the second changes
// the group meanwhile (sells some of its animals, or saves the group with another price), then the
// first presses OK. The form's copy of the group would undo what the second stored: the edit is
// refused, saying so in the user's language, and nothing is written.
TEST_F(PurchasesTest, AnEditOfAGroupChangedSinceTheFormOpenedIsRefusedAndWritesNothing) {
  FLB10 g = group(1, 4);
  g.PurchasePrice = num("300000");
  ASSERT_TRUE(postPurchase(*s, {g, true, {}}).posting);
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  auto sellThree = [&other]() {
    auto& animals = other.access<FLA01>();
    ASSERT_EQ(animals.open(), Level::Benign);
    for (const char* code : {"AB00007", "AB00008", "AB00009"}) {
      animals.record.clear();
      animals.record.AnimalCode = code;
      ASSERT_EQ(animals.fetch(FLA01::AnimalCodeKey), Level::Benign);
      animals.record.Checked = 1;
      ASSERT_EQ(animals.update(), Level::Benign);
    }
    animals.close();
    AnimalsOutInput sale;
    sale.group.clear();
    sale.group.SalesGroup = 1;
    sale.group.OutDate = dateFromYmd(2024, 9, 1);
    sale.group.OutType = kOutSold;
    sale.group.ClientsCode = "CL1";
    sale.group.AccCode = "P100";
    sale.group.PricePer = 1;
    sale.group.PriceSplit = 2;
    sale.group.SalesIncome = num("360000");
    ASSERT_EQ(postAnimalsOut(other, sale).bookedOut, 3);
    ASSERT_TRUE(RESETCOUNTERS(other)); // as the sale's form does when it closes
  };
  auto savePrice = [](Session& on, const FLB10& opened, const char* price) {
    PurchasePosting edit{opened, false, {}, opened};
    edit.group.PurchasePrice = num(price);
    return postPurchase(on, edit);
  };
  const std::string english = "This record was changed by another window or user since it was "
                              "read, so your changes were not saved.|Open the form again and make "
                              "your changes again.";
  const std::string afrikaans = "Hierdie rekord is deur 'n ander venster of gebruiker verander "
                                "nadat dit gelees is, dus is u veranderinge nie gestoor nie.|Maak "
                                "die vorm weer oop en maak u veranderinge weer.";

  // Both open the group; the second saves R320,000, then the first R310,000.
  const FLB10 opened = all<FLB10>().front();
  ASSERT_TRUE(savePrice(other, opened, "320000").posting);
  PurchaseResult refused = savePrice(*s, opened, "310000");
  EXPECT_EQ(refused.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(refused.posting.message, english);
  tellUserLanguage(kAfrikaans);
  refused = savePrice(*s, opened, "310000");
  tellUserLanguage(kEnglish);
  EXPECT_EQ(refused.posting.message, afrikaans);
  EXPECT_EQ(all<FLB10>().front().PurchasePrice.toString(), "320000.00");
  EXPECT_EQ(all<FLT01>().front().TrDebit.toString(), "320000.00");
  EXPECT_EQ(animal("AB00007").PurchasePrice.toString(), "80000.00");

  // The first opens the group again; the second sells three of its animals; the first saves.
  const FLB10 reopened = all<FLB10>().front();
  sellThree();
  const std::vector<FLT10> linesSold = all<FLT10>();
  const FLB10 groupSold = all<FLB10>().front();
  ASSERT_EQ(groupSold.AnimOutCount, 3);
  refused = savePrice(*s, reopened, "310000");
  EXPECT_EQ(refused.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(refused.posting.message, english);
  const FLB10 after = all<FLB10>().front();
  EXPECT_EQ(after.AnimOutCount, 3) << "the list keeps Edit and Delete off";
  EXPECT_EQ(after.PurchasePrice.toString(), "320000.00");
  EXPECT_EQ(animal("AB00007").PurchasePrice.toString(), "80000.00");
  const std::vector<FLT10> linesAfter = all<FLT10>();
  ASSERT_EQ(linesAfter.size(), linesSold.size());
  for (std::size_t i = 0; i < linesAfter.size(); ++i)
    EXPECT_TRUE(sameFields(FLT10::desc(), &linesAfter[i], &linesSold[i])) << i;
  ptl::test::expectBooksAgree(session);
}

// The posting itself refuses what the list would not offer, whoever calls it, and never writes
// the group's count of animals out or its mark from what the form holds: they are the recount's
// and the tagging's.
TEST_F(PurchasesTest, AGroupWithAnimalsOutCannotBeChangedAndItsCountersStayAsStored) {
  FLB10 first = group(1, 2), second = group(2, 2);
  first.PurchasePrice = second.PurchasePrice = num("2400");
  second.AutoStartNumber = 20;
  ASSERT_TRUE(postPurchase(*s, {first, true, {}}).posting);
  ASSERT_TRUE(postPurchase(*s, {second, true, {}}).posting);

  // A form's copy with another count and mark: both stay as stored.
  FLB10 edit = all<FLB10>().front();
  edit.PurchasePrice = num("2600");
  edit.AnimOutCount = 2;
  edit.Mark = 1;
  ASSERT_TRUE(postPurchase(*s, {edit, false, {}}).posting);
  EXPECT_EQ(all<FLB10>().front().PurchasePrice.toString(), "2600.00");
  EXPECT_EQ(all<FLB10>().front().AnimOutCount, 0);
  EXPECT_EQ(all<FLB10>().front().Mark, 0);

  // An animal of group 2 out of the herd, its count caught up or not yet: no edit of group 2.
  {
    auto& animals = s->access<FLA01>();
    ASSERT_EQ(animals.open(), Level::Benign);
    animals.record.clear();
    animals.record.AnimalCode = "AB00021";
    ASSERT_EQ(animals.fetch(FLA01::AnimalCodeKey), Level::Benign);
    ASSERT_EQ(animals.record.PurchaseGroup, 2u);
    animals.record.Status = kOutOfHerd;
    ASSERT_EQ(animals.update(), Level::Benign);
    animals.close();
  }
  for (bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "counted" : "not counted yet");
    if (counted) {
      ASSERT_TRUE(RESETCOUNTERS(*s));
    }
    FLB10 changed = all<FLB10>().back();
    ASSERT_EQ(changed.AnimOutCount, counted ? 1 : 0);
    const std::vector<FLT10> lines = all<FLT10>();
    changed.PurchasePrice = num("9999");
    changed.AnimOutCount = 0;
    const PurchaseResult r = postPurchase(*s, {changed, false, {}});
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.posting.message, "Animals of purchase group 2 have left the herd: the purchase "
                                 "can no longer be changed.");
    EXPECT_EQ(all<FLB10>().back().PurchasePrice.toString(), "2400.00");
    EXPECT_EQ(all<FLB10>().back().AnimOutCount, counted ? 1 : 0);
    const std::vector<FLT10> after = all<FLT10>();
    ASSERT_EQ(after.size(), lines.size());
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(sameFields(FLT10::desc(), &after[i], &lines[i])) << i;
  }
  tellUserLanguage(kAfrikaans);
  const PurchaseResult inAfrikaans = postPurchase(*s, {all<FLB10>().back(), false, {}});
  tellUserLanguage(kEnglish);
  EXPECT_EQ(inAfrikaans.posting.message, "Diere van aankoopgroep 2 het die kudde verlaat: die "
                                         "aankoop kan nie meer verander word nie.");
}

TEST_F(PurchasesTest, EditingAGroupKeepsTheCampChangesMadeSince) {
  struct Case {
    const char* name;
    bool perAnimal;      // each animal has its own camp; else the group gives it
    bool movedMeanwhile; // moved between the form's read and its OK; else before the read
    int typedFor;        // the animal (0 or 1) whose camp is typed as C9, or -1 for none
    bool refused;
  };
  const Case cases[] = {
      {"the group's camp, nothing changed", false, false, -1, false},
      {"the group's camp, moved meanwhile", false, true, -1, false},
      {"the group's camp typed anew", false, false, 1, true},
      {"its own camp, nothing changed", true, false, -1, false},
      {"its own camp, moved meanwhile", true, true, -1, false},
      {"its own camp typed anew", true, true, 1, true},
      {"another animal's camp typed anew", true, false, 0, false},
  };
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  const LONG moved = dateFromYmd(2024, 6, 1);
  ULONG number = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ++number;
    FLB10 g = group(number, 2);
    g.AutoPrefix = std::string(1, static_cast<char>('A' + number));
    g.GroupMass = num("600");
    g.PurchasePrice = num("2000");
    std::vector<PurchaseAnimalEntry> entries;
    if (k.perAnimal) {
      g.CampPer = 0;
      for (ULONG n : {7u, 8u}) {
        PurchaseAnimalEntry e = entry(n, "300");
        e.prefix = g.AutoPrefix.str();
        e.camp = "C1";
        entries.push_back(e);
      }
    }
    ASSERT_TRUE(postPurchase(*s, {g, true, entries}).posting);
    const std::string stays = purchaseAnimalCode(g.AutoPrefix.str(), 7);
    const std::string goes = purchaseAnimalCode(g.AutoPrefix.str(), 8);
    auto move = [&] {
      ASSERT_TRUE(changeAnimalCamp(other, goes, moved, "C2").posting);
      ASSERT_EQ(animal(goes).CampCode.str(), "C2");
    };
    if (!k.movedMeanwhile)
      move();

    // What the form reads: the group, and in per-animal entry its animals.
    PurchasePosting edit{g, false, {}};
    for (const FLB10& stored : all<FLB10>())
      if (stored.PurchaseGroup == number)
        edit.group = stored;
    if (k.perAnimal) {
      std::vector<FLA01> shown;
      ASSERT_TRUE(purchaseGroupAnimals(*s, number, shown));
      ASSERT_EQ(shown.size(), 2u);
      for (const FLA01& a : shown) {
        EXPECT_EQ(a.CampCode.str(), "C1") << "the camp it was bought into";
        edit.animals.push_back(shownEntry(a));
      }
    }
    if (k.movedMeanwhile)
      move();
    if (k.typedFor >= 0) {
      if (k.perAnimal)
        edit.animals[static_cast<std::size_t>(k.typedFor)].camp = "C9";
      else
        edit.group.Camp = "C9";
    }
    edit.group.PurchasePrice = num("2400");
    const PurchaseResult r = postPurchase(*s, edit);

    if (k.refused) {
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_NE(r.posting.message.find("Animal " + goes), std::string::npos) << r.posting.message;
      EXPECT_NE(r.posting.message.find("Use a camp change"), std::string::npos)
          << r.posting.message;
    } else {
      ASSERT_TRUE(r.posting) << r.posting.message;
    }
    const bool typedStays = k.typedFor == 0 && !k.refused;
    EXPECT_EQ(animal(stays).CampCode.str(), typedStays ? "C9" : "C1");
    EXPECT_EQ(animal(goes).CampCode.str(), "C2");
    EXPECT_EQ(animal(goes).LastCampChangeDate, moved);
    int campChanges = 0;
    for (const FLT10& l : all<FLT10>()) {
      if (l.AnimalCode.str() == goes && l.TrCode == kTrCampChange) {
        ++campChanges;
        EXPECT_EQ(l.CampCode.str(), "C2");
        EXPECT_EQ(l.CampChangedFrom.str(), "C1");
      }
      if (l.TrCode == kTrPurchase && l.AnimalCode.str() == goes) {
        EXPECT_EQ(l.CampCode.str(), "C1") << "the camp it was bought into";
      }
      if (l.TrCode == kTrPurchase && l.AnimalCode.str() == stays) {
        EXPECT_EQ(l.CampCode.str(), typedStays ? "C9" : "C1");
      }
    }
    EXPECT_EQ(campChanges, 1);
    // Refused, nothing of the edit landed.
    for (const FLB10& stored : all<FLB10>())
      if (stored.PurchaseGroup == number) {
        EXPECT_EQ(stored.PurchasePrice.toString(), k.refused ? "2000.00" : "2400.00");
      }
  }
  ptl::test::expectBooksAgree(session);
}

TEST_F(PurchasesTest, ARefusedOrFailedPostingWritesNothing) {
  struct Case {
    const char* name;
    FLB10 group;
    std::vector<PurchaseAnimalEntry> animals;
    const char* refusal; // the start of the text
    bool failed;         // a failed write, shown as the stop message; else a refusal
  };
  FLB10 taken = group(2, 3); // its second code, AB00008, is on file
  FLB10 heavy = group(3, 1);
  heavy.GroupMass = num("250000"); // too heavy for an animal's mass
  FLB10 none = group(6, 0);
  none.PurchasePrice = num("100");
  FLB10 twice = group(4, 2);
  twice.NumberPer = 0;
  FLB10 undated = group(6, 6); // every figure filled, the date left empty
  undated.PurchaseDate = 0;
  const Case cases[] = {
      // Its animals, document and month would carry no date.
      {"no purchase date", undated, {}, "Purchase date: type a date.", false},
      {"a code already on file", taken, {}, "That number already exists! AB00008", false},
      // Refused naming the field and what it takes, not failed as a write.
      {"a value that does not fit", heavy, {}, "Mass: 250000 kg for 1 animal is more than", false},
      // Its price would be booked on no animal.
      {"no animal", none, {}, "A purchase group needs at least one animal", false},
      {"the same number twice",
       twice,
       {entry(5, "1"), entry(5, "1")},
       "You already entered that number",
       false},
  };
  FLA01 existing;
  existing.clear();
  existing.AnimalCode = "AB00008";
  add(existing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.shown.clear();
    PurchaseResult r = postPurchase(*s, {c.group, true, c.animals});
    EXPECT_EQ(r.posting.outcome,
              c.failed ? PostingResult::Outcome::Failed : PostingResult::Outcome::Refused);
    EXPECT_EQ(r.posting.message.rfind(c.refusal, 0), 0u) << r.posting.message;
    EXPECT_EQ(all<FLA01>().size(), 1u);
    EXPECT_TRUE(all<FLT10>().empty());
    EXPECT_TRUE(all<FLT01>().empty());
    EXPECT_TRUE(all<FLB10>().empty());
    EXPECT_TRUE(port.shown.empty()) << port.shown[0].text;
    showPostingResult(s->userPort(), r.posting); // as the window does
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].kind, c.failed ? "stop" : "message");
  }
}

TEST_F(PurchasesTest, DeletingAGroupNeedsAnimalsWithOnlyTheirPurchase) {
  struct Case {
    const char* name;
    bool weighing;   // an animal has a weighing line besides its purchase
    bool emptyGroup; // the group's document has no lines
    bool refused;    // the store refuses to delete the group's record
    PostingResult::Outcome outcome;
    const char* message; // what the window shows
    std::size_t animalsLeft, linesLeft, docsLeft, groupsLeft;
  };
  const Case cases[] = {
      {"only purchase lines", false, false, false, PostingResult::Outcome::Posted, "", 1, 1, 1, 1},
      {"a weighing on an animal", true, false, false, PostingResult::Outcome::Refused,
       "Transactions on animal AB00008 ! Can not delete.", 3, 4, 2, 2},
      {"no lines", false, true, false, PostingResult::Outcome::Refused, "", 1, 1, 2, 2},
      {"the store refuses", false, false, true, PostingResult::Outcome::Failed, "disk full", 3, 3,
       2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto* f : {static_cast<FileManager*>(&s->access<FLA01>()),
                    static_cast<FileManager*>(&s->access<FLT10>()),
                    static_cast<FileManager*>(&s->access<FLT01>()),
                    static_cast<FileManager*>(&s->access<FLB10>())}) {
      ASSERT_EQ(f->open(), Level::Benign);
      ASSERT_TRUE(static_cast<bool>(f->table().removeAll()));
      f->close();
    }
    // Another group that must survive every delete.
    FLB10 keep = group(9, 1);
    keep.AutoPrefix = "K";
    keep.GroupMass = num("100");
    keep.PurchasePrice = num("100");
    ASSERT_TRUE(postPurchase(*s, {keep, true, {}}).posting);
    FLB10 g = group(5, c.emptyGroup ? 0 : 2);
    g.GroupMass = num("100");
    g.PurchasePrice = num("100");
    if (c.emptyGroup) {
      // Such a group cannot be posted; it is left by other means, with its empty document.
      g.PurchasePrice = Number(0);
      g.DocumentNumber = 2;
      add(g);
      FLT01 d;
      d.clear();
      d.DocumentNumber = 2;
      d.TrCode = kTrPurchase;
      d.TrDate = g.PurchaseDate;
      add(d);
    } else {
      ASSERT_TRUE(postPurchase(*s, {g, true, {}}).posting);
    }
    if (c.weighing) {
      FLT10 w;
      w.clear();
      w.AnimalCode = "AB00008";
      w.TrCode = kTrWeighing;
      add(w);
    }
    std::optional<test::FailWrites> refusing;
    if (c.refused) {
      auto& groups = s->access<FLB10>();
      ASSERT_EQ(groups.useFile(), Level::Benign);
      refusing.emplace(groups.table(), test::Write::Delete);
    }
    PurchaseDeleteResult r = deletePurchaseGroup(*s, 5);
    refusing.reset();
    EXPECT_EQ(r.posting.outcome, c.outcome);
    EXPECT_EQ(r.posting.message, c.message);
    EXPECT_EQ(r.animal, c.weighing ? "AB00008" : "");
    if (c.weighing) {
      // The refusal in the user's language, refused again as it was.
      tellUserLanguage(kAfrikaans);
      const PurchaseDeleteResult af = deletePurchaseGroup(*s, 5);
      tellUserLanguage(kEnglish);
      EXPECT_EQ(af.posting.message, "Transaksies op dier AB00008! Kan nie skrap nie.");
    }
    EXPECT_EQ(all<FLA01>().size(), c.animalsLeft);
    EXPECT_EQ(all<FLT10>().size(), c.linesLeft);
    EXPECT_EQ(all<FLT01>().size(), c.docsLeft);
    EXPECT_EQ(all<FLB10>().size(), c.groupsLeft);
  }
}

// A purchase below zero used to be posted: a group mass of -250 gave its animals masses of
// -0.08 kg, and a price of -1000 made the purchase a profit. Every amount the purchase takes, the
// group's or an animal's own, is refused below 0 with a message that names the field (and the
// animal), in the user's language, and nothing is written.
TEST_F(PurchasesTest, AnAmountBelowZeroIsRefusedNamingItsFieldAndNothingIsPosted) {
  struct Case {
    BYTE massPer, pricePer, addCostPer; // 1: the group gives it, 0: each animal its own
    const char *groupMass, *groupPrice, *groupCosts;
    const char *mass, *price, *costs; // the second animal's own
    const char *english, *afrikaans;
  };
  const Case cases[] = {
      {1, 1, 1, "-250", "3000", "0", "0", "0", "0", "Mass: -250 cannot be below 0.",
       "Massa: -250 kan nie onder 0 wees nie."},
      {1, 1, 1, "250", "-1000", "0", "0", "0", "0", "Price: -1000 cannot be below 0.",
       "Prys: -1000 kan nie onder 0 wees nie."},
      {1, 1, 1, "250", "3000", "-40.5", "0", "0", "0", "Additional costs: -40.5 cannot be below 0.",
       "Addisionele koste: -40.5 kan nie onder 0 wees nie."},
      {0, 1, 1, "0", "3000", "0", "-300", "0", "0",
       "Mass of animal AB00008: -300 cannot be below 0.",
       "Massa van dier AB00008: -300 kan nie onder 0 wees nie."},
      {1, 0, 1, "600", "0", "0", "0", "-1000", "0",
       "Price of animal AB00008: -1000 cannot be below 0.",
       "Prys van dier AB00008: -1000 kan nie onder 0 wees nie."},
      {1, 0, 0, "600", "0", "0", "0", "900", "-0.01",
       "Additional costs of animal AB00008: -0.01 cannot be below 0.",
       "Addisionele koste van dier AB00008: -0.01 kan nie onder 0 wees nie."},
  };
  for (const Case& c : cases) {
    for (SHORT language : {1, 2}) {
      SCOPED_TRACE(c.english);
      tellUserLanguage(language);
      FLB10 g = group(1, 2);
      g.MassPer = c.massPer;
      g.PricePer = c.pricePer;
      g.AddCostPer = c.addCostPer;
      g.GroupMass = num(c.groupMass);
      g.PurchasePrice = num(c.groupPrice);
      g.AddCosts = num(c.groupCosts);
      std::vector<PurchaseAnimalEntry> animals;
      if (!wholeGroupEntry(g))
        animals = {entry(7, "310", "1000", "20"), entry(8, c.mass, c.price, c.costs)};
      const PurchaseResult r = postPurchase(*s, {g, true, animals});
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message, language == 2 ? c.afrikaans : c.english);
      EXPECT_TRUE(all<FLA01>().empty());
      EXPECT_TRUE(all<FLT10>().empty());
      EXPECT_TRUE(all<FLT01>().empty());
      EXPECT_TRUE(all<FLB10>().empty());
    }
  }
  tellUserLanguage(1);

  // What an animal's entry holds of an amount its group gives is not posted, and is not looked at.
  FLB10 g = group(1, 2);
  g.SexPer = 0;
  g.GroupMass = num("600");
  g.PurchasePrice = num("3000");
  const PurchaseResult r =
      postPurchase(*s, {g, true, {entry(7, "-1", "-5", "-1"), entry(8, "-1", "-5", "-1")}});
  ASSERT_TRUE(r.posting) << r.posting.message;
  EXPECT_EQ(animal("AB00008").PurchaseMass, num("300"));
  EXPECT_EQ(animal("AB00008").PurchasePrice, num("1500"));
}

// A group's mass whose share is more than an animal's mass holds ended the program as the animal's
// form worked the share out. Refused before it is used, naming the field and what it takes; a
// share that fits, to the cent, is posted.
TEST_F(PurchasesTest, AMassMoreThanAnAnimalHoldsIsRefusedNamingTheField) {
  struct Case {
    BYTE massPer;
    const char *groupMass, *ownMass; // the group's, or the second animal's own
    const char *english, *afrikaans; // nullptr: posted
  };
  const Case cases[] = {
      {1, "200000.01", "0",
       "Mass: 200000.01 kg for 2 animals is more than an animal's mass holds: at most 99999.99 kg "
       "an animal.",
       "Massa: 200000.01 kg vir 2 diere is meer as wat 'n dier se massa kan hou: hoogstens "
       "99999.99 kg per dier."},
      {0, "0", "150000",
       "Mass of animal AB00008: 150000 kg is more than an animal's mass holds: at most 99999.99 "
       "kg.",
       "Massa van dier AB00008: 150000 kg is meer as wat 'n dier se massa kan hou: hoogstens "
       "99999.99 kg."},
      {1, "199999.98", "0", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    for (SHORT language : {1, 2}) {
      SCOPED_TRACE(c.groupMass);
      tellUserLanguage(language);
      FLB10 g = group(1, 2);
      g.MassPer = c.massPer;
      g.GroupMass = num(c.groupMass);
      g.PurchasePrice = num("3000");
      std::vector<PurchaseAnimalEntry> animals;
      if (!wholeGroupEntry(g))
        animals = {entry(7, "310"), entry(8, c.ownMass)};
      const PurchaseResult r = postPurchase(*s, {g, true, animals});
      if (!c.english) {
        ASSERT_TRUE(r.posting) << r.posting.message;
        EXPECT_EQ(animal("AB00008").PurchaseMass, num("99999.99"));
        break;
      }
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message, language == 2 ? c.afrikaans : c.english);
      EXPECT_TRUE(all<FLA01>().empty());
      EXPECT_TRUE(all<FLB10>().empty());
    }
  }
  tellUserLanguage(1);
}

// The posting refuses an account or camp its forms would have refused, whoever calls it: a blank
// one or one not on file, naming the field (and the animal of a camp given per animal), with
// nothing written. A code that cannot be read fails the posting as that, never as not on file.
TEST_F(PurchasesTest, ABlankOrUnknownAccountOrCampIsRefusedNamingItsField) {
  struct Case {
    const char* account;
    const char* groupCamp;  // nullptr: each animal is given its own camp
    const char* secondCamp; // the second animal's own camp
    SHORT language;
    const char* text;
  };
  const Case cases[] = {
      {"", "C1", "", 1, "Account: it cannot be blank."},
      {"NONE", "C1", "", 2, "Rekening: \"NONE\" is nie op lêer nie.|Kies een uit die lys."},
      {"P100", "", "", 1, "Camp: it cannot be blank."},
      {"P100", "C7", "", 1, "Camp: \"C7\" is not on file.|Choose one from the list."},
      {"P100", nullptr, "", 2, "Kamp van dier AB00008: dit mag nie leeg wees nie."},
      {"P100", nullptr, "C7", 1,
       "Camp of animal AB00008: \"C7\" is not on file.|Choose one from the list."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tellUserLanguage(c.language);
    FLB10 g = group(1, 2);
    g.AccCode = c.account;
    std::vector<PurchaseAnimalEntry> animals;
    if (c.groupCamp) {
      g.Camp = c.groupCamp;
    } else {
      g.CampPer = 0;
      animals = {entry(7, "310"), entry(8, "290")};
      animals[1].camp = c.secondCamp;
    }
    const PurchaseResult r = postPurchase(*s, {g, true, animals});
    tellUserLanguage(1);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(r.posting.message, c.text);
    EXPECT_TRUE(all<FLA01>().empty());
    EXPECT_TRUE(all<FLT10>().empty());
    EXPECT_TRUE(all<FLT01>().empty());
    EXPECT_TRUE(all<FLB10>().empty());
  }

  // The account's or the camps' file cannot be read: the posting fails with the store's text.
  struct Unread {
    FileManager* file;
    const char* field;
  };
  for (const Unread& u :
       {Unread{&s->access<FLA10>(), "Description"}, Unread{&s->access<FLC10>(), "CampDesc"}}) {
    SCOPED_TRACE(u.field);
    const PurchaseResult r = [&] {
      test::FieldTakenAway gone(*u.file, u.field);
      return postPurchase(*s, {group(1, 2), true, {}});
    }();
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
    EXPECT_EQ(r.posting.message.find("not on file"), std::string::npos) << r.posting.message;
    EXPECT_TRUE(all<FLA01>().empty());
    EXPECT_TRUE(all<FLB10>().empty());
  }
  ASSERT_TRUE(postPurchase(*s, {group(1, 2), true, {}}).posting);
}
