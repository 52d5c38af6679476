// The feeding list on a data set whose server goes away: Insert is one action, told once, and
// opens no form that could not be saved (nor read its starting values and number); painting the
// list again, as moving between windows does, tells nothing and keeps the ration's and account's
// descriptions it showed. Runs beside a test server only.

#include "transactions/feeding/feeding_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "platform/windows/procedure_window.h"
#include "transactions/feeding/tests/feeding_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

class FeedingServerAwayTest : public DataSetTest {
protected:
  FeedingServerAwayTest() : DataSetTest("ptl-feeding-away") {}

  void SetUp() override {
    DataSetTest::SetUp();
    server = OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    server->start();
    std::string schema = std::string("feeding_away_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(session.dataDir, server->store(schema)));
    addAnimal(session, "A1", "C1", march(1), "300");
  }
  void TearDown() override {
    window.reset();
    if (server)
      server->start();
    DataSetTest::TearDown();
  }

  // Presses Insert in the list, as the user does; whether the feeding form opened (it is closed
  // again at once).
  bool insertOpensTheForm() {
    bool opened = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FeedTrans" && w->isVisible()) {
          opened = true;
          w->close();
        }
    });
    watch.start();
    QTest::keyClick(window->list(), Qt::Key_Insert);
    return opened;
  }

  OwnServer* server = nullptr;
  std::string why;
  std::unique_ptr<BrowseWindow> window;
};

} // namespace

TEST_F(FeedingServerAwayTest, InsertIsToldOnceAndOpensNoForm) {
  // With a document highlighted, whose values a new feeding starts from, and with none.
  for (bool withDocument : {true, false}) {
    SCOPED_TRACE(withDocument);
    server->start();
    auto& t01 = session.access<FLT01>();
    if (withDocument) {
      t01.record.clear();
      t01.record.DocumentNumber = 3;
      t01.record.TrCode = kTrFeeding;
      t01.record.TrNumber = 1;
      ASSERT_EQ(t01.insert(), Level::Benign);
    } else {
      t01.record.DocumentNumber = 3;
      ASSERT_EQ(t01.fetch(FLT01::DocumentNoKey), Level::Benign);
      ASSERT_EQ(t01.remove(), Level::Benign);
    }
    window = makeFeedingWindow(session);
    openModeless(*window);
    ASSERT_EQ(window->model()->rowCount(), withDocument ? 1 : 0);
    window->selectRow(0);

    ASSERT_TRUE(server->stop());
    port.shown.clear();
    EXPECT_FALSE(insertOpensTheForm()) << "a form that could not be saved";
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos)
        << port.shown[0].text;
    window.reset();
  }

  // Back, Insert opens the form.
  ASSERT_TRUE(server->start());
  window = makeFeedingWindow(session);
  openModeless(*window);
  port.shown.clear();
  EXPECT_TRUE(insertOpensTheForm());
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(FeedingServerAwayTest, PaintedAgainItKeepsItsDescriptionsQuietly) {
  addRation(session, "R1", "Finisher", "2400.00");
  addAccount("F1", "Feed");
  auto& t01 = session.access<FLT01>();
  t01.record.clear();
  t01.record.DocumentNumber = 3;
  t01.record.TrCode = kTrFeeding;
  t01.record.TrNumber = 1;
  t01.record.RationCode = "R1";
  t01.record.AccCode = "F1";
  ASSERT_EQ(t01.insert(), Level::Benign);
  window = makeFeedingWindow(session);
  openModeless(*window);
  ASSERT_EQ(window->model()->rowCount(), 1);
  // The code and description columns of the ration, then of the account.
  const std::vector<std::string> shown{"R1", "Finisher", "F1", "Feed"};
  auto described = [&] {
    std::vector<std::string> out;
    for (int column : {5, 6, 7, 8})
      out.push_back(window->model()->text(0, column));
    return out;
  };
  ASSERT_EQ(described(), shown);

  ASSERT_TRUE(server->stop());
  port.shown.clear();
  // Each time the user moves to another window and back, the list is painted again.
  for (int time = 0; time < 3; ++time) {
    errors.newAction();
    window->list()->viewport()->repaint();
    (void)window->grab();
    QApplication::processEvents();
    EXPECT_EQ(described(), shown) << "painted " << time + 1 << " times";
  }
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().caption << ": " << port.shown.front().text;
  picture(*window, "feeding_list_server_away.png");

  // Back, the list reads what is stored again.
  ASSERT_TRUE(server->start());
  auto& f02 = session.access<FLF02>();
  f02.record.clear();
  f02.record.RationCode = "R1";
  ASSERT_EQ(f02.fetch(FLF02::RationCodeKey), Level::Benign);
  f02.record.Description = "Grower";
  ASSERT_EQ(f02.update(), Level::Benign);
  EXPECT_EQ(window->model()->text(0, 6), "Grower");
  EXPECT_TRUE(port.shown.empty());
}

// OK on the form while the server is away: the codes it looks up cannot be read, which is told
// once, as that; the ration and account are not told as not on file, and the form stays open
// with what was typed.
TEST_F(FeedingServerAwayTest, OkWithTheServerAwayTellsItOnceAndNoCodeAsMissing) {
  addRation(session, "R1", "Finisher", "2400.00");
  addFeedAccount(session, "F1", "Feed");
  window = makeFeedingWindow(session);
  openModeless(*window);
  bool sawForm = false;
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    auto set = [&form](const char* control, const std::string& text) {
      auto* e = form.findChild<QLineEdit*>(control);
      ASSERT_TRUE(e) << control;
      e->setText(QString::fromStdString(text));
    };
    auto date = [](LONG d) {
      const std::string s = formatDate("@d17", d);
      return s.substr(s.find_first_not_of(' '));
    };
    set("?T01:TRDATE", date(march(10)));
    set("?T01:TRENDDATE", date(march(12)));
    set("?T01:RATIONCODE", "R1");
    set("?T01:ACCCODE", "F1");
    form.findChild<QAbstractButton*>("?T01:FEEDSPEC:Radio1")->click();
    set("?T01:KGFEED", "100");

    ASSERT_TRUE(server->stop());
    errors.newAction();
    port.shown.clear();
    form.findChild<QAbstractButton*>("?OK")->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(port.shown.size(), 1u) << port.shown.back().text;
    EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos)
        << port.shown[0].text;
    EXPECT_EQ(form.findChild<QLineEdit*>("?T01:RATIONCODE")->text(), "R1");
    ASSERT_TRUE(server->start());
    form.findChild<QAbstractButton*>("?CLOSE")->click();
  });
  QTest::keyClick(window->list(), Qt::Key_Insert);
  EXPECT_TRUE(sawForm);
  EXPECT_TRUE(feedLinesOf(session, "A1").empty());
}
