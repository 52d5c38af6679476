// A yard's first day on a new data set, posting by posting as the windows post it, with the books
// checked at the end: nothing along the way may leave a record that is no posting.

#include "data/numbering.h"
#include "data/tests/data_set_test.h"
#include "transactions/out/animals_out.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/year_end/feed_upgrade_windows.h"
#include "transactions/feeding/feeding.h"
#include "transactions/year_end/old_data_upgrade_windows.h"
#include "transactions/purchases/purchases.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/weighing/weighings.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test;

namespace {

// Whatever a scenario posts, the books must still agree.
class DayOfWorkTest : public BooksChecked<DataFolderTest> {};

} // namespace

TEST_F(DayOfWorkTest, ANewDataSetsFirstDayLeavesOnlyPostings) {
  auto s = newSession();
  // Opening a data set without a recorded version runs the data upgrades, a new one too.
  CONVFEEDS(*s);
  CONVERTOLD(*s);
  EXPECT_EQ(s->GLOBALRESPONSE, RequestCompleted);

  addFeedAccount(*s, "F1", "Feed and stock");
  for (const char* camp : {"C1", "C2"}) {
    auto& c = s->access<FLC10>();
    c.record.clear();
    c.record.CampCode = camp;
    ASSERT_EQ(c.insert(), Level::Benign);
  }
  addRation(*s, "R1", "Grower", "2450.00");

  // Three animals bought as one group.
  PurchasePosting purchase;
  FLB10& g = purchase.group;
  g.clear();
  g.PurchaseGroup = GETB10NUMBER(*s);
  g.PurchaseDate = march(1);
  g.NumberAnimals = 3;
  g.AccCode = "F1";
  g.GroupMass = num("901.00");
  g.PurchasePrice = num("10000.00");
  g.AddCosts = num("100.00");
  g.GroupGender = "2";
  g.Camp = "C1";
  g.AutoPrefix = "AB";
  g.AutoStartNumber = 1;
  g.PriceSplit = "2";
  for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                     &g.PrefixPer, &g.NumberPer})
    *flag = 1;
  ASSERT_TRUE(postPurchase(*s, purchase).posting);

  // Fed for a week, one weighed, one moved.
  FeedingInput feeding;
  feeding.startDate = march(2);
  feeding.endDate = march(8);
  feeding.rationCode = "R1";
  feeding.accountCode = "F1";
  feeding.feedSpec = kFeedKgPerDay;
  feeding.kgFeed = num("31");
  ASSERT_TRUE(postFeeding(*s, feeding).anyAnimalPosted());
  WeighingRow weighing;
  weighing.animalCode = "AB00001";
  weighing.date = march(9);
  weighing.mass = num("321.50");
  ASSERT_EQ(postWeighingRow(*s, weighing).posting.outcome, PostingResult::Outcome::Posted);
  ASSERT_EQ(changeAnimalCamp(*s, "AB00002", march(9), "C2").moved, 1);

  // All three sold for one price split by mass.
  for (const char* code : {"AB00001", "AB00002", "AB00003"}) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = 1;
    ASSERT_EQ(a.update(), Level::Benign);
  }
  AnimalsOutInput sale;
  sale.group.clear();
  sale.group.SalesGroup = GETS10NUMBER(*s);
  sale.group.OutDate = march(10);
  sale.group.OutType = kOutSold;
  sale.group.ClientsCode = "CL1";
  sale.group.AccCode = "F1";
  sale.group.PricePer = 1;
  sale.group.PriceSplit = 1;
  sale.group.SalesIncome = num("14000.00");
  ASSERT_TRUE(postAnimalsOut(*s, sale).anyBookedOut());

  // The purchase, the feeding and the sale: no other document (the books are checked as the
  // test ends).
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 3);
}
