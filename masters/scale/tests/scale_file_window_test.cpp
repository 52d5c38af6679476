#include "masters/scale/scale_file_window.h"

#include "masters/tests/masters_test.h"
#include "platform/base/data_set_lock.h"
#include "platform/base/date_time.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"

#include "platform/windows/progress_window.h"

#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ptl::test {
namespace {

constexpr const char* kSlot = "ScaleFileWindowTest.mark";

// The window as each import sets it up, with an import that only records what it is asked.
class ScaleFileWindowTest : public DataSetTest {
protected:
  ScaleFileWindowTest() : DataSetTest("scale_file_window") {}

  struct Read {
    std::string name;
    LONG date;
    bool operator==(const Read&) const = default;
  };

  std::unique_ptr<ScaleFileWindow> window(bool dateRequired, bool showFileOnListFocus) {
    ScaleImportSetup setup{
        .identity = {"ScaleFileWindowTest", "Scale file", "QuickWindow", "PTL05", ""},
        .names = {"?Look", "?FilePrompt", "?DatePrompt", "?Lines", "?Import", "?Close"},
        .markSlot = kSlot,
        .validate = [this](Session& s) { validatedMark = runningImportMark(s, kSlot); },
        .read =
            [this](Session&, const std::string& name, LONG date, const FLW90&,
                   const ScaleReadProgress&) {
              reads.push_back({name, date});
              return taken;
            },
        .discard = [this](Session&, const std::string& mark) { discarded = mark; },
        .dateRequired = dateRequired,
        .showFileOnListFocus = showFileOnListFocus};
    auto w = std::make_unique<ScaleFileWindow>(session, std::move(setup));
    w->chooseFile = [](const std::string&, const std::string&) { return std::string(); };
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents(); // the look-up comes up and chooses nothing
    return w;
  }
  std::string scaleFile() {
    const std::string path = (dir / "scale.txt").string();
    std::ofstream(path, std::ios::binary) << "A1     0250\r\nB22    0301\r\n";
    return path;
  }

  std::vector<Read> reads;
  std::string validatedMark, discarded;
  // What the import's reading gives.
  ScaleFileTaken taken{"MARK", {}, PostingResult::posted()};
};

// One import shows the file as soon as its name is edited, the other when the list gets the focus.
TEST_F(ScaleFileWindowTest, TheListShowsTheFileWhenItsImportSaysSo) {
  for (bool onListFocus : {false, true}) {
    SCOPED_TRACE(onListFocus ? "on the list's focus" : "on the name edited");
    auto w = window(false, onListFocus);
    auto* name = w->findChild<QLineEdit*>("?LOC:FILENAME");
    auto* lines = w->findChild<QListWidget*>("?Lines");
    ASSERT_TRUE(name && lines);
    name->setText(QString::fromStdString(scaleFile()));
    emit name->editingFinished();
    EXPECT_EQ(lines->count(), onListFocus ? 0 : 2);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(lines, &focus);
    EXPECT_EQ(lines->count(), 2);
    w->finish(RequestCancelled);
  }
}

// The list shows a file once: taking the focus again reads nothing (a changed file shows when it
// is named again). A file above the largest one shown is refused saying its size, told once
// however often the list takes the focus, and shows nothing.
TEST_F(ScaleFileWindowTest, TheListShowsAFileOnceAndRefusesOneTooLarge) {
  auto w = window(false, true);
  auto* name = w->findChild<QLineEdit*>("?LOC:FILENAME");
  auto* lines = w->findChild<QListWidget*>("?Lines");
  ASSERT_TRUE(name && lines);
  const std::string path = scaleFile();
  name->setText(QString::fromStdString(path));
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(lines, &focus);
  ASSERT_EQ(lines->count(), 2);
  std::ofstream(path, std::ios::binary | std::ios::app) << "C333   0400\r\n";
  QApplication::sendEvent(lines, &focus);
  EXPECT_EQ(lines->count(), 2) << "not read again";
  w->showFile();
  EXPECT_EQ(lines->count(), 3);

  w->largestShown = 16;
  port.shown.clear();
  w->showFile();
  QApplication::sendEvent(lines, &focus);
  QApplication::sendEvent(lines, &focus);
  EXPECT_EQ(lines->count(), 0);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text,
            scaleFileTooLargeText(path, std::filesystem::file_size(path), 16));
  w->finish(RequestCancelled);
}

// A long file is shown in the list through the window that shows how far the reading has come;
// its Cancel leaves the list empty.
TEST_F(ScaleFileWindowTest, ALongFileIsShownWithProgressAndCancel) {
  const std::string path = (dir / "long.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 20000; ++i)
      out << "A" << i << "     0250\r\n";
  }
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    auto w = window(false, false);
    w->progressFrom = 1024;
    auto* name = w->findChild<QLineEdit*>("?LOC:FILENAME");
    auto* lines = w->findChild<QListWidget*>("?Lines");
    ASSERT_TRUE(name && lines);
    bool progressShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ProgressWindow*>(top); p && p->isVisible()) {
          progressShown = true;
          if (auto* c = p->findChild<QPushButton*>("?PROGRESS:CANCEL"); c && cancel)
            c->click();
        }
    });
    watch.start(0);
    name->setText(QString::fromStdString(path));
    emit name->editingFinished();
    watch.stop();
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(lines->count(), cancel ? 0 : 20000);
    w->finish(RequestCancelled);
  }
}

// Import takes the date, reads the file, validates the rows under the import's mark (the running
// mark is put back afterwards), removes what is left and ends; a blank date only where allowed,
// and asked for where not.
TEST_F(ScaleFileWindowTest, ImportReadsValidatesAndDiscardsUnderTheImportsMark) {
  const LONG weighed = dateFromYmd(2025, 3, 21);
  struct Case {
    bool dateRequired;
    std::string date;
    std::vector<Read> reads;
  } cases[] = {
      {true, formatDate("@d17", weighed), {{"", weighed}}},
      {false, "", {{"", 0}}},
      {true, "", {}}, // refused: the window waits for a date
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.date + (c.dateRequired ? " required" : " not required"));
    reads.clear();
    validatedMark.clear();
    discarded.clear();
    setRunningImportMark(session, kSlot, "EARLIER");
    auto w = window(c.dateRequired, false);
    const std::string path = scaleFile();
    for (Read& r : c.reads)
      r.name = path;
    w->findChild<QLineEdit*>("?LOC:FILENAME")->setText(QString::fromStdString(path));
    w->findChild<QLineEdit*>("?LOC:WEIGHDATE")->setText(QString::fromStdString(c.date));
    port.shown.clear();
    w->importFile();
    EXPECT_EQ(reads, c.reads);
    const bool imported = !c.reads.empty();
    // A date the import needs is asked for, in the form the entry reads.
    if (!imported) {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text.rfind("Weigh Date: type the date as DD/MM/YYYY", 0), 0u)
          << port.shown[0].text;
    }
    EXPECT_EQ(validatedMark, imported ? "MARK" : "");
    EXPECT_EQ(discarded, imported ? "MARK" : "");
    EXPECT_EQ(runningImportMark(session, kSlot), "EARLIER");
    EXPECT_EQ(w->isVisible(), !imported);
    if (!imported)
      w->finish(RequestCancelled);
  }
}

// A scale file typed (or chosen) that is one of the data set's store files, or a link to one under
// another name, is refused with a message by the gate of the list's reading and never read: the
// window stays with the name for another, tells the import's refusal once, and the store keeps
// its locks.
TEST_F(ScaleFileWindowTest, AStoresFilesAreRefusedUnderAnyNameAndNeverRead) {
  if (storeKindOfRun() == StoreKind::Server)
    GTEST_SKIP() << "a data set on the server keeps no store file in its folder";
  namespace fs = std::filesystem;
  const fs::path data = dir / "data";
  addAccount("K1", "Kept");
  const DataSetLock lock = DataSetLock::shared(data.string());
  ASSERT_TRUE(lock.held()) << lock.error();
  const fs::path store = data / kStoreFileName;
  fs::create_hard_link(store, dir / "weights.txt");
  fs::create_hard_link(data / kDataSetLockFile, dir / "mass.txt");
  fs::create_symlink(data / "pastrel.db-shm", dir / "scale-link.txt");
  // A pipe, which a read would wait on until someone writes to it, is no scale file either.
  ASSERT_EQ(::mkfifo((dir / "scale-pipe.txt").c_str(), 0600), 0);
  const std::vector<fs::path> refused = {store,
                                         data / "pastrel.db-wal",
                                         data / "pastrel.db-shm",
                                         data / kDataSetLockFile,
                                         dir / "weights.txt",
                                         dir / "mass.txt",
                                         dir / "scale-link.txt",
                                         dir / "scale-pipe.txt"};
  for (bool onListFocus : {false, true}) {
    auto w = window(false, onListFocus);
    auto* name = w->findChild<QLineEdit*>("?LOC:FILENAME");
    auto* lines = w->findChild<QListWidget*>("?Lines");
    ASSERT_TRUE(name && lines);
    for (const fs::path& file : refused) {
      SCOPED_TRACE(file.string() + (onListFocus ? ", on the list's focus" : ""));
      const QString typed = QString::fromStdString(file.string());
      name->setText(typed);
      port.shown.clear();
      emit name->editingFinished();
      QFocusEvent focus(QEvent::FocusIn);
      QApplication::sendEvent(lines, &focus);
      EXPECT_EQ(lines->count(), 0);
      ASSERT_EQ(port.shown.size(), 1u) << "told once";
      const std::string told = gateRefusal(file.string())->text;
      EXPECT_EQ(port.shown[0].text, told);
      port.shown.clear();
      // The import's reading goes through the same gate, and comes back refused.
      taken = {"", {}, PostingResult::refused(told)};
      w->importFile();
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, told);
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(name->text(), typed);
    }
    w->finish(RequestCancelled);
  }
  // Any other program on SQLite opens and closes the store; what this one writes next reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", data.string()}), 0);
  addAccount("K2", "Written after");
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", data.string(), "FLA10"}), 2);
}

// What the reading came to is shown by the window, once, warnings first: a file of which no row
// landed keeps the window open for another file; one whose rows landed goes on to the validation.
TEST_F(ScaleFileWindowTest, TheWindowShowsWhatTheReadingCameTo) {
  const struct Case {
    ScaleFileTaken taken;
    std::vector<std::string> shown;
  } cases[] = {
      {{"", {}, PostingResult::refused("The file gave nothing to import.")},
       {"The file gave nothing to import."}},
      {{"MARK", {"1 line was ignored."}, PostingResult::posted()}, {"1 line was ignored."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken.posting.message);
    taken = c.taken;
    validatedMark.clear();
    auto w = window(false, false);
    w->findChild<QLineEdit*>("?LOC:FILENAME")->setText(QString::fromStdString(scaleFile()));
    port.shown.clear();
    w->importFile();
    std::vector<std::string> shown;
    for (const auto& m : port.shown)
      shown.push_back(m.text);
    EXPECT_EQ(shown, c.shown);
    const bool landed = !c.taken.mark.empty();
    EXPECT_EQ(validatedMark, landed ? "MARK" : "");
    EXPECT_EQ(w->isVisible(), !landed);
    if (!landed)
      w->finish(RequestCancelled);
  }
}

} // namespace
} // namespace ptl::test
