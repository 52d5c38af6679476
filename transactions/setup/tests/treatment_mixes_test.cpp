#include "transactions/setup/treatment_mixes.h"

#include "masters/tests/masters_test.h"
#include "transactions/posting/tests/field_taken_away.h"

#include <QLabel>
#include <QTableView>

using namespace ptl;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

TEST(MixLineCost, IsDosageTimesUnitCostUnlessEitherIsZero) {
  struct Case {
    const char *dosage, *unitCost, *previous, *cost;
  } cases[] = {{"3", "12.40", "0.00", "37.20"},  {"4", "12.40", "37.20", "49.60"},
               {"0", "12.40", "37.20", "37.20"}, {"2", "0.00", "0.00", "0.00"},
               {"2", "0.00", "15.00", "15.00"},  {"1.5", "3.33", "0.00", "5.00"}};
  for (const auto& c : cases)
    EXPECT_EQ(mixLineCost(num(c.dosage), num(c.unitCost), num(c.previous)).toString(2), c.cost)
        << c.dosage << " x " << c.unitCost;
}

TEST(MixTexts, RowsNeedCodeDescriptionAndAccount) {
  struct Case {
    const char *code, *desc, *account;
    bool complete;
  } cases[] = {{"INTAKE", "Intake", "4000", true},
               {"", "Intake", "4000", false},
               {"INTAKE", "", "4000", false},
               {"INTAKE", "Intake", "", false}};
  for (const auto& c : cases) {
    FLP01 m{};
    m.clear();
    m.ProcessCode = c.code;
    m.Description = c.desc;
    m.AccCode = c.account;
    EXPECT_EQ(mixRowComplete(m), c.complete) << c.code << "/" << c.desc << "/" << c.account;
  }
  EXPECT_EQ(mixCompositionCaption("Intake mix   "), "Composition of Intake mix");
}

class TreatmentMixesTest : public test::DataSetTest {
protected:
  TreatmentMixesTest() : DataSetTest("ptl-treatment-mixes") {}

  void SetUp() override {
    DataSetTest::SetUp();
    addAccount("4000", "Veterinary");
    addTreatment("DIP", "Dip", "12.40");
    addTreatment("VAC", "Vaccine", "5.00");
    addMix("INTAKE", "Intake mix");
  }
  void TearDown() override {
    window.reset();
    DataSetTest::TearDown();
  }

  void addTreatment(const char* code, const char* desc, const char* unitCost) {
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = code;
    v.record.TreatDesc = desc;
    v.record.UnitCost = num(unitCost);
    ASSERT_EQ(v.insert(), Level::Benign);
  }
  void addMix(const char* code, const char* desc) {
    auto& p = session.access<FLP01>();
    p.record.clear();
    p.record.ProcessCode = code;
    p.record.Description = desc;
    p.record.AccCode = "4000";
    ASSERT_EQ(p.insert(), Level::Benign);
  }
  void addLine(const char* mix, const char* treatment, const char* dosage, const char* cost) {
    auto& l = session.access<FLP02>();
    l.record.clear();
    l.record.ProcessCode = mix;
    l.record.TreatCode = treatment;
    l.record.Quantity = num(dosage);
    l.record.Cost = num(cost);
    ASSERT_EQ(l.insert(), Level::Benign);
  }
  FLP01 mix(const char* code) {
    auto& p = session.access<FLP01>();
    p.record.clear();
    p.record.ProcessCode = code;
    EXPECT_EQ(p.tryFetch(FLP01::ProcessCodeKey), Level::Benign);
    return p.record;
  }
  // The composition of the mix, as VETMIX opens it (the mix in the buffer, file held open).
  BrowseWindow& openComposition(const char* code, Procedure pick = {}) {
    mix(code);
    session.access<FLP01>().open();
    window = makeVetMixCompositionWindow(session, std::move(pick));
    openModeless(*window);
    return *window;
  }

  std::unique_ptr<BrowseWindow> window;
};

TEST_F(TreatmentMixesTest, TheTotalIsTheSumOfTheLinesAndIsStoredWhole) {
  addLine("INTAKE", "DIP", "3", "37.20");
  addLine("INTAKE", "VAC", "2", "10.00");
  addMix("EMPTY", "Empty");
  Number total;
  ASSERT_TRUE(mixTotalCost(session, "INTAKE", total));
  EXPECT_EQ(total.toString(2), "47.20");
  ASSERT_TRUE(mixTotalCost(session, "EMPTY", total));
  EXPECT_EQ(total.toString(2), "0.00");
  EXPECT_EQ(storeMixCost(session, "INTAKE", num("47.20")), Level::Benign);
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "47.20");

  // Another writer holds the file: nothing changes.
  {
    Session other;
    other.dataDir = session.dataDir;
    auto& held = other.access<FLP01>();
    ASSERT_EQ(held.useFile(), Level::Benign);
    Transaction hold(held.database());
    ASSERT_TRUE(hold.began());
    EXPECT_NE(storeMixCost(session, "INTAKE", num("99.00")), Level::Benign);
  }
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "47.20");
}

TEST_F(TreatmentMixesTest, ClosingTheCompositionGivesTheMixItsCost) {
  addLine("INTAKE", "DIP", "3", "37.20");
  BrowseWindow& w = openComposition("INTAKE");
  EXPECT_EQ(w.windowTitle(), "Composition of Intake mix");
  EXPECT_FALSE(shown(w, "?Select"));

  // A dosage of 4 costs 49.60; the mix gets the new total when the window closes.
  w.selectRow(0);
  whenShown("VetMixCompForm", [this](UpdateForm& f) {
    typeInto(f, "?P02:Quantity", "4");
    // Leaving the entry takes it: the cost follows at once.
    emit f.findChild<QLineEdit*>("?P02:Quantity")->editingFinished();
    EXPECT_EQ(f.findChild<QLabel*>("?P02:Cost")->text().trimmed(), "49.60");
    picture(f, "vet_mix_comp_form.png");
    f.completeForm();
  });
  w.changeRecord();
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:TOTALCOST")->text(), "49.60");
  picture(w, "vet_mix_composition.png");
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "0.00") << "not before the window ends";
  w.findChild<QPushButton*>("?Close")->click();
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "49.60");
}

TEST_F(TreatmentMixesTest, ANewLineStartsFromTheTreatmentsList) {
  BrowseWindow& w = openComposition("INTAKE", [](Session& s) {
    auto& v = s.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = "VAC";
    v.tryFetch(FLV01::TreatmentCodeKey);
    s.GLOBALRESPONSE = RequestCompleted;
  });
  whenShown("VetMixCompForm", [this](UpdateForm& f) {
    QApplication::processEvents();
    EXPECT_EQ(f.findChild<QLineEdit*>("?P02:TreatCode")->text().trimmed(), "VAC");
    typeInto(f, "?P02:Quantity", "2");
    QTest::keyClick(f.findChild<QLineEdit*>("?P02:Quantity"), Qt::Key_Tab);
    f.completeForm();
  });
  w.insertRecord();
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(w.model()->text(0, 4), "10.00");
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:TOTALCOST")->text(), "10.00");
}

TEST_F(TreatmentMixesTest, AMixWithoutCostWarnsOnCloseButNotThroughTheCloseBox) {
  struct Case {
    bool closeButton;
    std::size_t messages;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    port.shown.clear();
    BrowseWindow& w = openComposition("INTAKE");
    if (c.closeButton)
      w.findChild<QPushButton*>("?Close")->click();
    else
      w.close();
    ASSERT_EQ(port.shown.size(), c.messages) << c.closeButton;
    if (c.messages) {
      EXPECT_EQ(port.shown[0].text, "Warning! : No cost for process");
      EXPECT_EQ(port.shown[0].caption, "Pastrel");
    }
    window.reset();
    EXPECT_EQ(mix("INTAKE").Cost.toString(), "0.00");
  }
}

// The mix's lines cannot be read while the composition adds them up: a failed read is no total of
// 0. The window shows no total, the mix keeps its cost when the window closes, and the user is
// told once.
TEST_F(TreatmentMixesTest, ATotalThatCannotBeReadIsNotStoredAsTheMixsCost) {
  addLine("INTAKE", "DIP", "3", "37.20");
  addLine("INTAKE", "VAC", "2", "10.00");
  ASSERT_EQ(storeMixCost(session, "INTAKE", num("47.20")), Level::Benign);
  Number total;
  ASSERT_TRUE(mixTotalCost(session, "INTAKE", total));
  EXPECT_EQ(total.toString(2), "47.20");
  port.shown.clear();
  {
    test::FieldTakenAway gone(session.access<FLP02>(), "Cost");
    DbResult r = mixTotalCost(session, "INTAKE", total);
    EXPECT_FALSE(r);
    EXPECT_NE(r.text.find("Cost"), std::string::npos) << r.text;

    BrowseWindow& w = openComposition("INTAKE");
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:TOTALCOST")->text(), "");
    picture(w, "vet_mix_composition_unread.png");
    w.refresh(); // added up again: not told again
    w.findChild<QPushButton*>("?Close")->click();
    window.reset();
  }
  EXPECT_EQ(mix("INTAKE").Cost.toString(), "47.20");
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_NE(port.shown[0].text.find("Cost"), std::string::npos) << port.shown[0].text;
}

TEST_F(TreatmentMixesTest, TheMixListAsksForCodeDescriptionAndAccount) {
  window = makeVetMixWindow(session, [](Session& s) { s.GLOBALRESPONSE = RequestCancelled; });
  openModeless(*window);
  BrowseWindow& w = *window;
  picture(w, "vet_mix.png");
  EXPECT_EQ(w.windowTitle(), "Vetenary treatment-mix");
  EXPECT_TRUE(w.findChild<QPushButton*>("?BUTTON7")->isEnabled());

  // A row without an account is refused with the window's message.
  w.insertRecord();
  auto* e = w.findChild<QLineEdit*>("?EditInPlace");
  ASSERT_TRUE(e);
  QTest::keyClicks(e, "NEW");
  QTest::keyClick(e, Qt::Key_Tab);
  QTest::keyClicks(e, "New mix");
  QTest::keyClick(e, Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "No code/description/account inserted. Action cancelled");
  auto& p = session.access<FLP01>();
  p.record.clear();
  p.record.ProcessCode = "NEW";
  EXPECT_NE(p.tryFetch(FLP01::ProcessCodeKey), Level::Benign);
}

} // namespace
