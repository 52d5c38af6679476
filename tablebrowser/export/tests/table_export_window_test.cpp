/*
 * Tests that drive TableExportWindow through its child widgets, found by object name. The static
 * hooks askFileName and askFormatColumns are replaced by lambdas that return fixed paths or
 * scripted choices instead of opening dialogs, and TearDown restores them. Messages the window
 * shows are recorded in port.shown, so each test checks the caption and text as well as the
 * written file. Some tests run the window modally through runTableExport and onModal; others build
 * it directly and read result() and ran().
 */
#include "tablebrowser/export/table_export_window.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace ptl::test {
namespace {

namespace fs = std::filesystem;

// Records a non-fatal failure naming the widget when it is absent, but still returns what
// findChild gave, so the caller gets null in that case.
template <class W = QWidget> W* child(QWidget* w, const char* name) {
  W* c = w->findChild<W*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

class TableExportWindowTest : public DataFolderTest {
protected:
  // The base setup runs first; each test then gets its own session.
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
  }
  // The hooks are static and shared by every window, and the test lambdas capture locals by
  // reference, so leaving them set would let a later window call into a finished test's stack.
  void TearDown() override {
    TableExportWindow::askFileName = savedAskFile;
    TableExportWindow::askFormatColumns = savedAskColumns;
    DataFolderTest::TearDown();
  }

  // ASSERT_* inside a void helper returns only from the helper, not from the test.
  void addCamp(const std::string& code, const std::string& desc) {
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    c10.record.clear();
    c10.record.CampCode = code;
    c10.record.CampDesc = desc;
    ASSERT_EQ(c10.insert(), Level::Benign);
    c10.close();
  }

  // Pending events are processed first so the window is laid out and painted before it is grabbed
  // into the artifact folder.
  void save(QWidget* w, const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString((artifactDir(dir) / name).string())));
  }

  std::unique_ptr<Session> session;
  // Taken when the fixture is built, before any test body replaces the hooks.
  decltype(TableExportWindow::askFileName) savedAskFile = TableExportWindow::askFileName;
  decltype(TableExportWindow::askFormatColumns) savedAskColumns =
      TableExportWindow::askFormatColumns;
};

// The browse's call: the file dialog opens at once with the table's name, the chosen extension
// picks the format, and "Export" writes the file and tells the count.
TEST_F(TableExportWindowTest, ChoosingAJsonFileAndExportingWritesItAndReportsTheCount) {
  // K2 is inserted before K1, so the order check below shows the file follows the CampCode key,
  // not insertion order.
  addCamp("K2", "Second");
  addCamp("K1", "First <one>");
  const std::string target = (dir / "data" / "camps.json").string();
  QString proposed;
  // Records the name the window proposes and answers with the target, as if the user had picked
  // it.
  TableExportWindow::askFileName = [&](QWidget*, const QString& p) {
    proposed = p;
    return QString::fromStdString(target);
  };

  bool checked = false;
  // Waits up to 200 × 10 ms = 2 s for the window's first file request to fill `proposed`.
  onModal([&](QWidget* w) {
    // The window asks for the file as soon as it is up.
    for (int i = 0; i < 200 && proposed.isEmpty(); ++i)
      QTest::qWait(10);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Export");
    // The .json extension selects RADIO3; for JSON the header box is hidden and "Formatted" is
    // disabled.
    EXPECT_TRUE(child<QRadioButton>(w, "?FILEFORMAT:RADIO3")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, "?EXPORTHEADER")->isVisible());
    EXPECT_FALSE(child<QRadioButton>(w, "?EXPORTFORMAT:RADIO2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "?EXPORTNOWBUTTON")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w, "?EXPORTFILENAME")->text().toStdString(), target);
    save(w, "table-export.png");
    checked = true;
    QTest::mouseClick(child<QPushButton>(w, "?EXPORTNOWBUTTON"), Qt::LeftButton);
  });
  // Blocks while the modal window runs and returns after the Export click above; the key is
  // CampCodeKey with "," as the separator.
  ExportResult r = runTableExport(*session, FLC10::desc(), exportColumnsOf(FLC10::desc()), {},
                                  nullptr, {{FLC10::CampCodeKey, {}}, ",", ""});
  ASSERT_TRUE(checked);
  // The proposal is the table's name in the data folder, with no extension.
  EXPECT_EQ(proposed.toStdString(), (fs::path(session->dataDir) / "FLC10").string());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.records, 2);
  std::string text = readAll(target);
  // rfind with position 0 is a starts-with test; lines end in CRLF.
  EXPECT_EQ(text.rfind("{\r\n\"FLC10\": {\r\n", 0), 0u) << text;
  EXPECT_LT(text.find("\"K1\""), text.find("\"K2\""));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Export completed");
  EXPECT_NE(port.shown[0].text.find("Number of records exported: 2"), std::string::npos);
}

// A text file gives CSV with the header; "Formatted" asks for the columns to format, and a
// cancelled choice goes back to "Raw".
TEST_F(TableExportWindowTest, FormattedColumnsAreChosenAndWrittenThroughTheirPictures) {
  // One FLT10 record, so the expected CSV has one data line under the header.
  auto& t10 = session->access<FLT10>();
  ASSERT_EQ(t10.open(), Level::Benign);
  t10.record.clear();
  t10.record.AnimalCode = "A1";
  t10.record.Date = 80000;
  ASSERT_EQ(t10.insert(), Level::Benign);
  t10.close();
  const FileDesc& d = FLT10::desc();
  std::vector<ExportColumn> columns = {{d.fieldIndex("AnimalCode"), "Animal", "@s12", false, false},
                                       {d.fieldIndex("Date"), "Date", "@d6", false, true}};

  const std::string target = (dir / "lines.txt").string();
  TableExportWindow::askFileName = [&](QWidget*, const QString&) {
    return QString::fromStdString(target);
  };
  int asked = 0;
  // Marks Date as formatted, then refuses the first call and accepts the second. So the first
  // click on "Formatted" falls back to "Raw" with the column button hidden, and the second click
  // stays.
  TableExportWindow::askFormatColumns = [&](QWidget*, std::vector<ExportColumn>& c) {
    EXPECT_FALSE(c[0].formattable);
    c[1].formatted = true;
    return ++asked > 1;
  };
  // Built directly rather than through runTableExport, so result() and visibility can be read
  // after the click.
  TableExportWindow w(*session, d, columns, {}, {});
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(child<QRadioButton>(&w, "?FILEFORMAT:RADIO1")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(&w, "?EXPORTHEADER")->isVisible());

  auto* formatted = child<QRadioButton>(&w, "?EXPORTFORMAT:RADIO2");
  QTest::mouseClick(formatted, Qt::LeftButton);
  EXPECT_TRUE(child<QRadioButton>(&w, "?EXPORTFORMAT:RADIO1")->isChecked());
  EXPECT_FALSE(child<QPushButton>(&w, "?TAGFORMATCOLUMNSBUTTON")->isVisible());
  QTest::mouseClick(formatted, Qt::LeftButton);
  EXPECT_TRUE(formatted->isChecked());
  EXPECT_TRUE(child<QPushButton>(&w, "?TAGFORMATCOLUMNSBUTTON")->isVisible());
  save(&w, "table-export-formatted.png");

  QTest::mouseClick(child<QPushButton>(&w, "?EXPORTNOWBUTTON"), Qt::LeftButton);
  ASSERT_TRUE(w.result()) << w.result().error;
  // Header of titles, then values; Date goes through its @d6 picture because it was marked
  // formatted.
  EXPECT_EQ(readAll(target),
            "\"Animal\",\"Date\"\r\n\"A1\",\"" + formatDate("@d6", 80000) + "\"\r\n");
  EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace ptl::test

namespace ptl::test {
namespace {

// A file that cannot be made: its failure is shown, never "Export completed", and the window
// closes having written nothing.
TEST_F(TableExportWindowTest, AFileThatCannotBeMadeIsReportedAsAFailure) {
  addCamp("K1", "First");
  // The "missing" folder does not exist, so the file cannot be created; the test later checks that
  // the folder was not made either.
  const std::string target = (dir / "missing" / "camps.csv").string();
  TableExportWindow::askFileName = [&](QWidget*, const QString&) {
    return QString::fromStdString(target);
  };
  TableExportWindow w(*session, FLC10::desc(), exportColumnsOf(FLC10::desc()), {}, {});
  w.show();
  QApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(&w, "?EXPORTNOWBUTTON"), Qt::LeftButton);
  // A failure shows exactly one message, captioned "Error Creating", and no completion message.
  EXPECT_EQ(w.result().status, ExportResult::Status::Failed);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Error Creating");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(w.isVisible());
}

// A name typed without "..." lights Export and picks the format by its extension; a name cleared
// puts Export out, and one of blanks pressed anyway is told, naming the field, and writes nothing.
TEST_F(TableExportWindowTest, ANameTypedServesAsOneChosen) {
  addCamp("K1", "First");
  struct Case {
    const char* name;
    const char* format; // the radio button it checks
    const char* starts; // the file's first text
  };
  // Each case pairs an extension with the radio button it should check and the text the written
  // file must start with.
  const Case cases[] = {{"camps.xml", "?FILEFORMAT:RADIO2", "<?xml"},
                        {"camps.json", "?FILEFORMAT:RADIO3", "{"},
                        {"camps.csv", "?FILEFORMAT:RADIO1", "\"CampCode\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.shown.clear();
    // An empty answer acts as a cancelled dialog, leaving the name field for typing and Export
    // disabled.
    TableExportWindow::askFileName = [](QWidget*, const QString&) { return QString(); };
    TableExportWindow w(*session, FLC10::desc(), exportColumnsOf(FLC10::desc()), {}, {});
    w.show();
    QApplication::processEvents(); // the file dialog, cancelled
    auto* name = child<QLineEdit>(&w, "?EXPORTFILENAME");
    auto* exportNow = child<QPushButton>(&w, "?EXPORTNOWBUTTON");
    EXPECT_FALSE(exportNow->isEnabled());
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_FALSE(exportNow->isEnabled());
    QTest::keyClicks(name, "   ");
    EXPECT_FALSE(exportNow->isEnabled());
    // Forced on so the click reaches the blank-name check that the disabled button would otherwise
    // block.
    exportNow->setEnabled(true);
    QTest::mouseClick(exportNow, Qt::LeftButton);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, "Export file: it cannot be blank.");
    EXPECT_TRUE(w.isVisible());
    // After the refusal the window stays open and focus returns to the name field.
    EXPECT_EQ(QApplication::focusWidget(), name);
    name->clear();
    const std::string target = (dir / c.name).string();
    // Typing the full path, without the dialog, enables Export and selects the format by its
    // extension.
    QTest::keyClicks(name, QString::fromStdString(target));
    EXPECT_TRUE(exportNow->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&w, c.format)->isChecked());
    port.shown.clear();
    QTest::mouseClick(exportNow, Qt::LeftButton);
    EXPECT_TRUE(w.ran());
    EXPECT_EQ(readAll(target).rfind(c.starts, 0), 0u) << readAll(target);
  }
}

// A store's file named as the export, under its own name or a link's, is refused before anything
// is written: the window stays with the name typed, for another, and the store is as it was.
TEST_F(TableExportWindowTest, AStoresFileIsRefusedAndTheWindowKeepsTheName) {
  // Skipped for server stores, which keep no store file in the data folder.
  if (storeKindOfRun() == StoreKind::Server)
    GTEST_SKIP() << "a data set on the server keeps no store file in its folder";
  addCamp("K1", "First");
  // FLC10 stays open for the whole test and is closed at its end.
  auto& held = session->access<FLC10>();
  ASSERT_EQ(held.open(), Level::Benign);
  const fs::path store = dir / "data" / kStoreFileName;
  // A hard link to the store and a symlink to its -wal file are two other names for store files;
  // the symlink's target need not exist.
  fs::create_hard_link(store, dir / "camps.csv");
  fs::create_symlink(dir / "data" / "pastrel.db-wal", dir / "camps.json");
  TableExportWindow::askFileName = [](QWidget*, const QString&) { return QString(); };
  TableExportWindow w(*session, FLC10::desc(), exportColumnsOf(FLC10::desc()), {}, {});
  w.show();
  QApplication::processEvents();
  auto* name = child<QLineEdit>(&w, "?EXPORTFILENAME");
  for (const fs::path& file : {store, dir / "camps.csv", dir / "camps.json"}) {
    SCOPED_TRACE(file.string());
    // The size before the attempt shows afterwards that nothing was written.
    const std::uintmax_t size = fs::file_size(file);
    port.shown.clear();
    name->setText(QString::fromStdString(file.string()));
    child<QPushButton>(&w, "?EXPORTNOWBUTTON")->setEnabled(true);
    QTest::mouseClick(child<QPushButton>(&w, "?EXPORTNOWBUTTON"), Qt::LeftButton);
    ASSERT_EQ(port.shown.size(), 1u);
    // The refusal text comes from storeFileWords for the name as typed, and the name stays in the
    // field.
    EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(file.string(), false));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(name->text().toStdString(), file.string());
    EXPECT_FALSE(w.ran());
    EXPECT_EQ(fs::file_size(file), size);
  }
  save(&w, "table-export-store-refused.png");
  w.close();
  held.close();
}

} // namespace
} // namespace ptl::test
