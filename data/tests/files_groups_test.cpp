#include "data/files_groups.h"
#include "data/tests/round_trip.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ptl;

namespace {

struct KeyCase {
  const FileDesc& file;
  const char* key;
  std::vector<std::string> components;
  bool unique;
  bool primary;
};

TEST(FilesGroupsTest, KeysNameTheirLabelsComponentsAndAttributes) {
  const KeyCase cases[] = {
      {FLB10::desc(), "PurchaseGroupKey", {"PurchaseGroup"}, true, true},
      {FLB10::desc(), "BuyersDateKey", {"BuyersCode", "PurchaseDate"}, false, false},
      {FLB10::desc(), "SaleSiteDateKey", {"SaleSiteCode", "PurchaseDate"}, false, false},
      {FLB10::desc(), "ProcessDateKey", {"ProcessCode", "PurchaseDate"}, false, false},
      {FLB10::desc(), "AccCodeKey", {"AccCode", "PurchaseDate"}, false, false},
      {FLB10::desc(), "CampCodeKey", {"Camp"}, false, false},
      {FLS10::desc(), "SalesGroupKey", {"SalesGroup"}, true, true},
      {FLS10::desc(), "ClientsDateKey", {"ClientsCode", "OutDate"}, false, false},
      {FLS10::desc(), "OutCodeDateKey", {"OutCode", "OutDate"}, false, false},
      {FLS10::desc(), "TranspAccCodeKey", {"TranspAccCode"}, false, false},
      {FLS10::desc(), "OutdateKey", {"OutDate"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.label + " " + c.key);
    int k = c.file.keyIndex(c.key);
    ASSERT_GE(k, 0);
    const KeyDesc& key = c.file.keys[k];
    EXPECT_EQ(key.label, c.file.prefix + ":" + c.key);
    EXPECT_EQ(test::componentNames(c.file, key), c.components);
    EXPECT_EQ(key.unique, c.unique);
    EXPECT_EQ(key.primary, c.primary);
    EXPECT_TRUE(key.nocase);
    EXPECT_FALSE(key.autoInc) << "group numbers come from the next-number rule";
  }
}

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
  groups.record.PurchaseDate = 1;
  EXPECT_EQ(groups.tryInsert(), Level::Notify) << "a second group with the same number";
  auto& sales = session.access<FLS10>();
  sales.record.clear();
  sales.record.SalesGroup = 7;
  ASSERT_EQ(sales.insert(), Level::Benign);
  EXPECT_EQ(sales.tryInsert(), Level::Notify);
  EXPECT_TRUE(trip.port().shown.empty());
}

} // namespace
