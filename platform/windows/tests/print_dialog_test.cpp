// The programs' print dialog prints to printers only: no printer writes a file, no output file is
// typed or chosen, and nothing in it lists a folder. Qt's own offers "Print to File (PDF)", which
// wrote over whatever file was named (a store's too), and completes the output file's name from a
// listing of the home folder that opens every file in it to tell its type, which costs an open
// store there its locks.
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/windows/print_dialog.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/testing/print_dialog_check.h"

#include <QLineEdit>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

using namespace ptl;

namespace pdtest {
#define TPRINT_FIELDS(F) F(Code, ::ptl::String<4>, "@s4", "The code")
#define TPRINT_KEYS(K) K(CodeKey, "TP:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TPRINT, TPRINT_FIELDS, TPRINT_KEYS)
PTL_DEFINE_RECORD(TPRINT, TPRINT_FIELDS, TPRINT_KEYS, {.label = "TPRINT", .prefix = "TP"})
} // namespace pdtest

using pdtest::TPRINT;

namespace {

namespace fs = std::filesystem;

DbResult post(const std::shared_ptr<Database>& db, const char* code) {
  Table kept(db, TPRINT::desc(), "TPRINT");
  if (kept.check().status == DbStatus::Missing)
    if (DbResult made = kept.create(); !made)
      return made;
  TPRINT record;
  record.clear();
  record.Code = code;
  return kept.insert(&record);
}

// The file's size and time of its last change, found without opening it (which would cost the
// store its locks).
std::pair<std::uintmax_t, fs::file_time_type> shapeOf(const fs::path& file) {
  return {fs::file_size(file), fs::last_write_time(file)};
}

// The home folder of the test's own, for as long as the test runs.
class OwnHome {
public:
  explicit OwnHome(const fs::path& home) {
    if (const char* was = std::getenv("HOME"))
      m_was = was;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~OwnHome() { ::setenv("HOME", m_was.c_str(), 1); }

private:
  std::string m_was;
};

// The program started from the home folder, which holds its store: the print dialog, shown and
// taken, neither offers a file nor costs the store its locks, and a printer that named a store's
// file as its output prints to no file.
TEST(PrintDialogTest, NoFileIsOfferedAndTheHomeFoldersStoreKeepsItsLocks) {
  test::TempDir dir{"ptl-print-dialog"};
  const OwnHome home(dir.path());
  DbResult r;
  auto db = Database::open(dir.str(), &r);
  ASSERT_TRUE(db) << r.text;
  ASSERT_TRUE(post(db, "A"));
  const fs::path store = dir.path() / kStoreFileName;
  const auto before = shapeOf(store);

  QPrinter printer;
  printer.setOutputFileName(QString::fromStdString(store.string()));
  {
    PrintDialog dialog(&printer);
    dialog.open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isVisible(); }));
    // Long enough for a listing of the home folder to reach the event loop.
    test::letTimersDueWithin(500);
    EXPECT_EQ(test::fileOffersOf(dialog), std::vector<std::string>{});
    dialog.accept();
  }
  EXPECT_TRUE(printer.outputFileName().isEmpty()) << printer.outputFileName().toStdString();
  EXPECT_EQ(shapeOf(store), before) << "nothing printed over the store";

  // Any other program on SQLite opens and closes the store; what this one posts next reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", dir.str()}), 0);
  ASSERT_TRUE(post(db, "B"));
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", dir.str(), "TPRINT"}), 2);
}

// The output-file widgets are hidden by the names Qt gives them, which a Qt release may change:
// then the user could reach them, and Qt's own OK would hand the printer a file. However an output
// file reaches the printer - set on it while the dialog is open, or by Qt's OK itself - the
// dialog's OK leaves it printing to a printer, to no file.
TEST(PrintDialogTest, OkLeavesNoOutputFileHoweverOneReachedThePrinter) {
  test::TempDir dir{"ptl-print-dialog-ok"};
  const QString file = QString::fromStdString((dir.path() / "out.pdf").string());
  const QPrinter::OutputFormat ownFormat = QPrinter().outputFormat();
  struct Case {
    const char* name;
    // Run on the open dialog before OK.
    std::function<void(PrintDialog&, QPrinter&)> beforeOk;
    // Run while Qt's OK hands its choices to the printer.
    bool whileQtTakesOk;
  };
  const auto nameOnPrinter = [&file](PrintDialog&, QPrinter& p) { p.setOutputFileName(file); };
  const Case cases[] = {
      {"a file named on the printer behind the dialog's back", nameOnPrinter, false},
      {"a PDF printer chosen behind the dialog's back",
       [&file](PrintDialog&, QPrinter& p) {
         p.setOutputFormat(QPrinter::PdfFormat);
         p.setOutputFileName(file);
       },
       false},
      {"output-file widgets the dialog could not find, typed into, and Qt's OK taking them",
       [&file](PrintDialog& d, QPrinter&) {
         for (QLineEdit* entry : d.findChildren<QLineEdit*>()) {
           entry->setObjectName("renamed");
           entry->setEnabled(true);
         }
         if (auto* entry = d.findChild<QLineEdit*>("renamed"))
           entry->setText(file);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPrinter printer;
    {
      PrintDialog dialog(&printer);
      QObject::connect(&dialog, qOverload<QPrinter*>(&QPrintDialog::accepted), &dialog,
                       [&](QPrinter* p) {
                         if (c.whileQtTakesOk)
                           nameOnPrinter(dialog, *p);
                       });
      dialog.open();
      ASSERT_TRUE(test::waitUntil([&] { return dialog.isVisible(); }));
      c.beforeOk(dialog, printer);
      dialog.accept();
    }
    EXPECT_TRUE(printer.outputFileName().isEmpty()) << printer.outputFileName().toStdString();
    EXPECT_EQ(printer.outputFormat(), ownFormat);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.pdf"));
  }
}

} // namespace
