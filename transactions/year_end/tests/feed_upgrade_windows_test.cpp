#include "transactions/year_end/feed_upgrade.h"

#include "masters/tests/masters_test.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/windows/procedure_window.h"

#include <QProgressBar>

using namespace ptl;

namespace {

class FeedUpgradeTest : public test::DataSetTest {
protected:
  FeedUpgradeTest() : DataSetTest("ptl-convfeeds") {}

  void addFeed(const char* code, const char* unit, const char* perTon, const char* perUnit) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    f.record.UnitCode = unit;
    f.record.FeedCost = *Number::parse(perTon);
    f.record.CostPerUnit = *Number::parse(perUnit);
    f.record.ProteinPerc = *Number::parse("9.5");
    ASSERT_EQ(f.insert(), Level::Benign) << code;
  }
  void addRation(const char* code, const char* feedCost, const char* perTon) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    r.record.FeedCost = *Number::parse(feedCost);
    r.record.RationCostPerTon = *Number::parse(perTon);
    ASSERT_EQ(r.insert(), Level::Benign) << code;
  }
  void addLine(const char* ration, const char* feed, const char* perc, const char* amount) {
    auto& l = session.access<FLF03>();
    l.record.clear();
    l.record.RationCode = ration;
    l.record.FeedCode = feed;
    l.record.FeedPerc = *Number::parse(perc);
    l.record.FeedAmount = *Number::parse(amount);
    l.record.FeedTonAmount = *Number::parse(amount);
    ASSERT_EQ(l.insert(), Level::Benign) << ration << "/" << feed;
  }
  // An old data set: one record of each kind that matches a test and one that does not.
  void oldDataSet() {
    addFeed("MLT", "", "2400.00", "0");     // old: no unit
    addFeed("HAY", "kg", "1500.00", "0");   // has a unit, even without a cost per unit
    addRation("R1", "2150.00", "0");        // old: no cost per ton
    addRation("R2", "2150.00", "1800.00");  // has its own cost per ton
    addLine("R1", "MLT", "35.0", "0");      // old: no amount
    addLine("R1", "HAY", "0", "0");         // no amount and no percentage
    addLine("R2", "MLT", "60.0", "0.2500"); // has its amount
  }

  // Every record of the three files as text, in key order.
  std::vector<std::string> contents() {
    std::vector<std::string> out;
    auto& f = session.access<FLF01>();
    f.set(FLF01::FeedCodeKey);
    while (f.tryNext() == Level::Benign)
      out.push_back("F " + f.record.FeedCode.str() + " " + f.record.UnitCode.str() + " " +
                    f.record.FeedCost.toString() + " " + f.record.CostPerUnit.toString() + " " +
                    f.record.ProteinPerc.toString());
    auto& r = session.access<FLF02>();
    r.set(FLF02::RationCodeKey);
    while (r.tryNext() == Level::Benign)
      out.push_back("R " + r.record.RationCode.str() + " " + r.record.FeedCost.toString() + " " +
                    r.record.RationCostPerTon.toString());
    auto& l = session.access<FLF03>();
    l.set(FLF03::RationCodeKey);
    while (l.tryNext() == Level::Benign)
      out.push_back("L " + l.record.RationCode.str() + " " + l.record.FeedCode.str() + " " +
                    l.record.FeedPerc.toString() + " " + l.record.FeedAmount.toString() + " " +
                    l.record.FeedTonAmount.toString());
    return out;
  }

  const std::vector<std::string> kConverted = {
      "F HAY kg 1500.00 0.00 9.50", "F MLT t 2400.00 2400.00 9.50", "R R1 2150.00 2150.00",
      "R R2 2150.00 1800.00",       "L R1 HAY 0.0 0.0000 0.0000",   "L R1 MLT 35.0 0.3500 0.3500",
      "L R2 MLT 60.0 0.2500 0.2500"};
};

} // namespace

TEST_F(FeedUpgradeTest, OldRecordsAreConvertedOnceAndOthersAreLeftAlone) {
  oldDataSet();
  EXPECT_EQ(feedUpgradeRecordCount(session), 7);
  int steps = 0;
  FeedUpgradeResult first = upgradeFeedData(session, [&steps] { ++steps; });
  EXPECT_FALSE(first.failed);
  EXPECT_EQ(steps, 7);
  EXPECT_EQ(first.records, 7);
  EXPECT_EQ(first.feeds, 1);
  EXPECT_EQ(first.rations, 1);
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
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.feeds, 1);
  EXPECT_EQ(r.feedsTooDear, (std::vector<std::string>{"GOLD"}));
  EXPECT_EQ(contents(), (std::vector<std::string>{"F GOLD  12000000.00 0.00 9.50",
                                                  "F MLT t 9999999.99 9999999.99 9.50"}));
}

TEST_F(FeedUpgradeTest, AFailedWriteLeavesEveryFileAsItWasAndIsShownOnce) {
  oldDataSet();
  std::vector<std::string> before = contents();
  // The ration lines, converted last, cannot be written.
  auto& l = session.access<FLF03>();
  ASSERT_EQ(l.open(), Level::Benign);
  test::FailWrites refuseLine(l.table(), {.write = test::Write::Update, .text = "disk I/O error"});
  l.close();
  FeedUpgradeResult r = upgradeFeedData(session);
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.error.find("disk I/O error"), std::string::npos);
  EXPECT_EQ(r.feeds + r.rations + r.lines, 0);
  EXPECT_EQ(contents(), before) << "the converted feeds and rations are rolled back too";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_NE(port.shown[0].text.find("disk I/O error"), std::string::npos);
}

TEST_F(FeedUpgradeTest, TheProgressWindowRunsTheUpgradeAndClosesByItself) {
  struct Case {
    bool oldData;
    int bound;
  } cases[] = {{false, 0}, {true, 7}};
  for (const auto& c : cases) {
    if (c.oldData)
      oldDataSet();
    auto w = makeConvertFeedsWindow(session);
    ProcedureWindow* raw = w.get();
    if (c.oldData) {
      // The window shows before its work starts: a picture of it then, without running events.
      QTimer::singleShot(0, raw, [this, raw] {
        EXPECT_TRUE(raw->isVisible());
        EXPECT_TRUE(
            raw->grab().save(QString::fromStdString((artifacts() / "convert_feeds.png").string())));
      });
    }
    EXPECT_EQ(w->run(), RequestCompleted);
    EXPECT_EQ(w->windowTitle(), "Convert Feeds");
    EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
    auto* bar = raw->findChild<QProgressBar*>("?PROGRESS1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), c.bound);
    EXPECT_EQ(bar->value(), c.bound);
    if (c.oldData) {
      EXPECT_EQ(contents(), kConverted);
    }
  }
}
