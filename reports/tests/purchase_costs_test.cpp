// A purchase's additional costs in every figure: a yard posts two purchases with additional costs,
// one split by mass and one by number, then an additional debit, a feeding, a treatment, interest
// and a sale, the way the windows post them. The animal query, its totals panel, the animal cost
// report, the animal view report and both sales analyses must each make an animal cost its share
// of the price and of the additional costs (once), its feed, veterinary costs and interest, and the
// additional debits posted since; and a group what was paid for it plus what was posted on it.

#include "masters/figures/animal_query_window.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/picture.h"
#include "reports/analyses/sales_analyses.h"
#include "reports/animals/animal_cost_report.h"
#include "reports/animals/animal_view_report.h"
#include "reports/animals/tests/figure_reports_fixture.h"
#include "reports/tests/preview_pictures.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/purchases/purchases.h"
#include "transactions/treatments/single_treatments.h"

#include <QLineEdit>
#include <QTabBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using namespace ptl;

namespace {

// What each animal cost when it was bought: its share of the group's price and of the group's
// additional costs, worked out by hand from the split rules.
struct Bought {
  const char* code;
  ULONG group;
  const char *price, *addCosts;
};
const Bought kBought[] = {
    // 30,000.00 and 600.00 by mass over 200, 250 and 300 kg.
    {"AM00001", 1, "8000.00", "160.00"},
    {"AM00002", 1, "10000.00", "200.00"},
    {"AM00003", 1, "12000.00", "240.00"},
    // 10,000.00 and 100.01 by number: the last animal takes the rounding remainder.
    {"AN00001", 2, "5000.00", "50.01"},
    {"AN00002", 2, "5000.00", "50.00"},
};

class PurchaseCostsTest : public test::FigureReportTest {
protected:
  void SetUp() override {
    FigureReportTest::SetUp();
    yard();
  }
  void TearDown() override {
    if (window)
      window->close();
    window.reset();
    // The books agree, and the figures make each group cost what was paid for it before
    // anything was posted on it since.
    test::expectBooksAgree(*session);
    FigureReportTest::TearDown();
  }

  static std::string money(const Number& n, const char* picture = "n-15.2") {
    return trimmed(formatNumber(picture, static_cast<std::int64_t>(n.scaledTo(2)), 2));
  }
  static std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, '|');)
      out.push_back(cell);
    return out;
  }
  static bool hasCell(const std::string& line, const std::string& cell) {
    const std::vector<std::string> c = cells(line);
    return std::find(c.begin(), c.end(), cell) != c.end();
  }
  // The printed line that starts with `first`, and the lines after it.
  static std::vector<std::string> from(const std::vector<std::string>& lines,
                                       const std::string& first) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (cells(lines[i]).at(0) == first)
        return {lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()};
    ADD_FAILURE() << "no line starts with " << first;
    return {""};
  }
  // The cell after `label` in the first line that has it.
  static std::string after(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& l : lines) {
      const std::vector<std::string> c = cells(l);
      auto it = std::find(c.begin(), c.end(), label);
      if (it != c.end() && it + 1 != c.end())
        return *(it + 1);
    }
    return "<no " + label + ">";
  }

  FLA01 animal(const std::string& code) {
    auto& a = session->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign) << code;
    return a.record;
  }
  void tag(const std::vector<std::string>& codes) {
    auto& a = session->access<FLA01>();
    a.set(FLA01::AnimalCodeKey);
    while (a.tryNext() == Level::Benign) {
      a.record.Checked =
          std::find(codes.begin(), codes.end(), a.record.AnimalCode.str()) != codes.end();
      ASSERT_EQ(a.update(), Level::Benign);
    }
  }

  static FLB10 group(ULONG number, LONG animals, const char* prefix) {
    FLB10 g;
    g.clear();
    g.PurchaseGroup = number;
    g.PurchaseDate = date(2024, 3, 1);
    g.NumberAnimals = animals;
    g.AccCode = "F1";
    g.GroupGender = "2";
    g.Camp = "C1";
    g.AutoPrefix = prefix;
    g.AutoStartNumber = 1;
    g.PriceSplit = "2";
    g.Mark = 1;
    for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                       &g.PrefixPer, &g.NumberPer})
      *flag = 1;
    return g;
  }

  void yard() {
    Session& s = *session;
    add<FLA10>([](FLA10& a) {
      a.AccCode = "F1";
      a.Description = "Feedlot";
    });
    add<FLC10>([](FLC10& c) { c.CampCode = "C1"; });
    add<FLF02>([&](FLF02& r) {
      r.RationCode = "R1";
      r.Description = "Grower";
      r.RationCostPerTon = num("2450.00");
    });
    add<FLV01>([&](FLV01& v) {
      v.TreatmentCode = "V1";
      v.TreatDesc = "Dip";
      v.UnitCost = num("12.50");
    });

    // The first group's masses are its animals' own, its price and costs split by mass.
    FLB10 byMass = group(1, 3, "AM");
    byMass.MassPer = 0;
    byMass.PriceSplit = "1";
    byMass.PurchasePrice = num("30000.00");
    byMass.AddCosts = num("600.00");
    PurchasePosting first{byMass, true, {}};
    for (auto [number, mass] : {std::pair{1u, "200"}, {2u, "250"}, {3u, "300"}}) {
      PurchaseAnimalEntry e;
      e.prefix = "AM";
      e.number = number;
      e.mass = num(mass);
      first.animals.push_back(e);
    }
    ASSERT_TRUE(postPurchase(s, first).posting);
    FLB10 byNumber = group(2, 2, "AN");
    byNumber.GroupMass = num("500.00");
    byNumber.PurchasePrice = num("10000.00");
    byNumber.AddCosts = num("100.01");
    ASSERT_TRUE(postPurchase(s, {byNumber, true, {}}).posting);

    FeedingInput feeding;
    feeding.startDate = date(2024, 3, 2);
    feeding.endDate = date(2024, 3, 8);
    feeding.rationCode = "R1";
    feeding.accountCode = "F1";
    feeding.feedSpec = kFeedKgPerDay;
    feeding.kgFeed = num("40");
    ASSERT_TRUE(postFeeding(s, feeding).anyAnimalPosted());

    TreatmentRow treatment;
    treatment.animalCode = "AM00001";
    treatment.date = date(2024, 3, 5);
    treatment.accountCode = "F1";
    treatment.treatmentCode = "V1";
    treatment.dosage = num("2");
    ASSERT_EQ(postTreatmentRow(s, treatment).posting.outcome, PostingResult::Outcome::Posted);

    // 10.00 of transport on every animal.
    AdditionalInput debit;
    debit.splitOption = kSplitByNumber;
    debit.trCode = kTrAdditionalDebit;
    debit.date = date(2024, 3, 9);
    debit.description = "Transport";
    debit.accountCode = "F1";
    debit.debit = num("50.00");
    ASSERT_TRUE(postAdditional(s, debit, {}).anyLineWritten());

    InterestPosting interest;
    interest.date = date(2024, 3, 10);
    interest.rate = num("12");
    interest.account = "F1";
    ASSERT_TRUE(postInterest(s, interest).posting);

    // The first group is sold.
    tag({"AM00001", "AM00002", "AM00003"});
    AnimalsOutInput sale;
    sale.group.clear();
    sale.group.SalesGroup = 1;
    sale.group.OutDate = date(2024, 3, 12);
    sale.group.OutType = kOutSold;
    sale.group.ClientsCode = "CL1";
    sale.group.AccCode = "F1";
    sale.group.PricePer = 1;
    sale.group.PriceSplit = 1;
    sale.group.SalesIncome = num("36000.00");
    ASSERT_TRUE(postAnimalsOut(s, sale).anyBookedOut());
  }

  // Each animal's total cost worked out by hand: its share of the price and of the additional
  // costs, its feed, veterinary costs and interest as posted, and the 10.00 posted since.
  struct Expected {
    Number total, income, later;
  };
  std::map<std::string, Expected> expected() {
    std::map<std::string, Expected> out;
    for (const Bought& b : kBought) {
      const FLA01 a = animal(b.code);
      Expected e;
      e.later = num("10.00");
      e.total = num(b.price) + num(b.addCosts) + a.AnimalFeedCosts.value() +
                a.AnimalVetCosts.value() + a.AnimalInterest.value() + e.later;
      e.income = a.AnimalIncome.value();
      out[b.code] = e;
    }
    return out;
  }
  // The sums over a group's animals: what was paid for them and what was posted on them since.
  Expected paidAndPosted(ULONG group) {
    Expected sum;
    const Number paid = group == 1 ? num("30600.00") : num("10100.01");
    sum.total = paid;
    for (const Bought& b : kBought)
      if (b.group == group) {
        const FLA01 a = animal(b.code);
        sum.total += a.AnimalFeedCosts.value() + a.AnimalVetCosts.value() +
                     a.AnimalInterest.value() + num("10.00");
        sum.income += a.AnimalIncome.value();
        sum.later += num("10.00");
      }
    return sum;
  }

  std::unique_ptr<AnimalQueryWindow> window;
};

} // namespace

// 30,000.00 and 600.00 of additional costs over 200, 250 and 300 kg by mass
// give prices of 8,160.00, 10,200.00 and 12,240.00, and 200.00 of the costs kept in each animal's
// other costs as well; the figures count 160.00, 200.00 and 240.00 once, in the price.
TEST_F(PurchaseCostsTest, TheSharesAreThoseThePriceHoldsAndAddUpToTheGroupsCosts) {
  PurchaseShares shares(*session);
  Number sum;
  for (const Bought& b : kBought) {
    SCOPED_TRACE(b.code);
    const FLA01 a = animal(b.code);
    const PurchaseShare share = shares.of(a);
    EXPECT_EQ(share.inPrice, num(b.addCosts));
    EXPECT_EQ(a.PurchasePrice.value(), num(b.price) + num(b.addCosts)) << "as stored";
    // What the purchase put in the other costs besides, and the debit posted since.
    EXPECT_EQ(a.AnimalOtherCosts.value(), share.inOtherCosts + num("10.00"));
    if (b.group == 1) {
      EXPECT_EQ(share.inOtherCosts, num("200.00"));
      sum += share.inPrice;
    }
  }
  EXPECT_EQ(sum, num("600.00"));
}

TEST_F(PurchaseCostsTest, TheAnimalQueryAndItsTotalsCountTheSharesOnce) {
  window = makeAnimalQueryWindow(*session);
  window->open(nullptr);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->findChild<QTabBar*>("?CurrentTab")->setCurrentIndex(1); // "All "
  RecordListModel& m = *window->model();
  ASSERT_EQ(m.rowCount(), 5);
  const int other = 5, profit = 9;
  Number total, income;
  for (const auto& [code, e] : expected()) {
    SCOPED_TRACE(code);
    int row = 0;
    while (row < m.rowCount() && m.text(row, 0) != code)
      ++row;
    ASSERT_LT(row, m.rowCount());
    EXPECT_EQ(m.text(row, other), money(e.later));
    EXPECT_EQ(m.text(row, profit), money(e.income - e.total, "n(15.2)b"));
    total += e.total;
    income += e.income;
  }
  auto panel = [&](const char* name) {
    return window->findChild<QLineEdit*>(QString("?") + name)->text().toStdString();
  };
  const Expected one = paidAndPosted(1), two = paidAndPosted(2);
  EXPECT_EQ(total, one.total + two.total);
  EXPECT_EQ(panel("LOC:TOTALPURCHASES"), "40,700.01");
  EXPECT_EQ(panel("LOC:TOTALOTHER"), "50.00");
  EXPECT_EQ(panel("LOC:TOTALCOST"), money(total, "N(15.2)b"));
  EXPECT_EQ(panel("LOC:TOTALPROFIT"), money(income - total, "n(15.2)b"));
  window->grab().save(QString::fromStdString(
      (test::artifactFolder(dir.path()) / "animal_query_purchase_costs.png").string()));

  // A purchase group's tab: what was paid for the group and posted on it since.
  session->buffer<FLB10>().PurchaseGroup = 2;
  window->findChild<QTabBar*>("?CurrentTab")->setCurrentIndex(3);
  window->readFromTop();
  EXPECT_EQ(panel("LOC:TOTALCOST"), money(two.total, "N(15.2)b"));
}

TEST_F(PurchaseCostsTest, TheAnimalCostReportCountsTheSharesOnce) {
  const std::map<std::string, Expected> e = expected();
  tag({"AN00001", "AN00002"});
  for (bool out : {true, false}) {
    SCOPED_TRACE(out ? "out animals" : "animals in the herd");
    const ULONG group = out ? 1 : 2;
    const std::vector<std::string> lines = printed(*animals::animalCostReport(out));
    for (const Bought& b : kBought) {
      if (b.group != group)
        continue;
      SCOPED_TRACE(b.code);
      const Expected& x = e.at(b.code);
      const std::vector<std::string> at = from(lines, b.code);
      // Purch, Feed, Vet, Other, Interest, Income, Days, Profit; then the mass and total cost.
      EXPECT_EQ(cells(at[0]).at(4), money(x.later));
      EXPECT_TRUE(hasCell(at[1], money(x.total))) << at[1];
      EXPECT_TRUE(hasCell(at[0], money(x.income - x.total, "N(12.2)B"))) << at[0];
    }
    const Expected sum = paidAndPosted(group);
    const std::vector<std::string> totals = from(lines, "Totals :");
    EXPECT_EQ(cells(totals[0]).at(4), money(sum.later));
    EXPECT_TRUE(hasCell(totals[1], money(sum.total))) << totals[1];
  }
}

TEST_F(PurchaseCostsTest, TheAnimalViewReportCountsTheSharesOnce) {
  const std::map<std::string, Expected> e = expected();
  for (ULONG group : {1u, 2u}) {
    SCOPED_TRACE(group);
    animals::AnimalViewChoice choice;
    if (group == 1)
      choice.salesGroup = 1; // the sold group's animals
    else
      choice.purchaseGroup = 2;
    const std::vector<std::string> lines = printed(*animals::animalViewReport(choice, "Test"));
    for (const Bought& b : kBought) {
      if (b.group != group)
        continue;
      SCOPED_TRACE(b.code);
      const Expected& x = e.at(b.code);
      const std::vector<std::string> at = from(lines, b.code);
      // Code, sex, purchase price, feed, vet, other, interest, income, days, profit, ...
      EXPECT_EQ(cells(at[0]).at(5), money(x.later));
      EXPECT_EQ(cells(at[0]).at(9), money(x.income - x.total));
    }
    const Expected sum = paidAndPosted(group);
    EXPECT_EQ(after(lines, "Total cost .:"), money(sum.total, "N(20.2)B"));
    EXPECT_EQ(after(lines, "Other cost .:"), money(sum.later, "N(20.2)B"));
    EXPECT_EQ(after(lines, "Profit/(Loss) .:"), money(sum.income - sum.total, "n(20.2)b"));
  }
}

TEST_F(PurchaseCostsTest, BothSalesAnalysesCountTheSharesOnce) {
  // Each purchase group, the veterinary costs among its other costs.
  const std::vector<std::string> groups = printed(*analyses::purchaseGroupSalesAnalysis());
  for (ULONG group : {1u, 2u}) {
    SCOPED_TRACE(group);
    const std::vector<std::string> block = from(groups, std::to_string(group));
    const Expected sum = paidAndPosted(group);
    Number vet;
    for (const Bought& b : kBought)
      if (b.group == group)
        vet += animal(b.code).AnimalVetCosts.value();
    EXPECT_EQ(after(block, "Purchase Costs :"), money(group == 1 ? num("30600") : num("10100.01")));
    EXPECT_EQ(after(block, "Other Costs :"), money(sum.later + vet));
    EXPECT_EQ(after(block, "Profit :"), money(sum.income - sum.total));
  }
  // The month the first group was sold in.
  const std::vector<std::string> months = printed(*analyses::monthlySalesAnalysis());
  const std::vector<std::string> march = from(months, "2024-03");
  const Expected sold = paidAndPosted(1);
  EXPECT_EQ(after(march, "Purchase Costs :"), money(num("30600")));
  EXPECT_EQ(after(march, "Other Costs :"), money(sold.later));
  EXPECT_EQ(after(march, "Profit :"), money(sold.income - sold.total));
}
