/*
 * Tests the grades, camps, left-herd reasons and sale sites code tables by driving their windows
 * with keystrokes. The fixture resets the library, gives the session a data folder in a temporary
 * directory, and points the window services at its own ini file and error handler, whose messages
 * land in the scripted port's shown list. Windows are opened as the menu opens them and edited in
 * place through the EditInPlace line editor. The tests then check the records the session reads
 * back, the list's model and the port. TearDown clears the services before the reset, so no hook
 * outlives the fixture.
 */
#include "data/dictionary.h"
#include "data/library_frame.h"
#include "masters/code_tables.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

using namespace ptl;

namespace {

class CodeTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset and the library load come before anything reads library state.
    resetForTests();
    loadLibrary();
    std::filesystem::create_directories(dir / "data");
    // Errors are routed to port, so tests can read what was shown.
    errors.setUserPort(&port);
    session.dataDir = (dir / "data").string();
    session.errors = &errors;
    ini = std::make_unique<IniManager>((dir / "data" / "PTLAPP.INI").string());
    // Both hooks capture this, which is why TearDown clears the services.
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
  }
  void TearDown() override {
    windowServices() = {};
    resetForTests();
  }

  // Opens a window without waiting, as the menu does.
  BrowseWindow& open(std::unique_ptr<BrowseWindow> w) {
    window = std::move(w);
    window->open(nullptr);
    // The unique_ptr owns the window, so Qt must not delete it on close, or it would be deleted
    // twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Key clicks need an active window.
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  QLineEdit* editor() { return window->findChild<QLineEdit*>("?EditInPlace"); }
  // selectAll makes the typed text replace the cell's value. A failing ASSERT returns from type
  // only, and the test goes on.
  void type(const QString& text, Qt::Key then) {
    QLineEdit* e = editor();
    ASSERT_TRUE(e && e->isVisible());
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, then);
  }
  // The Tab after the price saves the row.
  void addGrade(const char* code, const char* desc, const char* price) {
    window->insertRecord();
    type(code, Qt::Key_Tab);
    type(desc, Qt::Key_Tab);
    type(price, Qt::Key_Tab);
  }

  // Members are destroyed in reverse order, so window goes first, before the ini, session, errors
  // and port it may use; session is built with port's address, so port is declared before it.
  test::TempDir dir{"ptl-codes"};
  ScriptedUserPort port;
  ErrorHandler errors;
  Session session{&port};
  std::unique_ptr<IniManager> ini;
  std::unique_ptr<BrowseWindow> window;
};

} // namespace

TEST_F(CodeTablesTest, AGradeIsInsertedInPlaceWithItsCodeUpperCased) {
  open(makeGradesWindow(session));
  // "a1" is stored upper-cased, and 12.5 reads back with two decimals.
  addGrade("a1", "Prime", "12.5");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_FALSE(window->editing());
  auto& g = session.access<FLG01>();
  g.record.GradeCode = "A1";
  ASSERT_EQ(g.fetch(FLG01::GradeCodeKey), Level::Benign);
  EXPECT_EQ(g.record.GradeCode.view(), "A1");
  EXPECT_EQ(g.record.Description, "Prime");
  EXPECT_EQ(g.record.SalesUnitPrice.toString(), "12.50");
  EXPECT_EQ(window->model()->text(0, 2), "12.50");
}

TEST_F(CodeTablesTest, AnIncompleteRowIsRefusedWithTheMessageButEscIsSilent) {
  open(makeGradesWindow(session));
  // Price 0 cannot be saved; a negative price can.
  window->insertRecord();
  type("b1", Qt::Key_Tab);
  type("Lean", Qt::Key_Tab);
  // A price of 0 with Return refuses the row with the grades' own message and removes the new row
  // from the list.
  type("0", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "No Gradecode/description/unit price inserted. Action cancelled");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(session.access<FLG01>().records(), 0);
  EXPECT_EQ(window->model()->rowCount(), 0) << "the new row is gone";

  // -1 is saved.
  addGrade("c1", "Reject", "-1");
  EXPECT_EQ(session.access<FLG01>().records(), 1);

  port.shown.clear();
  window->insertRecord();
  // Esc on a fresh row shows nothing.
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(window->model()->rowCount(), 1);
}

TEST_F(CodeTablesTest, CodesAreUniqueWithoutRegardToCase) {
  open(makeCampsWindow(session));
  window->insertRecord();
  type("a1", Qt::Key_Tab);
  type("Kraal", Qt::Key_Return);
  auto& c = session.access<FLC10>();
  // Camp codes are not upper-cased; the fetch by "a1" finds the padded code "a1 ".
  c.record.CampCode = "a1";
  ASSERT_EQ(c.fetch(FLC10::CampCodeKey), Level::Benign);
  EXPECT_EQ(c.record.CampCode.view(), "a1 ") << "camp codes keep the case they were typed in";

  window->insertRecord();
  // "A1" differs only in case and is refused as a duplicate, so the key ignores case.
  type("A1", Qt::Key_Tab);
  type("Other", Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Duplicate Key Error");
  EXPECT_EQ(c.records(), 1);
}

TEST_F(CodeTablesTest, DownSavesTheRowAndGoesOnEditingTheNext) {
  open(makeGradesWindow(session));
  addGrade("A1", "One", "1");
  addGrade("B1", "Two", "2");
  window->selectRow(0);
  window->changeRecord();
  type("A1", Qt::Key_Tab);
  // Down saves the changed row and edits the next row's description, "Two"; Esc there cancels only
  // that row, and "First" stays saved.
  type("First", Qt::Key_Down);
  ASSERT_TRUE(window->editing()) << "editing goes on in the next row";
  EXPECT_EQ(editor()->text(), "Two") << "in the same column";
  QTest::keyClick(editor(), Qt::Key_Escape);
  auto& g = session.access<FLG01>();
  g.record.GradeCode = "A1";
  ASSERT_EQ(g.fetch(FLG01::GradeCodeKey), Level::Benign);
  EXPECT_EQ(g.record.Description, "First");
}

TEST_F(CodeTablesTest, ASelectionReturnsTheChosenRecordOrCancels) {
  for (const char* code : {"AA", "BB"}) {
    auto& s = session.access<FLS01>();
    s.record.clear();
    s.record.SaleSiteCode = code;
    s.record.Description = "Site";
    ASSERT_EQ(s.insert(), Level::Benign);
  }
  session.buffer<FLS01>().clear();

  // Runs the sale sites window for a select request. The single-shot timer fires once the event
  // loop in run is going, locates on "b", and then either selects or closes; run returns the
  // response.
  auto chooseSecond = [&](bool pickIt) {
    auto w = makeSaleSitesWindow(session);
    BrowseWindow* raw = w.get();
    QTimer::singleShot(0, raw, [raw, pickIt] {
      EXPECT_TRUE(raw->findChild<QPushButton*>("?Select")->isVisibleTo(raw));
      raw->locate("b");
      if (pickIt)
        raw->selectCurrent();
      else
        raw->closeWindow();
    });
    session.GLOBALREQUEST = SelectRecord;
    return w->run();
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
  // With ViewRecord, Insert is disabled and insertRecord starts no editing.
  session.GLOBALREQUEST = ViewRecord;
  open(makeSaleSitesWindow(session));
  EXPECT_FALSE(window->findChild<QPushButton*>("?Insert")->isEnabled());
  window->insertRecord();
  EXPECT_FALSE(window->editing());
}

TEST_F(CodeTablesTest, AWindowComesBackWhereItWasLeft) {
  open(makeLeftHerdReasonsWindow(session));
  // The size and place are written to the ini under the window's section on close, and read back
  // on the next open.
  window->move(123, 77);
  window->resize(500, 320);
  window->closeWindow();
  EXPECT_EQ(ini->fetch("LeftHerdReasons", "Width"), "500");

  open(makeLeftHerdReasonsWindow(session));
  EXPECT_EQ(window->size(), QSize(500, 320));
  EXPECT_EQ(window->pos(), QPoint(123, 77));
}

// Pictures of the four windows with a few rows, for a person to look at (not compared).
TEST_F(CodeTablesTest, PicturesOfTheFourWindows) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  // Pictures go to PTL_ARTIFACT_DIR when it is set, otherwise to artifacts inside the temporary
  // directory.
  std::filesystem::path folder = out ? out : (dir / "artifacts").string();
  std::filesystem::create_directories(folder);
  auto& c = session.access<FLC10>();
  for (auto [code, desc] : {std::pair{"K1", "Kraal one"}, {"K2", "Kraal two"}, {"B7", "Bult"}}) {
    c.record.clear();
    c.record.CampCode = code;
    c.record.CampDesc = desc;
    c.insert();
  }
  auto& g = session.access<FLG01>();
  for (auto [code, desc, price] : {std::tuple{"A1", "Prime young", "38.75"},
                                   {"B2", "Medium", "34.10"},
                                   {"C3", "Older", "29.95"}}) {
    g.record.clear();
    g.record.GradeCode = code;
    g.record.Description = desc;
    g.record.SalesUnitPrice = *Number::parse(price);
    g.insert();
  }
  struct Shot {
    const char* name;
    // The factory to open, with the name of its picture file.
    std::unique_ptr<BrowseWindow> (*make)(Session&);
  } shots[] = {{"camps", makeCampsWindow},
               {"grades", makeGradesWindow},
               {"leftherdreasons", makeLeftHerdReasonsWindow},
               {"salesites", makeSaleSitesWindow}};
  for (const auto& s : shots) {
    open(s.make(session));
    window->resize(520, 300);
    // Pending layout and paint events run before the grab.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(
        QString::fromStdString((folder / (std::string(s.name) + ".png")).string())));
    window->closeWindow();
  }
  // A row being edited in place.
  open(makeGradesWindow(session));
  window->resize(520, 300);
  window->selectRow(1);
  window->changeRecord();
  // One Tab moves editing to the description cell of the selected row for the picture.
  QTest::keyClick(editor(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(
      window->grab().save(QString::fromStdString((folder / "grades-editing.png").string())));
  QTest::keyClick(editor(), Qt::Key_Escape);
}

TEST_F(CodeTablesTest, DeleteRemovesARowWithoutAskingUnlessRecordsStillUseIt) {
  open(makeCampsWindow(session));
  for (const char* code : {"K1", "K2", "K3"}) {
    window->insertRecord();
    type(code, Qt::Key_Tab);
    type("Camp", Qt::Key_Return);
  }
  auto& animals = session.access<FLA01>();
  animals.record.clear();
  animals.record.AnimalCode = "A1";
  animals.record.CampCode = "K3";
  ASSERT_EQ(animals.insert(), Level::Benign);

  window->selectRow(1);
  // Delete removes K2 without a question and highlights the next row, K3.
  QTest::keyClick(window->list(), Qt::Key_Delete);
  EXPECT_TRUE(port.shown.empty()) << "no confirmation in the list itself";
  EXPECT_EQ(session.access<FLC10>().records(), 2);
  EXPECT_EQ(window->model()->text(window->currentRow(), 0), "K3") << "the next row is highlighted";

  // K3 holds an animal, so its delete is refused with the integrity error.
  window->deleteRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(session.access<FLC10>().records(), 2);
}

TEST_F(CodeTablesTest, AColumnHeaderReSortsTheListAndAgainRestoresIt) {
  open(makeGradesWindow(session));
  addGrade("A1", "Zebu", "3");
  addGrade("B1", "Angus", "1");
  addGrade("C1", "Merino", "2");
  auto column = [&](int c) {
    std::vector<std::string> v;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      v.push_back(window->model()->text(r, c));
    return v;
  };
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "B1", "C1"}));
  // A header click re-sorts the list by that column.
  window->list()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Angus", "Merino", "Zebu"}));
  window->list()->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(column(2), (std::vector<std::string>{"1.00", "2.00", "3.00"}));
  // Typing locates on the sorted column.
  window->list()->horizontalHeader()->sectionClicked(1);
  window->locate("M");
  EXPECT_EQ(window->model()->text(window->currentRow(), 1), "Merino");
  // A second click on the sorted column restores the code order.
  window->list()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "B1", "C1"}));
}
