// The purchase-group and sales-group lists: a line a group in group-number order and the grand
// totals once, after the last group.

#include "list_fixture.h"
#include "reports/lists/group_lists.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace ptl;
using namespace ptl::lists;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAre;

namespace {

class GroupListsTest : public test::ListTest {
protected:
  void purchase(ULONG number, int day, const char* price, const char* addCosts, LONG count,
                const char* mass, const char* buyer, const char* site) {
    add<FLB10>([&](FLB10& b) {
      b.PurchaseGroup = number;
      b.PurchaseDate = date(2024, 3, day);
      b.PurchasePrice = num(price);
      b.AddCosts = num(addCosts);
      b.NumberAnimals = count;
      b.GroupMass = num(mass);
      b.BuyersCode = buyer;
      b.SaleSiteCode = site;
    });
  }
  void sale(LONG number, int day, BYTE type, const char* income, LONG count, ULONG mass,
            const char* account, const char* client) {
    add<FLS10>([&](FLS10& s) {
      s.SalesGroup = number;
      s.OutDate = date(2024, 5, day);
      s.OutType = type;
      s.SalesIncome = num(income);
      s.NumberAnimals = count;
      s.SoldMass = mass;
      s.AccCode = account;
      s.ClientsCode = client;
    });
  }
};

} // namespace

// The totals are exact however far they outgrow the fields they add (the prices' sum is beyond
// what a price holds); a total of no additional costs prints empty; masses print whole.
TEST_F(GroupListsTest, PurchaseGroupsWithTheirGrandTotals) {
  std::unique_ptr<Report> report = purchaseGroupsList();
  EXPECT_EQ(run(*report).outcome, Outcome::NoRecords);

  buyer("B1", "First buyer");
  add<FLS01>([](FLS01& s) {
    s.SaleSiteCode = "PTA";
    s.Description = "Pretoria sales";
  });
  purchase(2, 2, "55000.5", "0", 15, "3500.6", "XX", "NONE"); // no such buyer or site
  purchase(1, 1, "60000", "0", 20, "4000.4", "B1", "PTA");

  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("1|01/03/2024|60,000.00||20|4,000|First buyer|Pretoria sales",
                          "2|02/03/2024|55,000.50||15|3,501||", "Totals|115,000.50||35|7,501"));
  const reporting::Page& page = r.doc.pages[0];
  EXPECT_THAT(header(*report, page),
              ElementsAre("List of Purchase Groups", "as at :|15/07/2024|Page|1",
                          "Pur#|Date|Price|Add Costs|Count|Mass|Buyer|Sale site"));
  EXPECT_TRUE(find(page, "Page"));
  EXPECT_TRUE(find(page, "List of Purchase Groups")->font.bold);
  EXPECT_FALSE(find(page, "Price")->font.bold);
  EXPECT_EQ(find(page, "Pur#")->font.size, 8);
}

// Over several pages the totals print once, after the last group, and no page ends with any.
TEST_F(GroupListsTest, TotalsPrintOnceAfterTheLastGroupNotPerPage) {
  const int groups = 150;
  for (int g = 1; g <= groups; ++g)
    purchase(static_cast<ULONG>(g), 1 + g % 28, "1000", "10", 2, "500", "", "");
  std::unique_ptr<Report> report = purchaseGroupsList();
  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  ASSERT_GE(r.doc.pages.size(), 3u);
  for (std::size_t p = 0; p < r.doc.pages.size(); ++p) {
    std::vector<std::string> lines = this->lines(r.doc.pages[p], report->page.area.y);
    const auto totals = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.starts_with("Totals"); });
    EXPECT_EQ(totals, p + 1 == r.doc.pages.size() ? 1 : 0) << "page " << p + 1;
  }
  std::vector<std::string> all = body(*report, r.doc);
  ASSERT_EQ(all.size(), groups + 1u);
  EXPECT_TRUE(all[groups - 1].starts_with("150|"));
  EXPECT_EQ(all[groups], "Totals|150,000.00|1,500.00|300|75,000");
}

// A negative income prints with its minus sign, in the line and in the total; the sales list
// has "Page " before its number.
TEST_F(GroupListsTest, SalesGroupsWithTheirGrandTotals) {
  std::unique_ptr<Report> report = salesGroupsList();
  EXPECT_EQ(run(*report).outcome, Outcome::NoRecords);

  add<FLA10>([](FLA10& a) {
    a.AccCode = "5000";
    a.Description = "Cattle sales";
  });
  add<FLC01>([](FLC01& c) {
    c.ClientsCode = "C1";
    c.Name = "Abattoir";
  });
  sale(3, 4, 3, "-20000", 2, 900, "5000", "C1");
  sale(1, 2, 2, "12500", 10, 4500, "5000", "C1");
  sale(2, 3, 1, "-300", 1, 0, "9999", "NONE"); // no such account or client

  Run r = run(*report);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_THAT(body(*report, r.doc),
              ElementsAre("1|02/05/2024|2|12,500.00|10|4,500|5000|Cattle sales|Abattoir",
                          "2|03/05/2024|1|-300.00|1|0|9999||",
                          "3|04/05/2024|3|-20,000.00|2|900|5000|Cattle sales|Abattoir",
                          "Totals|-7,800.00|13|5,400"));
  const reporting::Page& page = r.doc.pages[0];
  EXPECT_THAT(header(*report, page),
              ElementsAre("List of Sales Groups", "as at :|15/07/2024|Page|1",
                          "Group#|Date|Type|Income|Count|Mass|Account|Client"));
  EXPECT_TRUE(find(page, "Page "));
  EXPECT_FALSE(find(page, "Page"));
}
