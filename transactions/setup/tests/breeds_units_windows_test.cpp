/*
 * Tests the breeds and units lists as a user works them: windows opened on a session, cells typed
 * through in-place editors, every message collected in port.shown. BreedsTest writes and looks up
 * breeds straight in the table, bypassing the window. UnitsTest reads a button's state by its
 * object name. The tests cover the registered names, and breed codes in capitals. They also cover
 * required cells, a renamed breed carried into animals, deletes refused by relation, picker mode,
 * default units added on first open, and the ton row that cannot change.
 */
#include "transactions/setup/breeds_units_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/framework/procedure_registry.h"
#include "transactions/setup/tests/breeds_units_fixture.h"
#include "transactions/year_end/feed_upgrade_windows.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

using namespace ptl;
using test::addUnit;

namespace {

class BreedsTest : public test::WindowTest<> {
protected:
  BreedsTest() : WindowTest("ptl-breeds") {}

  // Writes straight to the store, so the row exists before the window opens and reads it.
  void addBreed(const char* code, const char* desc) {
    auto& r = session.access<FLR01>();
    r.record.clear();
    r.record.BreedCode = code;
    r.record.BreedDesc = desc;
    ASSERT_EQ(r.insert(), Level::Benign) << code;
  }
  // True only when the key fetch is Benign; the code must be given in stored case.
  bool hasBreed(const char* code) {
    auto& r = session.access<FLR01>();
    r.record.clear();
    r.record.BreedCode = code;
    return r.tryFetch(FLR01::KeyBreedCode) == Level::Benign;
  }
};

class UnitsTest : public test::WindowTest<> {
protected:
  UnitsTest() : WindowTest("ptl-unitswin") {}

  bool enabled(const char* button) { return window->findChild<QPushButton*>(button)->isEnabled(); }
};

} // namespace

// Both registrations together must give exactly these five names, no more.
TEST(SetupTables, EveryWindowAndTheUpgradeAreKnownByName) {
  ProcedureRegistry registry;
  registerSetupTableProcedures(registry);
  registerFeedUpgradeProcedures(registry);
  EXPECT_EQ(registry.names(),
            (std::vector<std::string>{"BREEDS", "CONVFEEDS", "FEEDS", "INTERESTRATES", "UNITS"}));
}

// ---- breeds ----

TEST_F(BreedsTest, ABreedIsAddedWithItsCodeInCapitalsInTheOrderRowsAreStored) {
  // Added before opening, so the breed typed later lands after it and the list shows stored order.
  addBreed("ZB", "Zebu");
  open(makeBreedsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Breeds");
  // Not opened as a picker, so Select is hidden.
  EXPECT_FALSE(shown(*window, "?Select"));
  EXPECT_TRUE(shown(*window, "?Edit"));
  window->insertRecord();
  typeRow({"af", "Afrikaner"}, Qt::Key_Tab);
  EXPECT_FALSE(window->editing());
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(hasBreed("AF"));
  // The session buffer holds the row just written, with its code upper-cased.
  EXPECT_EQ(session.buffer<FLR01>().BreedCode.str(), "AF");
  // Stored order, not the code's.
  EXPECT_EQ(column(0), (std::vector<std::string>{"ZB", "AF"}));
  window->selectRow(0);
  picture(*window, "breeds.png");
}

TEST_F(BreedsTest, ABlankCodeHoldsTheEditorAndAnIncompleteRowIsRefused) {
  open(makeBreedsWindow(session));
  window->insertRecord();
  // A spaces-only code keeps the editor in column 0 whichever key leaves the cell, Backtab
  // included.
  for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab}) {
    type("  ", key);
    EXPECT_TRUE(window->editing());
    EXPECT_EQ(editColumn(), 0);
  }
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
  EXPECT_TRUE(port.shown.empty()) << "Esc abandons the row without a word";

  window->insertRecord();
  // Code given, description empty: one message names the description, nothing is written, and the
  // editor moves to column 1.
  typeRow({"BR", ""}, Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Description: the row is not saved without it.");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_FALSE(hasBreed("BR"));
  ASSERT_TRUE(window->editing()) << "the row stays as typed, in the cell it lacks";
  EXPECT_EQ(editColumn(), 1);
  QTest::keyClick(editor(), Qt::Key_Escape);
  // Esc drops the unsaved row from the model.
  EXPECT_EQ(window->model()->rowCount(), 0);
}

TEST_F(BreedsTest, ARenameIsCarriedIntoAnimalsAndABreedInUseCannotBeDeleted) {
  addBreed("AF", "Afrikaner");
  addBreed("BO", "Bonsmara");
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A1";
  a.record.Breedcode = "AF";
  ASSERT_EQ(a.insert(), Level::Benign);

  open(makeBreedsWindow(session));
  window->selectRow(0);
  window->changeRecord();
  // Typing "an" over AF renames it; it is stored as "AN", and animal A1's Breedcode follows.
  type("an", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  a.record.clear();
  a.record.AnimalCode = "A1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a.record.Breedcode.str(), "AN");

  window->selectRow(0);
  // Row 0 is now AN, which A1 uses, so the delete is refused.
  window->deleteRecord();
  EXPECT_TRUE(hasBreed("AN"));
  EXPECT_FALSE(port.shown.empty()) << "the relation rule refuses with a message";
  // BO is used by no animal, so it goes.
  window->selectRow(1);
  window->deleteRecord();
  EXPECT_FALSE(hasBreed("BO"));
}

TEST_F(BreedsTest, AsAPickerItLeavesTheChosenBreedInTheCallersBuffer) {
  addBreed("AF", "Afrikaner");
  addBreed("BO", "Bonsmara");
  struct Case {
    bool choose;
    BYTE response;
  } cases[] = {{true, RequestCompleted}, {false, RequestCancelled}};
  for (const auto& c : cases) {
    // Cleared so the check reads only what the picker left there.
    session.buffer<FLR01>().clear();
    // Choosing row 1 answers RequestCompleted with BO in the buffer; closing answers
    // RequestCancelled, both as the return value and in GLOBALRESPONSE.
    BYTE answer = runModal(makeBreedsWindow(session), SelectRecord, [c](BrowseWindow& w) {
      EXPECT_TRUE(shown(w, "?Select"));
      w.selectRow(1);
      if (c.choose)
        w.selectCurrent();
      else
        w.closeWindow();
    });
    EXPECT_EQ(answer, c.response);
    EXPECT_EQ(session.GLOBALRESPONSE, c.response);
    if (c.choose) {
      EXPECT_EQ(session.buffer<FLR01>().BreedCode.str(), "BO");
    }
  }
}

// ---- units ----

TEST_F(UnitsTest, OpeningOnAnEmptyTableShowsTheDefaultUnitsOnce) {
  // The empty table gets its defaults on opening, listed in stored order t, kg, 50kg (not key
  // order), with units per ton at two places and a thousands separator.
  open(makeUnitsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Units");
  EXPECT_EQ(column(0), (std::vector<std::string>{"t", "kg", "50kg"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"1.00", "1,000.00", "20.00"}));
  picture(*window, "units.png");
  window->closeWindow();
  // Reopened, the table is not empty, so it still holds three rows.
  window.reset();
  open(makeUnitsWindow(session));
  EXPECT_EQ(window->model()->rowCount(), 3);
}

TEST_F(UnitsTest, AUnitCodeIsStoredAsTypedAndUnitsPerTonMayNotBeZeroOrLess) {
  open(makeUnitsWindow(session));
  window->selectRow(2);
  struct Case {
    const char* code;
    const char* perTon;
    bool saved;
    const char* told = nullptr; // said in the cell, which keeps the editor
  } cases[] = {{"Bag", "40", true},
               {"Drum", "0", false, "Units Per Ton: the row is not saved without it."},
               {"Neg", "-3", false, "Units Per Ton: type a value above 0."},
               {"lb", "2204.6226", true}};
  // Starts at the three defaults and grows only for saved rows.
  int rows = 3;
  for (const auto& c : cases) {
    port.shown.clear();
    window->insertRecord();
    typeRow({c.code, "Something", c.perTon}, Qt::Key_Tab);
    // Zero is treated as missing and a negative value gets a range message; either way Esc drops
    // the row and the count stays.
    if (c.told) {
      EXPECT_TRUE(window->editing()) << c.code;
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, c.told);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      EXPECT_EQ(session.access<FLU01>().records(), rows) << c.code;
      EXPECT_FALSE(window->editing()) << c.code;
      continue;
    }
    EXPECT_FALSE(window->editing()) << c.code;
    rows += c.saved;
    EXPECT_EQ(session.access<FLU01>().records(), rows) << c.code;
    auto& u = session.access<FLU01>();
    u.record.clear();
    u.record.UnitCode = c.code;
    EXPECT_EQ(u.tryFetch(FLU01::UnitCodeKey) == Level::Benign, c.saved) << c.code;
    if (c.saved) {
      // Unlike a breed code, a unit code keeps its case, so "Bag" stays "Bag".
      EXPECT_EQ(u.record.UnitCode.str(), c.code) << "not upper-cased";
      // Stored to four places, so "2204.6226" survives whole.
      EXPECT_EQ(u.record.UnitsPerTon.toString(), Number::parse(c.perTon)->toString(4));
      EXPECT_TRUE(port.shown.empty());
    }
  }
}

// The ton is row 0: both buttons are off, and the Delete and Return keys on the list do nothing to
// it.
TEST_F(UnitsTest, TheTonRowCanNeitherBeChangedNorDeleted) {
  open(makeUnitsWindow(session));
  ASSERT_EQ(window->model()->text(0, 0), "t");
  window->selectRow(0);
  EXPECT_FALSE(enabled("?Change"));
  EXPECT_FALSE(enabled("?Delete"));
  QTest::keyClick(window->list(), Qt::Key_Delete);
  QTest::keyClick(window->list(), Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(session.access<FLU01>().records(), 3);

  window->selectRow(1);
  EXPECT_TRUE(enabled("?Change"));
  EXPECT_TRUE(enabled("?Delete"));
  // Going up from the kilogram row with the arrow key stops short of the ton row.
  window->changeRecord();
  QTest::keyClick(editor(), Qt::Key_Up);
  EXPECT_FALSE(window->editing());

  // The 50kg row can be deleted, leaving t and kg.
  window->selectRow(2);
  window->deleteRecord();
  EXPECT_EQ(column(0), (std::vector<std::string>{"t", "kg"}));
}

TEST_F(UnitsTest, AUnitThatAFeedUsesCannotBeDeleted) {
  // Feed MAIZ uses "bag", so the delete is refused with a message; the table already has a row, so
  // no defaults are added.
  addUnit(session, "bag", "Bag", 40);
  auto& f = session.access<FLF01>();
  f.record.clear();
  f.record.FeedCode = "MAIZ";
  f.record.UnitCode = "bag";
  ASSERT_EQ(f.insert(), Level::Benign);
  open(makeUnitsWindow(session));
  ASSERT_EQ(column(0), (std::vector<std::string>{"bag"})) << "a table with a row gets no defaults";
  window->selectRow(0);
  window->deleteRecord();
  EXPECT_EQ(session.access<FLU01>().records(), 1);
  EXPECT_FALSE(port.shown.empty());
}
