/*
 * Window tests of the column tools of a table browse. The tools covered are choosing a sort key,
 * hiding columns through the tag list, resetting widths, the DisableColumns rule and building
 * keys; the standalone sort key, tag and build progress windows are also tested. The fixture
 * writes four animals to FLA01 and then opens the catalogue, so each browse starts from those
 * rows. A tool runs modally, so each test registers its actions with test::onModal before calling
 * runTool. Those actions then drive the dialog while runTool waits. Messages go to the fixture's
 * port, which records what was shown and gives the queued button answers.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse/column_tools.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "tablebrowser/columns/browse_tag_window.h"
#include "tablebrowser/columns/build_keys_window.h"
#include "tablebrowser/columns/sort_key_window.h"
#include "tablebrowser/edit/record_editor.h"
#include "ui/attribute_store.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// The four animals lie in camps K2, K3, K1 and K2, and one code starts with a small letter, so the
// sorting tests can tell a case-sensitive order from a case-blind one.
class ColumnToolsTest : public test::BrowseCatalogueTest {
protected:
  void SetUp() override {
    BrowseCatalogueTest::SetUp();
    auto& a01 = session->access<FLA01>();
    ASSERT_EQ(a01.open(), Level::Benign);
    const std::pair<const char*, const char*> animals[] = {
        {"B200", "K2"}, {"A100", "K3"}, {"C300", "K1"}, {"a150", "K2"}};
    for (const auto& [code, camp] : animals) {
      a01.record.clear();
      a01.record.AnimalCode = code;
      a01.record.CampCode = camp;
      ASSERT_EQ(a01.insert(), Level::Benign);
    }
    a01.close();
    openCatalogue();
  }

  std::unique_ptr<TableBrowseWindow> open(const std::string& label = "FLA01") {
    return BrowseCatalogueTest::open(label);
  }

  // Unlike the base helper, which gives a column index, this gives the texts of every row under
  // the named header, or an empty list when no header matches.
  static std::vector<std::string> column(TableBrowseWindow& w, const std::string& header) {
    QAbstractItemModel* m = w.view()->model();
    std::vector<std::string> out;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString().toStdString() == header)
        for (int r = 0; r < m->rowCount(); ++r)
          out.push_back(m->index(r, c).data().toString().toStdString());
    return out;
  }
};

// Gives the position of the key whose clipped label equals label, or -1 when none does.
int keyRow(const KeyQueue& keys, const char* label) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].KEYLABEL.clip() == label)
      return static_cast<int>(i);
  return -1;
}

TEST_F(ColumnToolsTest, AChosenKeySortsTheListDropsTheHeaderSortAndIsHighlightedNextTime) {
  auto w = open();
  ASSERT_TRUE(w->findChild<QToolButton*>("?SORTBUTTON")->isEnabled());
  const int camp = FLA01::desc().fieldIndex("CampCode");
  QHeaderView* header = w->view()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(camp) + 5, 5));
  ASSERT_EQ(w->sortColumn(), camp);
  const int campKey = keyRow(w->keys(), "campcodekey");
  // The key must not be row 0; otherwise the first-open highlight (0) and the highlight after
  // choosing it could not be told apart.
  ASSERT_GE(campKey, 1);

  int highlighted = -1, rows = 0;
  // Registered before runTool, because runTool does not return until the sort key window closes.
  test::onModal([&](QWidget* m) {
    auto* keys = qobject_cast<SortKeyWindow*>(m);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->windowTitle(), "Select key for sorting");
    QTreeWidget* list = keys->list();
    rows = list->topLevelItemCount();
    highlighted = list->indexOfTopLevelItem(list->currentItem());
    EXPECT_EQ(list->topLevelItem(campKey)->text(1), "+campcode, +animalcode");
    shoot(keys, "sort_key_window.png");
    list->setCurrentItem(list->topLevelItem(campKey));
    QTest::keyClick(list, Qt::Key_Return);
  });
  w->runTool("?SORTBUTTON");
  EXPECT_EQ(rows, static_cast<int>(w->keys().size()));
  EXPECT_EQ(highlighted, 0) << "row 1 before any choice";
  EXPECT_EQ(w->sortColumn(), -1);
  EXPECT_EQ(w->view()->model()->headerData(camp, Qt::Horizontal).toString(), "CampCode")
      << "no header stays marked";
  // The order follows the camp, then the animal code. Within K2, a150 comes before B200, so animal
  // codes compare without regard to case.
  EXPECT_EQ(column(*w, "AnimalCode"), (std::vector<std::string>{"C300", "a150", "B200", "A100"}));
  std::string summary;
  auto info = w->info(&summary);
  bool order = false;
  for (const InfoRow& r : info)
    order |= r.name == "Sort order" && r.value == "+A01:CampCode,+A01:AnimalCode";
  EXPECT_TRUE(order);

  // Cancel keeps the order; the window opened on the key chosen last.
  test::onModal([&](QWidget* m) {
    auto* keys = qobject_cast<SortKeyWindow*>(m);
    ASSERT_NE(keys, nullptr);
    highlighted = keys->list()->indexOfTopLevelItem(keys->list()->currentItem());
    QTest::mouseClick(keys->findChild<QPushButton*>("?CANCELBUTTON"), Qt::LeftButton);
  });
  w->runTool("?SORTBUTTON");
  EXPECT_EQ(highlighted, campKey);
  EXPECT_EQ(column(*w, "AnimalCode"), (std::vector<std::string>{"C300", "a150", "B200", "A100"}));
  shoot(w.get(), "browse_sorted_by_key.png");
}

// A window built with preselect 5 on a one-key list falls back to row 0. With no current item, the
// first select only highlights row 0 and leaves chosen at 0. The second select accepts, and chosen
// then gives 1 for that first row.
TEST_F(ColumnToolsTest, SelectWithNothingHighlightedHighlightsTheFirstKeyAndStays) {
  KeyQueue keys;
  dictionary.BUILDKEYQ(FLC10::desc(), keys, 1, 1);
  ASSERT_EQ(keys.size(), 1u) << "a table with one key";
  SortKeyWindow w(keys, 5);
  EXPECT_EQ(w.list()->indexOfTopLevelItem(w.list()->currentItem()), 0) << "5 is out of range";
  w.list()->clearSelection();
  w.list()->setCurrentItem(nullptr);
  w.select();
  EXPECT_EQ(w.chosen(), 0);
  EXPECT_EQ(w.list()->indexOfTopLevelItem(w.list()->currentItem()), 0);
  w.select();
  EXPECT_EQ(w.chosen(), 1);
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(ColumnToolsTest, HiddenColumnsAreChosenInTheTagListAndHidingEveryColumnIsDenied) {
  auto w = open();
  const int camp = FLA01::desc().fieldIndex("CampCode");
  const int columns = static_cast<int>(w->list().columns().size());

  test::onModal([&](QWidget* m) {
    auto* tags = qobject_cast<BrowseTagWindow*>(m);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->windowTitle(), "Select columns to hide");
    ASSERT_EQ(tags->list()->topLevelItemCount(), columns);
    EXPECT_EQ(tags->list()->topLevelItem(camp)->text(1), "CampCode");
    tags->list()->setCurrentItem(tags->list()->topLevelItem(camp));
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGSELECTBUTTON"), Qt::LeftButton);
    shoot(tags, "hide_columns_tag_window.png");
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGOKBUTTON"), Qt::LeftButton);
  });
  // The Hide columns tool hides the column in the view, marks HIDECOL in the list and hides the
  // field in the record form.
  w->runTool("Hide columns");
  EXPECT_TRUE(w->view()->isColumnHidden(camp));
  EXPECT_EQ(w->list().columns()[static_cast<std::size_t>(camp)].HIDECOL, 1);
  std::string summary;
  w->info(&summary);
  EXPECT_NE(summary.find("Hidden columns: 1"), std::string::npos) << summary;
  EXPECT_TRUE(w->editor().RECORDFIELDQ()[static_cast<std::size_t>(camp)].HIDDEN)
      << "the record form hides the field too";

  // Every column ticked: denied, and the tag list comes back with the ticks as they were left;
  // its Cancel then leaves every column as it was.
  int ticked = 0;
  // After Select all and OK the tool is denied and opens the tag list again. The nested wait is
  // registered before the OK click so it can inspect the list shown again and cancel it.
  test::onModal([&](QWidget* m) {
    auto* tags = qobject_cast<BrowseTagWindow*>(m);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->rows()[static_cast<std::size_t>(camp)].ticked, true);
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGSELECTALLBUTTON"), Qt::LeftButton);
    test::onModal([&](QWidget* again) {
      auto* tags2 = qobject_cast<BrowseTagWindow*>(again);
      ASSERT_NE(tags2, nullptr);
      for (const TagRow& r : tags2->rows())
        ticked += r.ticked ? 1 : 0;
      QTest::mouseClick(tags2->findChild<QPushButton*>("?TAGCANCELBUTTON"), Qt::LeftButton);
    });
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGOKBUTTON"), Qt::LeftButton);
  });
  w->runTool("Hide columns");
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, "Cannot hide all columns");
  EXPECT_EQ(port.shown.back().caption, "Denied");
  EXPECT_EQ(port.shown.back().icon, Icon::Exclamation);
  // Every row was ticked in the list shown again, so the ticks were kept as left. The checks below
  // show that its Cancel left only the first hidden column hidden.
  EXPECT_EQ(ticked, columns);
  for (int c = 0; c < columns; ++c)
    EXPECT_EQ(w->view()->isColumnHidden(c), c == camp) << c;

  // Untagged again, the column comes back at its default width.
  test::onModal([&](QWidget* m) {
    auto* tags = qobject_cast<BrowseTagWindow*>(m);
    ASSERT_NE(tags, nullptr);
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGSELECTNONEBUTTON"), Qt::LeftButton);
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGOKBUTTON"), Qt::LeftButton);
  });
  w->runTool("Hide columns");
  EXPECT_FALSE(w->view()->isColumnHidden(camp));
  const ColumnNameQType& c = w->list().columns()[static_cast<std::size_t>(camp)];
  // Showing the column again restores it at DEFAULTWIDTH, not at a width of 0.
  EXPECT_EQ(c.WIDTH, c.DEFAULTWIDTH);
  EXPECT_FALSE(w->editor().RECORDFIELDQ()[static_cast<std::size_t>(camp)].HIDDEN);
}

TEST_F(ColumnToolsTest, AfterAnInsertShowedEveryFieldTheFormHidesHiddenColumnsAgain) {
  auto w = open();
  w->setColumnHidden(FLA01::desc().fieldIndex("CampCode"), true);
  applyColumnRule(*w);
  std::vector<bool> campShown;
  services.set(DefaultRecordForm{[&](RecordEditForm& form) -> BYTE {
    campShown.push_back(std::any_of(form.rows.begin(), form.rows.end(), [](const RecordEditRow& r) {
      return r.FIELDNAME == "CampCode";
    }));
    return 0;
  }});
  w->insertRecord();
  w->selectRow(0);
  w->changeRecord();
  services.set(DefaultRecordForm{});
  // The insert form listed CampCode although it is hidden; the change form for row 0 leaves it
  // out.
  EXPECT_EQ(campShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(w->view()->model()->rowCount(), 4);
}

TEST_F(ColumnToolsTest, ResetColumnWidthShowsHiddenColumnsAgainAtTheirDefaultWidths) {
  auto w = open();
  const int camp = FLA01::desc().fieldIndex("CampCode");
  const int code = FLA01::desc().fieldIndex("AnimalCode");
  w->setColumnHidden(camp, true);
  w->view()->setColumnWidth(code, w->view()->columnWidth(code) + 80);
  const int wide = w->view()->columnWidth(code);

  // The first confirmation is answered No, so the hidden column and the widened column stay as
  // they were.
  port.answerButton(ButtonNo);
  w->runTool("Reset column width");
  EXPECT_TRUE(w->view()->isColumnHidden(camp));
  EXPECT_EQ(w->view()->columnWidth(code), wide);

  // No answer is queued for the second confirmation, and its default is Yes, so every column is
  // reset.
  w->runTool("Reset column width"); // Yes is the default
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].text, "Reset all columns to it's default width");
  EXPECT_EQ(port.shown[1].caption, "Confirm");
  EXPECT_EQ(port.shown[1].icon, Icon::Question);
  EXPECT_FALSE(w->view()->isColumnHidden(camp));
  for (const ColumnNameQType& c : w->list().columns()) {
    EXPECT_EQ(c.HIDECOL, 0);
    EXPECT_EQ(c.WIDTH, c.DEFAULTWIDTH) << c.RECORDFIELDNAME;
  }
  // The widened column returns to its narrower default width.
  EXPECT_LT(w->view()->columnWidth(code), wide);
}

TEST_F(ColumnToolsTest, DisableColumnsMakesMatchingColumnsReadOnlyInTheFormAndInTheList) {
  settings->SET("AskProcedure", "0");
  // The patterns are separated by |; camp* matches CampCode, so matching ignores case.
  settings->SET("DisableColumns", "camp*|Purchase*");
  auto w = open();
  ASSERT_TRUE(w->editsInPlace());
  const FileDesc& d = FLA01::desc();
  const int camp = d.fieldIndex("CampCode");
  const int mass = d.fieldIndex("PurchaseMass");
  const int code = d.fieldIndex("AnimalCode");
  RecordListModel* model = w->list().model();
  auto editable = [&](int c) {
    return (model->flags(model->index(0, c)) & Qt::ItemIsEditable) != 0;
  };
  auto disabled = [&](int c) {
    return w->editor().RECORDFIELDQ()[static_cast<std::size_t>(c)].DISABLED != 0;
  };
  // Applied when the window was set up.
  EXPECT_FALSE(editable(camp));
  EXPECT_FALSE(editable(mass));
  EXPECT_TRUE(editable(code));
  EXPECT_TRUE(disabled(camp));
  EXPECT_TRUE(disabled(mass));
  EXPECT_FALSE(disabled(code));
  // A read-only column refuses a write from the list and its cell stays blank, as 0 shows blank.
  EXPECT_FALSE(w->writeCell(0, mass, "300")) << "a read-only column is not written from the list";
  EXPECT_EQ(column(*w, "PurchaseMass")[0], "") << "blank while 0";

  // The patterns removed, the columns are editable again once the rule is applied again.
  settings->SET("DisableColumns", "");
  // Clearing the setting has no effect until applyColumnRule reads it again.
  applyColumnRule(*w);
  EXPECT_TRUE(editable(camp));
  EXPECT_FALSE(disabled(camp));
  EXPECT_TRUE(editable(mass));
  EXPECT_TRUE(w->writeCell(0, mass, "300"));
  // The written mass shows with two decimals once the column is writable.
  EXPECT_EQ(column(*w, "PurchaseMass")[0], "300.00");
}

TEST_F(ColumnToolsTest, BuildKeysRebuildsTheTableAndRefusesWhileAnotherBrowseHasIt) {
  auto w = open();
  // Yes answers the confirmation. The second message reports completion, and the table is then
  // open once and not exclusively. The rebuilt order puts a150 between A100 and B200.
  port.answerButton(ButtonYes);
  w->runTool("Build keys");
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].text, "Build completed");
  EXPECT_EQ(w->file().openCount(), 1);
  EXPECT_FALSE(w->file().openedExclusive());
  EXPECT_EQ(column(*w, "AnimalCode"), (std::vector<std::string>{"A100", "a150", "B200", "C300"}));

  // A second browse of the table in the same session.
  auto second = open();
  port.shown.clear();
  port.answerButton(ButtonYes);
  w->runTool("Build keys");
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].caption, "Cannot open exclusively");
  EXPECT_EQ(w->file().openCount(), 2);
  second->close();
  EXPECT_EQ(w->file().openCount(), 1);
}

// Tests the progress window on its own: the key label and bar show what was passed in, Stop sets
// stopPressed, and finish hides the window.
TEST_F(ColumnToolsTest, TheBuildKeysWindowShowsTheKeyAndTheBarAndStops) {
  BuildKeysWindow progress;
  EXPECT_EQ(progress.windowTitle(), "Building Keys ...");
  progress.start();
  progress.showKey("Key: animalcodekey");
  progress.showBar(40);
  auto* key = progress.findChild<QLabel*>("?KEYSTRING");
  auto* bar = progress.findChild<QProgressBar*>("?BUILDPROGRESS");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(key->text(), "Key: animalcodekey");
  EXPECT_EQ(bar->value(), 40);
  shoot(&progress, "build_keys_window.png");
  EXPECT_FALSE(progress.stopPressed());
  QTest::mouseClick(progress.findChild<QPushButton*>("?STOPBUTTON"), Qt::LeftButton);
  EXPECT_TRUE(progress.stopPressed());
  progress.finish();
  EXPECT_FALSE(progress.isVisible());
}

// Rows start as .x. with the highlight on row 0. Return toggles the highlighted row to give xx.,
// invert gives ..x, and select all then invert clears every tick. Through run, a Cancel returns
// false and leaves the caller's rows as they were passed.
TEST_F(ColumnToolsTest, TheTagListsButtonsTickUntickAndInvert) {
  std::vector<TagRow> rows{{"a", "", false}, {"b", "", true}, {"c", "", false}};
  BrowseTagWindow t("Select columns to hide", rows, false);
  auto ticks = [&] {
    std::string s;
    for (const TagRow& r : t.rows())
      s += r.ticked ? 'x' : '.';
    return s;
  };
  EXPECT_EQ(t.list()->indexOfTopLevelItem(t.list()->currentItem()), 0);
  QTest::keyClick(t.list(), Qt::Key_Return);
  EXPECT_EQ(ticks(), "xx.");
  t.invert();
  EXPECT_EQ(ticks(), "..x");
  t.selectAll();
  t.invert();
  EXPECT_EQ(ticks(), "...");
  EXPECT_EQ(t.list()->indexOfTopLevelItem(t.list()->currentItem()), 0) << "the highlight stays";
  // Cancel leaves the caller's rows as they were.
  test::onModal([](QWidget* m) {
    auto* tags = qobject_cast<BrowseTagWindow*>(m);
    ASSERT_NE(tags, nullptr);
    tags->selectAll();
    QTest::mouseClick(tags->findChild<QPushButton*>("?TAGCANCELBUTTON"), Qt::LeftButton);
  });
  EXPECT_FALSE(BrowseTagWindow::run(nullptr, "Select columns to hide", rows));
  EXPECT_FALSE(rows[0].ticked);
  EXPECT_TRUE(rows[1].ticked);
}

} // namespace
