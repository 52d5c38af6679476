// Editing a list in place: the keys that move between cells and rows, the completion test that
// decides whether a row is written, and Esc that puts everything back.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ptl;

namespace eiptest {
#define TEDIT_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<3>, "@s3", "The code")                                                     \
  F(Name, ::ptl::String<10>, "@s10", "The name")                                                   \
  F(Kept, ::ptl::String<4>, "@s4", "Not in the list")                                              \
  F(Amount, ::ptl::LONG, "@n6", "The amount")
#define TEDIT_KEYS(K) K(CodeKey, "TE:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TEDIT, TEDIT_FIELDS, TEDIT_KEYS)
PTL_DEFINE_RECORD(TEDIT, TEDIT_FIELDS, TEDIT_KEYS, {.label = "TEDIT", .prefix = "TE"})
} // namespace eiptest

using eiptest::TEDIT;

namespace {

enum Column { CCode, CName, CShown, CAmount };

class EditInPlaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    errors.setUserPort(&port);
    session.dataDir = dir.str();
    session.errors = &errors;
    windowServices().iniManager = [this] { return &ini; };
    windowServices().errorHandler = [this] { return &errors; };
    add("B", "Bull", 2);
    add("D", "Dam", 4);
    add("F", "Fly", 6);
  }
  void TearDown() override {
    window.reset();
    windowServices() = {};
  }

  void add(const char* code, const char* name, LONG amount) {
    auto& f = session.access<TEDIT>();
    f.record.clear();
    f.record.Code = code;
    f.record.Name = name;
    f.record.Kept = "keep";
    f.record.Amount = amount;
    ASSERT_EQ(f.insert(), Level::Benign);
  }

  // A list of the file edited in place: the code is upper-cased, the third column is computed and
  // passed over, and a row without a name may not be written.
  BrowseWindow& open() {
    const FileDesc& d = TEDIT::desc();
    std::vector<ListColumn> columns = {
        {"Code", "@s3", d.fieldIndex("Code"), 20, Qt::AlignLeft, {}},
        {"Name", "@s10", d.fieldIndex("Name"), 50, Qt::AlignLeft, {}},
        {"Shown", "@s10", -1, 40, Qt::AlignLeft,
         [](const void* r) { return static_cast<const TEDIT*>(r)->Name.str() + "!"; }},
        {"Amount", "@n6", d.fieldIndex("Amount"), 30, Qt::AlignRight, {}}};
    window = std::make_unique<BrowseWindow>(
        session, WindowIdentity{"EditTest", "Edit Test", "QuickWindow", "PTLTEST", ""},
        session.access<TEDIT>(), std::move(columns),
        std::vector<BrowseOrder>{tabOrder("", TEDIT::CodeKey, LocatorKind::Step, 0)});
    EditInPlace eip;
    eip.columns.assign(4, ColumnEdit{});
    eip.columns[CCode].upperCase = true;
    eip.complete = [](const void* r) { return !static_cast<const TEDIT*>(r)->Name.blank(); };
    eip.incompleteMessage = "No name. Action cancelled";
    window->setEditInPlace(std::move(eip));
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    return *window;
  }

  QLineEdit* editor() { return window->findChild<QLineEdit*>("?EditInPlace"); }
  // The column of the cell being edited: the editor lies over it.
  int editColumn() {
    QLineEdit* e = editor();
    if (!e || !e->isVisible())
      return -1;
    return window->list()->columnAt(e->geometry().center().x());
  }
  void type(const QString& text, Qt::Key then, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QLineEdit* e = editor();
    ASSERT_TRUE(e && e->isVisible());
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, then, mods);
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, c));
    return out;
  }
  // The record of that code as stored.
  std::optional<TEDIT> stored(const char* code) {
    TEDIT r;
    r.clear();
    r.Code = code;
    auto& f = session.access<TEDIT>();
    if (!f.table().fetch(TEDIT::CodeKey, &r))
      return std::nullopt;
    return r;
  }
  int rows() {
    int n = 0;
    auto& f = session.access<TEDIT>();
    Cursor c(f.table(), TEDIT::CodeKey);
    TEDIT r;
    while (c.next(&r))
      ++n;
    return n;
  }

  test::TempDir dir{"ptl-edit-in-place"};
  ScriptedUserPort port;
  ErrorHandler errors;
  IniManager ini{(dir.path() / "PTLTEST.INI").string()};
  Session session{&port};
  std::unique_ptr<BrowseWindow> window;
};

// A new row is typed cell by cell; Tab passes over the computed column and, past the last cell,
// writes the row with its code upper-cased.
TEST_F(EditInPlaceTest, TabMovesThroughTheCellsAndPastTheLastWritesTheRow) {
  open().insertRecord();
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), CCode);
  EXPECT_EQ(editor()->text().toStdString(), "");
  type("c", Qt::Key_Tab);
  EXPECT_EQ(editColumn(), CName);
  type("Calf", Qt::Key_Tab);
  EXPECT_EQ(editColumn(), CAmount);
  // Shift+Tab goes back over the computed column to the name, which kept what was typed.
  QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(editColumn(), CName);
  EXPECT_EQ(editor()->text().toStdString(), "Calf");
  QTest::keyClick(editor(), Qt::Key_Tab);
  type("8", Qt::Key_Tab);
  EXPECT_FALSE(window->editing());
  EXPECT_FALSE(editor()->isVisible());
  std::optional<TEDIT> c = stored("C");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Name.str(), "Calf");
  EXPECT_EQ(c->Amount, 8);
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "C", "D", "F"}));
  EXPECT_EQ(window->currentRow(), 1);
  EXPECT_TRUE(port.shown.empty());
}

// Enter writes the row from any cell; only the list's fields are taken from it, the others keep
// what the record holds.
TEST_F(EditInPlaceTest, EnterWritesAChangedRowAndKeepsTheFieldsTheListDoesNotShow) {
  open().selectRow(1);
  window->changeRecord();
  EXPECT_EQ(editColumn(), CCode);
  EXPECT_EQ(editor()->text().toStdString(), "D");
  QTest::keyClick(editor(), Qt::Key_Tab);
  type("Dame", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  std::optional<TEDIT> d = stored("D");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Name.str(), "Dame");
  EXPECT_EQ(d->Kept.str(), "keep");
  EXPECT_EQ(d->Amount, 4);
  EXPECT_EQ(column(CShown)[1], "Dame!");
}

// A row the completion test refuses is told (caption "Pastrel") and not written; Esc puts a
// changed row back as it was and takes a new one out of the list, without a word.
TEST_F(EditInPlaceTest, ARefusedRowIsToldAndEscPutsEverythingBack) {
  open().insertRecord();
  type("x", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "No name. Action cancelled");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_FALSE(stored("X"));
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "D", "F"}));

  window->insertRecord();
  type("y", Qt::Key_Tab);
  type("Yak", Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "D", "F"}));

  window->selectRow(0);
  window->changeRecord();
  QTest::keyClick(editor(), Qt::Key_Tab);
  type("", Qt::Key_Escape);
  EXPECT_EQ(column(CName)[0], "Bull");
  EXPECT_EQ(stored("B")->Name.str(), "Bull");
  EXPECT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(rows(), 3);
}

// Down writes the row and goes on editing the next one in the same cell; Up the one before.
TEST_F(EditInPlaceTest, DownAndUpWriteTheRowAndGoOnInTheNextOrTheOneBefore) {
  open().changeRecord();
  QTest::keyClick(editor(), Qt::Key_Tab);
  type("Bully", Qt::Key_Down);
  EXPECT_EQ(stored("B")->Name.str(), "Bully");
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), CName);
  EXPECT_EQ(window->currentRow(), 1);
  EXPECT_EQ(editor()->text().toStdString(), "Dam");
  type("Damsel", Qt::Key_Up);
  EXPECT_EQ(stored("D")->Name.str(), "Damsel");
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(window->currentRow(), 0);
  EXPECT_EQ(editor()->text().toStdString(), "Bully");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
}

// Clicking another control of the window writes the row being edited.
TEST_F(EditInPlaceTest, AClickElsewhereWritesTheRow) {
  open().selectRow(2);
  window->changeRecord();
  QTest::keyClick(editor(), Qt::Key_Tab);
  QTest::keyClicks(editor(), "Flea");
  auto* close = window->findChild<QPushButton*>("?Close");
  close->setFocusPolicy(Qt::StrongFocus);
  close->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(stored("F")->Name.str(), "Flea");
}

} // namespace
