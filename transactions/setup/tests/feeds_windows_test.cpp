#include "transactions/setup/feeds_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/windows/procedure_calls.h"
#include "transactions/setup/breeds_units.h"
#include "transactions/setup/breeds_units_windows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ptl;

namespace {

enum { FCode = 0, FUnit = 8, FCostPerUnit = 9, FCostPerTon = 10 };

class FeedsTest : public test::WindowTest<> {
protected:
  FeedsTest() : WindowTest("ptl-feeds") {}

  void SetUp() override {
    WindowTest::SetUp();
    addDefaultUnits(session);
  }

  // The units list as the user would work it: chooses `code`, or closes without a choice.
  Procedure pickUnit() {
    return [this](Session& s) {
      ++picks;
      ASSERT_EQ(s.GLOBALREQUEST, SelectRecord);
      auto& u = s.access<FLU01>();
      u.record.clear();
      if (chosenUnit.empty()) {
        s.GLOBALRESPONSE = RequestCancelled;
        return;
      }
      u.record.UnitCode = chosenUnit;
      ASSERT_EQ(u.fetch(FLU01::UnitCodeKey), Level::Benign);
      s.GLOBALRESPONSE = RequestCompleted;
    };
  }
  void openFeeds() { open(makeFeedsWindow(session, pickUnit())); }

  // Types a whole feed row: code, description, six nutrients, unit, cost per unit.
  void typeFeed(const char* code, const char* unit, const char* cost, Qt::Key last = Qt::Key_Tab) {
    typeRow({code, "Some feed", "8", "0.5", "0.3", "12", "10", "11.5", unit, cost}, last);
  }
  FLF01 feed(const char* code) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    EXPECT_EQ(f.fetch(FLF01::FeedCodeKey), Level::Benign) << code;
    return f.record;
  }
  void setUnitsPerTon(const char* code, int perTon) {
    auto& u = session.access<FLU01>();
    u.record.clear();
    u.record.UnitCode = code;
    ASSERT_EQ(u.fetch(FLU01::UnitCodeKey), Level::Benign);
    u.record.UnitsPerTon = Number(perTon);
    ASSERT_EQ(u.update(), Level::Benign);
  }

  std::string chosenUnit;
  int picks = 0;
};

} // namespace

TEST_F(FeedsTest, AFeedGetsItsCostPerTonFromItsUnitWhenItsCostPerUnitIsLeft) {
  openFeeds();
  EXPECT_EQ(window->windowTitle(), "Feeds");
  struct Case {
    const char* code;
    const char* unit;
    const char* cost;
    Qt::Key last;
    const char* perTon;
  } cases[] = {{"mlt", "t", "1200.00", Qt::Key_Tab, "1200.00"},
               {"HAY", "kg", "1.25", Qt::Key_Return, "1250.00"},
               {"Cob", "50kg", "85.50", Qt::Key_Tab, "1710.00"}};
  for (const auto& c : cases) {
    window->insertRecord();
    typeFeed(c.code, c.unit, c.cost, c.last);
    EXPECT_FALSE(window->editing()) << c.code;
    std::string code = QString(c.code).toUpper().toStdString();
    FLF01 f = feed(code.c_str());
    EXPECT_EQ(f.FeedCost.toString(), c.perTon) << c.code;
    EXPECT_EQ(f.UnitCode.str(), c.unit);
    EXPECT_EQ(f.CalciumPerc.toString(), "0.500");
    EXPECT_EQ(f.MegaJoules.toString(), "11.50");
  }
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(column(FCode), (std::vector<std::string>{"COB", "HAY", "MLT"}));
  EXPECT_EQ(column(FCostPerTon), (std::vector<std::string>{"1,710.00", "1,250.00", "1,200.00"}));
  window->selectRow(1);
  picture(*window, "feeds.png");
}

TEST_F(FeedsTest, AUnitCodeIsLookedUpAndAnUnknownOneIsChosenFromTheUnitsList) {
  openFeeds();
  struct Case {
    const char* typed;
    std::string chosen; // what the units list answers; "" closes it without a choice
    int picks;
    const char* cell; // the unit cell afterwards
    bool movedOn;
  } cases[] = {
      {"KG", "", 0, "kg", true}, // found whatever its case, replaced by the stored code
      {"bag", "50kg", 1, "50kg", true},
      {"bag", "", 1, "", false}, // cancelled: blank, and the editor stays
  };
  for (const auto& c : cases) {
    picks = 0;
    chosenUnit = c.chosen;
    window->insertRecord();
    typeRow({"NEW", "Some feed", "", "", "", "", "", ""});
    ASSERT_EQ(editColumn(), FUnit);
    type(c.typed, Qt::Key_Tab);
    EXPECT_EQ(picks, c.picks) << c.typed;
    EXPECT_EQ(editColumn(), c.movedOn ? FCostPerUnit : FUnit) << c.typed;
    const auto* row = static_cast<const FLF01*>(window->model()->record(window->currentRow()));
    EXPECT_EQ(row->UnitCode.str(), c.cell) << c.typed;
    QTest::keyClick(editor(), Qt::Key_Escape);
  }
  EXPECT_EQ(session.access<FLF01>().records(), 0);
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(FeedsTest, TheCostPerTonFollowsTheUnitOnlyWhenTheCostPerUnitIsPassedAgain) {
  openFeeds();
  window->insertRecord();
  typeFeed("MLT", "t", "1200");
  ASSERT_EQ(feed("MLT").FeedCost.toString(), "1200.00");

  // A new unit, abandoned with Esc: the stored values stay.
  window->selectRow(0);
  window->changeRecord();
  typeRow({"MLT", "Some feed", "8", "0.5", "0.3", "12", "10", "11.5", "kg"});
  ASSERT_EQ(editColumn(), FCostPerUnit);
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(feed("MLT").UnitCode.str(), "t");
  EXPECT_EQ(feed("MLT").FeedCost.toString(), "1200.00");

  // A ton now holds 2 of the unit: the feed keeps its cost per ton until its row is passed again.
  setUnitsPerTon("t", 2);
  window->refresh();
  EXPECT_EQ(feed("MLT").FeedCost.toString(), "1200.00");
  window->selectRow(0);
  window->changeRecord();
  typeFeed("MLT", "t", "1200", Qt::Key_Return);
  EXPECT_EQ(feed("MLT").FeedCost.toString(), "2400.00");

  // A new unit, and the cost per unit passed: the new unit's price per ton.
  window->selectRow(0);
  window->changeRecord();
  typeFeed("MLT", "50kg", "100");
  EXPECT_EQ(feed("MLT").UnitCode.str(), "50kg");
  EXPECT_EQ(feed("MLT").FeedCost.toString(), "2000.00");
}

// A row without a cell it needs is told naming that cell and stays as typed, the user in that
// cell: put right, it is written; a blank code holds the editor.
TEST_F(FeedsTest, AnIncompleteRowIsRefusedAndABlankCodeHoldsTheEditor) {
  openFeeds();
  window->insertRecord();
  type("", Qt::Key_Tab);
  EXPECT_EQ(editColumn(), FCode);
  typeFeed("MLT", "t", "0");
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Cost Per Unit: the row is not saved without it.");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(session.access<FLF01>().records(), 0);
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), FCostPerUnit);
  EXPECT_EQ(window->model()->text(0, FUnit), "t") << "what was typed stays";

  // A description cleared: the row goes back to it.
  QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  for (int c = FUnit; c > 1; --c)
    QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Delete);
  QTest::keyClick(editor(), Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].text, "Description: the row is not saved without it.");
  EXPECT_EQ(editColumn(), 1);
  type("Maize", Qt::Key_Tab);
  for (int c = 2; c < FCostPerUnit; ++c)
    QTest::keyClick(editor(), Qt::Key_Tab);
  type("1200", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(feed("MLT").Description.str(), "Maize");
  EXPECT_EQ(feed("MLT").FeedCost.toString(), "1200.00");
  EXPECT_EQ(port.shown.size(), 2u);
}

// A percentage the list refuses puts the user in its cell, not in the cell Enter was pressed in:
// the correction typed next replaces the percentage, never the cost.
TEST_F(FeedsTest, AValueRefusedPutsTheUserInTheCellTheMessageNames) {
  openFeeds();
  window->insertRecord();
  typeRow({"MLT", "Maize", "150", "0.5", "0.3", "12", "10", "11.5", "t", "2.40"}, Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Protein Perc: 150 cannot be above 100.");
  EXPECT_EQ(session.access<FLF01>().records(), 0);
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 2) << "the protein's cell";
  type("15", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(feed("MLT").ProteinPerc.toString(), "15.00");
  EXPECT_EQ(feed("MLT").CostPerUnit.toString(), "2.40");
}

// The clerk leaves the unit with Tab and types the cost per unit straight away, pausing before
// Enter: the cost is the feed's.
TEST_F(FeedsTest, ACostTypedRightAfterTheUnitIsTaken) {
  openFeeds();
  window->insertRecord();
  typeRow({"MLT", "Some feed", "", "", "", "", "", ""});
  ASSERT_EQ(editColumn(), FUnit);
  QTest::keyClicks(QApplication::focusWidget(), "t");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "1200");
  QTest::qWait(100);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(feed("MLT").CostPerUnit.toString(), "1200.00");
  EXPECT_TRUE(port.shown.empty());
}

// A clerk types ahead of the list: Tab out of the unit, the cost and Enter wait in the window's
// queue while the unit is looked up (on file) or chosen from its list (not on file), and each
// reaches whatever has the focus when its turn comes. The cost is the feed's.
TEST_F(FeedsTest, ACostTypedAheadWhileTheUnitIsLookedUpIsTaken) {
  struct Case {
    const char* feed;
    const char* unit;   // as typed
    const char* chosen; // from the units list; "" when the unit is on file
  } cases[] = {{"MLT", "t", ""}, {"HAY", "x", "t"}};
  openFeeds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    chosenUnit = c.chosen;
    window->insertRecord();
    typeRow({c.feed, "Some feed", "", "", "", "", "", ""});
    ASSERT_EQ(editColumn(), FUnit);
    QTest::keyClicks(QApplication::focusWidget(), c.unit);
    QWindow* target = window->windowHandle();
    ASSERT_NE(target, nullptr);
    const auto post = [target](int key, const QString& text) {
      QCoreApplication::postEvent(target,
                                  new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(target,
                                  new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    post(Qt::Key_Tab, "\t");
    for (char digit : std::string("1200"))
      post(Qt::Key_0 + (digit - '0'), QString(QChar(digit)));
    post(Qt::Key_Return, "\r");
    QTest::qWait(200);
    EXPECT_FALSE(window->editing());
    EXPECT_EQ(feed(c.feed).CostPerUnit.toString(), "1200.00");
    EXPECT_EQ(feed(c.feed).UnitCode.str(), "t");
  }
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(FeedsTest, AFeedInARationCannotBeDeletedAndTheListServesAsAPicker) {
  openFeeds();
  for (const char* code : {"HAY", "MLT"}) {
    window->insertRecord();
    typeFeed(code, "t", "1000");
  }
  auto& rations = session.access<FLF02>();
  rations.record.clear();
  rations.record.RationCode = "R1";
  rations.record.Description = "Ration";
  ASSERT_EQ(rations.insert(), Level::Benign);
  auto& lines = session.access<FLF03>();
  lines.record.clear();
  lines.record.RationCode = "R1";
  lines.record.FeedCode = "HAY";
  ASSERT_EQ(lines.insert(), Level::Benign);
  window->selectRow(0);
  window->deleteRecord();
  EXPECT_EQ(session.access<FLF01>().records(), 2);
  EXPECT_FALSE(port.shown.empty());
  window->closeWindow();
  window.reset();

  session.buffer<FLF01>().clear();
  EXPECT_EQ(lookUp(makeFeedsWindow(session, pickUnit()), "m", true), RequestCompleted);
  EXPECT_EQ(session.buffer<FLF01>().FeedCode.str(), "MLT");
  EXPECT_EQ(session.buffer<FLF01>().FeedCost.toString(), "1000.00");
}

// A number a cell of the units or the feeds list cannot take ("2,5": the decimal point is a
// point) is told once, and the row stays in editing in that cell with what was typed, however the
// cell is left: no row is written and no second message follows.
TEST_F(FeedsTest, ANumberRefusedInTheUnitsOrFeedsListKeepsTheRowInEditing) {
  const struct {
    const char* what;
    std::function<std::unique_ptr<BrowseWindow>()> make;
    std::vector<const char*> before; // the cells typed before the number, each left by Tab
    const FileDesc& file;
  } lists[] = {
      {"units", [this] { return makeUnitsWindow(session); }, {"Bag", "Bags"}, FLU01::desc()},
      {"feeds",
       [this] { return makeFeedsWindow(session, pickUnit()); },
       {"mlt", "Some feed", "8", "0.5", "0.3", "12", "10", "11.5", "t"},
       FLF01::desc()},
  };
  for (const auto& l : lists)
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
      SCOPED_TRACE(std::string(l.what) + (key == Qt::Key_Tab ? ", Tab" : ", Enter"));
      open(l.make());
      FileManager& file = session.manager(l.file);
      const auto before = file.records();
      window->insertRecord();
      for (const char* cell : l.before)
        type(cell, Qt::Key_Tab);
      const int column = editColumn();
      port.shown.clear();
      type("2,5", key);
      ASSERT_TRUE(window->editing());
      EXPECT_EQ(editColumn(), column);
      EXPECT_EQ(editor()->text().toStdString(), "2,5");
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_NE(port.shown[0].text.find("\"2,5\""), std::string::npos) << port.shown[0].text;
      EXPECT_EQ(file.records(), before);
      QTest::keyClick(editor(), Qt::Key_Escape);
      window.reset();
    }
}

// A user denied the feeds still chooses a feed from them where another window asks for one (a
// ration's line), but adds, changes and deletes none there; asked to open them for anything else,
// the user is told the access is restricted and they do not open.
TEST_F(FeedsTest, AUserDeniedTheFeedsChoosesAFeedFromThemButChangesNone) {
  for (const char* code : {"HAY", "MLT"}) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    f.record.Description = "Some feed";
    f.record.UnitCode = "t";
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  registerFeedsTableProcedures(services.procedures());
  bool denied = false;
  int refusals = 0;
  services.procedures().setRights(
      {[&](const std::string& p) { return !(denied && p == "FEEDS"); }, [&] { ++refusals; }});
  struct Case {
    bool denied;
    BYTE request;
    bool opens, writes;
  } cases[] = {{false, SelectRecord, true, true},
               {true, SelectRecord, true, false},
               {true, NoRequest, false, false},
               {false, NoRequest, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.denied << " " << int(c.request));
    denied = c.denied;
    refusals = 0;
    session.buffer<FLF01>().clear();
    bool opened = false;
    if (c.opens)
      whenModal([&](BrowseWindow& w) {
        opened = true;
        EXPECT_EQ(shown(w, "?Select"), c.request == SelectRecord);
        for (const char* button : {"?Insert", "?Change", "?Delete"})
          EXPECT_EQ(w.findChild<QPushButton*>(button)->isEnabled(), c.writes) << button;
        w.selectRow(1);
        w.insertRecord();
        EXPECT_EQ(w.editing(), c.writes);
        if (w.editing())
          QTest::keyClick(w.findChild<QLineEdit*>("?EditInPlace"), Qt::Key_Escape);
        if (!c.writes)
          w.deleteRecord();
        if (c.request == SelectRecord)
          w.selectCurrent();
        else
          w.closeWindow();
      });
    const bool completed = callByName(session, "FEEDS", c.request);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(refusals, c.opens ? 0 : 1);
    EXPECT_EQ(session.access<FLF01>().records(), 2);
    EXPECT_FALSE(session.chooseOnly);
    if (c.request == SelectRecord) {
      EXPECT_TRUE(completed);
      EXPECT_EQ(session.buffer<FLF01>().FeedCode.str(), "MLT");
    }
  }
}
