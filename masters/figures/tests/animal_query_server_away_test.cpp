// The animal query on a data set whose server goes away: an edit in the list is told once, and
// the list and its totals panel keep what they showed rather than figures worked from half a
// read (the purchase's additional costs counted a second time, a panel of zeros). Runs beside a
// test server only.

#include "masters/figures/animal_query_window.h"

#include "masters/tests/masters_test.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

using namespace ptl;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

class AnimalQueryServerAwayTest : public test::DataSetTest {
protected:
  AnimalQueryServerAwayTest() : DataSetTest("ptl-query-away") {}

  void SetUp() override {
    DataSetTest::SetUp();
    server = test::OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    server->start();
    std::string schema = std::string("query_away_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(session.dataDir, server->store(schema)));
    // A purchase of two animals with 20.00 of additional costs, split by number: 10.00 each in
    // the price and again in the other costs, as the purchase posting books it. A1 has had 5.00
    // of other costs since.
    auto& g = session.access<FLB10>();
    g.record.clear();
    g.record.PurchaseGroup = 1;
    g.record.PurchaseDate = kBought;
    g.record.DocumentNumber = 5;
    g.record.NumberAnimals = 2;
    g.record.AddCosts = num("20.00");
    g.record.AddCostPer = 1;
    g.record.PriceSplit = "2";
    ASSERT_EQ(g.insert(), Level::Benign);
    for (const auto& [code, other] : {std::pair{"A1", "15.00"}, std::pair{"A2", "10.00"}}) {
      auto& a = session.access<FLA01>();
      a.record.clear();
      a.record.AnimalCode = code;
      a.record.Sex = "1";
      a.record.PurchaseGroup = 1;
      a.record.PurchaseDate = kBought;
      a.record.PurchasePrice = num("1010.00");
      a.record.AnimalOtherCosts = num(other);
      a.record.AnimalIncome = num("1500.00");
      ASSERT_EQ(a.insert(), Level::Benign);
      auto& l = session.access<FLT10>();
      l.record.clear();
      l.record.AnimalCode = code;
      l.record.DocumentNumber = 5;
      l.record.TrCode = 1;
      l.record.Date = kBought;
      l.record.Debit = num("1010.00");
      l.record.Weight = num("300");
      ASSERT_EQ(l.insert(), Level::Benign);
    }
  }
  void TearDown() override {
    window.reset();
    if (server)
      server->start();
    DataSetTest::TearDown();
  }

  // Every text of the list and of its totals panel.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    RecordListModel& m = *window->model();
    for (int r = 0; r < m.rowCount(); ++r)
      for (int c = 0; c < m.columnCount(); ++c)
        out.push_back(m.text(r, c));
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
      if (e->objectName().startsWith("?LOC:"))
        out.push_back(e->objectName().toStdString() + "=" + e->text().toStdString());
    return out;
  }
  // Corrects the sex of the animal in `row` in the list, as the user does: Tab to its cell, the
  // new sex, Enter.
  void correctSex(int row, const char* sex) {
    window->selectRow(row);
    window->changeRecord();
    QLineEdit* typed = cell();
    ASSERT_TRUE(typed && typed->isVisible());
    QTest::keyClick(typed, Qt::Key_Tab);
    typed->selectAll();
    QTest::keyClicks(typed, sex);
    QTest::keyClick(typed, Qt::Key_Return);
  }
  QLineEdit* cell() { return window->findChild<QLineEdit*>("?EditInPlace"); }
  std::string text(int row, const char* header) {
    RecordListModel& m = *window->model();
    for (int c = 0; c < m.columnCount(); ++c)
      if (m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString() == header)
        return m.text(row, c);
    return "<no column " + std::string(header) + ">";
  }

  const std::int32_t kBought = dateFromYmd(2026, 1, 10);
  FixedClock today{kBought + 59};
  ScopedClock clockInForce{today};
  test::OwnServer* server = nullptr;
  std::string why;
  std::unique_ptr<AnimalQueryWindow> window;
};

} // namespace

TEST_F(AnimalQueryServerAwayTest, AnEditIsToldOnceAndTheListKeepsItsFigures) {
  window = makeAnimalQueryWindow(session);
  openModeless(*window);
  window->findChild<QTabBar*>("?CurrentTab")->setCurrentIndex(1); // All
  // The purchase's share is counted once, in the price.
  ASSERT_EQ(text(0, "Other"), "5.00");
  ASSERT_EQ(text(1, "Other"), "");
  ASSERT_EQ(text(0, "Profit"), "485.00");
  const std::vector<std::string> before = shown();
  ASSERT_TRUE(port.shown.empty());

  ASSERT_TRUE(server->stop());
  // Each edit is one action, told once: the store cannot be reached, whatever else of the
  // action fails with it (reading the list and its totals again). The row stays as typed, to be
  // saved again or put back with Esc.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    port.shown.clear();
    correctSex(row, "2");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos)
        << port.shown[0].text;
    ASSERT_TRUE(window->editing()) << "what was typed stays";
    EXPECT_EQ(text(row, "S"), "2");
    QTest::keyClick(cell(), Qt::Key_Escape);
    EXPECT_FALSE(window->editing());
    EXPECT_EQ(shown(), before) << "the rows and totals as they were: nothing was written";
  }

  // Back, the list and the panel read what is stored: the same.
  ASSERT_TRUE(server->start());
  port.shown.clear();
  window->readFromTop();
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(shown(), before);

  // A row kept as typed while the server was away is saved by Enter once it is back.
  ASSERT_TRUE(server->stop());
  correctSex(0, "2");
  ASSERT_TRUE(window->editing());
  ASSERT_TRUE(server->start());
  port.shown.clear();
  QTest::keyClick(cell(), Qt::Key_Return);
  EXPECT_TRUE(port.shown.empty()) << port.shown[0].text;
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(text(0, "S"), "2");
}
