#include "tablebrowser/browse/in_list_edit_window.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ptl;
using test::BrowseToolsTest;

namespace {

// A browse edited in the list: two camps (K1, K2), and animals in both.
class InListEditTest : public BrowseToolsTest {
protected:
  std::unique_ptr<TableBrowseWindow> openInList(const std::string& label, int insertPoint) {
    settings->SET("AskProcedure", "0");
    settings->SET("EIPInsert", std::to_string(insertPoint));
    auto w = open(label);
    EXPECT_TRUE(w->editsInPlace());
    return w;
  }
  static QLineEdit* editor(TableBrowseWindow& w) { return w.inList().editor(); }
  // Types into the cell being edited, over what it shows.
  static void type(TableBrowseWindow& w, const char* text) {
    ASSERT_NE(editor(w), nullptr);
    editor(w)->selectAll();
    QTest::keyClicks(editor(w), text);
  }
  static void key(TableBrowseWindow& w, Qt::Key k) {
    ASSERT_NE(editor(w), nullptr);
    QTest::keyClick(editor(w), k);
  }
  // Tabs through the row's cells to `column`.
  static void tabTo(TableBrowseWindow& w, int column) {
    while (w.inList().column() != column) {
      const int before = w.inList().column();
      key(w, Qt::Key_Tab);
      ASSERT_NE(w.inList().column(), before);
    }
  }
  void insert(TableBrowseWindow& w) {
    QTest::mouseClick(w.findChild<QToolButton*>("?INSERT"), Qt::LeftButton);
  }
  // The camps the file holds, in code order.
  std::vector<std::string> storedCamps() {
    std::vector<std::string> codes;
    auto& c10 = session->access<FLC10>();
    c10.open();
    for (c10.set(FLC10::CampCodeKey); c10.next() == Level::Benign;)
      codes.push_back(c10.record.CampCode.str() + "=" + c10.record.CampDesc.str());
    c10.close();
    return codes;
  }
};

} // namespace

TEST_F(InListEditTest, InsertEditsAnEmptyRowAtTheInsertionPointAndEnterWritesIt) {
  const struct {
    const char* name;
    int insertPoint;
    int row; // where the new row stands while K1, the first row, is highlighted
  } cases[] = {
      {"Before", EipInsertBefore, 0}, {"After", EipInsertAfter, 1}, {"Append", EipInsertAppend, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = openInList("FLC10", c.insertPoint);
    w->selectRow(0);
    insert(*w);
    ASSERT_TRUE(w->inList().editingNewRow());
    EXPECT_EQ(w->view()->model()->rowCount(), 3);
    EXPECT_EQ(w->inList().row(), c.row);
    EXPECT_EQ(w->inList().column(), column(*w, "CampCode"));
    // Tab goes on to the next cell and writes nothing yet.
    type(*w, "K5");
    key(*w, Qt::Key_Tab);
    EXPECT_EQ(w->inList().column(), column(*w, "CampDesc"));
    EXPECT_EQ(storedCamps().size(), 2u);
    type(*w, "Camp five");
    if (c.insertPoint == EipInsertBefore) {
      QApplication::processEvents();
      shoot(w.get(), "in_list_insert.png");
    }
    key(*w, Qt::Key_Return);
    EXPECT_FALSE(w->inList().editing());
    EXPECT_EQ(storedCamps(),
              (std::vector<std::string>{"K1=Camp K1", "K2=Camp K2", "K5=Camp five"}));
    // The list shows the new camp at its place in the key order, highlighted.
    EXPECT_EQ(columnTexts(*w, "CampCode"), (std::vector<std::string>{"K1", "K2", "K5"}));
    EXPECT_EQ(w->currentRow(), 2);
    EXPECT_TRUE(port.shown.empty());
    // The next case starts from the two camps again (Delete deletes without asking).
    w->selectRow(2);
    w->deleteRecord();
    ASSERT_EQ(storedCamps().size(), 2u);
  }
}

TEST_F(InListEditTest, ARowARuleRefusesStaysAsTypedWithTheRulesMessageUntilPutRight) {
  auto w = openInList("FLA01", EipInsertAfter);
  const int rows = w->view()->model()->rowCount();
  insert(*w);
  type(*w, "F600");
  // On to the camp: no camp ZZ is on file.
  const int camp = column(*w, "CampCode");
  tabTo(*w, camp);
  type(*w, "ZZ");
  key(*w, Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u) << "the relation rule's message";
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  // Nothing landed; the row is still there as typed, still being edited in the camp's cell.
  auto& a01 = session->access<FLA01>();
  a01.open();
  a01.record.clear();
  a01.record.AnimalCode = "F600";
  EXPECT_NE(a01.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
  ASSERT_TRUE(w->inList().editingNewRow());
  EXPECT_EQ(w->view()->model()->rowCount(), rows + 1);
  EXPECT_EQ(w->inList().column(), camp);
  EXPECT_EQ(cell(*w, w->inList().row(), "AnimalCode"), "F600");
  ASSERT_NE(editor(*w), nullptr);
  EXPECT_EQ(editor(*w)->text(), "ZZ");

  // Put right, the row is written.
  type(*w, "K2");
  key(*w, Qt::Key_Return);
  EXPECT_FALSE(w->inList().editing());
  a01.record.clear();
  a01.record.AnimalCode = "F600";
  ASSERT_EQ(a01.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a01.record.CampCode, "K2");
  a01.close();
  EXPECT_EQ(w->view()->model()->rowCount(), rows + 1);
  EXPECT_EQ(port.shown.size(), 1u);
}

TEST_F(InListEditTest, EscDropsTheRowAndAChangedRowIsWrittenOnlyWhenLeft) {
  auto w = openInList("FLC10", EipInsertAfter);
  // A new row dropped with Esc: nothing written, nothing asked.
  insert(*w);
  type(*w, "K8");
  key(*w, Qt::Key_Tab);
  type(*w, "Dropped");
  key(*w, Qt::Key_Escape);
  EXPECT_FALSE(w->inList().editing());
  EXPECT_EQ(columnTexts(*w, "CampCode"), (std::vector<std::string>{"K1", "K2"}));
  EXPECT_EQ(storedCamps(), (std::vector<std::string>{"K1=Camp K1", "K2=Camp K2"}));

  // A stored row: its cells are kept in the row until it is left, here by the arrow key, which
  // writes it and goes on in the next row in the same cell (the default arrow action).
  w->changeAt(w->view()->model()->index(0, column(*w, "CampDesc")));
  type(*w, "North");
  key(*w, Qt::Key_Tab);
  EXPECT_EQ(storedCamps()[0], "K1=Camp K1") << "Tab between cells writes nothing";
  key(*w, Qt::Key_Backtab);
  EXPECT_EQ(editor(*w)->text(), "North");
  key(*w, Qt::Key_Down);
  EXPECT_EQ(storedCamps()[0], "K1=North");
  EXPECT_EQ(w->inList().row(), 1);
  EXPECT_EQ(w->inList().column(), column(*w, "CampDesc"));
  // Changed and dropped: the row shows what the file holds.
  type(*w, "South");
  key(*w, Qt::Key_Escape);
  EXPECT_EQ(cell(*w, 1, "CampDesc"), "Camp K2");
  EXPECT_EQ(storedCamps()[1], "K2=Camp K2");
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(InListEditTest, AToolTakingOverTheListLeavesTheRowAsTheFocusLossActionSays) {
  settings->SET("FocusLossAction", "4"); // asked
  auto w = openInList("FLC10", EipInsertAppend);
  insert(*w);
  type(*w, "K6");
  // The sort button: the row is left first; "Cancel" keeps it being edited, nothing runs.
  port.answerButton(ButtonCancel);
  EXPECT_FALSE(w->leaveInListRow());
  EXPECT_TRUE(w->inList().editingNewRow());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].icon, Icon::Question);
  // "Yes" writes it.
  port.answerButton(ButtonYes);
  w->readAfresh();
  EXPECT_FALSE(w->inList().editing());
  EXPECT_EQ(storedCamps().back(), "K6=");
  EXPECT_EQ(columnTexts(*w, "CampCode"), (std::vector<std::string>{"K1", "K2", "K6"}));
}

TEST_F(InListEditTest, AClickInTheRowMovesTheEditAndAClickOnAnotherRowLeavesTheRow) {
  auto w = openInList("FLC10", EipInsertAfter);
  QApplication::setActiveWindow(w.get());
  auto click = [&](int row, int col) {
    QTableView* v = w->view();
    // The first column lies under the view that keeps it in place.
    if (col == 0)
      if (auto* fixed = w->view()->findChild<QTableView*>("?LIST:FIXED");
          fixed && fixed->isVisible())
        v = fixed;
    const QRect cellRect = v->visualRect(v->model()->index(row, col));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellRect.center());
    for (int i = 0; i < 3; ++i)
      QApplication::processEvents();
  };
  const int desc = column(*w, "CampDesc"), checked = column(*w, "Checked");
  w->changeAt(w->view()->model()->index(0, desc));
  type(*w, "East");
  click(0, checked);
  ASSERT_TRUE(w->inList().editing());
  EXPECT_EQ(w->inList().column(), checked) << "the edit moved within the row";
  EXPECT_EQ(storedCamps()[0], "K1=Camp K1");
  click(0, 0);
  EXPECT_EQ(w->inList().column(), 0);
  EXPECT_EQ(cell(*w, 0, "CampDesc"), "East") << "the row keeps what was typed";
  // Another row clicked: the row is left as the focus-loss action says (written by default).
  click(1, desc);
  EXPECT_FALSE(w->inList().editing());
  EXPECT_EQ(storedCamps()[0], "K1=East");
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(InListEditTest, AValueTheFieldRefusesIsToldOnceAndTheCellStays) {
  auto w = openInList("FLA01", EipInsertAfter);
  insert(*w);
  type(*w, "F601");
  const int mass = column(*w, "PurchaseMass");
  tabTo(*w, mass);
  // Leaving the cell by Tab, then by Return: each refusal is told once, and the edit stays there.
  for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Return}) {
    port.shown.clear();
    type(*w, "1.2.3");
    key(*w, k);
    ASSERT_EQ(port.shown.size(), 1u) << k;
    EXPECT_EQ(port.shown[0].caption, "Invalid Value");
    EXPECT_TRUE(w->inList().editingNewRow());
    EXPECT_EQ(w->inList().column(), mass);
  }
}
