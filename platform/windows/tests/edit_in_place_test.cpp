// Working a list from the keyboard: the keys Insert, Enter and Delete that do what their buttons
// do, and editing in place - the keys that move between cells and rows, the completion test that
// decides whether a row is written, and Esc that puts everything back.

#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;

namespace eiptest {
#define TEDIT_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<3>, "@s3", "The code")                                                     \
  F(Name, ::ptl::String<10>, "@s10", "The name")                                                   \
  F(Kept, ::ptl::String<4>, "@s4", "Not in the list")                                              \
  F(Amount, ::ptl::LONG, "@n6", "The amount")                                                      \
  F(Born, ::ptl::LONG, "@d17", "The day born")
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
  // passed over, and a row without a name may not be written (`nameRequired`: the name's cell is
  // required, else the completion test alone refuses the row).
  // With `amountAboveZero` the amount's cell is required too and the completion test refuses an
  // amount below 0.
  BrowseWindow& open(bool nameRequired = false, bool amountAboveZero = false) {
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
    eip.columns[CName].required = nameRequired;
    eip.columns[CAmount].required = amountAboveZero;
    eip.complete = [amountAboveZero](const void* r) {
      const auto& row = *static_cast<const TEDIT*>(r);
      return !row.Name.blank() && (!amountAboveZero || row.Amount > 0);
    };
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

// A window whose cells act as they are left: the code is looked up (an unknown one keeps the user
// in the cell), the amount is doubled into the name's mark, a new row is born today unless typed,
// the date is typed as a date, and completed rows are posted rather than written by the list.
class HookedBrowse : public CellEditBrowse {
public:
  HookedBrowse(Session& session, bool posts)
      : CellEditBrowse(session, {"HookTest", "Hook Test", "QuickWindow", "PTLTEST", ""},
                       session.access<TEDIT>(), columns(), orders()),
        m_posts(posts) {
    EditInPlace eip;
    eip.columns.assign(3, ColumnEdit{});
    eip.columns[2].date = "@d17";
    setCells(std::move(eip), {"Enter a code", "", "Enter the day born"});
    setStatusText("Browsing");
    if (posts)
      setEditEndsWithRow(true);
  }

  std::vector<std::string> left;     // column:how:text of every cell left
  std::vector<std::string> finished; // the name of every row finished, and whether by a key
  std::vector<std::string> posted;   // the rows posted: code and day born
  int cancelled = 0;

protected:
  bool leavingCell(int column, Leave& how, std::string& text) override {
    left.push_back(std::to_string(column) + ":" + std::to_string(static_cast<int>(how)) + ":" +
                   text);
    if (column == 0 && text == "zz") {
      text = "??";
      return false;
    }
    if (column == 1 && text == "done")
      how = Leave::Complete;
    return true;
  }
  bool finishingRow(void* row, bool byKey) override {
    auto* r = static_cast<TEDIT*>(row);
    finished.push_back(r->Name.str() + (byKey ? ":key" : ":click"));
    return r->Name.str() != "stuck";
  }
  void enteringCell(int column, void* row) override {
    auto* r = static_cast<TEDIT*>(row);
    if (column == 2 && r->Born == 0)
      r->Born = dateFromYmd(2024, 3, 1);
  }
  bool writeRow(const void* row, std::int64_t position, bool isNew) override {
    if (!m_posts)
      return CellEditBrowse::writeRow(row, position, isNew);
    const auto* r = static_cast<const TEDIT*>(row);
    posted.push_back(r->Code.str() + "@" + std::to_string(r->Born));
    refresh();
    return true;
  }
  void editCancelled() override { ++cancelled; }
  bool cellKey(int column, QKeyEvent& key) override {
    // F2 in the name puts a fixed name in.
    if (column != 1 || key.key() != Qt::Key_F2)
      return false;
    editor()->setText("Named");
    return true;
  }

private:
  static std::vector<ListColumn> columns() {
    const FileDesc& d = TEDIT::desc();
    return {{"Code", "@s3", d.fieldIndex("Code"), 20, Qt::AlignLeft, {}},
            {"Name", "@s10", d.fieldIndex("Name"), 50, Qt::AlignLeft, {}},
            {"Born", "@d17", d.fieldIndex("Born"), 50, Qt::AlignRight, {}}};
  }
  static std::vector<BrowseOrder> orders() {
    return {tabOrder("", TEDIT::CodeKey, LocatorKind::Step, 0)};
  }

  bool m_posts;
};

class CellHooksTest : public EditInPlaceTest {
protected:
  HookedBrowse& openHooked(bool posts) {
    auto w = std::make_unique<HookedBrowse>(session, posts);
    HookedBrowse& hooked = *w;
    window = std::move(w);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    return hooked;
  }
  std::string status() {
    return window->findChild<QStatusBar*>("?StatusBar")->currentMessage().toStdString();
  }
  static std::string dateText(int y, int m, int d) {
    std::string s = formatDate("@d17", dateFromYmd(y, m, d));
    return s.substr(s.find_first_not_of(' '));
  }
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

// A number cell left with a text that is no number is told, naming its column, and the row keeps
// its number.
TEST_F(EditInPlaceTest, ACellThatIsNoNumberIsToldAndKeepsTheRowsNumber) {
  open().selectRow(1);
  window->changeRecord();
  QTest::keyClick(editor(), Qt::Key_Tab);
  QTest::keyClick(editor(), Qt::Key_Tab);
  ASSERT_EQ(editColumn(), CAmount);
  type("12x5", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text.rfind("Amount: \"12x5\" is not a number.", 0), 0u)
      << port.shown[0].text;
  std::optional<TEDIT> d = stored("D");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Amount, 4);
}

// A number the cell cannot take ("2,5": the decimal point is a point) is told once, and the row
// stays in editing in that cell with what was typed, however the cell is left: neither the row
// nor the next cell takes the number the row had. Put right, the row is written.
TEST_F(EditInPlaceTest, ANumberRefusedKeepsTheRowInEditingWithWhatWasTyped) {
  const struct {
    const char* what;
    bool isNew;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } cases[] = {
      {"new row, Enter", true, Qt::Key_Return, Qt::NoModifier},
      {"new row, Tab", true, Qt::Key_Tab, Qt::NoModifier},
      {"new row, Shift+Tab", true, Qt::Key_Backtab, Qt::ShiftModifier},
      {"changed row, Enter", false, Qt::Key_Return, Qt::NoModifier},
      {"changed row, Down", false, Qt::Key_Down, Qt::NoModifier},
      {"changed row, Tab", false, Qt::Key_Tab, Qt::NoModifier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.shown.clear();
    open();
    if (c.isNew) {
      window->insertRecord();
      type("n", Qt::Key_Tab);
    } else {
      window->selectRow(1);
      window->changeRecord();
      QTest::keyClick(editor(), Qt::Key_Tab);
    }
    type("Newt", Qt::Key_Tab);
    ASSERT_EQ(editColumn(), CAmount);
    type("2,5", c.key, c.mods);
    ASSERT_TRUE(window->editing());
    EXPECT_EQ(editColumn(), CAmount);
    EXPECT_EQ(editor()->text().toStdString(), "2,5");
    EXPECT_TRUE(editor()->hasFocus());
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text.rfind("Amount: \"2,5\"", 0), 0u) << port.shown[0].text;
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(stored("D")->Amount, 4);
    EXPECT_EQ(stored("D")->Name.str(), "Dam");

    type("25", Qt::Key_Return);
    EXPECT_FALSE(window->editing());
    const std::optional<TEDIT> written = stored(c.isNew ? "N" : "D");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Name.str(), "Newt");
    EXPECT_EQ(written->Amount, 25);
    EXPECT_EQ(port.shown.size(), 1u);
    window.reset();
    auto& f = session.access<TEDIT>();
    f.record.Code = c.isNew ? "N" : "D";
    ASSERT_EQ(f.fetch(TEDIT::CodeKey), Level::Benign);
    if (c.isNew) {
      ASSERT_EQ(f.remove(), Level::Benign);
    } else {
      f.record.Name = "Dam";
      f.record.Amount = 4;
      ASSERT_EQ(f.update(), Level::Benign);
    }
  }
}

// The refusal of an incomplete row is a text of the window's own, shown in the user's language
// as the translator gives it.
TEST_F(EditInPlaceTest, ARefusedRowIsToldInTheUsersLanguage) {
  std::vector<std::string> asked;
  windowServices().translateText = [&asked](const std::string& text, const std::string& name,
                                            const std::string& procedure, const std::string&) {
    asked.push_back(procedure + " " + name + ": " + text);
    return name == "IncompleteRow" ? std::string("Geen naam nie. Aksie gekanselleer")
                                   : std::string();
  };
  open().insertRecord();
  EXPECT_NE(
      std::find(asked.begin(), asked.end(), "EditTest IncompleteRow: No name. Action cancelled"),
      asked.end())
      << "asked for as the window opens";
  type("x", Qt::Key_Return);
  EXPECT_TRUE(window->editing());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Geen naam nie. Aksie gekanselleer");
  EXPECT_FALSE(stored("X"));
}

// A row the completion test refuses is told (caption "Pastrel") and not written: it stays in
// editing as typed, in the cell it was left from. Esc puts a changed row back as it was and takes
// a new one out of the list, without a word.
TEST_F(EditInPlaceTest, ARefusedRowIsToldAndEscPutsEverythingBack) {
  open().insertRecord();
  type("x", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "No name. Action cancelled");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_FALSE(stored("X"));
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), CCode);
  EXPECT_EQ(editor()->text().toStdString(), "X");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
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

// A new row the store does not take (its code is on file already) is told by the file and stays
// in the list as typed, still being edited in the cell the user was in: put right, it is written;
// Esc takes it out.
TEST_F(EditInPlaceTest, ANewRowTheStoreRefusesStaysAsTypedToBePutRight) {
  open().insertRecord();
  type("b", Qt::Key_Tab);
  type("Bison", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Duplicate Key Error");
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), CName);
  EXPECT_EQ(editor()->text().toStdString(), "Bison");
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "B", "D", "F"}));
  EXPECT_EQ(stored("B")->Name.str(), "Bull");

  QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  type("e", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  ASSERT_TRUE(stored("E"));
  EXPECT_EQ(stored("E")->Name.str(), "Bison");
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "D", "E", "F"}));

  window->insertRecord();
  type("d", Qt::Key_Tab);
  type("Dog", Qt::Key_Return);
  ASSERT_TRUE(window->editing());
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "D", "E", "F"}));
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(port.shown.size(), 2u);
}

// A changed row the store refuses (here its new code is on file already; likewise a store or
// server that cannot be written) stays as typed, to be put right and saved, or put back with Esc:
// what the user typed is never lost to a failed write.
TEST_F(EditInPlaceTest, AChangedRowTheStoreRefusesStaysAsTypedToBePutRight) {
  open().selectRow(0);
  window->changeRecord();
  type("d", Qt::Key_Tab);
  type("Bison", Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Duplicate Key Error");
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), CName);
  EXPECT_EQ(editor()->text().toStdString(), "Bison");
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"D", "D", "F"}));
  EXPECT_EQ(stored("B")->Name.str(), "Bull");

  QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  type("c", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_FALSE(stored("B"));
  ASSERT_TRUE(stored("C"));
  EXPECT_EQ(stored("C")->Name.str(), "Bison");
  EXPECT_EQ(stored("C")->Kept.str(), "keep");
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"C", "D", "F"}));

  window->selectRow(0);
  window->changeRecord();
  type("f", Qt::Key_Tab);
  type("Cat", Qt::Key_Return);
  ASSERT_TRUE(window->editing());
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"C", "D", "F"}));
  EXPECT_EQ(column(CName)[0], "Bison");
  EXPECT_EQ(stored("C")->Name.str(), "Bison");
  EXPECT_EQ(port.shown.size(), 2u);
}

// A row is written by the cells the user changed, onto the record as stored when Enter is pressed:
// what another user wrote meanwhile to other fields, shown or not, stays. A changed cell that the
// other user wrote too, or a record the other user deleted, is "Record Changed" and nothing is
// written; the list shows what is stored while the message is up.
TEST_F(EditInPlaceTest, AnEditTakesOnlyItsCellsOntoWhatAnotherUserWroteMeanwhile) {
  Session other{&port};
  other.dataDir = dir.str();
  other.errors = &errors;
  auto meanwhile = [&](const char* code, const std::function<void(TEDIT&)>& change) {
    auto& f = other.access<TEDIT>();
    f.record.clear();
    f.record.Code = code;
    ASSERT_EQ(f.fetch(TEDIT::CodeKey), Level::Benign);
    if (!change) {
      ASSERT_EQ(f.remove(), Level::Benign);
      return;
    }
    change(f.record);
    ASSERT_EQ(f.update(), Level::Benign);
  };
  auto editName = [&](int row, const char* name) {
    window->selectRow(row);
    window->changeRecord();
    QTest::keyClick(editor(), Qt::Key_Tab);
    editor()->selectAll();
    QTest::keyClicks(editor(), name);
  };
  open();

  editName(1, "Dame");
  meanwhile("D", [](TEDIT& r) {
    r.Amount = 9;
    r.Kept = "kept";
  });
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(stored("D")->Name.str(), "Dame");
  EXPECT_EQ(stored("D")->Amount, 9);
  EXPECT_EQ(stored("D")->Kept.str(), "kept");
  EXPECT_EQ(column(CAmount)[1], "9");

  std::vector<std::vector<std::string>> behind; // the names the list shows under each message
  port.whileShown = [&](const ScriptedUserPort::Shown&) { behind.push_back(column(CName)); };
  editName(1, "Dome");
  meanwhile("D", [](TEDIT& r) { r.Name = "Dime"; });
  QTest::keyClick(editor(), Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Changed");
  ASSERT_EQ(behind.size(), 1u);
  EXPECT_EQ(behind[0], (std::vector<std::string>{"Bull", "Dime", "Fly"}))
      << "the stored name shows with the message, not the refused one";
  EXPECT_EQ(stored("D")->Name.str(), "Dime");
  EXPECT_EQ(column(CName)[1], "Dime");

  port.shown.clear();
  behind.clear();
  editName(2, "Flea");
  meanwhile("F", nullptr);
  QTest::keyClick(editor(), Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Changed");
  ASSERT_EQ(behind.size(), 1u);
  EXPECT_EQ(behind[0], (std::vector<std::string>{"Bull", "Dime"})) << "the row shows it gone";
  EXPECT_FALSE(stored("F"));
  EXPECT_EQ(column(CCode), (std::vector<std::string>{"B", "D"}));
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
  auto* insert = window->findChild<QPushButton*>("?Insert");
  insert->setFocusPolicy(Qt::StrongFocus);
  insert->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(stored("F")->Name.str(), "Flea");
}

// A row left without a cell it needs is told once, naming the cell's column, and stays in editing
// as typed with the user in that cell, however it was completed; put right, it is written.
TEST_F(EditInPlaceTest, ARowWithoutARequiredCellStaysInEditingInThatCell) {
  struct Case {
    const char* what;
    int row; // -1: a new row
    const char* code;
    std::function<void()> complete;
  };
  const Case cases[] = {
      {"new row, Enter in its code", -1, "x",
       [this] { QTest::keyClick(editor(), Qt::Key_Return); }},
      {"new row, Tab past its last cell", -1, "x",
       [this] {
         QTest::keyClick(editor(), Qt::Key_Tab);
         QTest::keyClick(editor(), Qt::Key_Tab);
         QTest::keyClicks(editor(), "7");
         QTest::keyClick(editor(), Qt::Key_Tab);
       }},
      {"stored row, its name cleared, a click elsewhere", 2, nullptr,
       [this] {
         QTest::keyClick(editor(), Qt::Key_Tab);
         editor()->selectAll();
         QTest::keyClick(editor(), Qt::Key_Delete);
         auto* insert = window->findChild<QPushButton*>("?Insert");
         insert->setFocusPolicy(Qt::StrongFocus);
         insert->setFocus(Qt::MouseFocusReason);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.shown.clear();
    open(true);
    if (c.row < 0) {
      window->insertRecord();
      QTest::keyClicks(editor(), c.code);
    } else {
      window->selectRow(c.row);
      window->changeRecord();
    }
    c.complete();
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, "Name: the row is not saved without it.");
    ASSERT_TRUE(window->editing());
    EXPECT_EQ(editColumn(), CName);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(rows(), 3) << "nothing written";
    if (c.row < 0) {
      EXPECT_EQ(column(CCode), (std::vector<std::string>{"X", "B", "D", "F"}))
          << "where it was put";
      type("Xen", Qt::Key_Return);
      EXPECT_FALSE(window->editing());
      ASSERT_TRUE(stored("X"));
      EXPECT_EQ(stored("X")->Name.str(), "Xen");
      auto& f = session.access<TEDIT>();
      f.record.Code = "X";
      ASSERT_EQ(f.fetch(TEDIT::CodeKey), Level::Benign);
      ASSERT_EQ(f.remove(), Level::Benign);
    } else {
      EXPECT_EQ(stored("F")->Name.str(), "Fly");
      type("Flea", Qt::Key_Return);
      EXPECT_EQ(stored("F")->Name.str(), "Flea");
      auto& f = session.access<TEDIT>();
      f.record.Code = "F";
      ASSERT_EQ(f.fetch(TEDIT::CodeKey), Level::Benign);
      f.record.Name = "Fly";
      ASSERT_EQ(f.update(), Level::Benign);
    }
    EXPECT_EQ(port.shown.size(), 1u);
    window.reset();
  }
}

// Every cell is filled, yet the list's own check refuses the row (an amount below 0): the message
// says what is wrong, naming the cell, in the user's language, not the list's general "Action
// cancelled" text; the row stays in editing in that cell with what was typed.
TEST_F(EditInPlaceTest, ARowTheListsCheckRefusesSaysWhatIsWrongAndStaysInThatCell) {
  for (int language : {kEnglish, kAfrikaans}) {
    SCOPED_TRACE(language);
    port.shown.clear();
    tellUserLanguage(language);
    open(true, true);
    window->insertRecord();
    QTest::keyClicks(editor(), "x");
    QTest::keyClick(editor(), Qt::Key_Tab);
    QTest::keyClicks(editor(), "Xen");
    QTest::keyClick(editor(), Qt::Key_Tab);
    QTest::keyClicks(editor(), "-5");
    QTest::keyClick(editor(), Qt::Key_Return);
    tellUserLanguage(kEnglish);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, language == kEnglish ? "Amount: -5 cannot be below 0."
                                                       : "Amount: -5 kan nie onder 0 wees nie.");
    ASSERT_TRUE(window->editing());
    EXPECT_EQ(editColumn(), CAmount);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(editor()->text().trimmed(), "-5") << "what was typed stays";
    EXPECT_FALSE(stored("X")) << "nothing written";
    type("5", Qt::Key_Return);
    EXPECT_FALSE(window->editing());
    ASSERT_TRUE(stored("X"));
    EXPECT_EQ(stored("X")->Amount, 5);
    auto& f = session.access<TEDIT>();
    f.record.Code = "X";
    ASSERT_EQ(f.fetch(TEDIT::CodeKey), Level::Benign);
    ASSERT_EQ(f.remove(), Level::Benign);
    window.reset();
  }
}

// The list fills the cell being edited again whenever its row changes (a value worked out from
// another, a description read): what the user typed over the cell stays, unless the cell's own
// value was changed.
TEST_F(EditInPlaceTest, ARowChangingUnderTheCellKeepsWhatWasTypedInIt) {
  open().selectRow(1);
  window->changeRecord();
  QTest::keyClick(editor(), Qt::Key_Tab);
  QTest::keyClicks(editor(), "Dame");
  window->model()->rowChanged(window->editRow());
  EXPECT_EQ(editor()->text().toStdString(), "Dame") << "typed, kept";
  static_cast<TEDIT*>(window->editRecord())->Name = "Doe";
  window->model()->rowChanged(window->editRow());
  EXPECT_EQ(editor()->text().toStdString(), "Doe") << "the cell's own value changed";
  QTest::keyClick(editor(), Qt::Key_Tab);
  EXPECT_EQ(editor()->text().toStdString(), "4") << "the next cell starts from its own value";
  QTest::keyClick(editor(), Qt::Key_Escape);
}

// Closing the window (its frame, Close, Ctrl+F4, the program closing it) while a row is edited: a
// row with changes asks whether to save them; Yes writes it, No drops it, Cancel keeps the window
// open with the row as typed. A row as it was read goes without a word.
TEST_F(EditInPlaceTest, ClosingWhileARowIsEditedAsksToSaveItsChanges) {
  enum class How { Frame, CloseButton, CtrlF4 };
  struct Case {
    const char* what;
    const char* typed; // the name typed; null: nothing typed
    std::optional<Button> answer;
    bool closes;
    const char* stored;
  };
  const Case cases[] = {
      {"saved", "Flea", ButtonYes, true, "Flea"},
      {"dropped", "Flea", ButtonNo, true, "Fly"},
      {"kept in edit", "Flea", ButtonCancel, false, "Fly"},
      {"unchanged", nullptr, std::nullopt, true, "Fly"},
  };
  for (How how : {How::Frame, How::CloseButton, How::CtrlF4})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(how == How::Frame ? "its frame" : how == How::CloseButton ? "Close" : "Ctrl+F4");
      auto& f = session.access<TEDIT>();
      f.record.Code = "F";
      ASSERT_EQ(f.fetch(TEDIT::CodeKey), Level::Benign);
      f.record.Name = "Fly";
      ASSERT_EQ(f.update(), Level::Benign);
      port.shown.clear();
      if (c.answer)
        port.answerButton(*c.answer);
      open().selectRow(2);
      window->changeRecord();
      QTest::keyClick(editor(), Qt::Key_Tab);
      if (c.typed) {
        editor()->selectAll();
        QTest::keyClicks(editor(), c.typed);
      }
      switch (how) {
      case How::Frame:
        EXPECT_EQ(window->close(), c.closes);
        break;
      case How::CloseButton:
        // Pressed with the mouse: the button takes the focus from the cell first.
        QTest::mouseClick(window->findChild<QPushButton*>("?Close"), Qt::LeftButton);
        break;
      case How::CtrlF4:
        QTest::keyClick(editor(), Qt::Key_F4, Qt::ControlModifier);
        break;
      }
      if (c.answer) {
        ASSERT_EQ(port.shown.size(), 1u);
        EXPECT_EQ(port.shown[0].text, "Save the changes?");
        EXPECT_EQ(port.shown[0].caption, "Pastrel");
        EXPECT_EQ(port.shown[0].icon, Icon::Question);
      } else {
        EXPECT_TRUE(port.shown.empty());
      }
      EXPECT_EQ(window->isVisible(), !c.closes);
      EXPECT_EQ(stored("F")->Name.str(), c.stored);
      if (!c.closes) {
        EXPECT_TRUE(window->editing());
        EXPECT_EQ(editor()->text().toStdString(), c.typed);
        QTest::keyClick(editor(), Qt::Key_Escape);
        EXPECT_TRUE(window->close());
      }
      window.reset();
    }
}

// A hook that keeps the user in the cell shows the text it chose there; the prompts follow the
// cell being edited, and the list's own text comes back when the edit ends.
TEST_F(CellHooksTest, ACellThatRefusesToBeLeftKeepsTheUserAndThePromptsFollowTheCell) {
  HookedBrowse& w = openHooked(false);
  EXPECT_EQ(status(), "Browsing");
  w.insertRecord();
  EXPECT_EQ(status(), "Enter a code, {Esc} to cancel");
  type("zz", Qt::Key_Tab);
  EXPECT_EQ(w.editColumn(), 0);
  EXPECT_EQ(editor()->text().toStdString(), "??");
  EXPECT_EQ(w.left.back(), "0:1:zz");
  type("g", Qt::Key_Tab);
  EXPECT_EQ(w.editColumn(), 1);
  EXPECT_EQ(status(), "");
  // A key the window takes for itself.
  QTest::keyClick(editor(), Qt::Key_F2);
  EXPECT_EQ(editor()->text().toStdString(), "Named");
  QTest::keyClick(editor(), Qt::Key_Tab);
  EXPECT_EQ(w.editColumn(), 2);
  EXPECT_EQ(status(), "Enter the day born, {Esc} to cancel");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(w.cancelled, 1);
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(status(), "Browsing");
  EXPECT_FALSE(stored("G"));
}

// The row is finished before it completes: a finishing hook that refuses keeps the user in the
// cell; a hook may turn leaving a cell into completing the row.
TEST_F(CellHooksTest, AFinishingHookCanKeepTheRowAndALeavingHookCanCompleteIt) {
  HookedBrowse& w = openHooked(false);
  w.insertRecord();
  type("H", Qt::Key_Tab);
  type("stuck", Qt::Key_Return);
  EXPECT_TRUE(w.editing());
  EXPECT_EQ(w.editColumn(), 1);
  EXPECT_EQ(w.finished, (std::vector<std::string>{"stuck:key"}));
  type("done", Qt::Key_Tab);
  EXPECT_FALSE(w.editing());
  ASSERT_TRUE(stored("H"));
  EXPECT_EQ(stored("H")->Name.str(), "done");
  // Leaving the name by Tab became completing the row, so the date was never entered.
  EXPECT_EQ(stored("H")->Born, 0);
}

// A date cell shows and takes the date itself; what is no date is told and keeps the user in the
// cell with what was typed, the row keeping the day it had. The window may offer a default as the
// cell is entered.
TEST_F(CellHooksTest, ADateCellIsTypedAsADateAndANonDateIsTold) {
  HookedBrowse& w = openHooked(false);
  w.insertRecord();
  type("K", Qt::Key_Tab);
  type("Kid", Qt::Key_Tab);
  EXPECT_EQ(editor()->text().toStdString(), dateText(2024, 3, 1));
  type("not a day", Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_NE(port.shown[0].text.find("\"not a day\" is not a date."), std::string::npos);
  EXPECT_EQ(w.editColumn(), 2);
  EXPECT_EQ(editor()->text().toStdString(), "not a day");
  EXPECT_EQ(static_cast<const TEDIT*>(w.editRecord())->Born, dateFromYmd(2024, 3, 1));
  type(QString::fromStdString(dateText(2024, 3, 2)), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(w.editColumn(), 1);
  QTest::keyClick(editor(), Qt::Key_Tab);
  EXPECT_EQ(editor()->text().toStdString(), dateText(2024, 3, 2));
  type(QString::fromStdString(dateText(2023, 7, 15)), Qt::Key_Return);
  EXPECT_FALSE(w.editing());
  ASSERT_TRUE(stored("K"));
  EXPECT_EQ(stored("K")->Born, dateFromYmd(2023, 7, 15));
  EXPECT_EQ(port.shown.size(), 1u);
}

// A window whose rows are postings gets every completed row, however it was completed, and Down
// ends the edit with the row; a click elsewhere finishes the row as a click.
TEST_F(CellHooksTest, APostingWindowGetsTheCompletedRowsAndDownEndsTheEdit) {
  HookedBrowse& w = openHooked(true);
  w.changeRecord();
  type("B", Qt::Key_Tab);
  type("Bull", Qt::Key_Down);
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(w.posted, (std::vector<std::string>{"B@0"}));
  w.selectRow(1);
  w.changeRecord();
  QTest::keyClick(editor(), Qt::Key_Tab);
  QTest::keyClick(editor(), Qt::Key_Tab);
  auto* insert = window->findChild<QPushButton*>("?Insert");
  insert->setFocusPolicy(Qt::StrongFocus);
  insert->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(w.finished.back(), "Dam:click");
  EXPECT_EQ(w.posted.back(), "D@" + std::to_string(dateFromYmd(2024, 3, 1)));
  // Nothing was written by the list itself.
  EXPECT_EQ(stored("D")->Born, 0);
}

// Insert, Enter and Delete do what their buttons do, and nothing while a button is off or hidden.
TEST_F(EditInPlaceTest, TheKeysDoWhatTheirButtonsDoAndNothingWhileTheyAreOff) {
  open().selectRow(2);
  auto* del = window->findChild<QPushButton*>("?Delete");
  auto* insert = window->findChild<QPushButton*>("?Insert");
  auto* change = window->findChild<QPushButton*>("?Change");
  del->setEnabled(false);
  insert->hide();
  change->setEnabled(false);
  QTest::keyClick(window->list(), Qt::Key_Delete);
  QTest::keyClick(window->list(), Qt::Key_Insert);
  QTest::keyClick(window->list(), Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(rows(), 3);

  change->setEnabled(true);
  QTest::keyClick(window->list(), Qt::Key_Return);
  EXPECT_TRUE(window->editing());
  QTest::keyClick(editor(), Qt::Key_Escape);
  del->setEnabled(true);
  QTest::keyClick(window->list(), Qt::Key_Delete);
  EXPECT_EQ(rows(), 2);
  EXPECT_FALSE(stored("F"));
}

} // namespace
