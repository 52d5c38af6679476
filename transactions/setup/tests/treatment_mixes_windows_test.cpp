#include "transactions/setup/treatment_mixes_windows.h"

#include "transactions/posting/tests/field_taken_away.h"
#include "transactions/setup/treatment_mixes.h"
#include "transactions/setup/tests/treatment_mixes_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace ptl;

namespace {

class TreatmentMixWindowsTest : public test::TreatmentMixesTest {
protected:
  void TearDown() override {
    window.reset();
    DataSetTest::TearDown();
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

TEST_F(TreatmentMixWindowsTest, ClosingTheCompositionGivesTheMixItsCost) {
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

TEST_F(TreatmentMixWindowsTest, ANewLineStartsFromTheTreatmentsList) {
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

// A line without a treatment, or with a dosage that is not above 0, is refused on OK, naming the
// field, with the focus there; nothing is written until it has both.
TEST_F(TreatmentMixWindowsTest, ALineNeedsATreatmentAndADosageAboveZero) {
  BrowseWindow& w = openComposition("INTAKE", [](Session& s) {
    s.GLOBALRESPONSE = RequestCancelled; // the list closed without a choice
  });
  bool formShown = false;
  whenShown("VetMixCompForm", [&](UpdateForm& f) {
    formShown = true;
    QApplication::processEvents();
    struct Case {
      const char* code;
      const char* dosage;
      const char* told;
      const char* focused;
    };
    const Case cases[] = {
        {"", "2", "Treatment: it cannot be blank.", "?P02:TreatCode"},
        {"VAC", "", "Dosage: type a value above 0.", "?P02:Quantity"},
        {"VAC", "0", "Dosage: type a value above 0.", "?P02:Quantity"},
        {"VAC", "-3", "Dosage: type a value above 0.", "?P02:Quantity"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.code) + "/" + c.dosage);
      for (auto [control, typed] : {std::pair{"?P02:TreatCode", c.code},
                                    std::pair{"?P02:Quantity", c.dosage}}) {
        typeInto(f, control, typed);
        if (!*typed) // emptied as the user empties it
          QTest::keyClick(f.findChild<QLineEdit*>(control), Qt::Key_Delete);
      }
      port.shown.clear();
      f.okButton()->click();
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, c.told);
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(f.focusWidget(), f.findChild<QLineEdit*>(c.focused));
    }
    picture(f, "vet_mix_comp_form_refused.png");
    typeInto(f, "?P02:Quantity", "2");
    port.shown.clear();
    f.okButton()->click();
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
    EXPECT_FALSE(f.isVisible());
  });
  w.insertRecord();
  EXPECT_TRUE(formShown);
  EXPECT_EQ(session.access<FLP02>().records(), 1);
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(w.model()->text(0, 4), "10.00");
}

TEST_F(TreatmentMixWindowsTest, AMixWithoutCostWarnsOnCloseButNotThroughTheCloseBox) {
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
TEST_F(TreatmentMixWindowsTest, ATotalThatCannotBeReadIsNotStoredAsTheMixsCost) {
  addLine("INTAKE", "DIP", "3", "37.20");
  addLine("INTAKE", "VAC", "2", "10.00");
  ASSERT_TRUE(storeMixCost(session, "INTAKE", num("47.20")).isPosted());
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
  // Told once for the total, and once by the list, which cannot read its lines either.
  ASSERT_EQ(port.shown.size(), 2u);
  const auto stop = std::find_if(port.shown.begin(), port.shown.end(),
                                 [](const auto& shown) { return shown.kind == "stop"; });
  ASSERT_NE(stop, port.shown.end());
  EXPECT_NE(stop->text.find("Cost"), std::string::npos) << stop->text;
  EXPECT_EQ(std::count_if(port.shown.begin(), port.shown.end(),
                          [](const auto& shown) { return shown.caption == "Record Retrieval Error"; }),
            1);
}

// A user denied a mix's composition still opens it from the mix list, for looking only; a user
// denied the composition's form is told so at its Insert and Edit, and no form opens.
TEST_F(TreatmentMixWindowsTest, TheCompositionAndItsFormOpenAsTheUserMay) {
  addLine("INTAKE", "DIP", "3", "37.20");
  window = makeVetMixWindow(session);
  openModeless(*window);
  window->selectRow(0);
  deny("VetMixComposition");
  bool seen = false, writes = true;
  whenModal([&](BrowseWindow& c) {
    seen = true;
    writes = c.writes();
    c.closeWindow();
  });
  window->findChild<QPushButton*>("?BUTTON7")->click();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(writes);
  EXPECT_EQ(refusals, 0);

  deny("VetMixCompForm");
  BrowseWindow& w = openComposition("INTAKE");
  w.selectRow(0);
  EXPECT_EQ(windowsOpenedBy([&] { w.changeRecord(); }), std::vector<std::string>{});
  EXPECT_EQ(windowsOpenedBy([&] { w.insertRecord(); }), std::vector<std::string>{});
  EXPECT_EQ(refusals, 2);
  deny("VetMix");
  EXPECT_EQ(windowsOpenedBy([&] { w.changeRecord(); }), std::vector<std::string>{"VetMixCompForm"});
}

TEST_F(TreatmentMixWindowsTest, TheMixListAsksForCodeDescriptionAndAccount) {
  window = makeVetMixWindow(session, [](Session& s) { s.GLOBALRESPONSE = RequestCancelled; });
  openModeless(*window);
  BrowseWindow& w = *window;
  picture(w, "vet_mix.png");
  EXPECT_EQ(w.windowTitle(), "Vetenary treatment-mix");
  EXPECT_TRUE(w.findChild<QPushButton*>("?BUTTON7")->isEnabled());

  // A row without an account is refused naming it, and stays as typed with the user in it.
  w.insertRecord();
  auto* e = w.findChild<QLineEdit*>("?EditInPlace");
  ASSERT_TRUE(e);
  QTest::keyClicks(e, "NEW");
  QTest::keyClick(e, Qt::Key_Tab);
  QTest::keyClicks(e, "New mix");
  QTest::keyClick(e, Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "Account code: the row is not saved without it.");
  ASSERT_TRUE(w.editing());
  EXPECT_EQ(w.editColumn(), 2);
  QTest::keyClick(e, Qt::Key_Escape);
  auto& p = session.access<FLP01>();
  p.record.clear();
  p.record.ProcessCode = "NEW";
  EXPECT_NE(p.tryFetch(FLP01::ProcessCodeKey), Level::Benign);
}

} // namespace
