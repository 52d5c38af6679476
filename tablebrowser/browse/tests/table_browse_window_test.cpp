#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/framework/ini_manager.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "platform/records/testing/test_stores.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/testing/event_waits.h"
#include "tablebrowser/browse/browse_filter_tools_windows.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/browse/tests/browse_tools_support.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/edit/mass_update.h"
#include "tablebrowser/edit/record_editor.h"
#include "tablebrowser/export/table_export_window.h"
#include "tablebrowser/filter/query_by_example_window.h"
#include "ui/attribute_store.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>
#include <map>

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class TableBrowseWindowTest : public test::BrowseCatalogueTest {
protected:
  void SetUp() override {
    BrowseCatalogueTest::SetUp();
    // A few camps and animals, written out of key order.
    writeCampsAndAnimals(
        {"K2", "K1"},
        {{"B200", "K1", 250}, {"A100", "K1", 250}, {"C300", "K1", 250}, {"a150", "K1", 250}});
    openCatalogue();
  }

  // The record form answers for the user: an insert gives camp K9, every form the description
  // `value` holds then, and "Record changed - Save changes" is answered Yes.
  void campForm(const std::string& value) {
    services.set(DefaultRecordForm{[this, &value](RecordEditForm& form) -> BYTE {
      for (std::size_t r = 0; r < form.rows.size(); ++r) {
        if (form.rows[r].FIELDNAME == "CampCode" && form.title == "Insert")
          (void)form.setValue(r, "K9");
        if (form.rows[r].FIELDNAME == "CampDesc")
          (void)form.setValue(r, value);
      }
      edited = form.title;
      port.answerChoice(1);
      return form.save(&port).value_or(0);
    }});
  }
  std::string edited; // the title of the last record form
};

TEST_F(TableBrowseWindowTest, ShowsEveryFieldInKeyOrderAndLocates) {
  auto w = open("FLA01");
  EXPECT_EQ(w->windowTitle(), "FLA01");
  QAbstractItemModel* m = w->view()->model();
  const FileDesc& d = FLA01::desc();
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
  QTest::keyClicks(locator, "b");
  EXPECT_EQ(w->currentRow(), 2);
  // Nothing is written to the year-end guard or the data-set list.
  auto guard = open("FLW90");
  for (const char* b : {"?INSERT", "?EDIT", "?DELETE"})
    EXPECT_FALSE(guard->findChild<QToolButton*>(b)->isEnabled()) << b;
  EXPECT_TRUE(w->findChild<QToolButton*>("?DELETE")->isEnabled());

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
    wideCamp = w->view()->columnWidth(camp) + 57;
    w->view()->setColumnWidth(camp, wideCamp);
    w->setColumnHidden(mass, true);
    w->close();
  }
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(session->dataDir) / "FLA01_browse.xml"));
  auto again = open("FLA01");
  EXPECT_NEAR(again->view()->columnWidth(camp), wideCamp, 4);
  EXPECT_TRUE(again->view()->isColumnHidden(mass));
  std::string summary;
  again->info(&summary);
  EXPECT_NE(summary.find("Hidden columns: 1"), std::string::npos) << summary;
  // The object keeps where the window was for the next browse of the table.
  EXPECT_NE(catalogue->find("FLA01")->XPOS, 0);
}

TEST_F(TableBrowseWindowTest, ALargeFileIsReadAPageAtATime) {
  PROBROWSECLASS* b = catalogue->find("FLA01");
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
  // The store the set is kept in, named as it is: a server's with its schema.
  const std::optional<ServerStore> server = serverStoreOf(session->dataDir);
  EXPECT_EQ(server.has_value(), test::storeKindOfRun() == test::StoreKind::Server);
  EXPECT_EQ(value("Driver"), server ? "PostgreSQL, " + describeServerStore(*server) : "SQLite");
}

} // namespace

namespace {

TEST_F(TableBrowseWindowTest, AHeaderClickSortsByItsColumnAndASecondClickRestoresTheKey) {
  auto& a01 = session->access<FLA01>();
  ASSERT_EQ(a01.open(), Level::Benign);
  a01.record.AnimalCode = "C300";
  ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a01.record.CampCode = "K0";
  ASSERT_EQ(a01.update(), Level::Benign);
  a01.close();
  auto w = open("FLA01");
  const int camp = FLA01::desc().fieldIndex("CampCode");
  QTest::mouseClick(w->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(w->view()->horizontalHeader()->sectionViewportPosition(camp) + 5, 5));
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "C300");
  EXPECT_EQ(cell(*w, 1, "AnimalCode"), "A100") << "ties in the column keep the key order";
  QTest::mouseClick(w->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(w->view()->horizontalHeader()->sectionViewportPosition(camp) + 5, 5));
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "A100");
}

TEST_F(TableBrowseWindowTest, OpenTableBrowseOpensTheTableByItsLabel) {
  std::string title;
  int rows = -1;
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
  catalogue->find("FLA01")->BROWSE();
  EXPECT_EQ(rows, 4);
}

// The first column stays in view, on the rows of the list, while the others scroll under it.
TEST_F(TableBrowseWindowTest, TheFirstColumnStaysInViewWhenTheListScrollsSideways) {
  auto w = open("FLA01");
  w->resize(500, 300);
  QApplication::processEvents();
  auto* fixed = w->findChild<QTableView*>("?LIST:FIXED");
  ASSERT_NE(fixed, nullptr);
  ASSERT_TRUE(fixed->isVisible());
  int shownColumns = 0;
  for (int c = 0; c < fixed->model()->columnCount(); ++c)
    shownColumns += fixed->isColumnHidden(c) ? 0 : 1;
  EXPECT_EQ(shownColumns, 1);
  EXPECT_FALSE(fixed->isColumnHidden(0));
  EXPECT_EQ(fixed->columnWidth(0), w->view()->columnWidth(0));

  const QPoint before = fixed->pos();
  w->view()->horizontalScrollBar()->setValue(w->view()->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_GT(w->view()->horizontalScrollBar()->value(), 0) << "the list is wider than the window";
  EXPECT_EQ(fixed->pos(), before);
  EXPECT_EQ(fixed->model()->index(2, 0).data().toString(), "B200");

  w->selectRow(2);
  EXPECT_EQ(fixed->selectionModel(), w->view()->selectionModel()) << "one selection for both";
  w->view()->horizontalScrollBar()->setValue(w->view()->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  w->grab().save(
      QString::fromStdString((test::artifactDir(dir) / "table_browse_scrolled.png").string()));
}

// From the chooser, as the menu reaches it once the code is right: type-ahead picks the camps
// file and Enter opens its browse over the data set.
TEST_F(TableBrowseWindowTest, TheChoosersPickOpensItsBrowse) {
  services.set(TableOpener{openTableBrowse});
  IniManager ini((std::filesystem::path(session->dataDir) / "PTLAPP.INI").string());
  TableChooserSetup setup;
  setup.ini = &ini;
  setup.settingsFolder = session->dataDir;
  BrowseAnyTableWindow chooser(*session, "", setup);
  std::string picked, browsed;
  int rows = -1;
  test::onModal([&](QWidget* w) {
    auto* list = w->findChild<QTreeWidget*>("?FILEQ");
    ASSERT_NE(list, nullptr);
    QTest::keyClicks(list, "flc10");
    picked = list->currentItem() ? list->currentItem()->text(1).toStdString() : "";
    test::onModal([&](QWidget* b) {
      auto* browse = qobject_cast<TableBrowseWindow*>(b);
      ASSERT_NE(browse, nullptr);
      browsed = browse->windowTitle().toStdString();
      rows = browse->view()->model()->rowCount();
    });
    QTest::keyClick(list, Qt::Key_Return);
  });
  chooser.run();
  EXPECT_EQ(picked, "FLC10");
  EXPECT_EQ(browsed, "FLC10");
  EXPECT_EQ(rows, 2);
}

} // namespace

namespace {

// The record of a key as the file holds it now.
template <class R> bool stored(Session& s, R& out, std::function<void(R&)> key, int keyNo) {
  auto& f = s.access<R>();
  f.open();
  f.record.clear();
  key(f.record);
  bool found = f.tryFetch(keyNo) == Level::Benign;
  out = f.record;
  f.close();
  return found;
}

int rowOf(TableBrowseWindow& w, const std::string& header, const std::string& value) {
  QAbstractItemModel* m = w.view()->model();
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString().toStdString() == header)
      for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, c).data().toString().toStdString() == value)
          return r;
  return -1;
}

TEST_F(TableBrowseWindowTest, ACellEditedInPlaceIsWrittenUnderTheFilesRules) {
  settings->SET("AskProcedure", "0");
  auto w = open("FLA01");
  ASSERT_TRUE(w->editsInPlace());
  const FileDesc& d = FLA01::desc();
  const int camp = d.fieldIndex("CampCode");
  const int mass = d.fieldIndex("PurchaseMass");
  int row = rowOf(*w, "AnimalCode", "B200");
  ASSERT_GE(row, 0);
  FLA01 a;
  auto b200 = [](FLA01& r) { r.AnimalCode = "B200"; };

  // Typed into the cell's editor and left: written.
  QModelIndex index = w->view()->model()->index(row, camp);
  w->view()->setCurrentIndex(index);
  w->view()->edit(index);
  auto* editor = w->view()->findChild<QLineEdit*>("?EditInPlace");
  ASSERT_NE(editor, nullptr);
  editor->setText("K2");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil(
      [&] { return cell(*w, rowOf(*w, "AnimalCode", "B200"), "CampCode") == "K2"; }));
  ASSERT_TRUE(stored<FLA01>(*session, a, b200, FLA01::AnimalCodeKey));
  EXPECT_EQ(a.CampCode, "K2");

  // Text that is no number is refused, never stored as 0; nor is a camp that is not there.
  port.shown.clear();
  row = rowOf(*w, "AnimalCode", "B200");
  EXPECT_FALSE(w->writeCell(row, mass, "12x"));
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().icon, Icon::Exclamation);
  EXPECT_FALSE(w->writeCell(row, camp, "ZZ"));
  ASSERT_TRUE(stored<FLA01>(*session, a, b200, FLA01::AnimalCodeKey));
  EXPECT_EQ(a.PurchaseMass, Number(250));
  EXPECT_EQ(a.CampCode, "K2");
  EXPECT_EQ(cell(*w, rowOf(*w, "AnimalCode", "B200"), "PurchaseMass"), "250.00");
}

TEST_F(TableBrowseWindowTest, ADeleteThatARestrictRuleRefusesChangesNothing) {
  auto w = open("FLC10");
  ASSERT_EQ(w->view()->model()->rowCount(), 2);
  FLC10 c;
  // K1 is the camp of every animal: "Yes" and "Cascade" are both refused.
  for (int answer : {1, 2}) {
    w->selectRow(rowOf(*w, "CampCode", "K1"));
    port.answerChoice(answer);
    w->deleteRecord();
    EXPECT_EQ(port.shown.back().kind, "message") << answer;
    EXPECT_TRUE(stored<FLC10>(
        *session, c, [](FLC10& r) { r.CampCode = "K1"; }, FLC10::CampCodeKey))
        << answer;
    EXPECT_EQ(w->view()->model()->rowCount(), 2);
  }
  auto confirm = std::find_if(port.shown.begin(), port.shown.end(),
                              [](const auto& s) { return s.kind == "choose"; });
  ASSERT_NE(confirm, port.shown.end());
  EXPECT_EQ(confirm->text, "Delete the highlighted record");
  EXPECT_EQ(confirm->caption, "Confirm delete");
  EXPECT_EQ(confirm->buttons, (std::vector<std::string>{"Yes", "Cascade", "No"}));

  // "No" keeps the free camp; "Yes" deletes it.
  w->selectRow(rowOf(*w, "CampCode", "K2"));
  port.answerChoice(3);
  w->deleteRecord();
  EXPECT_EQ(w->view()->model()->rowCount(), 2);
  port.answerChoice(1);
  w->deleteRecord();
  EXPECT_EQ(w->view()->model()->rowCount(), 1);
  EXPECT_FALSE(stored<FLC10>(
      *session, c, [](FLC10& r) { r.CampCode = "K2"; }, FLC10::CampCodeKey));
}

TEST_F(TableBrowseWindowTest, InsertAndChangeGoThroughTheRecordEditor) {
  std::string value = "Camp 9";
  campForm(value);
  auto w = open("FLC10");
  w->insertRecord();
  EXPECT_EQ(edited, "Insert");
  ASSERT_EQ(w->view()->model()->rowCount(), 3);
  EXPECT_EQ(cell(*w, w->currentRow(), "CampCode"), "K9");
  FLC10 c;
  ASSERT_TRUE(stored<FLC10>(
      *session, c, [](FLC10& r) { r.CampCode = "K9"; }, FLC10::CampCodeKey));
  EXPECT_EQ(c.CampDesc, "Camp 9");

  value = "The far camp";
  w->selectRow(rowOf(*w, "CampCode", "K2"));
  w->changeRecord();
  ASSERT_TRUE(stored<FLC10>(
      *session, c, [](FLC10& r) { r.CampCode = "K2"; }, FLC10::CampCodeKey));
  EXPECT_EQ(c.CampDesc, "The far camp");
  EXPECT_EQ(cell(*w, w->currentRow(), "CampDesc"), "The far camp");
}

// The list takes the keys of the master-file lists: it has the focus at open, Insert adds, Delete
// asks the browse's question, Enter and F2 change (in the form, or in the cell when the browse
// edits in place), and the record count in the status bar follows.
TEST_F(TableBrowseWindowTest, TheListTakesTheKeyboardAndTheCountFollowsItsWrites) {
  std::vector<std::string> forms;
  services.set(DefaultRecordForm{[&](RecordEditForm& form) -> BYTE {
    forms.push_back(form.title);
    for (std::size_t r = 0; r < form.rows.size(); ++r)
      if (form.rows[r].FIELDNAME == "CampCode" && form.title == "Insert")
        (void)form.setValue(r, "K9");
    port.answerChoice(1);
    return form.save(&port).value_or(0);
  }});
  auto w = open("FLC10");
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == w->view(); }))
      << "the list has the focus when the window opens";
  auto summary = [&] { return w->findChild<QLabel*>("?SUMMARY")->text().toStdString(); };
  EXPECT_NE(summary().find("Number of records: 2"), std::string::npos) << summary();

  QTest::keyClick(w->view(), Qt::Key_Insert);
  ASSERT_EQ(forms, (std::vector<std::string>{"Insert"}));
  ASSERT_EQ(w->view()->model()->rowCount(), 3);
  EXPECT_NE(summary().find("Number of records: 3"), std::string::npos) << summary();

  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2})
    QTest::keyClick(w->view(), key);
  ASSERT_EQ(forms.size(), 4u);
  for (std::size_t i = 1; i < forms.size(); ++i)
    EXPECT_NE(forms[i], "Insert") << "the change form";

  w->selectRow(rowOf(*w, "CampCode", "K9"));
  port.shown.clear();
  port.answerChoice(1); // "Yes"
  QTest::keyClick(w->view(), Qt::Key_Delete);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.front().text, "Delete the highlighted record");
  EXPECT_EQ(w->view()->model()->rowCount(), 2);
  EXPECT_NE(summary().find("Number of records: 2"), std::string::npos) << summary();
  services.set(DefaultRecordForm{});
  w->close();
  w.reset();

  // Edited in place, Enter and F2 open the cell's editor instead of the form.
  settings->SET("AskProcedure", "0");
  auto inPlace = open("FLC10");
  const int desc = column(*inPlace, "CampDesc");
  auto openEditor = [&]() -> QLineEdit* {
    for (QLineEdit* e : inPlace->view()->findChildren<QLineEdit*>("?EditInPlace"))
      if (e->isVisible() && !e->property("left").toBool())
        return e;
    return nullptr;
  };
  for (Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
    inPlace->view()->setCurrentIndex(inPlace->view()->model()->index(0, desc));
    QTest::keyClick(inPlace->view(), key);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr) << key;
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openEditor(), nullptr);
  }
  EXPECT_EQ(forms.size(), 4u);
}

// Another program's session adds an animal above the highlighted one and changes it: the open
// browse shows both once the change is told, the same record highlighted, and its count follows.
TEST_F(TableBrowseWindowTest, TheListFollowsAnotherSessionsWritesKeepingTheRecord) {
  auto w = open("FLA01");
  w->selectRow(rowOf(*w, "AnimalCode", "B200"));
  auto summary = [&] { return w->findChild<QLabel*>("?SUMMARY")->text().toStdString(); };

  std::unique_ptr<Session> other = newSession();
  auto& a01 = other->access<FLA01>();
  a01.record.clear();
  a01.record.AnimalCode = "A050";
  a01.record.CampCode = "K1";
  ASSERT_EQ(a01.insert(), Level::Benign);
  a01.record.AnimalCode = "B200";
  ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a01.record.PurchaseMass = Number(260);
  ASSERT_EQ(a01.update(), Level::Benign);

  ASSERT_TRUE(test::waitUntil([&] { return w->view()->model()->rowCount() == 5; }));
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "A050");
  EXPECT_EQ(w->currentRow(), 3);
  EXPECT_EQ(cell(*w, 3, "AnimalCode"), "B200");
  EXPECT_EQ(cell(*w, 3, "PurchaseMass"), "260.00");
  EXPECT_NE(summary().find("Number of records: 5"), std::string::npos) << summary();
}

// The browse's own insert, change and delete come back to the list the way another session's
// writes do, through its follower: the record written (after a delete, its neighbour) is
// highlighted, and the list and its count take in what the other session wrote meanwhile.
TEST_F(TableBrowseWindowTest, ItsOwnWritesComeBackThroughTheFollowerWithTheRecordWritten) {
  std::string value = "Camp 9";
  campForm(value);
  auto w = open("FLC10");
  auto summary = [&] { return w->findChild<QLabel*>("?SUMMARY")->text().toStdString(); };
  QSignalSpy readAgain(ListFollower::of(w->list().model()), &ListFollower::readAgain);
  std::unique_ptr<Session> other = newSession();
  // Another session's camp, written just before the browse's own write (the event loop has not
  // run since).
  auto otherCamp = [&](const char* code) {
    auto& c10 = other->access<FLC10>();
    c10.record.clear();
    c10.record.CampCode = code;
    ASSERT_EQ(c10.insert(), Level::Benign);
  };
  struct Step {
    const char* name;
    const char* otherCode;
    std::function<void()> write;
    const char* highlighted;
    const char* records;
  };
  const Step steps[] = {
      {"insert", "K3", [&] { w->insertRecord(); }, "K9", "Number of records: 4"},
      {"change", "K4",
       [&] {
         value = "The far camp";
         w->selectRow(rowOf(*w, "CampCode", "K2"));
         w->changeRecord();
       },
       "K2", "Number of records: 5"},
      {"delete", "K5",
       [&] {
         w->selectRow(rowOf(*w, "CampCode", "K3"));
         port.answerChoice(1); // "Yes"
         w->deleteRecord();
       },
       "K4", "Number of records: 5"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    otherCamp(step.otherCode);
    readAgain.clear();
    step.write();
    EXPECT_EQ(readAgain.count(), 1) << "read once, by the follower";
    ASSERT_GE(w->currentRow(), 0);
    EXPECT_EQ(cell(*w, w->currentRow(), "CampCode"), step.highlighted);
    EXPECT_GE(rowOf(*w, "CampCode", step.otherCode), 0) << "the other session's camp is listed";
    EXPECT_NE(summary().find(step.records), std::string::npos) << summary();
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(*w, w->currentRow(), "CampCode"), step.highlighted) << "and stays so";
  }
  EXPECT_EQ(cell(*w, rowOf(*w, "CampCode", "K2"), "CampDesc"), "The far camp");
}

// Every button of the toolbar has a letter of its own to press with Alt.
TEST_F(TableBrowseWindowTest, TheToolbarButtonsHaveAcceleratorsOfTheirOwn) {
  auto w = open("FLA01");
  std::map<QChar, std::string> taken;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(w.get()) || b->objectName().isEmpty() || !b->objectName().startsWith('?'))
      continue;
    const QString text = b->text();
    const int amp = text.indexOf('&');
    ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << b->objectName().toStdString();
    const QChar letter = text[amp + 1].toUpper();
    EXPECT_TRUE(taken.emplace(letter, b->objectName().toStdString()).second)
        << b->objectName().toStdString() << " takes Alt+" << QString(letter).toStdString() << " of "
        << taken[letter];
  }
  EXPECT_GE(taken.size(), 13u);
  shoot(w.get(), "table_browse_accelerators.png");

  // Alt and the letter press the button.
  std::vector<std::string> forms;
  services.set(DefaultRecordForm{[&](RecordEditForm& form) -> BYTE {
    forms.push_back(form.title);
    return 0;
  }});
  QApplication::setActiveWindow(w.get());
  QTest::keyClick(w->view(), Qt::Key_I, Qt::AltModifier);
  // The button pressed by its letter clicks once its press has shown.
  EXPECT_TRUE(test::waitUntil([&] { return !forms.empty(); }));
  services.set(DefaultRecordForm{});
  EXPECT_EQ(forms, (std::vector<std::string>{"Insert"}));
}

} // namespace

namespace {

TEST_F(TableBrowseWindowTest, LinesPageInKeyOrderAndAnotherKeyIsTieBrokenByTheBrowseKey) {
  auto& t10 = session->access<FLT10>();
  ASSERT_EQ(t10.open(), Level::Benign);
  // Written so that neither position nor camp gives the browse key's order.
  struct Line {
    const char* animal;
    LONG date;
    const char* camp;
  };
  const Line lines[] = {{"B2", 80010, "K1"}, {"A1", 80020, "K2"}, {"A1", 80010, "K2"},
                        {"C3", 80005, "K1"}, {"A1", 80010, "K1"}, {"B2", 80001, "K2"}};
  for (const Line& l : lines) {
    t10.record.clear();
    t10.record.AnimalCode = l.animal;
    t10.record.Date = l.date;
    t10.record.CampCode = l.camp;
    ASSERT_EQ(t10.insert(), Level::Benign);
  }
  t10.close();
  PROBROWSECLASS* b = catalogue->find("FLT10");
  b->FILELOADEDMAX = 3;
  auto key = [](TableBrowseList& list) {
    std::string out;
    for (int r = 0; r < list.model()->rowCount(); ++r) {
      const auto* rec = static_cast<const FLT10*>(list.model()->record(r));
      out += rec->AnimalCode.str() + "/" + std::to_string(rec->Date - 80000) + "/" +
             rec->CampCode.str() + " ";
    }
    return out;
  };
  b->FILEMANAGER->open();
  {
    TableBrowseList list(*b, layoutColumns(*b, {}, {}));
    list.model()->setPageSize(2);
    list.open();
    EXPECT_FALSE(list.fileLoaded());
    EXPECT_EQ(list.model()->rowCount(), 2) << "a page, not the file";
    while (list.model()->canFetchMore({}))
      list.model()->fetchMore({});
    // Equal keys keep the order they were written in.
    EXPECT_EQ(key(list), "A1/10/K2 A1/10/K1 A1/20/K2 B2/1/K2 B2/10/K1 C3/5/K1 ");
    int row = list.locate("b");
    ASSERT_GE(row, 0);
    EXPECT_EQ(static_cast<const FLT10*>(list.model()->record(row))->AnimalCode, "B2");
  }
  {
    // By the camp, then by animal and date.
    TableBrowseList list(*b, layoutColumns(*b, {}, {}));
    list.open(FLT10::desc().keyIndex("CampKey"));
    while (list.model()->canFetchMore({}))
      list.model()->fetchMore({});
    EXPECT_EQ(key(list), "A1/10/K1 B2/10/K1 C3/5/K1 A1/10/K2 A1/20/K2 B2/1/K2 ");
    EXPECT_EQ(list.orderText(), "+T10:CampCode,+T10:AnimalCode,+T10:Date");
  }
  {
    TableBrowseList list(*b, layoutColumns(*b, {}, {}));
    std::string why;
    EXPECT_TRUE(list.setFilter("T10:CampCode = 'K2' AND T10:Date > 80005", &why)) << why;
    list.open();
    EXPECT_EQ(key(list), "A1/10/K2 A1/20/K2 ");
    EXPECT_FALSE(list.setFilter("T10:Nothing = 1", &why));
  }
  b->FILEMANAGER->close();
}

TEST_F(TableBrowseWindowTest, AFilterThatDoesNotEvaluateIsShownAndTheBrowseOpensUnfiltered) {
  BrowseArguments args;
  args.filter = "C10:Nothing = 1";
  TableBrowseWindow w(*catalogue->find("FLC10"), args);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Illegal filter");
  EXPECT_NE(port.shown.back().text.find("|C10:Nothing = 1"), std::string::npos);
  EXPECT_EQ(w.view()->model()->rowCount(), 2);
}

} // namespace

namespace {

TEST_F(TableBrowseWindowTest, AnInsertCancelledInTheEditorLeavesNoRecordAndNoNumberUsed) {
  services.set(DefaultRecordForm{[](RecordEditForm&) -> BYTE { return 0; }});
  auto w = open("FLS90");
  w->insertRecord();
  EXPECT_EQ(w->view()->model()->rowCount(), 0);
  auto& s90 = session->access<FLS90>();
  s90.open();
  EXPECT_EQ(s90.records(), 0);
  s90.close();
  EXPECT_EQ(w->keys().size(), FLS90::desc().keys.size());
  EXPECT_EQ(w->keys().front().KEYORDER, "+S90:RateNumber");
}

} // namespace

namespace {

// The filter tools: the typed filter narrows the list and "Reset Filter" follows it; with the
// query-by-example method "Set Filter" shows and hides the panel, a dropped cell becomes a row
// and "Apply" filters at once; switching the method clears the other method's filter.
TEST_F(TableBrowseWindowTest, TheFilterToolsNarrowTheListAndResetFollowsThem) {
  auto w = open("FLA01");
  auto* reset = w->findChild<QToolButton*>("?RESET");
  ASSERT_TRUE(w->findChild<QToolButton*>("?FILTER")->isEnabled());
  EXPECT_FALSE(reset->isEnabled());

  ASSERT_EQ(w->filters().setTypedFilter("UPPER(A01:AnimalCode) >= 'B'"),
            BrowseFilters::Outcome::Set);
  w->applyFilters();
  EXPECT_EQ(w->view()->model()->rowCount(), 2);
  EXPECT_TRUE(reset->isEnabled());
  w->runTool("?RESET");
  EXPECT_EQ(w->view()->model()->rowCount(), 4);
  EXPECT_FALSE(reset->isEnabled());

  w->setFilterMethod(FilterMethod::QueryByExample);
  QueryByExamplePanel* panel = queryPanelOf(*w);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());
  const int listHeight = w->view()->height();
  w->runTool("?FILTER");
  EXPECT_TRUE(panel->isVisible());
  ASSERT_TRUE(panel->drop("AnimalCode;C300"));
  ASSERT_TRUE(panel->apply());
  ASSERT_EQ(w->view()->model()->rowCount(), 1);
  EXPECT_EQ(cell(*w, 0, "AnimalCode"), "C300");
  EXPECT_TRUE(reset->isEnabled());
  w->grab().save(
      QString::fromStdString((test::artifactDir(dir) / "browse_query_panel.png").string()));
  w->runTool("?FILTER");
  EXPECT_FALSE(panel->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(w->view()->height(), listHeight);

  // Back to the typed method: the query's filter is gone with its panel.
  w->runTool("?FILTER");
  w->setFilterMethod(FilterMethod::Typed);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(w->view()->model()->rowCount(), 4);
  EXPECT_FALSE(reset->isEnabled());
}

// The export takes the browse's view: its order, its filter and its shown columns only.
TEST_F(TableBrowseWindowTest, TheExportWritesTheFilteredViewsShownColumns) {
  auto w = open("FLA01");
  const FileDesc& d = FLA01::desc();
  for (std::size_t c = 0; c < d.fields.size(); ++c)
    w->setColumnHidden(static_cast<int>(c),
                       d.fields[c].name != "AnimalCode" && d.fields[c].name != "CampCode");
  ASSERT_EQ(w->filters().setTypedFilter("UPPER(A01:AnimalCode) < 'B'"),
            BrowseFilters::Outcome::Set);
  w->applyFilters();
  const std::string target = (dir / "data" / "animals.csv").string();
  auto savedAsk = TableExportWindow::askFileName;
  TableExportWindow::askFileName = [&](QWidget*, const QString&) {
    return QString::fromStdString(target);
  };
  test::onModal([&](QWidget* export_) {
    for (int i = 0; i < 200 && !export_->findChild<QPushButton*>("?EXPORTNOWBUTTON")->isEnabled();
         ++i)
      QTest::qWait(10);
    QTest::mouseClick(export_->findChild<QPushButton*>("?EXPORTNOWBUTTON"), Qt::LeftButton);
  });
  w->runTool("?EXPORTBUTTON");
  TableExportWindow::askFileName = savedAsk;
  std::ifstream in(target, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "\"AnimalCode\",\"CampCode\"\r\n\"A100\",\"K1\"\r\n\"a150\",\"K1\"\r\n");
}

// A mass update runs over the view only: a related browse's link narrows it like a filter.
TEST_F(TableBrowseWindowTest, AMassUpdateChangesOnlyTheRecordsOfTheView) {
  auto& a01 = session->access<FLA01>();
  ASSERT_EQ(a01.open(), Level::Benign);
  auto writer = browseRecordWriter(false);
  MassUpdate run(a01, MassUpdateMode::Basic, *writer, &port);
  const int mass = FLA01::desc().fieldIndex("PurchaseMass");
  ASSERT_TRUE(run.setValues({{mass, "300"}}).empty());
  auto onlyB = [](const void* record) {
    return static_cast<const FLA01*>(record)->AnimalCode.clip() == "B200";
  };
  ASSERT_TRUE(run.start(FLA01::AnimalCodeKey, nullptr, onlyB));
  EXPECT_EQ(run.total(), 1);
  while (run.runBatch() == MassUpdate::Step::More) {
  }
  std::map<std::string, double> masses;
  for (a01.set(FLA01::AnimalCodeKey); a01.next() == Level::Benign;)
    masses[std::string(a01.record.AnimalCode.clip())] = a01.record.PurchaseMass.toDouble();
  EXPECT_EQ(masses["B200"], 300);
  EXPECT_EQ(masses["A100"], 250);
  EXPECT_EQ(masses["C300"], 250);
  a01.close();
}

} // namespace

// Browse Any Table with the data set's server stopped: the table cannot be opened, which is told
// once, and no browse opens, through the chooser's opener and the browser class alike; nothing
// ends the program. Beside a test server only.
TEST_F(TableBrowseWindowTest, ATableWhoseServerIsAwayIsToldOnceAndOpensNoBrowse) {
  std::string why;
  test::OwnServer* server = test::OwnServer::shared(&why);
  if (!server)
    GTEST_SKIP() << why;
  server->start(); // running, whatever an earlier test left it as
  // The set's folder names the test's own server, which it may stop, in place of the store of
  // the run.
  session = newSession("away");
  ASSERT_TRUE(recordServerStore(session->dataDir, server->store("away_browse")));
  openCatalogue();
  ASSERT_TRUE(server->stop());
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how == 0 ? "the chooser's opener" : "the browser class");
    port.shown.clear();
    errors.newAction();
    bool opened = false;
    test::onModal([&](QWidget* w) { opened = qobject_cast<TableBrowseWindow*>(w) != nullptr; });
    if (how == 0)
      openTableBrowse(*session, "FLC10", nullptr);
    else
      catalogue->find("FLC10")->BROWSE();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos)
        << port.shown[0].text;
  }
  ASSERT_TRUE(server->start());
}
