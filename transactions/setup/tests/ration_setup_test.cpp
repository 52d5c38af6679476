#include "transactions/setup/ration_setup.h"

#include "masters/tests/masters_test.h"

#include <QLabel>
#include <QTableView>

using namespace ptl;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

class RationSetupTest : public test::DataSetTest {
protected:
  RationSetupTest() : DataSetTest("ptl-ration-setup") {}

  void SetUp() override {
    DataSetTest::SetUp();
    addUnit("t", "Ton", "1");
    addUnit("50kg", "50 kilogram bag", "20");
    // Feed cost per ton = cost per unit x units per ton.
    addFeed("A", "Maize", "2000.00", "t", "2000.00", "10.00", "12.00");
    addFeed("B", "Hay", "1500.00", "t", "1500.00", "20.00", "12.00");
    addFeed("C", "Pellets", "1600.00", "50kg", "80.00", "16.00", "0.00");
  }

  void addUnit(const char* code, const char* desc, const char* perTon) {
    auto& u = session.access<FLU01>();
    u.record.clear();
    u.record.UnitCode = code;
    u.record.Description = desc;
    u.record.UnitsPerTon = num(perTon);
    ASSERT_EQ(u.insert(), Level::Benign);
  }
  void addFeed(const char* code, const char* desc, const char* perTon, const char* unit,
               const char* perUnit, const char* protein, const char* energy) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    f.record.Description = desc;
    f.record.FeedCost = num(perTon);
    f.record.UnitCode = unit;
    f.record.CostPerUnit = num(perUnit);
    f.record.ProteinPerc = num(protein);
    f.record.MegaJoules = num(energy);
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  void addRation(const char* code, BYTE type) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    r.record.Description = "Ration";
    r.record.CompType = type;
    ASSERT_EQ(r.insert(), Level::Benign);
  }
  FLF01 feed(const char* code) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    EXPECT_EQ(f.tryFetch(FLF01::FeedCodeKey), Level::Benign);
    return f.record;
  }
  FLU01 unit(const FLF01& f) {
    auto& u = session.access<FLU01>();
    u.record.clear();
    u.record.UnitCode = f.UnitCode;
    EXPECT_EQ(u.tryFetch(FLU01::UnitCodeKey), Level::Benign);
    return u.record;
  }
  // A line as the form builds it: priced on entry, finished on OK.
  void addLine(const char* ration, BYTE type, const char* feedCode, const char* value) {
    FLF03 l{};
    l.clear();
    l.RationCode = ration;
    l.FeedCode = feedCode;
    if (type == kCompByPercentage)
      l.FeedPerc = num(value);
    else
      l.FeedAmount = num(value);
    FLF01 f = feed(feedCode);
    priceRationLine(l, f, type);
    finishRationLine(l, f, unit(f));
    auto& lines = session.access<FLF03>();
    lines.record = l;
    ASSERT_EQ(lines.insert(), Level::Benign);
  }
  FLF02 ration(const char* code) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    EXPECT_EQ(r.tryFetch(FLF02::RationCodeKey), Level::Benign);
    return r.record;
  }
};

// The worked examples: what the lines add up to and what the ration record then holds.
TEST_F(RationSetupTest, TotalsGiveTheRationItsCostPerTonMassAndNutrients) {
  struct Line {
    const char* feed;
    const char* value;
  };
  struct Case {
    const char* name;
    BYTE type;
    std::vector<Line> lines;
    const char *cost, *percentage, *amount, *costPerTon, *protein, *energy;
    bool insertAllowed;
  } cases[] = {
      {"full percentage ration",
       kCompByPercentage,
       {{"A", "60.0"}, {"B", "40.0"}},
       "1800.00",
       "100.0",
       "1.0000",
       "1800.00",
       "14.00",
       "12.00",
       false},
      {"percentage ration at 80%",
       kCompByPercentage,
       {{"A", "50.0"}, {"B", "30.0"}},
       "1450.00",
       "80.0",
       "0.8000",
       "1450.00",
       "13.75",
       "9.60",
       true},
      {"own batch of a ton",
       kCompByOwnAmount,
       {{"A", "0.5"}, {"C", "10"}},
       "1800.00",
       "0.0",
       "1.0000",
       "1800.00",
       "13.00",
       "6.00",
       true},
      {"own batch of 1.5 t",
       kCompByOwnAmount,
       {{"A", "0.5"}, {"C", "20"}},
       "2600.00",
       "0.0",
       "1.5000",
       "1733.33",
       "14.00",
       "6.00",
       true},
      {"own batch of 2 t of one feed",
       kCompByOwnAmount,
       {{"A", "2"}},
       "4000.00",
       "0.0",
       "2.0000",
       "2000.00",
       "10.00",
       "24.00",
       true},
      {"ration without lines",
       kCompByOwnAmount,
       {},
       "0.00",
       "0.0",
       "0.0000",
       "0.00",
       "0.00",
       "0.00",
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string code = "R" + std::to_string(++n);
    addRation(code.c_str(), c.type);
    for (const Line& l : c.lines)
      addLine(code.c_str(), c.type, l.feed, l.value);
    RationTotals t = sumRationLines(session, code);
    RationTotalsResult r = storeRationTotals(session, code, t);
    EXPECT_EQ(r.level, Level::Benign) << c.name;
    EXPECT_EQ(r.costPerTon.toString(2), c.costPerTon) << c.name;
    EXPECT_EQ(r.lineInsertAllowed, c.insertAllowed) << c.name;
    FLF02 stored = ration(code.c_str());
    EXPECT_EQ(stored.FeedCost.toString(), c.cost) << c.name;
    EXPECT_EQ(stored.RationCostPerTon.toString(), c.costPerTon) << c.name;
    EXPECT_EQ(stored.RationTotalAmount.toString(), c.amount) << c.name;
    EXPECT_EQ(stored.ProteinPerc.toString(), c.protein) << c.name;
    EXPECT_EQ(stored.MegaJoules.toString(), c.energy) << c.name;
    // An own-amount ration keeps no total percentage.
    EXPECT_EQ(stored.RationTotalPercentage.toString(),
              c.type == kCompByPercentage ? c.percentage : "0.0")
        << c.name;
    EXPECT_EQ(rationSelectable(stored), !c.lines.empty()) << c.name;
  }
}

TEST_F(RationSetupTest, APercentageLineIsPricedAndWeighedFromItsFeed) {
  struct Case {
    const char* feed;
    const char* percentage;
    const char *cost, *units, *tons, *protein;
  } cases[] = {{"A", "25.0", "500.00", "0.2500", "0.2500", "2.50"},
               {"B", "40.0", "600.00", "0.4000", "0.4000", "8.00"},
               // A bag feed: 12.5 % of a ton is 125 kg, two and a half bags.
               {"C", "12.5", "200.00", "2.5000", "0.1250", "2.00"}};
  for (const auto& c : cases) {
    FLF03 l{};
    l.clear();
    l.FeedPerc = num(c.percentage);
    FLF01 f = feed(c.feed);
    priceRationLine(l, f, kCompByPercentage);
    finishRationLine(l, f, unit(f));
    EXPECT_EQ(l.FeedCost.toString(), c.cost) << c.feed;
    EXPECT_EQ(l.FeedAmount.toString(), c.units) << c.feed;
    EXPECT_EQ(l.FeedTonAmount.toString(), c.tons) << c.feed;
    EXPECT_EQ(l.ProteinPerc.toString(), c.protein) << c.feed;
  }
  EXPECT_EQ(kilogramsInTon(num("12.5")).toString(1), "125.0");
}

TEST_F(RationSetupTest, OkRefusesZeroValuesAndPercentagesOverWhatIsFree) {
  FLF01 a = feed("A");
  FLU01 t = unit(a);
  FLF01 noCost = a;
  noCost.CostPerUnit.clear();
  struct Case {
    const char* name;
    BYTE type;
    const char* value;
    const char* maximum;
    const FLF01* feed;
    RationLineRefusal expected;
  } cases[] = {
      {"a new line of 0 %", kCompByPercentage, "0.0", "100.0", &a,
       RationLineRefusal::ZeroPercentage},
      {"a new line of 0.1 %", kCompByPercentage, "0.1", "100.0", &a, RationLineRefusal::None},
      {"30 % where 30 are free", kCompByPercentage, "30.0", "30.0", &a, RationLineRefusal::None},
      {"30.1 % where 30 are free", kCompByPercentage, "30.1", "30.0", &a,
       RationLineRefusal::OverMaximum},
      {"an amount of 0", kCompByOwnAmount, "0", "0.0", &a, RationLineRefusal::ZeroAmount},
      {"an amount of 1", kCompByOwnAmount, "1", "0.0", &a, RationLineRefusal::None},
      {"a feed not on file", kCompByOwnAmount, "1", "0.0", nullptr, RationLineRefusal::NoFeed},
      {"a feed without cost per unit", kCompByPercentage, "10.0", "100.0", &noCost,
       RationLineRefusal::NoConversion},
  };
  for (const auto& c : cases) {
    FLF03 l{};
    l.clear();
    l.FeedCode = "A";
    if (c.type == kCompByPercentage)
      l.FeedPerc = num(c.value);
    else
      l.FeedAmount = num(c.value);
    EXPECT_EQ(checkRationLine(l, c.type, num(c.maximum), c.feed, &t), c.expected) << c.name;
  }
  // Editing a 30 % line of a ration at 100 % leaves it 30 % to take.
  EXPECT_EQ(rationLineMaximum(num("100.0"), num("30.0")).toString(1), "30.0");
  EXPECT_EQ(rationLineMaximum(num("80.0"), Number(0)).toString(1), "20.0");
}

TEST_F(RationSetupTest, AFailedWriteLeavesTheRationAsItWas) {
  addRation("R", kCompByPercentage);
  addLine("R", kCompByPercentage, "A", "60.0");
  RationTotals t = sumRationLines(session, "R");
  {
    Session other;
    other.dataDir = session.dataDir;
    auto& held = other.access<FLF02>();
    ASSERT_EQ(held.useFile(), Level::Benign);
    Transaction hold(held.database());
    ASSERT_TRUE(hold.began());
    RationTotalsResult r = storeRationTotals(session, "R", t);
    EXPECT_NE(r.level, Level::Benign);
    ASSERT_FALSE(port.shown.empty());
  }
  FLF02 stored = ration("R");
  EXPECT_TRUE(stored.FeedCost.isZero());
  EXPECT_TRUE(stored.RationTotalAmount.isZero());
  EXPECT_TRUE(stored.RationTotalPercentage.isZero());
  // Once the file is free the same totals land whole.
  EXPECT_EQ(storeRationTotals(session, "R", t).level, Level::Benign);
  EXPECT_EQ(ration("R").RationCostPerTon.toString(), "1200.00");
}

TEST(RationTexts, CaptionsAndMessagesFollowTheLine) {
  EXPECT_EQ(rationLineCaption("F1  "), "Edit feed F1");
  EXPECT_EQ(rationLineCaption("    "), "Insert new feed");
  EXPECT_EQ(feedsInRationText(), "Feeds in ration! Can not change composition type.");
  EXPECT_EQ(rationIncompleteText(), "No code/description inserted. Action cancelled.");
}

// ---- the windows ----

class RationWindowTest : public RationSetupTest {
protected:
  void TearDown() override {
    window.reset();
    RationSetupTest::TearDown();
  }
  BrowseWindow& openRations(Procedure pick = {}) {
    window = makeRationSetupWindow(session, std::move(pick));
    openModeless(*window);
    return *window;
  }
  std::unique_ptr<BrowseWindow> window;
};

TEST_F(RationWindowTest, ShowingARationStoresItsTotalsAndLimitsNewLines) {
  addRation("FULL", kCompByPercentage);
  addLine("FULL", kCompByPercentage, "A", "60.0");
  addLine("FULL", kCompByPercentage, "B", "40.0");
  addRation("NONE", kCompByPercentage);
  BrowseWindow& w = openRations();
  picture(w, "rations.png");

  // The first ration is current: its lines, their totals and its stored cost.
  auto* lines = w.findChild<QTableView*>("?List:2");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->model()->rowCount(), 2);
  EXPECT_EQ(w.findChild<QLabel*>("?LOC:TotalPerc")->text(), "100.0");
  EXPECT_EQ(w.findChild<QLabel*>("?LOC:CostPerTon")->text(), "1,800.00");
  EXPECT_EQ(ration("FULL").RationCostPerTon.toString(), "1800.00");
  EXPECT_EQ(w.model()->text(0, 3), "1,800.00") << "the row shows the stored cost";
  EXPECT_FALSE(w.findChild<QPushButton*>("?Insert:2")->isEnabled()) << "the ration is full";

  w.selectRow(1);
  EXPECT_EQ(lines->model()->rowCount(), 0);
  EXPECT_TRUE(w.findChild<QPushButton*>("?Insert:2")->isEnabled());
  EXPECT_FALSE(w.findChild<QPushButton*>("?Change:2")->isEnabled());
}

TEST_F(RationWindowTest, TheLineFormAddsAPricedLineAndRefusesTooMuch) {
  addRation("MIX", kCompByPercentage);
  addLine("MIX", kCompByPercentage, "A", "70.0");
  int picked = 0;
  BrowseWindow& w = openRations([&picked](Session& s) {
    // The feeds list chooses feed B.
    ++picked;
    s.buffer<FLF01>().clear();
    s.buffer<FLF01>().FeedCode = "B";
    s.access<FLF01>().tryFetch(FLF01::FeedCodeKey);
    s.GLOBALRESPONSE = RequestCompleted;
  });

  // Over the 30 % that are free: the message, and the form stays open; then 30 % is written.
  whenShown("RationCompForm", [this](UpdateForm& f) {
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Insert new feed");
    typeInto(f, "?F03:FeedPerc", "35");
    f.completeForm();
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text, "Percentage is more than the maximum! ");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.findChild<QLabel*>("?LOC:MaxPerc")->text(), "30.0");
    typeInto(f, "?F03:FeedPerc", "30");
    QTest::keyClick(f.findChild<QLineEdit*>("?F03:FeedPerc"), Qt::Key_Tab);
    picture(f, "ration_comp_form.png");
    f.completeForm();
  });
  w.findChild<QPushButton*>("?Insert:2")->click();
  EXPECT_EQ(picked, 1) << "a new line starts from the feeds list";
  auto& lines = session.access<FLF03>();
  lines.record.clear();
  lines.record.RationCode = "MIX";
  lines.record.FeedCode = "B";
  ASSERT_EQ(lines.tryFetch(FLF03::RationCodeKey), Level::Benign);
  EXPECT_EQ(lines.record.FeedCost.toString(), "450.00");
  EXPECT_EQ(lines.record.FeedTonAmount.toString(), "0.3000");
  EXPECT_EQ(ration("MIX").RationCostPerTon.toString(), "1850.00");
  EXPECT_FALSE(w.findChild<QPushButton*>("?Insert:2")->isEnabled());
}

TEST_F(RationWindowTest, TheTypeOfARationWithLinesCannotChange) {
  addRation("HAS", kCompByPercentage);
  addLine("HAS", kCompByPercentage, "A", "50.0");
  BrowseWindow& w = openRations();
  w.changeRecord();
  auto* e = w.findChild<QLineEdit*>("?EditInPlace");
  ASSERT_TRUE(e);
  QTest::keyClick(e, Qt::Key_Tab); // code
  QTest::keyClick(e, Qt::Key_Tab); // description: the type cell is passed
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "Feeds in ration! Can not change composition type.");
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(ration("HAS").CompType, kCompByPercentage);
}

} // namespace
