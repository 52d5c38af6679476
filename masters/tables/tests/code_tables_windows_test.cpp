/*
 * Drives the four code-table windows (camps, grades, left-herd reasons, sale sites) as a user
 * would. Each test opens a window from one of the make*Window factories and acts on it through
 * insertRecord, changeRecord, key clicks and header clicks. It then checks three things: the
 * messages collected in port.shown, whether the row editor is still open, and the records read
 * back from the files through session.access. Rows saved in one window are still on file when a
 * later window in the same test reads them.
 */
#include "masters/tables/code_tables_windows.h"
#include "masters/tests/masters_test.h"

#include <QHeaderView>
#include <QTableView>

#include <tuple>

using namespace ptl;

namespace {

// Fixture for the code-table windows; session, port, window and the typing helpers come from
// WindowTest, and each call to open replaces window.
class CodeTablesTest : public test::WindowTest<> {
protected:
  CodeTablesTest() : WindowTest("ptl-codes") {}

  // A grade typed into a new row of the list.
  void typeGrade(const char* code, const char* desc, const char* price) {
    // insertRecord opens a blank row for editing, and typeRow fills code, description and price in
    // column order; callers expect the row to be saved afterwards with the editor closed.
    window->insertRecord();
    typeRow({code, desc, price});
  }
};

} // namespace

TEST_F(CodeTablesTest, AGradeIsInsertedInPlaceWithItsCodeUpperCased) {
  open(makeGradesWindow(session));
  // Typed in lower case, the code is stored as A1, so the fetch below by A1 finds it; the price
  // 12.5 comes back to two places as 12.50, both on file and in column 2 of the list.
  typeGrade("a1", "Prime", "12.5");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_FALSE(window->editing());
  auto& g = session.access<FLG01>();
  // The key is set in the file's record buffer before fetch, which loads the rest of the row into
  // that same buffer.
  g.record.GradeCode = "A1";
  ASSERT_EQ(g.fetch(FLG01::GradeCodeKey), Level::Benign);
  EXPECT_EQ(g.record.GradeCode.view(), "A1");
  EXPECT_EQ(g.record.Description, "Prime");
  EXPECT_EQ(g.record.SalesUnitPrice.toString(), "12.50");
  EXPECT_EQ(window->model()->text(0, 2), "12.50");
}

// A row without a cell it needs is told naming the cell, and stays as typed with the user in that
// cell (Esc drops it); Esc on its own is silent.
TEST_F(CodeTablesTest, AnIncompleteRowIsRefusedWithTheMessageButEscIsSilent) {
  open(makeGradesWindow(session));
  // Price 0 cannot be saved.
  window->insertRecord();
  // Return on the price cell completes the row; a price of 0 counts as no price, so the message
  // calls the cell missing rather than out of range.
  typeRow({"b1", "Lean", "0"}, Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Sales Unit Price: the row is not saved without it.");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(session.access<FLG01>().records(), 0);
  ASSERT_TRUE(window->editing()) << "the row stays as typed";
  // The editor is left in column 2, the cell the message names, while the typed description stays
  // in the model.
  EXPECT_EQ(editColumn(), 2);
  EXPECT_EQ(window->model()->text(0, 1), "Lean");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(window->model()->rowCount(), 0) << "Esc drops it";

  // A camp without its description: the user is put in it.
  open(makeCampsWindow(session));
  port.shown.clear();
  window->insertRecord();
  // Only the code is typed; the missing description puts the editor in column 1, and typing it
  // there with Return saves the camp.
  typeRow({"K2"}, Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Description: the row is not saved without it.");
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 1);
  type("Kraal", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(session.access<FLC10>().records(), 1);
  open(makeGradesWindow(session));
  port.shown.clear();

  // A price below 0 is refused naming it, and the user is put in its cell whichever cell the row
  // was completed from; put right there, the row is saved.
  typeGrade("c1", "Reject", "-1");
  // Unlike 0, -1 is a price that is present but negative, so the message quotes the value instead
  // of calling the cell missing.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Sales Unit Price: -1 cannot be below 0.");
  EXPECT_EQ(session.access<FLG01>().records(), 0);
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 2);
  // Backtab moves to the description and Return completes the row from there; the same refusal is
  // shown again (two messages in all) and the editor goes back to column 2.
  QTest::keyClick(editor(), Qt::Key_Backtab);
  ASSERT_EQ(editColumn(), 1);
  QTest::keyClick(editor(), Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 2u);
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 2) << "in the cell the message names";
  type("4.50", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(session.access<FLG01>().records(), 1);

  port.shown.clear();
  window->insertRecord();
  // Esc on a freshly inserted row drops it with no message, leaving the one saved grade.
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(window->model()->rowCount(), 1);
}

TEST_F(CodeTablesTest, CodesAreUniqueWithoutRegardToCase) {
  open(makeCampsWindow(session));
  window->insertRecord();
  typeRow({"a1", "Kraal"}, Qt::Key_Return);
  auto& c = session.access<FLC10>();
  c.record.CampCode = "a1";
  ASSERT_EQ(c.fetch(FLC10::CampCodeKey), Level::Benign);
  // view() returns the stored field with its trailing padding, hence the space after a1.
  EXPECT_EQ(c.record.CampCode.view(), "a1 ") << "camp codes keep the case they were typed in";

  window->insertRecord();
  // A1 differs from the saved a1 only in case, so the save is refused with a Duplicate Key Error
  // and one camp remains.
  typeRow({"A1", "Other"}, Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Duplicate Key Error");
  EXPECT_EQ(c.records(), 1);
}

TEST_F(CodeTablesTest, DownSavesTheRowAndGoesOnEditingTheNext) {
  open(makeGradesWindow(session));
  typeGrade("A1", "One", "1");
  typeGrade("B1", "Two", "2");
  window->selectRow(0);
  // changeRecord edits the selected first row; Down after the description saves it and starts
  // editing row 1 in the same column, where the editor shows Two.
  window->changeRecord();
  typeRow({"A1", "First"}, Qt::Key_Down);
  ASSERT_TRUE(window->editing()) << "editing goes on in the next row";
  EXPECT_EQ(editor()->text(), "Two") << "in the same column";
  QTest::keyClick(editor(), Qt::Key_Escape);
  auto& g = session.access<FLG01>();
  g.record.GradeCode = "A1";
  ASSERT_EQ(g.fetch(FLG01::GradeCodeKey), Level::Benign);
  EXPECT_EQ(g.record.Description, "First");
}

TEST_F(CodeTablesTest, ASelectionReturnsTheChosenRecordOrCancels) {
  for (const char* code : {"AA", "BB"})
    addSaleSite(code, "Site");
  // The FLS01 buffer is cleared so that any code found there afterwards came from the selection.
  session.buffer<FLS01>().clear();

  auto chooseSecond = [&](bool pickIt) {
    // lookUp opens the window with b typed to locate BB, then either picks the row or cancels; the
    // same result is left in session.GLOBALRESPONSE.
    return lookUp(makeSaleSitesWindow(session), "b", pickIt);
  };
  EXPECT_EQ(chooseSecond(true), RequestCompleted);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(session.buffer<FLS01>().SaleSiteCode, "BB");
  EXPECT_EQ(chooseSecond(false), RequestCancelled);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);

  // Opened from the menu the same window has no Select button; as a view it changes nothing.
  open(makeSaleSitesWindow(session));
  EXPECT_FALSE(window->findChild<QPushButton*>("?Select")->isVisibleTo(window.get()));
  window->close();
  // With GLOBALREQUEST set to ViewRecord, the Insert button is disabled and insertRecord starts no
  // editing.
  session.GLOBALREQUEST = ViewRecord;
  open(makeSaleSitesWindow(session));
  EXPECT_FALSE(window->findChild<QPushButton*>("?Insert")->isEnabled());
  window->insertRecord();
  EXPECT_FALSE(window->editing());
}

TEST_F(CodeTablesTest, AWindowComesBackWhereItWasLeft) {
  open(makeLeftHerdReasonsWindow(session));
  window->move(123, 77);
  window->resize(500, 320);
  // closeWindow writes the geometry to the ini under the window's section, and the next open
  // restores both size and position from it.
  window->closeWindow();
  EXPECT_EQ(ini->fetch("LeftHerdReasons", "Width"), "500");

  open(makeLeftHerdReasonsWindow(session));
  EXPECT_EQ(window->size(), QSize(500, 320));
  EXPECT_EQ(window->pos(), QPoint(123, 77));
}

// Each window shows its table's rows in code order, and a row edited in place shows its cell in the
// editor (with pictures for a person to look at).
TEST_F(CodeTablesTest, TheFourWindowsShowTheirRowsAndARowEditedInPlace) {
  auto& c = session.access<FLC10>();
  // Camps and left-herd reasons are written straight to the files, grades and sale sites through
  // helpers, not in code order, so each list must sort them.
  for (auto [code, desc] : {std::pair{"K1", "Kraal one"}, {"K2", "Kraal two"}, {"B7", "Bult"}}) {
    c.record.clear();
    c.record.CampCode = code;
    c.record.CampDesc = desc;
    c.insert();
  }
  for (auto [code, desc, price] : {std::tuple{"A1", "Prime young", "38.75"},
                                   {"B2", "Medium", "34.10"},
                                   {"C3", "Older", "29.95"}})
    addGrade(code, desc, price);
  auto& o = session.access<FLO01>();
  for (auto [code, desc] : {std::pair{"SO", "Sold"}, {"DD", "Died"}}) {
    o.record.clear();
    o.record.OutCode = code;
    o.record.Description = desc;
    o.insert();
  }
  addSaleSite("KMB", "Kimberley");
  addSaleSite("BFN", "Bloemfontein");
  using Texts = std::vector<std::string>;
  struct Shot {
    const char* name;
    std::unique_ptr<BrowseWindow> (*make)(Session&);
    const char* title;
    Texts codes, descriptions;
  } shots[] = {{"camps",
                makeCampsWindow,
                "Pastrel Camps",
                {"B7", "K1", "K2"},
                {"Bult", "Kraal one", "Kraal two"}},
               {"grades",
                makeGradesWindow,
                "Grades",
                {"A1", "B2", "C3"},
                {"Prime young", "Medium", "Older"}},
               {"leftherdreasons",
                makeLeftHerdReasonsWindow,
                "Left Herd Reasons",
                {"DD", "SO"},
                {"Died", "Sold"}},
               {"salesites",
                makeSaleSitesWindow,
                "Sale Sites",
                {"BFN", "KMB"},
                {"Bloemfontein", "Kimberley"}}};
  // Each window is checked for its title and for codes and descriptions in ascending code order,
  // e.g. camps B7, K1, K2 though written K1, K2, B7; picture saves a screenshot under the given
  // name.
  for (const auto& s : shots) {
    SCOPED_TRACE(s.name);
    open(s.make(session));
    EXPECT_EQ(window->windowTitle().toStdString(), s.title);
    EXPECT_EQ(column(0), s.codes);
    EXPECT_EQ(column(1), s.descriptions);
    window->resize(520, 300);
    picture(*window, std::string(s.name) + ".png");
    window->closeWindow();
  }
  // A row being edited in place: the editor holds the cell's text.
  open(makeGradesWindow(session));
  window->resize(520, 300);
  window->selectRow(1);
  window->changeRecord();
  // Row 1 is B2; Tab moves the editor from the code to the description, which holds Medium.
  QTest::keyClick(editor(), Qt::Key_Tab);
  EXPECT_EQ(editColumn(), 1);
  EXPECT_EQ(editor()->text(), "Medium");
  picture(*window, "grades-editing.png");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
}

TEST_F(CodeTablesTest, DeleteRemovesARowWithoutAskingUnlessRecordsStillUseIt) {
  open(makeCampsWindow(session));
  for (const char* code : {"K1", "K2", "K3"}) {
    window->insertRecord();
    typeRow({code, "Camp"}, Qt::Key_Return);
  }
  // An animal on K3 puts that camp in use.
  auto& animals = session.access<FLA01>();
  animals.record.clear();
  animals.record.AnimalCode = "A1";
  animals.record.CampCode = "K3";
  ASSERT_EQ(animals.insert(), Level::Benign);

  window->selectRow(1);
  // Delete in the list removes the selected K2 at once, and the highlight moves to the following
  // row.
  QTest::keyClick(window->list(), Qt::Key_Delete);
  EXPECT_TRUE(port.shown.empty()) << "no confirmation in the list itself";
  EXPECT_EQ(session.access<FLC10>().records(), 2);
  EXPECT_EQ(window->model()->text(window->currentRow(), 0), "K3") << "the next row is highlighted";

  // deleteRecord on K3 is refused because the animal still refers to it, so both remaining camps
  // stay.
  window->deleteRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(session.access<FLC10>().records(), 2);
}

TEST_F(CodeTablesTest, AColumnHeaderReSortsTheListAndAgainRestoresIt) {
  open(makeGradesWindow(session));
  // Entered in code order with descriptions and prices in other orders, so each header click
  // yields a different order.
  typeGrade("A1", "Zebu", "3");
  typeGrade("B1", "Angus", "1");
  typeGrade("C1", "Merino", "2");
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "B1", "C1"}));
  // sectionClicked is emitted directly, as a header click would emit it; column 1 sorts by
  // description.
  window->list()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Angus", "Merino", "Zebu"}));
  window->list()->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(column(2), (std::vector<std::string>{"1.00", "2.00", "3.00"}));
  // Typing locates on the sorted column.
  window->list()->horizontalHeader()->sectionClicked(1);
  // With descriptions sorted, locate searches that column, so M lands on Merino.
  window->locate("M");
  EXPECT_EQ(window->model()->text(window->currentRow(), 1), "Merino");
  // A second click on the same header returns the list to code order.
  window->list()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "B1", "C1"}));
}
