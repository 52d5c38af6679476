#include "transactions/year_end/feed_upgrade_windows.h"

#include "platform/windows/procedure_window.h"
#include "transactions/year_end/tests/feed_upgrade_fixture.h"

#include <QProgressBar>

using namespace ptl;
using namespace ptl::test::feed_upgrade;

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
