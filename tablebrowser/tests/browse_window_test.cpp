/*
 * Exercises the table browse window on a data folder seeded with two camps and four animals. It
 * checks the columns, the key-ordered rows, the locator and which buttons are enabled, then the
 * column layout kept across reopening, page-at-a-time loading, sorting by a header click and
 * opening a browse by table label. The fixture builds the session, the settings store, the
 * dictionary and the catalogue in that order, because the catalogue is given the other three. Each
 * test opens windows through open() and reads shown text through cell().
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "tablebrowser/browse_window.h"
#include "tablebrowser/browser_catalogue.h"
#include "tablebrowser/dictionary_description.h"
#include "tablebrowser/pro_dictionary.h"
#include "ui/attribute_store.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class TableBrowseWindowTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    // A few camps and animals, written out of key order.
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    for (const char* code : {"K2", "K1"}) {
      c10.record.clear();
      c10.record.CampCode = code;
      c10.record.CampDesc = std::string("Camp ") + code;
      ASSERT_EQ(c10.insert(), Level::Benign);
    }
    auto& a01 = session->access<FLA01>();
    ASSERT_EQ(a01.open(), Level::Benign);
    // "a150" is lower case so that the case-blind key puts it between A100 and B200, as the row
    // checks below expect.
    for (const char* code : {"B200", "A100", "C300", "a150"}) {
      a01.record.clear();
      a01.record.AnimalCode = code;
      a01.record.CampCode = "K1";
      // Every animal gets the same mass; the browse shows it with two decimals, "250.00".
      a01.record.PurchaseMass = Number(250);
      ASSERT_EQ(a01.insert(), Level::Benign);
    }
    a01.close();
    c10.close();
    settings = std::make_unique<PROATTRIBUTECLASS>(&port);
    settings->INIT("browse", session->dataDir);
    for (const auto& [name, value] : browseSettingDefaults())
      settings->ADD(name, value);
    // The file list has to be set before the descriptions load: without it ADDFILE and ADDFIELD
    // refuse with "FileDefQ not defined".
    dictionary.SETFILEDEFQ(files);
    LoadDictionaryDescription(dictionary);
    // Declared as the last member, so it is destroyed before the session, settings and dictionary
    // it was built from.
    catalogue = std::make_unique<BrowserCatalogue>(*session, dictionary, settings.get());
  }

  // The window is shown so that its column widths, position and grab are those of a real window.
  std::unique_ptr<TableBrowseWindow> open(const std::string& label) {
    auto w = std::make_unique<TableBrowseWindow>(*catalogue->find(label), BrowseArguments{});
    w->show();
    return w;
  }

  // Finds the column by its header text. A missing header gives a marker string rather than an
  // index error, so the failing EXPECT names the column.
  std::string cell(TableBrowseWindow& w, int row, const std::string& header) {
    QAbstractItemModel* m = w.view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString().toStdString() == header)
        return m->index(row, c).data().toString().toStdString();
    return "(no column " + header + ")";
  }

  std::unique_ptr<Session> session;
  std::unique_ptr<PROATTRIBUTECLASS> settings;
  FileDefQueue files;
  PRODICTIONARYCLASS dictionary;
  std::unique_ptr<BrowserCatalogue> catalogue;
};

TEST_F(TableBrowseWindowTest, ShowsEveryFieldInKeyOrderAndLocates) {
  auto w = open("FLA01");
  EXPECT_EQ(w->windowTitle(), "FLA01");
  QAbstractItemModel* m = w->view()->model();
  const FileDesc& d = FLA01::desc();
  // One column per field of the file description, in the same order, headed by the field name.
  ASSERT_EQ(m->columnCount(), static_cast<int>(d.fields.size()));
  for (std::size_t c = 0; c < d.fields.size(); ++c)
    EXPECT_EQ(m->headerData(static_cast<int>(c), Qt::Horizontal).toString().toStdString(),
              d.fields[c].name);
  // The animal code key ignores case.
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "A100");
  EXPECT_EQ(cell(*w, 1, "AnimalCode"), "a150");
  EXPECT_EQ(cell(*w, 2, "AnimalCode"), "B200");
  EXPECT_EQ(cell(*w, 3, "AnimalCode"), "C300");
  EXPECT_EQ(cell(*w, 0, "PurchaseMass"), "250.00");
  EXPECT_TRUE(w->list().fileLoaded());

  auto* locator = w->findChild<QLineEdit*>("?LOCATOR");
  ASSERT_NE(locator, nullptr);
  // With rows ordered A100, a150, B200, C300, typing "b" lands on B200 at row 2.
  QTest::keyClicks(locator, "b");
  EXPECT_EQ(w->currentRow(), 2);
  // Nothing is written to the year-end guard or the data-set list.
  auto guard = open("FLW90");
  // FLW90 offers no insert, edit or delete, while FLA01 still offers delete.
  for (const char* b : {"?INSERT", "?EDIT", "?DELETE"})
    EXPECT_FALSE(guard->findChild<QToolButton*>(b)->isEnabled()) << b;
  EXPECT_TRUE(w->findChild<QToolButton*>("?DELETE")->isEnabled());
  // The tools wait for their hook.
  EXPECT_FALSE(w->findChild<QToolButton*>("?FIND")->isEnabled());

  // The screenshot is saved among the test artifacts for inspection.
  QImage shot = w->grab().toImage();
  shot.save(QString::fromStdString((test::artifactDir(dir) / "table_browse.png").string()));
}

TEST_F(TableBrowseWindowTest, WidthsAndHiddenColumnsSurviveClosingAndReopening) {
  const FileDesc& d = FLA01::desc();
  const int camp = d.fieldIndex("CampCode");
  const int mass = d.fieldIndex("PurchaseMass");
  int wideCamp = 0;
  {
    auto w = open("FLA01");
    // 57 pixels are added so the stored width differs from the default; the reopened width may
    // differ by up to 4 pixels.
    wideCamp = w->view()->columnWidth(camp) + 57;
    w->view()->setColumnWidth(camp, wideCamp);
    w->setColumnHidden(mass, true);
    // Closing the window writes FLA01_browse.xml in the data folder, checked below.
    w->close();
  }
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(session->dataDir) / "FLA01_browse.xml"));
  auto again = open("FLA01");
  EXPECT_NEAR(again->view()->columnWidth(camp), wideCamp, 4);
  EXPECT_TRUE(again->view()->isColumnHidden(mass));
  std::string summary;
  // Given a string, info() also writes its rows as text; the hidden mass column counts as one.
  again->info(&summary);
  EXPECT_NE(summary.find("Hidden columns: 1"), std::string::npos) << summary;
  // The object keeps where the window was for the next browse of the table.
  EXPECT_NE(catalogue->find("FLA01")->XPOS, 0);
}

TEST_F(TableBrowseWindowTest, ALargeFileIsReadAPageAtATime) {
  PROBROWSECLASS* b = catalogue->find("FLA01");
  // A limit of 2 rows, below the file's 4, makes the browse load a page rather than the whole
  // file, so the record count is unknown ("?").
  b->FILELOADEDMAX = 2;
  auto w = open("FLA01");
  EXPECT_FALSE(w->list().fileLoaded());
  auto rows = w->info();
  auto value = [&](const std::string& n) {
    for (const auto& r : rows)
      if (r.name == n)
        return r.value;
    return std::string();
  };
  EXPECT_EQ(value("Browse type"), "Page loaded");
  EXPECT_EQ(value("Number of records"), "?");
  EXPECT_EQ(value("Sort order"), "+A01:AnimalCode");
}

} // namespace

namespace {

TEST_F(TableBrowseWindowTest, AHeaderClickSortsByItsColumnAndASecondClickRestoresTheKey) {
  auto& a01 = session->access<FLA01>();
  ASSERT_EQ(a01.open(), Level::Benign);
  a01.record.AnimalCode = "C300";
  ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
  // Moving C300 to camp K0 puts it before the K1 animals when sorted by camp. The other three tie
  // on K1 and stay in key order, so A100 follows.
  a01.record.CampCode = "K0";
  ASSERT_EQ(a01.update(), Level::Benign);
  a01.close();
  auto w = open("FLA01");
  const int camp = FLA01::desc().fieldIndex("CampCode");
  QTest::mouseClick(w->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(w->view()->horizontalHeader()->sectionViewportPosition(camp) + 5, 5));
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "C300");
  EXPECT_EQ(cell(*w, 1, "AnimalCode"), "A100") << "ties in the column keep the key order";
  // A second click on the same header goes back to the key order, with A100 first again.
  QTest::mouseClick(w->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(w->view()->horizontalHeader()->sectionViewportPosition(camp) + 5, 5));
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "A100");
}

TEST_F(TableBrowseWindowTest, OpenTableBrowseOpensTheTableByItsLabel) {
  std::string title;
  // Starts at -1, so a callback that never ran fails the row check.
  int rows = -1;
  // The callback receives the modal window while it is open; what it reads is kept in locals and
  // checked after the call returns.
  test::onModal([&](QWidget* w) {
    auto* browse = qobject_cast<TableBrowseWindow*>(w);
    ASSERT_NE(browse, nullptr);
    title = browse->windowTitle().toStdString();
    rows = browse->view()->model()->rowCount();
  });
  openTableBrowse(*session, "FLC10", nullptr);
  EXPECT_EQ(title, "FLC10");
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(session->dataDir) / "FLC10_browse.xml"));

  // The browser class opens the same window.
  rows = -1;
  test::onModal([&](QWidget* w) {
    auto* browse = qobject_cast<TableBrowseWindow*>(w);
    ASSERT_NE(browse, nullptr);
    rows = browse->view()->model()->rowCount();
  });
  // The catalogue entry's BROWSE() opens the same modal window, here for the four animals.
  catalogue->find("FLA01")->BROWSE();
  EXPECT_EQ(rows, 4);
}

} // namespace
