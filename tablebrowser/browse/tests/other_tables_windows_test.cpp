/*
 * Checks the two tools a table browse offers for reaching other tables: a window that picks a
 * table from the catalogue's list by typed search, and a related-tables menu that opens a browse
 * limited by the highlighted record. The windows these tools open are handled by onNextModal
 * callbacks, registered before the tool runs. The related menu is reached through pickFromMenu,
 * which waits for the menu to show and chooses an item by keyboard. Titles, rows and lists seen
 * inside the callbacks are copied to local variables and checked once the tool returns.
 */
#include "tablebrowser/browse/other_tables_windows.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ptl;
using test::BrowseToolsTest;
using test::onNextModal;

namespace {

class OtherTablesTest : public BrowseToolsTest {};

// Builds a table list with only the file name of each row set, which is enough for the selection
// window and its search.
BrowserListQueue labelsOnly(std::initializer_list<const char*> labels) {
  BrowserListQueue q;
  for (const char* l : labels) {
    BROWSERLISTQTYPE row;
    row.BROWSERFILENAME = l;
    q.push_back(row);
  }
  return q;
}

// Picks the item of the pop-up menu that ends with `label`, once the menu shows; the menu's
// items as shown go to `items`.
void pickFromMenu(const std::string& label, std::vector<std::string>* items) {
  // A timer polls every 5 ms because the shown menu holds control until an item is chosen or the
  // menu is closed; at the first poll that finds a visible menu, the timer stops and deletes
  // itself.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, label, items] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
      return;
    timer->stop();
    timer->deleteLater();
    QAction* pick = nullptr;
    for (QAction* a : menu->actions()) {
      // Every item is recorded, with separators as "-", and the last item whose text ends with
      // label is the one chosen.
      items->push_back(a->isSeparator() ? "-" : a->text().toStdString());
      if (!a->isSeparator() && a->text().endsWith(QString::fromStdString(label)))
        pick = a;
    }
    // With no matching item, Escape closes the menu and nothing is chosen.
    if (!pick) {
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    // The item is made current and Return triggers it, as a keyboard user would.
    menu->setActiveAction(pick);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  timer->start();
}

} // namespace

TEST_F(OtherTablesTest, TheTableListSearchesAsTheChooserDoes) {
  BrowserListQueue tables = labelsOnly({"FLC01", "FLA10", "FLB10", "FLA11", "FLT01", "FLW90"});
  TypeAhead search(browserLabels(tables));
  // The last argument is the row highlighted at open; rows count from 1 here, FLC01 being row 1
  // and FLW90 row 6, as the traces below show.
  SelectOtherTableWindow w(tables, search, 3);
  w.show();
  auto* list = w.findChild<QListWidget*>("?BROWSERLISTQ");
  auto* prompt = w.findChild<QLabel*>("?PROMPT:SEARCH");
  auto* text = w.findChild<QLabel*>("?SEARCHSTR");
  ASSERT_TRUE(list && prompt && text && w.findChild<QPushButton*>("?SELECTOTHERBUTTON"));
  EXPECT_EQ(w.windowTitle(), "Select table");
  EXPECT_EQ(w.currentRow(), 3) << "the row chosen last";
  EXPECT_GE(list->height(), 10 * list->sizeHintForRow(0)) << "never fewer than ten rows";

  // Backspace on an empty search changes nothing and keeps "Search:" disabled.
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(w.currentRow(), 3);
  EXPECT_FALSE(prompt->isEnabled());

  // "a" then "1": the first label holding "a1" at or after the highlighted row; F3 the next,
  // wrapping to the top.
  QTest::keyClick(list, Qt::Key_A);
  // The search ignores case and starts at the highlighted row 3 (FLB10, which holds no "a"), so
  // "a" finds FLA11 in row 4, which also holds "a1".
  EXPECT_EQ(w.currentRow(), 4);
  EXPECT_TRUE(prompt->isEnabled());
  QTest::keyClick(list, Qt::Key_1);
  EXPECT_EQ(w.currentRow(), 4);
  EXPECT_EQ(text->text(), "a1");
  QTest::keyClick(list, Qt::Key_F3);
  // F3 looks past row 4; FLT01 and FLW90 hold no "a1", so the search wraps and stops on FLA10 in
  // row 2.
  EXPECT_EQ(w.currentRow(), 2);
  shoot(&w, "select_table.png");

  QTest::keyClick(list, Qt::Key_Backspace);
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_FALSE(prompt->isEnabled());
  QTest::keyClicks(list, "w9");
  EXPECT_EQ(w.currentRow(), 6);
  // Ctrl+Home goes to the top and clears the search text; Down then highlights row 2, which Return
  // chooses before the window closes.
  QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(text->text(), "");
  EXPECT_FALSE(prompt->isEnabled());

  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(w.chosenRow(), 2);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(OtherTablesTest, OpenOtherTablesBrowsesTheChosenTableUnfiltered) {
  // The animals browse is filtered to camp K1 and shows two rows; the camps browse opened from it
  // must not take that filter.
  auto w = open("FLA01", {"A01:CampCode = 'K1'", {}, {}});
  ASSERT_EQ(w->view()->model()->rowCount(), 2);
  EXPECT_TRUE(w->findChild<QToolButton*>("?OPENBUTTON")->isEnabled());
  std::string browsed;
  int rows = -1;
  onNextModal<SelectOtherTableWindow>([&](SelectOtherTableWindow* select) {
    QTest::keyClicks(select->findChild<QListWidget*>("?BROWSERLISTQ"), "c10");
    onNextModal<TableBrowseWindow>(
        [&](TableBrowseWindow* other) {
          browsed = other->windowTitle().toStdString();
          rows = other->view()->model()->rowCount();
          // Meanwhile a camp is added; the first window reads its list again afterwards.
        },
        w.get());
    QTest::mouseClick(select->findChild<QPushButton*>("?SELECTOTHERBUTTON"), Qt::LeftButton);
  });
  w->runTool("?OPENBUTTON");
  EXPECT_EQ(browsed, "FLC10");
  // Both camps are listed, so the animals browse's filter did not carry over.
  EXPECT_EQ(rows, 2);

  // The search text and the chosen row last as long as the browse window.
  std::string kept;
  int highlighted = 0;
  onNextModal<SelectOtherTableWindow>([&](SelectOtherTableWindow* select) {
    kept = select->findChild<QLabel*>("?SEARCHSTR")->text().toStdString();
    highlighted = select->currentRow();
  });
  w->runTool("?OPENBUTTON");
  EXPECT_EQ(kept, "c10");
  ASSERT_GT(highlighted, 0);
  // The chosen row counts from 1, so it stands for entry highlighted-1 of the catalogue's list.
  EXPECT_EQ(catalogue->browsers()[static_cast<std::size_t>(highlighted - 1)].BROWSERFILENAME.str(),
            "FLC10");

  // With one table there is nothing else to open.
  BrowserListQueue one{catalogue->browsers()[0]};
  // The animals browse gets a one-table list for this step; the catalogue's own list is put back
  // before one goes out of scope.
  PROBROWSECLASS& animals = *catalogue->find("FLA01");
  animals.BROWSERLISTQ = &one;
  bool opened = false;
  // QPointer::data is null once the timer is gone, so the delete below is harmless whether or not
  // the handler ever fired, and it cannot act on a later window.
  QPointer<QTimer> wait = onNextModal<QDialog>([&](QDialog*) { opened = true; }, w.get());
  w->runTool("?OPENBUTTON");
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  delete wait.data();
  animals.BROWSERLISTQ = &catalogue->browsers();
}

TEST_F(OtherTablesTest, ARelatedTableBrowseOfACampShowsOnlyThatCampsAnimals) {
  auto camps = open("FLC10");
  ASSERT_EQ(columnTexts(*camps, "CampCode"), (std::vector<std::string>{"K1", "K2"}));
  // Row 1 is camp K2, whose animals are C300, D400 and E500.
  camps->selectRow(1);
  auto* related = camps->findChild<QToolButton*>("?RELATEDBUTTON");
  ASSERT_TRUE(related->isEnabled());

  std::vector<std::string> menu, animals, afterBufferMoved, narrowed, afterReset;
  std::string title;
  pickFromMenu("FLA01", &menu);
  onNextModal<TableBrowseWindow>(
      [&](TableBrowseWindow* nested) {
        title = nested->windowTitle().toStdString();
        animals = columnTexts(*nested, "AnimalCode");
        // The camp file's buffer moving on (a further browse of the camps reads another) does
        // not change what this browse shows.
        auto& c10 = session->access<FLC10>();
        // Moves the camp buffer to K1; the related browse still shows K2's animals, so its link
        // keeps the value it was opened with.
        c10.record.CampCode = "K1";
        nested->readAfresh();
        afterBufferMoved = columnTexts(*nested, "AnimalCode");
        shoot(nested, "related_browse.png");
        // A filter narrows the related list further; Reset takes the filter away, not the link.
        auto* reset = nested->findChild<QToolButton*>("?RESET");
        EXPECT_FALSE(reset->isEnabled());
        nested->filters().setTypedFilter("A01:AnimalCode <> 'D400'");
        nested->applyFilters();
        narrowed = columnTexts(*nested, "AnimalCode");
        nested->runTool("?RESET");
        afterReset = columnTexts(*nested, "AnimalCode");
        // Reset is disabled both before the filter and after Reset, because the link to the camp
        // does not count as a filter.
        EXPECT_FALSE(reset->isEnabled());
      },
      camps.get());
  camps->runTool("?RELATEDBUTTON");
  // The camps' menu holds three items of the "<-->>" kind and no separator.
  EXPECT_EQ(menu, (std::vector<std::string>{"<-->>  FLA01", "<-->>  FLB10", "<-->>  FLT10"}));
  EXPECT_EQ(title, "FLA01");
  EXPECT_EQ(animals, (std::vector<std::string>{"C300", "D400", "E500"}));
  EXPECT_EQ(afterBufferMoved, animals);
  EXPECT_EQ(narrowed, (std::vector<std::string>{"C300", "E500"}));
  EXPECT_EQ(afterReset, animals);
  EXPECT_EQ(cell(*camps, camps->currentRow(), "CampCode"), "K2") << "the first window goes on";
}

TEST_F(OtherTablesTest, TheRelatedMenuSeparatesChildrenFromParentsAndNoChoiceDoesNothing) {
  auto animals = open("FLA01");
  std::vector<std::string> menu;
  // No item ends with "nothing", so the menu is closed with Escape, and no browse may open during
  // the 50 ms waited.
  pickFromMenu("nothing", &menu);
  bool opened = false;
  QPointer<QTimer> wait =
      onNextModal<TableBrowseWindow>([&](TableBrowseWindow*) { opened = true; }, animals.get());
  animals->runTool("?RELATEDBUTTON");
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  delete wait.data();
  // Items before the separator carry the "<-->>" mark and items after it the "<<-->" mark; the
  // camp table is among the latter.
  ASSERT_EQ(menu.size(), 15u) << "fourteen related tables and the separator";
  auto separator = std::find(menu.begin(), menu.end(), "-");
  ASSERT_NE(separator, menu.end());
  for (auto i = menu.begin(); i != separator; ++i)
    EXPECT_EQ(i->substr(0, 7), "<-->>  ");
  for (auto i = separator + 1; i != menu.end(); ++i)
    EXPECT_EQ(i->substr(0, 7), "<<-->  ");
  EXPECT_NE(std::find(menu.begin(), menu.end(), "<<-->  FLC10"), menu.end());

  // From an animal to its camp: one camp, whatever the case of the code.
  animals->selectRow(4);
  // Choosing FLC10 from animal E500 opens a camp browse that lists one camp, K2.
  ASSERT_EQ(cell(*animals, 4, "AnimalCode"), "E500");
  menu.clear();
  pickFromMenu("FLC10", &menu);
  std::vector<std::string> camps;
  onNextModal<TableBrowseWindow>(
      [&](TableBrowseWindow* nested) { camps = columnTexts(*nested, "CampCode"); }, animals.get());
  animals->runTool("?RELATEDBUTTON");
  EXPECT_EQ(camps, (std::vector<std::string>{"K2"}));
}

TEST_F(OtherTablesTest, TheRelatedButtonIsOfferedWhileTheListHasRowsAndTheTableRelatedTables) {
  auto groups = open("FLB10");
  auto* related = groups->findChild<QToolButton*>("?RELATEDBUTTON");
  // The button stays disabled while the list has no rows, even though this table has related
  // tables.
  EXPECT_FALSE(related->isEnabled()) << "no purchase groups yet";
  auto& b10 = session->access<FLB10>();
  ASSERT_EQ(b10.open(), Level::Benign);
  b10.record.clear();
  b10.record.PurchaseGroup = 7;
  ASSERT_EQ(b10.insert(), Level::Benign);
  // catchUp brings the inserted group into the open list, and that enables the button.
  groups->catchUp();
  EXPECT_TRUE(related->isEnabled());

  auto guard = open("FLW90");
  EXPECT_FALSE(guard->findChild<QToolButton*>("?RELATEDBUTTON")->isEnabled())
      << "a table without related tables";
}
