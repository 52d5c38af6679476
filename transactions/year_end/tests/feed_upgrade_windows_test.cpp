/*
 * Runs the feed upgrade through its progress window: on an empty and on an old data set it
 * completes with the bar at the record count, and a failed write cancels it, leaves the files
 * unchanged and shows the error once.
 */
#include "transactions/year_end/feed_upgrade_windows.h"

#include "platform/records/testing/fail_writes.h"
#include "platform/windows/procedure_window.h"
#include "transactions/year_end/tests/feed_upgrade_fixture.h"

#include <QProgressBar>

using namespace ptl;
using namespace ptl::test::feed_upgrade;

TEST_F(FeedUpgradeTest, TheProgressWindowRunsTheUpgradeAndClosesByItself) {
  // An empty set first, then the fixture's old set, whose seven records are the bar's bound, since
  // each record read advances it by one.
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

TEST_F(FeedUpgradeTest, AFailedUpgradeIsShownOnceAndLeftToBeDoneAgain) {
  oldDataSet();
  const std::vector<std::string> before = contents();
  auto& l = session.access<FLF03>();
  ASSERT_EQ(l.open(), Level::Benign);
  test::FailWrites refuseLine(l.table(), {.write = test::Write::Update, .text = "disk I/O error"});
  l.close();
  port.shown.clear();
  // Cancelled, not completed: the window's response follows the failed posting result.
  EXPECT_EQ(makeConvertFeedsWindow(session)->run(), RequestCancelled);
  EXPECT_EQ(contents(), before);
  // upgradeFeedData shows nothing itself; the one message comes from the window's result callback.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_NE(port.shown[0].text.find("disk I/O error"), std::string::npos);
}
