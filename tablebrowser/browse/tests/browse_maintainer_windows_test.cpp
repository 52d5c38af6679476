/*
 * Tests the browse window's maintainer aids: the queue viewers behind Ctrl+Shift+F2 and DEBUGON,
 * the paging test both as plain `PagingTest` cases and through the hidden "?PGDNBUTTON", and how
 * the window's font is inherited and changed. Queue viewers are modal, so `ViewerWatch` polls for
 * each one from a timer, records its title, row count and headers, and closes it so the code that
 * opened it can go on. `BrowseMaintainerTest` fills FLA01 with 30 records before the catalogue
 * opens, and its `open` makes the window active. Messages are checked through `port.shown`, the
 * list of what was shown to the user.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/windows/testing/event_waits.h"
#include "tablebrowser/browse/browse_maintainer_windows.h"
#include "tablebrowser/browse/browse_paging.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "ui/attribute_store.h"
#include "ui/font_class_windows.h"
#include "ui/queue_viewer_window.h"
#include "ui/tests/window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <regex>

using namespace ptl;

namespace {

// What a queue viewer showed before the test closed it.
struct Viewed {
  std::string title;
  int rows = 0;
  std::vector<std::string> headers;
};

// Closes every queue viewer as it opens, noting what it showed; the first of them titled
// `pictureOf` is saved as a picture.
class ViewerWatch {
public:
  // A zero-interval timer fires whenever the event loop is idle, and that includes the nested loop
  // of a modal viewer. Each viewer is therefore caught while it is up.
  explicit ViewerWatch(std::filesystem::path picture = {}, std::string pictureOf = {})
      : m_picture(std::move(picture)), m_pictureOf(std::move(pictureOf)) {
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* w = qobject_cast<QueueViewWindow*>(QApplication::activeModalWidget());
      // A viewer that is not yet visible is left for a later tick, so its counts are read only
      // once it shows.
      if (!w || !w->isVisible())
        return;
      Viewed v;
      v.title = w->windowTitle().toStdString();
      v.rows = w->list()->model()->rowCount();
      for (int c = 0; c < w->list()->model()->columnCount(); ++c)
        v.headers.push_back(
            w->list()->model()->headerData(c, Qt::Horizontal).toString().toStdString());
      if (!m_picture.empty() && v.title == m_pictureOf) {
        w->grab().save(QString::fromStdString(m_picture.string()));
        // Clearing the path means the picture is saved only once, even when a later viewer has the
        // same title.
        m_picture.clear();
      }
      seen.push_back(std::move(v));
      // Closing the viewer ends its modal loop; only then does the call that opened it return.
      w->close();
    });
    m_timer.start();
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> t;
    for (const Viewed& v : seen)
      t.push_back(v.title);
    return t;
  }
  std::vector<Viewed> seen;

private:
  QTimer m_timer;
  std::filesystem::path m_picture;
  std::string m_pictureOf;
};

class BrowseMaintainerTest : public test::BrowseCatalogueTest {
protected:
  void SetUp() override {
    BrowseCatalogueTest::SetUp();
    auto& a01 = session->access<FLA01>();
    ASSERT_EQ(a01.open(), Level::Benign);
    for (int n = 1; n <= 30; ++n) {
      a01.record.clear();
      // The codes run from "A101" (n = 1) to "A130" (n = 30), all in camp "K1".
      a01.record.AnimalCode = "A" + std::to_string(100 + n);
      a01.record.CampCode = "K1";
      ASSERT_EQ(a01.insert(), Level::Benign);
    }
    a01.close();
    openCatalogue();
  }

  std::unique_ptr<TableBrowseWindow> open(const std::string& label, QWidget* parent = nullptr) {
    auto w = BrowseCatalogueTest::open(label, {}, parent);
    // The window is made active so that the key clicks sent to its view reach it.
    QApplication::setActiveWindow(w.get());
    return w;
  }
};

TEST_F(BrowseMaintainerTest, CtrlShiftF2ShowsTheRecordFieldAndColumnQueues) {
  auto w = open("FLA01");
  ViewerWatch watch(test::artifactDir(dir) / "browse_column_queue.png", "ColumnNameQ");
  QTest::keyClick(w->view(), Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
  // The two viewers open one after the other, each modal, so the test waits until both have been
  // noted.
  ASSERT_TRUE(test::waitUntil([&] { return watch.seen.size() == 2; }));
  // RecordFieldQ has one row per field of the descriptor; ColumnNameQ has one row per column of
  // the list's model.
  const int fields = static_cast<int>(FLA01::desc().fields.size());
  EXPECT_EQ(watch.titles(), (std::vector<std::string>{"RecordFieldQ", "ColumnNameQ"}));
  EXPECT_EQ(watch.seen[0].rows, fields);
  EXPECT_EQ(watch.seen[1].rows, w->view()->model()->columnCount());
  auto has = [](const Viewed& v, const std::string& header) {
    return std::find(v.headers.begin(), v.headers.end(), header) != v.headers.end();
  };
  for (const char* h : {"Rf:fieldlabel", "Rf:fieldtype", "Rf:isstringfield"})
    EXPECT_TRUE(has(watch.seen[0], h)) << h;
  for (const char* h : {"Recordcolname", "Exportfieldname", "Hidecol", "Findstring"})
    EXPECT_TRUE(has(watch.seen[1], h)) << h;
  // The key without Shift shows nothing.
  QTest::keyClick(w->view(), Qt::Key_F2, Qt::ControlModifier);
  // One turn of the event loop gives the timer a chance to note a viewer, had one opened.
  QApplication::processEvents();
  EXPECT_EQ(watch.seen.size(), 2u);
}

// With DEBUGON the browse shows its queues as it builds them, and says when it ends.
TEST_F(BrowseMaintainerTest, DebugOnShowsTheQueuesAtSetUpAndMessagesAtTheEnd) {
  PROBROWSECLASS& b = *catalogue->find("FLC10");
  b.DEBUGON = 1;
  ViewerWatch watch;
  // The browse itself is closed once its views have been seen.
  QTimer closer;
  closer.setInterval(0);
  // The browse itself is rejected only when it is the visible active modal widget. Until then the
  // DEBUGON viewers are on top and are closed by `watch`, so every queue is seen before the browse
  // ends.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* browse = qobject_cast<TableBrowseWindow*>(QApplication::activeModalWidget());
    if (browse && browse->isVisible())
      browse->reject();
  });
  closer.start();
  // `BROWSE()` returns only when the window has closed.
  b.BROWSE();
  closer.stop();
  EXPECT_EQ(watch.titles(),
            (std::vector<std::string>{"Browse - SELF.FieldDefQ", "Browse - FieldDefQ",
                                      "RecordFieldQ", "FieldRefQ", "Before Loop - FieldDefQ",
                                      "After Loop - FieldDefRefQ", "ColumnNameQ", "FieldDefQ"}));
  // The last two messages are the ones the browse shows as it ends.
  ASSERT_GE(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[port.shown.size() - 2].text, "ReturnValue = 0");
  EXPECT_EQ(port.shown[port.shown.size() - 2].caption, "ThisWindow.Kill");
  EXPECT_EQ(port.shown.back().text, "After ThisWindow.Run");

  // The object's own look-up of a field's type shows the field queue too.
  watch.seen.clear();
  EXPECT_EQ(b.FIELDTYPE("C10:CampCode"), "STRING");
  ASSERT_TRUE(test::waitUntil([&] { return !watch.seen.empty(); }));
  EXPECT_EQ(watch.seen[0].title, "FieldName: C10:CampCode FieldType: STRING");
  // With DEBUGON, the field-type look-up shows the field queue, titled with the field's name and
  // its type.
  EXPECT_EQ(watch.seen[0].rows, static_cast<int>(b.FIELDDEFQ->size()));

  // Without DEBUGON nothing is shown.
  b.DEBUGON = 0;
  watch.seen.clear();
  b.FIELDTYPE("C10:CampCode");
  QApplication::processEvents();
  EXPECT_TRUE(watch.seen.empty());
}

// Across the cases, the report's page count equals records / rows + 1 in integer division. For
// example, 25 / 10 + 1 = 3 and 30 / 10 + 1 = 4, and with 2 records on 0 rows it is 2 / 1 + 1 = 3.
// A report appears on the press after the last page-down.
TEST(BrowsePaging, PagesThroughTheFileAndReportsOnThePressAfterTheLastPage) {
  struct Case {
    LONG records;
    int rows;
    int pageDowns;
    const char* report;
  };
  // 65.43 seconds pass between the first press and the report.
  const Case cases[] = {
      {0, 10, 1, "Time taken: 00:01:05|Records: 0|Pages: 1"},
      {25, 10, 3, "Time taken: 00:01:05|Records: 25|Pages: 3"},
      {30, 10, 4, "Time taken: 00:01:05|Records: 30|Pages: 4"},
      // A list that shows no rows yet counts as one row a page.
      {2, 0, 3, "Time taken: 00:01:05|Records: 2|Pages: 3"},
  };
  // The clock runs in hundredths of a second: 7543 − 1000 = 6543 gives 65.43 s, which is reported
  // as 00:01:05 with the fraction dropped.
  for (const Case& c : cases) {
    PagingTest t;
    int counted = 0;
    auto count = [&] {
      ++counted;
      return c.records;
    };
    // Two runs on one test: each counts the file afresh.
    for (int run = 1; run <= 2; ++run) {
      int pageDowns = 0;
      PagingTest::Step step;
      // The cap of 100 presses stops the loop if the test never reports.
      for (int press = 0; press < 100; ++press) {
        // The first press is at 1000; every later press is at 1000 + 6543.
        step = t.press(count, c.rows, press == 0 ? 1000 : 1000 + 6543);
        if (!step.pageDown)
          break;
        ++pageDowns;
      }
      EXPECT_EQ(pageDowns, c.pageDowns) << c.records;
      EXPECT_EQ(step.report, c.report);
      EXPECT_EQ(counted, run) << "counted once a run";
      // After its report the test is no longer running, so the next run starts fresh.
      EXPECT_FALSE(t.running());
    }
  }
}

TEST_F(BrowseMaintainerTest, TheHiddenPgDnButtonPagesToTheEndAndReports) {
  auto w = open("FLA01");
  // At 260 pixels tall the list shows fewer than its 30 rows, so paging takes more than one page.
  w->resize(700, 260);
  QApplication::processEvents();
  auto* button = w->findChild<QToolButton*>("?PGDNBUTTON");
  ASSERT_NE(button, nullptr);
  // The button is hidden but enabled, so `click()` still runs it.
  EXPECT_FALSE(button->isVisible());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(w->currentRow(), 0);
  button->click();
  ASSERT_TRUE(test::waitUntil([&] { return !port.shown.empty(); }));
  const std::string report = port.shown.back().text;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      report, m, std::regex(R"(Time taken: \d\d:\d\d:\d\d\|Records: 30\|Pages: (\d+))")))
      << report;
  EXPECT_GT(std::stoi(m[1].str()), 1) << "the list shows fewer rows than the file holds";
  // Row 29 is the 30th record, counting rows from 0.
  EXPECT_EQ(w->currentRow(), 29) << "paged to the last record";
}

TEST_F(BrowseMaintainerTest, ThePagingTestOfAnEmptyTablePagesOnceAndReportsOnePage) {
  auto w = open("FLS10");
  // FLS10 has no records; the expected report matches the 0-record case of the plain paging test.
  ASSERT_EQ(w->view()->model()->rowCount(), 0);
  w->findChild<QToolButton*>("?PGDNBUTTON")->click();
  ASSERT_TRUE(test::waitUntil([&] { return !port.shown.empty(); }));
  EXPECT_TRUE(std::regex_match(port.shown.back().text,
                               std::regex(R"(Time taken: \d\d:\d\d:\d\d\|Records: 0\|Pages: 1)")))
      << port.shown.back().text;
}

TEST_F(BrowseMaintainerTest, TheBrowseOpensInItsCallersFontAndFontChangesItThroughTheFontClass) {
  QWidget caller;
  QFont callers("DejaVu Sans Mono");
  callers.setPointSize(11);
  // The caller's font reaches the browse through its parent.
  caller.setFont(callers);
  auto w = open("FLA01", &caller);
  EXPECT_EQ(w->font().family(), "DejaVu Sans Mono");
  EXPECT_EQ(w->font().pointSize(), 11);
  EXPECT_EQ(w->toolFont().family(), "DejaVu Sans Mono");
  auto* fixed = w->findChild<QTableView*>("?LIST:FIXED");
  ASSERT_NE(fixed, nullptr);
  // The frozen first column is a separate view, so its heading's font is checked on its own.
  EXPECT_EQ(fixed->horizontalHeader()->viewport()->font().family(), "DejaVu Sans Mono");
  const int rowHeight = w->view()->verticalHeader()->defaultSectionSize();

  std::pair<std::string, LONG> offered;
  // Replacing `chooseFont` skips the dialog. It records the font offered and answers "DejaVu
  // Serif" at size 16.
  w->fontClass().chooseFont = [&](const std::string& name, LONG size) {
    offered = {name, size};
    return std::optional<std::pair<std::string, LONG>>({"DejaVu Serif", 16});
  };
  w->findChild<QToolButton*>("?FONT")->click();
  EXPECT_EQ(offered, (std::pair<std::string, LONG>{"DejaVu Sans Mono", 11}));
  EXPECT_EQ(w->font().family(), "DejaVu Serif");
  EXPECT_EQ(w->font().pointSize(), 16);
  // `rowHeight` was taken in the opening font, so a larger default section shows the rows grew
  // with the new font.
  EXPECT_GT(w->view()->verticalHeader()->defaultSectionSize(), rowHeight) << "rows grow with it";
  EXPECT_EQ(w->toolFont().family(), "DejaVu Sans Mono") << "tool windows keep the opening font";
  std::string fontRow;
  for (const InfoRow& r : w->info())
    if (r.name == "Font")
      fontRow = r.value;
  EXPECT_EQ(fontRow, "DejaVu Serif");
  // The first column, which stays in view, follows: its heading and its rows line up.
  EXPECT_EQ(fixed->horizontalHeader()->viewport()->font().family(), "DejaVu Serif");
  // Equal header heights keep the frozen column's rows level with the main list's rows.
  EXPECT_EQ(fixed->horizontalHeader()->height(), w->view()->horizontalHeader()->height());
  QApplication::processEvents();
  w->grab().save(QString::fromStdString((test::artifactDir(dir) / "browse_font.png").string()));

  // Maximised, the window keeps its font.
  w->showMaximized();
  QApplication::processEvents();
  port.shown.clear();
  w->findChild<QToolButton*>("?FONT")->click();
  // The "Font" button shows exactly one message and leaves the font as it was.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Cannot set if window maximized||Reset size and ask again");
  EXPECT_EQ(port.shown[0].caption, "Denied");
  EXPECT_EQ(w->font().family(), "DejaVu Serif");
}

} // namespace
