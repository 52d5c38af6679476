/*
 * Tests upgradeFeedData directly on fixture data: a first run converts exactly the old records and
 * a second changes nothing visible, a feed whose cost per ton does not fit its cost per unit keeps
 * its old form, and an update refused on the ration lines rolls back the feeds and rations
 * converted before it.
 */
#include "transactions/year_end/feed_upgrade.h"

#include "platform/records/testing/fail_writes.h"
#include "transactions/year_end/tests/feed_upgrade_fixture.h"

using namespace ptl;
using namespace ptl::test::feed_upgrade;

TEST_F(FeedUpgradeTest, OldRecordsAreConvertedOnceAndOthersAreLeftAlone) {
  oldDataSet();
  EXPECT_EQ(feedUpgradeRecordCount(session), 7);
  int steps = 0;
  FeedUpgradeResult first = upgradeFeedData(session, [&steps] { ++steps; });
  EXPECT_TRUE(first.posting) << first.posting.message;
  // Seven records read, seven steps: two feeds, two rations and three ration lines.
  EXPECT_EQ(steps, 7);
  EXPECT_EQ(first.records, 7);
  EXPECT_EQ(first.feeds, 1);
  EXPECT_EQ(first.rations, 1);
  // Both R1 lines have amount 0 and are rewritten, HAY's as 0/100 = 0; R2's line has its amount.
  EXPECT_EQ(first.lines, 2);
  EXPECT_EQ(contents(), kConverted);

  // Converted data matches no test any more, except a line whose amount is still 0: it is
  // written again with the same values.
  FeedUpgradeResult again = upgradeFeedData(session);
  EXPECT_EQ(again.feeds + again.rations, 0);
  EXPECT_EQ(again.lines, 1);
  EXPECT_EQ(contents(), kConverted);
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(FeedUpgradeTest, AFeedTooDearForItsCostPerUnitKeepsItsOldForm) {
  addFeed("GOLD", "", "12000000.00", "0");
  addFeed("MLT", "", "9999999.99", "0");
  FeedUpgradeResult r = upgradeFeedData(session);
  EXPECT_TRUE(r.posting) << r.posting.message;
  // 9999999.99 still fits the cost per unit, so only GOLD is listed and left without a unit.
  EXPECT_EQ(r.feeds, 1);
  EXPECT_EQ(r.feedsTooDear, (std::vector<std::string>{"GOLD"}));
  EXPECT_EQ(contents(), (std::vector<std::string>{"F GOLD  12000000.00 0.00 9.50",
                                                  "F MLT t 9999999.99 9999999.99 9.50"}));
}

TEST_F(FeedUpgradeTest, AFailedWriteLeavesEveryFileAsItWasAndReturnsTheError) {
  oldDataSet();
  std::vector<std::string> before = contents();
  // The ration lines, converted last, cannot be written.
  auto& l = session.access<FLF03>();
  ASSERT_EQ(l.open(), Level::Benign);
  test::FailWrites refuseLine(l.table(), {.write = test::Write::Update, .text = "disk I/O error"});
  l.close();
  FeedUpgradeResult r = upgradeFeedData(session);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_NE(r.posting.message.find("disk I/O error"), std::string::npos);
  // On failure upgradeFeedData returns a fresh result carrying only the read count and the
  // posting, so every rewrite count reads 0.
  EXPECT_EQ(r.feeds + r.rations + r.lines, 0);
  EXPECT_EQ(contents(), before) << "the converted feeds and rations are rolled back too";
  EXPECT_TRUE(port.shown.empty()) << "the window shows the error";
}
