/*
 * Checks the key layout of the purchase-group file FLB10 and the sales-group file FLS10. It then
 * round-trips both files and checks that each group number can be stored only once in each file.
 */
#include "data/files_groups.h"
#include "data/tests/round_trip.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ptl;

namespace {

TEST(FilesGroupsTest, KeysNameTheirLabelsComponentsAndAttributes) {
  // No key counts the groups itself: group numbers come from the next-number rule.
  const test::KeyCase cases[] = {
      {FLB10::desc(), "PurchaseGroupKey", {"PurchaseGroup"}, true, true, true, false},
      {FLB10::desc(), "BuyersDateKey", {"BuyersCode", "PurchaseDate"}, false, true, false, false},
      {FLB10::desc(),
       "SaleSiteDateKey",
       {"SaleSiteCode", "PurchaseDate"},
       false,
       true,
       false,
       false},
      {FLB10::desc(), "ProcessDateKey", {"ProcessCode", "PurchaseDate"}, false, true, false, false},
      {FLB10::desc(), "AccCodeKey", {"AccCode", "PurchaseDate"}, false, true, false, false},
      {FLB10::desc(), "CampCodeKey", {"Camp"}, false, true, false, false},
      {FLS10::desc(), "SalesGroupKey", {"SalesGroup"}, true, true, true, false},
      {FLS10::desc(), "ClientsDateKey", {"ClientsCode", "OutDate"}, false, true, false, false},
      {FLS10::desc(), "OutCodeDateKey", {"OutCode", "OutDate"}, false, true, false, false},
      {FLS10::desc(), "TranspAccCodeKey", {"TranspAccCode"}, false, true, false, false},
      {FLS10::desc(), "OutdateKey", {"OutDate"}, false, true, false, false},
  };
  for (const auto& c : cases)
    test::expectKey(c);
}

// Each check writes one record of the type and reads it back; the sign check below reads the
// buffer that check leaves.
TEST(FilesGroupsTest, EveryFieldSurvivesTheStoreAndGroupNumbersAreUnique) {
  test::RoundTrip trip{"ptl-groups"};
  Session& session = trip.session();
  trip.check<FLB10>();
  trip.check<FLS10>();

  // The signed sales-group number keeps its sign.
  EXPECT_LT(session.buffer<FLS10>().SalesGroup, 0);

  auto& groups = session.access<FLB10>();
  groups.record.clear();
  groups.record.PurchaseGroup = 7;
  ASSERT_EQ(groups.insert(), Level::Benign);
  // Only the purchase date changes, so the second record still has group 7 and is refused.
  groups.record.PurchaseDate = 1;
  EXPECT_EQ(groups.tryInsert(), Level::Notify) << "a second group with the same number";
  auto& sales = session.access<FLS10>();
  sales.record.clear();
  sales.record.SalesGroup = 7;
  ASSERT_EQ(sales.insert(), Level::Benign);
  // The same sales record, inserted a second time, is refused.
  EXPECT_EQ(sales.tryInsert(), Level::Notify);
  // No insert or refusal in this test may show a message.
  EXPECT_TRUE(trip.port().shown.empty());
}

} // namespace
