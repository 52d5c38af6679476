// The programs' file dialog over a folder that holds a store the program has open: listing it must
// not cost the store its locks (another program would then take its log away, and the postings
// made next would be seen by no one else), the store's files are not offered, and one typed by
// name is refused.
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/windows/file_dialog.h"
#include "platform/windows/testing/event_waits.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace ptl;

namespace fdtest {
#define TKEPT_FIELDS(F) F(Code, ::ptl::String<4>, "@s4", "The code")
#define TKEPT_KEYS(K) K(CodeKey, "TK:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TKEPT, TKEPT_FIELDS, TKEPT_KEYS)
PTL_DEFINE_RECORD(TKEPT, TKEPT_FIELDS, TKEPT_KEYS, {.label = "TKEPT", .prefix = "TK"})
} // namespace fdtest

using fdtest::TKEPT;

namespace {

namespace fs = std::filesystem;

DbResult post(const std::shared_ptr<Database>& db, const char* code) {
  Table kept(db, TKEPT::desc(), "TKEPT");
  if (kept.check().status == DbStatus::Missing)
    if (DbResult made = kept.create(); !made)
      return made;
  TKEPT record;
  record.clear();
  record.Code = code;
  return kept.insert(&record);
}

// The names the dialog lists in its folder, once it has listed them all.
QStringList listed(FileDialog& dialog, const fs::path& folder, int expected) {
  auto* files = dialog.findChild<QFileSystemModel*>();
  auto* shown = dialog.proxyModel();
  QStringList names;
  if (!files || !shown)
    return names;
  const auto gather = [&] {
    names.clear();
    const QModelIndex root =
        shown->mapFromSource(files->index(QString::fromStdString(folder.string())));
    for (int row = 0; row < shown->rowCount(root); ++row)
      names << shown->index(row, 0, root).data().toString();
    return names.size() >= expected;
  };
  test::waitUntil(gather);
  test::letTimersDueWithin(200);
  gather();
  return names;
}

struct Shape {
  const char* what;
  std::function<void(FileDialog&)> shape;
};

const Shape kShapes[] = {
    {"save as",
     [](FileDialog& d) {
       d.setAcceptMode(QFileDialog::AcceptSave);
       d.setNameFilter("PDF documents (*.pdf)");
     }},
    {"open",
     [](FileDialog& d) {
       d.setFileMode(QFileDialog::ExistingFile);
       d.setNameFilter("All Files (*)");
     }},
    {"folder",
     [](FileDialog& d) {
       d.setFileMode(QFileDialog::Directory);
       d.setOption(QFileDialog::ShowDirsOnly);
     }},
};

class FileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(set / "exports");
    std::ofstream(dir.path() / "units.pdf") << "%PDF";
    std::ofstream(set / "units.pdf") << "%PDF";
  }

  test::TempDir dir{"ptl-file-dialog"};
  // The program folder's store, and a data set's inside it.
  fs::path set = dir.path() / "DATA001";
};

TEST_F(FileDialogTest, AStoreKeepsItsLogWhileADialogListsItsFolder) {
  for (const fs::path& folder : {dir.path(), set}) {
    int posted = 0;
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(folder.string() + ", " + s.what);
      DbResult r;
      auto db = Database::open(folder.string(), &r);
      ASSERT_TRUE(db) << r.text;
      ASSERT_TRUE(post(db, ("A" + std::to_string(posted++)).c_str()));
      {
        FileDialog dialog(nullptr, "Save as", QString::fromStdString(folder.string()));
        s.shape(dialog);
        dialog.open();
        EXPECT_FALSE(listed(dialog, folder, 1).isEmpty());
        dialog.reject();
      }
      // Any other program on SQLite opens and closes the store.
      ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", folder.string()}), 0);
      ASSERT_TRUE(post(db, ("B" + std::to_string(posted++)).c_str()));
      EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", folder.string(), "TKEPT"}), posted)
          << "the posting after the dialog reaches the other programs";
      db.reset();
      db = Database::open(folder.string(), &r);
      ASSERT_TRUE(db) << r.text;
      EXPECT_EQ(Table(db, TKEPT::desc(), "TKEPT").count(), posted);
    }
  }
}

TEST_F(FileDialogTest, TheStoresFilesAreNotOfferedAndOneTypedIsRefused) {
  DbResult r;
  auto db = Database::open(set.string(), &r);
  ASSERT_TRUE(db) << r.text;
  ASSERT_TRUE(post(db, "A"));
  ASSERT_TRUE(fs::exists(set / (std::string(kStoreFileName) + "-wal")));

  FileDialog dialog(nullptr, "Save as", QString::fromStdString(set.string()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.open();
  const QStringList names = listed(dialog, set, 1);
  EXPECT_TRUE(names.contains("units.pdf")) << names.join(", ").toStdString();
  for (const QString& name : names)
    EXPECT_FALSE(name.startsWith(kStoreFileName)) << name.toStdString();

  for (const char* typed : {"pastrel.db", "pastrel.db-wal"}) {
    SCOPED_TRACE(typed);
    std::string told;
    QTimer::singleShot(0, [&told] {
      test::waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told = box->text().toStdString();
        box->accept();
      }
    });
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(typed);
    dialog.accept();
    EXPECT_NE(told.find("store of records"), std::string::npos) << told;
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another name";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
  dialog.reject();
}

// The listing's columns (size, type, date) each stand whole once the folder is listed, in the
// user's words and font: a date is never cut to "2026-1…".
TEST_F(FileDialogTest, EveryColumnOfTheListingStandsWhole) {
  FileDialog dialog(nullptr, "Open", QString::fromStdString(set.string()), "All Files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.open();
  listed(dialog, set, 2);
  auto* details = dialog.findChild<QTreeView*>("treeView");
  ASSERT_TRUE(details);
  const QAbstractItemModel* shown = details->model();
  const QModelIndex root = details->rootIndex();
  ASSERT_GT(shown->rowCount(root), 0);
  for (int column = 1; column < details->header()->count(); ++column)
    for (int row = 0; row < shown->rowCount(root); ++row) {
      const QString text = shown->index(row, column, root).data().toString();
      SCOPED_TRACE(text.toStdString());
      EXPECT_GE(details->columnWidth(column), details->fontMetrics().horizontalAdvance(text))
          << "column " << column;
    }
  dialog.reject();
}

} // namespace

// A name typed to save under is the file's name as typed, whatever it holds; one with a double
// quote, which the dialog would read as several names (and save under a part of it), is refused
// in words and the dialog stays for another name.
TEST_F(FileDialogTest, ANameTypedToSaveUnderIsTakenAsTypedOrRefusedInWords) {
  const struct {
    const char* typed;
    bool taken;
  } cases[] = {
      {"info q [x]|=.csv", true},
      {"a*b?.csv", true},
      {"info \"q\" [x]|=.csv", false},
      {"\"q.csv\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    FileDialog dialog(nullptr, "Save queue to csv file", QString::fromStdString(set.string()),
                      "CSV (*.csv)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("csv");
    dialog.open();
    // Whatever message shows is read and closed.
    std::string told;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&told] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told = box->text().toStdString();
        box->accept();
      }
    });
    answer.start();
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(QString::fromUtf8(c.typed));
    dialog.accept();
    if (c.taken) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(), (set / c.typed).string());
      EXPECT_TRUE(told.empty()) << told;
    } else {
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another name";
      EXPECT_EQ(name->text().toStdString(), c.typed) << "what was typed stays";
      EXPECT_NE(told.find("double quote"), std::string::npos) << told;
      dialog.reject();
    }
  }
}
