#include "app/data_sets.h"
#include "data/data_version.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "platform/base/ini_file.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "platform/records/testing/store_edits.h"
#include "platform/records/testing/test_stores.h"
#include "tools/integrity/checker_window.h"
#include "tools/integrity/integrity_checker.h"
#include "tools/integrity/store_check.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace ptl;

namespace oldlayout {
// The camps file as an older program kept it: a narrower description, no tag flag, and no unique
// key on the code.
#define OLDC10_FIELDS(F)                                                                           \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(CampDesc, ::ptl::String<20>, "@s20", "")
#define OLDC10_KEYS(K) K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyDup, CampCode)
PTL_DECLARE_RECORD(OLDC10, OLDC10_FIELDS, OLDC10_KEYS)
PTL_DEFINE_RECORD(OLDC10, OLDC10_FIELDS, OLDC10_KEYS, {.label = "FLC10", .prefix = "C10"})
} // namespace oldlayout

namespace newlayout {
// The camps file as a later program keeps it: a field this program does not know ...
#define NEWC10_FIELDS(F)                                                                           \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(CampDesc, ::ptl::String<25>, "@s25", "")                                                       \
  F(Checked, ::ptl::BYTE, "@n3", "")                                                               \
  F(Hectares, ::ptl::LONG, "@n6", "")
#define NEWC10_KEYS(K)                                                                             \
  K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
PTL_DECLARE_RECORD(NEWC10, NEWC10_FIELDS, NEWC10_KEYS)
PTL_DEFINE_RECORD(NEWC10, NEWC10_FIELDS, NEWC10_KEYS, {.label = "FLC10", .prefix = "C10"})
// ... or a narrower description under a later layout version.
#define LATERC10_FIELDS(F)                                                                         \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(CampDesc, ::ptl::String<20>, "@s20", "")                                                       \
  F(Checked, ::ptl::BYTE, "@n3", "")
#define LATERC10_KEYS(K)                                                                           \
  K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
PTL_DECLARE_RECORD(LATERC10, LATERC10_FIELDS, LATERC10_KEYS)
PTL_DEFINE_RECORD(LATERC10, LATERC10_FIELDS, LATERC10_KEYS,
                  {.label = "FLC10", .prefix = "C10", .layoutVersion = 2})
} // namespace newlayout

namespace {

class IntegrityTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    std::filesystem::create_directories(data());
    std::filesystem::create_directories(prog());
  }
  std::string data() const { return (dir / "data").string(); }
  std::string prog() const { return (dir / "prog").string(); }
  std::string storeBytes() const {
    std::ifstream in(dir / "data" / kStoreFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void oldCamps(std::initializer_list<const char*> codes) {
    auto db = Database::open(data());
    Table old(db, oldlayout::OLDC10::desc(), "FLC10");
    ASSERT_TRUE(old.create());
    for (const char* code : codes) {
      oldlayout::OLDC10 r;
      r.clear();
      r.CampCode = code;
      r.CampDesc = std::string("Camp ") + code;
      ASSERT_TRUE(old.insert(&r));
    }
  }

  // A few camps in the current layout, so that the store has pages of rows.
  void oldCampsRows() {
    auto db = Database::open(data());
    Table camps(db, FLC10::desc(), "FLC10");
    for (int i = 0; i < 200; ++i) {
      FLC10 r;
      r.clear();
      r.CampCode = std::to_string(i);
      r.CampDesc = "Camp number " + std::to_string(i);
      ASSERT_TRUE(camps.insert(&r));
    }
  }

  // A data set with every file of this program, 200 camps and a transaction line: made once,
  // then copied.
  void freshDataSet() {
    const auto pristine = dir / "pristine";
    if (!std::filesystem::exists(pristine / kStoreFileName)) {
      std::filesystem::remove_all(data());
      std::filesystem::create_directories(data());
      ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
      oldCampsRows();
      {
        auto db = Database::open(data());
        Table lines(db, FLT10::desc(), "FLT10");
        FLT10 line;
        line.clear();
        line.AnimalCode = "A1";
        line.Debit = *Number::parse("125.50");
        ASSERT_TRUE(lines.insert(&line));
      }
      std::filesystem::create_directories(pristine);
      std::filesystem::copy_file(dir / "data" / kStoreFileName, pristine / kStoreFileName);
    }
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    std::filesystem::copy_file(pristine / kStoreFileName, dir / "data" / kStoreFileName);
  }

  // The settings files the main program leaves for the checker.
  void writeSettings() {
    std::ofstream(dir / "data" / kSettingsFile) << "[SPECS]\r\nPath=" << prog() << "\r\n";
    std::ofstream(dir / "prog" / kSettingsFile) << "[USER]\r\nDatadrive=" << data() << "\r\n";
  }

  test::TempDir dir{"ptl-conv"};
};

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines)
    all += line + "\n";
  return all;
}

// Runs the checker program in `folder` as the main program does, and asks it to end as a user
// closing its window would, at once: the request waits, blocked, until the program can take it.
// Its exit status, or -1 when it could not be run or did not end.
int runCheckerProgram(const std::string& folder) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &term);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char program[] = PTLCONV_PROGRAM;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0)
    return -1;
  kill(pid, SIGTERM);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(IntegrityTest, ACurrentDataSetIsLeftUntouched) {
  IntegrityChecker first(data(), prog());
  ASSERT_TRUE(first.run()) << "an empty data set gets every file";
  std::string before = storeBytes();
  IntegrityChecker again(data(), prog());
  ASSERT_TRUE(again.run());
  for (const auto& f : again.files())
    EXPECT_FALSE(f.converted) << f.label;
  EXPECT_TRUE(again.report().empty());
  EXPECT_EQ(storeBytes(), before);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(prog()) / kStoreFileName));
}

TEST_F(IntegrityTest, AnOlderLayoutIsBroughtUpKeepingEveryRecord) {
  oldCamps({"K1", "K2"});
  IntegrityChecker checker(data(), prog());
  ASSERT_TRUE(checker.run());
  ASSERT_EQ(checker.report().size(), 1u);
  EXPECT_EQ(checker.report()[0], "Camps (FLC10): brought to the current layout");

  auto db = Database::open(data());
  Table camps(db, FLC10::desc(), "FLC10");
  EXPECT_TRUE(camps.check());
  EXPECT_EQ(camps.count(), 2);
  FLC10 c;
  c.clear();
  c.CampCode = "K2";
  ASSERT_TRUE(camps.fetch(FLC10::CampCodeKey, &c));
  EXPECT_EQ(c.CampDesc, "Camp K2");
  EXPECT_EQ(c.Checked, 0) << "an added field starts blank";
}

TEST_F(IntegrityTest, AConversionThatCannotBeMadeLeavesTheOldTable) {
  oldCamps({"K1", "k1"}); // one code under the new case-insensitive unique key
  IntegrityChecker checker(data(), prog());
  EXPECT_FALSE(checker.run());
  ASSERT_FALSE(checker.report().empty());
  EXPECT_EQ(checker.report()[0].rfind("Camps (FLC10): ", 0), 0u);

  auto db = Database::open(data());
  Table old(db, oldlayout::OLDC10::desc(), "FLC10");
  EXPECT_TRUE(old.check()) << "still the old layout";
  EXPECT_EQ(old.count(), 2);
}

TEST_F(IntegrityTest, ANewerLayoutIsNeverConvertedDown) {
  struct Case {
    const char* what;
    const FileDesc* desc;
    const char* reason;
  };
  const Case cases[] = {
      {"a field this program does not know", &newlayout::NEWC10::desc(), "Hectares"},
      {"a later layout version", &newlayout::LATERC10::desc(), "layout 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
    {
      auto db = Database::open(data());
      ASSERT_TRUE(test::dropTable(*db, "FLC10"));
      Table later(db, *c.desc, "FLC10");
      ASSERT_TRUE(later.create());
      std::vector<char> rec(c.desc->recordSize);
      clearRecord(*c.desc, rec.data());
      setFieldText(*c.desc, rec.data(), 0, "K1");
      ASSERT_TRUE(later.insert(rec.data()));
    }
    const std::string before = storeBytes();
    IntegrityChecker checker(data(), prog());
    EXPECT_FALSE(checker.run()) << "the checker ends with an error";
    const auto report = checker.report();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].rfind("Camps (FLC10): written by a newer version of the program", 0), 0u)
        << report[0];
    EXPECT_NE(report[0].find(c.reason), std::string::npos) << report[0];
    EXPECT_EQ(storeBytes(), before) << "nothing in the store is changed";
  }
}

TEST_F(IntegrityTest, DamageIsFoundAndNeverPassesAsCurrent) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dataDir)> damage;
    const char* finding;
    bool storeKept;                // the damaged store is left byte for byte
    const char* notTold = nullptr; // what the finding tells already, not to be told again
  };
  const Case cases[] = {
      {"a dropped table",
       [](const std::string& d) { ASSERT_TRUE(test::dropTable(*Database::open(d), "FLC10")); },
       "Camps (FLC10): the file was missing; it has been made again, empty", false},
      {"a zero-length store",
       [](const std::string& d) {
         std::filesystem::resize_file(std::filesystem::path(d) / kStoreFileName, 0);
       },
       "is empty", true},
      {"corrupted pages",
       [](const std::string& d) {
         const auto store = std::filesystem::path(d) / kStoreFileName;
         const auto size = std::filesystem::file_size(store);
         std::fstream f(store, std::ios::in | std::ios::out | std::ios::binary);
         // Every page but the first (the header) overwritten with a pattern.
         f.seekp(4096);
         for (std::uintmax_t i = 4096; i < size; ++i)
           f.put(static_cast<char>(0xA5 ^ (i * 7)));
       },
       "damaged", true},
      {"one page overwritten",
       [](const std::string& d) {
         const auto store = std::filesystem::path(d) / kStoreFileName;
         std::fstream f(store, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(40 * 4096);
         for (int i = 0; i < 4096; ++i)
           f.put(static_cast<char>(0x5A ^ (i * 13)));
       },
       "Page 41: btreeInitPage()", true, "database disk image is malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
    oldCampsRows();
    c.damage(data());
    const std::string before = storeBytes();
    IntegrityChecker checker(data(), prog());
    EXPECT_FALSE(checker.run()) << "damage ends the checker with an error";
    std::string all;
    for (const auto& line : checker.report())
      all += line + "\n";
    EXPECT_NE(all.find(c.finding), std::string::npos) << all;
    if (c.notTold) {
      EXPECT_EQ(all.find(c.notTold), std::string::npos) << all;
    }
    if (c.storeKept) {
      EXPECT_EQ(storeBytes(), before);
    }
  }
}

// What keeps a store from being used reads whole in either language, each value in its place.
TEST_F(IntegrityTest, AStoresFindingsReadWholeInEitherLanguage) {
  const auto store = std::filesystem::path(data()) / kStoreFileName;
  const std::string ours = std::to_string(FLC10::desc().layoutVersion);
  const std::string later = std::to_string(FLC10::desc().layoutVersion + 7);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string english;
    std::string afrikaans;
  };
  const Case cases[] = {
      {"a folder in the store's place",
       [&] {
         std::filesystem::remove(store);
         std::filesystem::create_directory(store);
       },
       "The store STORE is not a plain file", "Die stoor STORE is nie 'n gewone lêer nie"},
      {"an emptied store", [&] { std::filesystem::resize_file(store, 0); },
       "The store STORE is empty: its contents are lost",
       "Die stoor STORE is leeg: sy inhoud is verlore"},
      {"bytes that are no store",
       [&] { std::ofstream(store, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); },
       "The store STORE is damaged: ", "Die stoor STORE is beskadig: "},
      {"a file in a later layout",
       [&] {
         ASSERT_TRUE(test::recordLayoutVersion(*Database::open(data()), "FLC10",
                                               FLC10::desc().layoutVersion + 7));
       },
       "Camps (FLC10): written by a newer version of the program (layout " + later +
           "; this program knows layout " + ours + ")",
       "Kampe (FLC10): deur 'n nuwer weergawe van die program geskryf (uitleg " + later +
           "; hierdie program ken uitleg " + ours + ")"},
  };
  for (const Case& c : cases) {
    for (int language : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
      freshDataSet();
      c.damage();
      const StoreCheck check = checkStore(data(), dataSetTables(), "STORE", language);
      const std::string all = joined(check.problems());
      EXPECT_EQ(all.rfind(language == 2 ? c.afrikaans : c.english, 0), 0u) << all;
    }
  }
}

// A file the store lost is made again, empty, so that the set can be used; its records are lost
// all the same: every check says so and to restore a backup, and fails, until a backup is
// restored (which brings back the folder's settings as they were before the loss).
TEST_F(IntegrityTest, ALostFileIsToldUntilABackupIsRestored) {
  freshDataSet();
  writeSettings();
  const std::filesystem::path settings = dir / "data" / kSettingsFile;
  std::string before;
  {
    std::ifstream in(settings, std::ios::binary);
    before.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(test::dropTable(*Database::open(data()), "FLC10"));
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    IntegrityChecker checker(data(), prog());
    EXPECT_FALSE(checker.run());
    const std::string all = joined(checker.report());
    EXPECT_NE(all.find(run == 0
                           ? "Camps (FLC10): the file was missing; it has been made again, empty: "
                             "its records are lost"
                           : "Camps (FLC10): the file went missing before and was made again, "
                             "empty: its records are still lost"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Restore a backup of the data set"), std::string::npos) << all;
  }
  EXPECT_EQ(runCheckerProgram(data()), 1) << "the program ends with an error each time";
  EXPECT_EQ(runCheckerProgram(data()), 1);
  IntegrityChecker afrikaans(data(), prog(), 2);
  EXPECT_FALSE(afrikaans.run());
  EXPECT_NE(joined(afrikaans.report()).find("sy rekords is steeds verlore"), std::string::npos);

  // A backup from before the loss restored: its store and its settings.
  freshDataSet();
  std::ofstream(settings, std::ios::binary) << before;
  IntegrityChecker restored(data(), prog());
  EXPECT_TRUE(restored.run()) << joined(restored.report());
  EXPECT_TRUE(restored.report().empty()) << joined(restored.report());
}

// A data set kept in the program's own folder has one store for both: what is found in it is
// told once.
TEST_F(IntegrityTest, OneStoreForBothFoldersIsToldOnce) {
  ASSERT_TRUE(IntegrityChecker(data(), data()).run());
  std::filesystem::resize_file(std::filesystem::path(data()) / kStoreFileName, 0);
  IntegrityChecker checker(data(), data());
  EXPECT_FALSE(checker.run());
  const std::vector<std::string> report = checker.report();
  std::string all;
  for (const auto& line : report)
    all += line + "\n";
  EXPECT_NE(all.find("is empty"), std::string::npos) << all;
  EXPECT_EQ(std::set<std::string>(report.begin(), report.end()).size(), report.size()) << all;
}

TEST_F(IntegrityTest, FoldersComeFromTheSettingsFiles) {
  // As the main program writes them, and as an older install left them.
  for (const char* spelling : {"Orvan.ini", "Orvan.Ini"}) {
    SCOPED_TRACE(spelling);
    std::filesystem::remove(dir / "data" / "Orvan.ini");
    std::filesystem::remove(dir / "data" / "Orvan.Ini");
    std::filesystem::remove(dir / "prog" / "Orvan.ini");
    std::filesystem::remove(dir / "prog" / "Orvan.Ini");
    std::ofstream(dir / "data" / spelling) << "[SPECS]\r\nPath=" << prog() << "\r\n";
    std::ofstream(dir / "prog" / spelling) << "[USER]\r\nDatadrive=" << data() << "\r\n";
    CheckerFolders f = checkerFolders(data());
    EXPECT_EQ(f.programDir, prog());
    EXPECT_EQ(f.dataDir, data());
  }
  // Started in the program's folder, it checks the set the main program chose last.
  EXPECT_EQ(checkerFolders(prog()).dataDir, data());
  EXPECT_EQ(checkerFolders(prog()).programDir, prog());
}

// A set's settings file that the gate refuses (a pipe) is told by its name: without it the checker
// cannot tell the set's folder from the program's, and checks and makes nothing - above all not
// the program folder's files in the set's store.
TEST_F(IntegrityTest, ASetsSettingsFileThatCannotBeReadIsToldAndNothingIsMade) {
  freshDataSet();
  writeSettings();
  const std::string settings = data() + "/" + kSettingsFile;
  std::filesystem::remove(settings);
  ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
  const CheckerFolders f = checkerFolders(data());
  EXPECT_EQ(f.unreadable, "The settings file " + settings +
                              " cannot be read: it is no file, but a folder, a pipe or a device.");
  EXPECT_EQ(runCheckerProgram(data()), 1);
  // None of the program folder's files is in the set's store.
  auto db = Database::open(data());
  ASSERT_TRUE(db);
  const std::vector<StoreTable> ofTheSet = dataSetTables();
  for (const StoreTable& t : programDirTables()) {
    if (std::any_of(ofTheSet.begin(), ofTheSet.end(),
                    [&](const StoreTable& d) { return d.table == t.table; }))
      continue;
    EXPECT_EQ(Table(db, *t.desc, t.table).check().status, DbStatus::Missing) << t.table;
  }
  IntegrityChecker checker(f.dataDir, f.programDir);
  EXPECT_FALSE(checker.refuse(f.unreadable));
  EXPECT_EQ(checker.report(),
            (std::vector<std::string>{f.unreadable, "Nothing has been checked or made."}));
}

// Started by hand in a data set's folder, the checker checks that set, not the one the main
// program chose last, and names it.
TEST_F(IntegrityTest, StartedInASetsFolderItChecksThatSetAndNamesIt) {
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directories(other);
  freshDataSet();
  writeSettings();
  std::ofstream(dir / "data" / kSettingsFile, std::ios::app) << "User=North yard\r\n";
  // The set chosen last in the main program is another one, sound.
  std::ofstream(dir / "prog" / kSettingsFile) << "[USER]\r\nDatadrive=" << other.string()
                                              << "\r\n";
  ASSERT_TRUE(IntegrityChecker(other.string(), prog()).run());
  ASSERT_TRUE(test::dropColumn(*Database::open(data()), "FLC10", "CampDesc"));
  const CheckerFolders f = checkerFolders(data());
  EXPECT_EQ(f.dataDir, data());
  EXPECT_EQ(f.programDir, prog());
  EXPECT_EQ(runCheckerProgram(data()), 1) << "the damaged set checked, not the other";

  IntegrityChecker checker(f.dataDir, f.programDir);
  EXPECT_FALSE(checker.run());
  EXPECT_EQ(checker.checkedSet(), "Data set checked: North yard, in " + data());
  auto window = makeCheckerWindow(checker, false);
  auto* named = window->findChild<QLabel*>("?Set");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->text().toStdString(), "Data set checked: North yard, in " + data());
  EXPECT_EQ(IntegrityChecker(data(), prog(), 2).checkedSet(),
            "Datastel nagegaan: North yard, in " + data());
}

TEST_F(IntegrityTest, TheWindowSaysWhatWasDone) {
  oldCamps({"K1"});
  IntegrityChecker checker(data(), prog());
  bool ok = checker.run();
  auto window = makeCheckerWindow(checker, ok);
  EXPECT_EQ(window->windowTitle(), "Pastrel File Integrity Checker");
  auto* report = window->findChild<QLabel*>("?Report");
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->text().contains("Camps (FLC10): brought to the current layout"));
  window->resize(480, 200);
  window->show();
  QApplication::processEvents();
  if (const char* out = std::getenv("PTL_ARTIFACT_DIR")) {
    std::filesystem::create_directories(out);
    window->grab().save(QString::fromStdString(std::string(out) + "/ptlconv.png"));
  }

  // A damaged store: the window says what was found and that nothing was changed.
  std::filesystem::resize_file(std::filesystem::path(data()) / kStoreFileName, 0);
  IntegrityChecker damaged(data(), prog());
  ASSERT_FALSE(damaged.run());
  auto failed = makeCheckerWindow(damaged, false);
  auto* findings = failed->findChild<QLabel*>("?Report");
  ASSERT_TRUE(findings);
  EXPECT_TRUE(findings->text().contains("is empty: its contents are lost"));
  EXPECT_TRUE(findings->text().contains("Nothing in it has been changed"));
  failed->resize(480, 200);
  failed->show();
  QApplication::processEvents();
  if (const char* out = std::getenv("PTL_ARTIFACT_DIR"))
    failed->grab().save(QString::fromStdString(std::string(out) + "/ptlconv_damaged.png"));

  // Findings in a file's table, in the user's language, each on its own line however long.
  freshDataSet();
  {
    auto db = Database::open(data());
    ASSERT_TRUE(test::dropColumn(*db, "FLC10", "CampDesc"));
    ASSERT_TRUE(test::writeText(*db, "FLT10", "Debit", 1, "R125,50"));
    ASSERT_TRUE(test::dropKeyIndex(*db, "FLT10", "AnimDateKey"));
  }
  IntegrityChecker afrikaans(data(), prog(), 2);
  ASSERT_FALSE(afrikaans.run());
  auto found = makeCheckerWindow(afrikaans, false);
  auto* lines = found->findChild<QLabel*>("?Report");
  ASSERT_TRUE(lines);
  EXPECT_TRUE(lines->text().contains("Kampe (FLC10): die veld C10:CampDesc ontbreek in die lêer"));
  EXPECT_TRUE(lines->wordWrap());
  found->resize(640, 300);
  found->show();
  QApplication::processEvents();
  if (const char* out = std::getenv("PTL_ARTIFACT_DIR"))
    found->grab().save(QString::fromStdString(std::string(out) + "/ptlconv_findings.png"));
}

TEST_F(IntegrityTest, AStoreChangedBehindTheProgramsBackIsReportedByFileAndField) {
  using Db = std::shared_ptr<Database>;
  struct Case {
    const char* what;
    std::function<void(const Db&)> damage;
    const char* english; // the finding, in both languages
    const char* afrikaans;
    bool putRight;       // mended: the next run finds nothing
    const char* campsIn; // the table that holds the camps afterwards, every one of them
  };
  const Case cases[] = {
      {"a dropped column",
       [](const Db& db) { ASSERT_TRUE(test::dropColumn(*db, "FLC10", "CampDesc")); },
       "Camps (FLC10): the field C10:CampDesc is missing from the file",
       "Kampe (FLC10): die veld C10:CampDesc ontbreek in die lêer", false, "FLC10"},
      {"a dropped unique index",
       [](const Db& db) { ASSERT_TRUE(test::dropKeyIndex(*db, "FLC10", "CampCodeKey")); },
       "Camps (FLC10): the key C10:CampCodeKey had no index; it has been built again",
       "Kampe (FLC10): die sleutel C10:CampCodeKey het geen indeks gehad nie; dit is weer gebou",
       true, "FLC10"},
      {"a unique index made non-unique",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", false, {"CampCode"}));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey allowed duplicates of a unique key; it "
       "has "
       "been built again",
       "Kampe (FLC10): die indeks van die sleutel C10:CampCodeKey het duplikate van 'n unieke "
       "sleutel "
       "toegelaat; dit is weer gebou",
       true, "FLC10"},
      {"a unique index over another column",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", true, {"CampDesc"}));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey was over other fields; it has been "
       "built "
       "again",
       "Kampe (FLC10): die indeks van die sleutel C10:CampCodeKey was oor ander velde; dit is weer "
       "gebou",
       true, "FLC10"},
      {"a case-insensitive unique index made case-sensitive",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", true, {"CampCode"}));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey was in another order; it has been "
       "built again",
       "Kampe (FLC10): die indeks van die sleutel C10:CampCodeKey was in 'n ander volgorde; dit is "
       "weer "
       "gebou",
       true, "FLC10"},
      {"a renamed table",
       [](const Db& db) { ASSERT_TRUE(test::renameTable(*db, "FLC10", "Camps")); },
       "Camps (FLC10): the file is missing under its own name; the table Camps holds its fields "
       "(200 "
       "records)",
       "Kampe (FLC10): die lêer ontbreek onder sy eie naam; die tabel Camps hou sy velde (200 "
       "rekords)",
       false, "Camps"},
      {"text in a money column",
       [](const Db& db) { ASSERT_TRUE(test::writeText(*db, "FLT10", "Debit", 1, "R125,50")); },
       "Animal transactions (FLT10): the field T10:Debit holds something other than a whole number "
       "in 1 record (the "
       "first is record 1)",
       "Diertransaksies (FLT10): die veld T10:Debit hou iets anders as 'n heelgetal in 1 rekord "
       "(die eerste is "
       "rekord 1)",
       false, "FLC10"},
      {"a duplicate that keeps a unique index from being built",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", false, {"CampCode"}));
         Table camps(db, FLC10::desc(), "FLC10");
         FLC10 again;
         again.clear();
         again.CampCode = "7";
         ASSERT_TRUE(camps.insert(&again));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey allowed duplicates of a unique key; it "
       "cannot "
       "be built again while records share the values of the key: \"7\" (records 8, 201). "
       "Nothing has been deleted.",
       "Kampe (FLC10): die indeks van die sleutel C10:CampCodeKey het duplikate van 'n unieke "
       "sleutel "
       "toegelaat; dit kan nie weer gebou word nie solank rekords die sleutel se waardes deel: "
       "\"7\" (rekords 8, 201). Niks is geskrap nie.",
       false, "FLC10"},
  };
  for (const Case& c : cases) {
    for (int language : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
      freshDataSet();
      c.damage(Database::open(data()));
      const auto campsBefore = Table(Database::open(data()), FLC10::desc(), c.campsIn).count();

      IntegrityChecker checker(data(), prog(), language);
      EXPECT_EQ(checker.run(), c.putRight) << "what is left wrong ends the checker with an error";
      const std::string report = joined(checker.report());
      EXPECT_NE(report.find(language == 2 ? c.afrikaans : c.english), std::string::npos) << report;
      EXPECT_EQ(Table(Database::open(data()), FLC10::desc(), c.campsIn).count(), campsBefore)
          << "no record is deleted";

      IntegrityChecker again(data(), prog(), language);
      EXPECT_EQ(again.run(), c.putRight) << joined(again.report());
    }
  }
}

TEST_F(IntegrityTest, TheProgramEndsWithAnErrorWhenItFindsDamage) {
  writeSettings();
  freshDataSet();
  EXPECT_EQ(runCheckerProgram(data()), 0) << "a sound data set";
  ASSERT_TRUE(test::dropColumn(*Database::open(data()), "FLC10", "CampDesc"));
  EXPECT_EQ(runCheckerProgram(data()), 1) << "a dropped column";
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "PTLCONV.INI")) << "its place is kept";
}

// A run that found only what it put right (an index built again, a stray one removed) names
// each and ends in success: the main program records the data set's version after it, and the
// next run finds nothing. Anything left wrong beside it still ends the run with an error.
TEST_F(IntegrityTest, ARunThatOnlyMendedSaysWhatAndEndsInSuccess) {
  using Db = std::shared_ptr<Database>;
  struct Case {
    const char* what;
    std::function<void(const Db&)> damage;
    std::vector<const char*> named; // the report's lines, in order
    bool ok;
  };
  const Case cases[] = {
      {"an index dropped",
       [](const Db& db) { ASSERT_TRUE(test::dropKeyIndex(*db, "FLT10", "AnimDateKey")); },
       {"Animal transactions (FLT10): the key T10:AnimDateKey had no index; it has been built "
        "again"},
       true},
      {"two indexes in two files",
       [](const Db& db) {
         ASSERT_TRUE(test::dropKeyIndex(*db, "FLT10", "AnimDateKey"));
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", false, {"CampCode"}));
       },
       {"Animal transactions (FLT10): the key T10:AnimDateKey had no index; it has been built "
        "again",
        "Camps (FLC10): the index of the key C10:CampCodeKey allowed duplicates of a unique key; "
        "it has "
        "been built again"},
       true},
      {"an index dropped beside a column dropped",
       [](const Db& db) {
         ASSERT_TRUE(test::dropKeyIndex(*db, "FLT10", "AnimDateKey"));
         ASSERT_TRUE(test::dropColumn(*db, "FLC10", "CampDesc"));
       },
       {"Animal transactions (FLT10): the key T10:AnimDateKey had no index; it has been built "
        "again",
        "Camps (FLC10): the field C10:CampDesc is missing from the file"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshDataSet();
    c.damage(Database::open(data()));
    IntegrityChecker checker(data(), prog());
    EXPECT_EQ(checker.run(), c.ok);
    const std::string report = joined(checker.report());
    std::size_t at = 0;
    for (const char* line : c.named) {
      at = report.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << " in\n" << report;
    }
    EXPECT_EQ(report.find("Restore a backup") == std::string::npos, c.ok) << report;
    // The window stays until its report is read, and says the run is done.
    auto window = makeCheckerWindow(checker, c.ok, 20);
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->findChild<QPushButton*>("?Close"));
    const QString status = window->statusBar()->findChild<QLabel*>()->text();
    EXPECT_EQ(status == "Done", c.ok) << status.toStdString();
    if (const char* out = std::getenv("PTL_ARTIFACT_DIR"); out && c.ok && c.named.size() > 1) {
      window->resize(640, 300);
      std::filesystem::create_directories(out);
      window->grab().save(QString::fromStdString(std::string(out) + "/ptlconv_mended.png"));
    }
    window->close();
  }
}

// The main program runs the checker when a data set of an older version is chosen: after a run
// that only mended, the set's version is recorded and the checker is not run again.
TEST_F(IntegrityTest, TheMainProgramRecordsTheVersionAfterARunThatOnlyMended) {
  freshDataSet();
  writeSettings();
  ASSERT_TRUE(test::dropKeyIndex(*Database::open(data()), "FLT10", "AnimDateKey"));
  IniFile(settingsFileIn(data())).put("SPECS", "Version", "2.0b");

  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  ProcedureRegistry upgrades;
  for (const char* name : {"CONVFEEDS", "CONVERTOLD"})
    upgrades.add(name, [](Session& s) { s.GLOBALRESPONSE = RequestCompleted; });
  int runs = 0;
  DataSetServices services;
  services.programDir = prog();
  services.programFileDir = std::filesystem::path(PTLCONV_PROGRAM).parent_path().string();
  services.port = &port;
  services.errors = &errors;
  services.registry = &upgrades;
  services.runChecker = [&](const std::string&, const std::string& folder) {
    ++runs;
    RunResult r;
    r.exitCode = runCheckerProgram(folder);
    r.started = r.exitCode >= 0;
    return r;
  };
  DataSetChoice choice(services);
  EXPECT_EQ(choice.checkVersion(data()).outcome, VersionOutcome::Checked);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
  EXPECT_EQ(IniFile(settingsFileIn(data())).get("SPECS", "Version", ""), FCVERSION());
  EXPECT_EQ(choice.checkVersion(data()).outcome, VersionOutcome::Current);
  EXPECT_EQ(runs, 1);
  IntegrityChecker next(data(), prog());
  EXPECT_TRUE(next.run());
  EXPECT_TRUE(next.report().empty()) << joined(next.report());
}

// A data set on a network file system is neither checked nor converted: its store is not opened,
// nor made, and the report says why and what to do instead, in the user's language.
TEST_F(IntegrityTest, ADataSetOnANetworkDriveIsRefusedUntouched) {
  const FolderProbe dataOnShare = [this](const std::string& folder) {
    return folder == data() ? FolderPlace{true, "SMB/CIFS"} : FolderPlace{};
  };
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    IntegrityChecker checker(data(), prog(), language, dataOnShare);
    EXPECT_FALSE(checker.run());
    std::string all;
    for (const auto& line : checker.report())
      all += line + "\n";
    EXPECT_NE(all.find(data()), std::string::npos) << all;
    EXPECT_NE(all.find("(SMB/CIFS)"), std::string::npos) << all;
    EXPECT_NE(all.find(language == 2 ? "bedienerdatastel" : "server data set"), std::string::npos)
        << all;
    EXPECT_EQ(all.find('|'), std::string::npos) << "one line per sentence";
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / kStoreFileName));
  }
}

// A data set that has lost its store file (its settings and backups are there) gets no new, empty
// one: the report says so and advises the restore, in the user's language. A folder that never
// held a set gets its store as before.
TEST_F(IntegrityTest, ADataSetThatLostItsStoreGetsNoneMade) {
  writeSettings();
  std::ofstream(dir / "data" / "OvSys01.Zip") << "PK";
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    IntegrityChecker checker(data(), prog(), language);
    EXPECT_FALSE(checker.run());
    const std::string all = joined(checker.report());
    EXPECT_NE(all.find(data()), std::string::npos) << all;
    EXPECT_NE(all.find(language == 2 ? "Rugsteun / Herstel" : "Back Up / Restore"),
              std::string::npos)
        << all;
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / kStoreFileName));
  }
  std::filesystem::remove_all(data());
  std::filesystem::create_directories(data());
  EXPECT_TRUE(IntegrityChecker(data(), prog()).run());
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / kStoreFileName));
}

namespace {

// The same checker on a data set kept on a server, in a schema of its own for each case.
class IntegrityOnServerTest : public IntegrityTest {
protected:
  void SetUp() override {
    IntegrityTest::SetUp();
    if (const auto& unavailable = test::ServerSchema::unavailable())
      GTEST_SKIP() << *unavailable;
    freshSchema();
  }
  void freshSchema() {
    server.reset();
    server = std::make_unique<test::ServerSchema>(data());
  }
  std::unique_ptr<test::ServerSchema> server;
};

} // namespace

// A server data set is made, converted and compared with its description as a file one is, and
// what can be put right without touching a record is put right; its folder holds no store file.
TEST_F(IntegrityOnServerTest, AServerDataSetIsMadeConvertedAndComparedAsAFileOneIs) {
  ASSERT_TRUE(IntegrityChecker(data(), prog()).run()) << "a new data set gets every file";
  IntegrityChecker again(data(), prog());
  ASSERT_TRUE(again.run()) << joined(again.report());
  EXPECT_TRUE(again.report().empty()) << joined(again.report());
  for (const auto& f : again.files())
    EXPECT_FALSE(f.converted) << f.label;
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / kStoreFileName));

  // An older layout, brought up with its records; one that cannot be is left whole.
  for (bool collide : {false, true}) {
    SCOPED_TRACE(collide);
    freshSchema();
    oldCamps(collide ? std::initializer_list<const char*>{"K1", "k1"}
                     : std::initializer_list<const char*>{"K1", "K2"});
    IntegrityChecker checker(data(), prog());
    EXPECT_EQ(checker.run(), !collide) << joined(checker.report());
    auto db = Database::open(data());
    if (collide) {
      EXPECT_TRUE(Table(db, oldlayout::OLDC10::desc(), "FLC10").check()) << "still the old one";
      continue;
    }
    EXPECT_EQ(joined(checker.report()), "Camps (FLC10): brought to the current layout\n");
    Table camps(db, FLC10::desc(), "FLC10");
    EXPECT_TRUE(camps.check());
    FLC10 c;
    c.clear();
    c.CampCode = "k2";
    ASSERT_TRUE(camps.fetch(FLC10::CampCodeKey, &c));
    EXPECT_EQ(c.CampDesc, "Camp K2");
  }

  using Db = std::shared_ptr<Database>;
  struct Case {
    const char* what;
    std::function<void(const Db&)> damage;
    const char* finding;
    bool putRight;
  };
  const Case cases[] = {
      {"a dropped column",
       [](const Db& db) { ASSERT_TRUE(test::dropColumn(*db, "FLC10", "CampDesc")); },
       "Camps (FLC10): the field C10:CampDesc is missing from the file", false},
      {"a dropped unique index",
       [](const Db& db) { ASSERT_TRUE(test::dropKeyIndex(*db, "FLC10", "CampCodeKey")); },
       "Camps (FLC10): the key C10:CampCodeKey had no index; it has been built again", true},
      {"a unique index made non-unique",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", false, {"CampCode"}));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey allowed duplicates of a unique key; it "
       "has "
       "been built again",
       true},
      {"a case-insensitive unique index made case-sensitive",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", true, {"CampCode"}));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey was in another order; it has been "
       "built again",
       true},
      {"a renamed table",
       [](const Db& db) { ASSERT_TRUE(test::renameTable(*db, "FLC10", "Camps")); },
       "Camps (FLC10): the file is missing under its own name; the table Camps holds its fields "
       "(200 "
       "records)",
       false},
      {"a duplicate that keeps a unique index from being built",
       [](const Db& db) {
         ASSERT_TRUE(test::remakeKeyIndex(*db, "FLC10", "CampCodeKey", false, {"CampCode"}));
         Table camps(db, FLC10::desc(), "FLC10");
         FLC10 again;
         again.clear();
         again.CampCode = "7";
         ASSERT_TRUE(camps.insert(&again));
       },
       "Camps (FLC10): the index of the key C10:CampCodeKey allowed duplicates of a unique key; it "
       "cannot "
       "be built again while records share the values of the key: \"7\" (records 8, 201). "
       "Nothing has been deleted.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshSchema();
    ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
    oldCampsRows();
    c.damage(Database::open(data()));
    IntegrityChecker checker(data(), prog());
    EXPECT_EQ(checker.run(), c.putRight);
    const std::string report = joined(checker.report());
    EXPECT_NE(report.find(c.finding), std::string::npos) << report;
    IntegrityChecker next(data(), prog());
    EXPECT_EQ(next.run(), c.putRight) << joined(next.report());
  }
}

// A data set whose server is stopped is only away: the checker says the server cannot be reached,
// with libpq's reason, in the user's language, and neither calls the data damaged nor advises a
// restore, in its report or its window, nor a restart of the main program, which connects again
// by itself. Once the server is back the set checks sound.
TEST_F(IntegrityTest, AServerThatIsAwayIsToldAsAwayNeverAsDamage) {
  std::string why;
  const auto server = test::OwnServer::make(&why);
  if (!server)
    GTEST_SKIP() << why;
  ASSERT_TRUE(recordServerStore(data(), server->store("checked")));
  ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
  ASSERT_TRUE(server->stop());
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    IntegrityChecker checker(data(), prog(), language);
    EXPECT_FALSE(checker.run()) << "nothing could be checked";
    EXPECT_TRUE(checker.serverAway());
    auto window = makeCheckerWindow(checker, false);
    std::string shown = window->findChild<QLabel*>("?Report")->text().toStdString();
    for (QLabel* status : window->statusBar()->findChildren<QLabel*>())
      shown += status->text().toStdString() + "\n";
    EXPECT_NE(
        shown.find(language == 2 ? "bediener kan nie bereik word nie" : "server cannot be reached"),
        std::string::npos)
        << shown;
    EXPECT_NE(shown.find("no server answers at its address"), std::string::npos)
        << "the reason: " << shown;
    EXPECT_EQ(shown.find("socket"), std::string::npos) << shown;
    for (const char* word : {"damaged", "beskadig", "estore", "herstel"})
      EXPECT_EQ(shown.find(word), std::string::npos) << word << " in " << shown;
    // The main program connects again by itself once the server is back: nobody need start it
    // again.
    EXPECT_NE(shown.find(language == 2 ? "koppel self weer aan die bediener"
                                       : "connects to the server again by itself"),
              std::string::npos)
        << shown;
    for (const char* restart : {"start the program again", "begin die program weer"})
      EXPECT_EQ(shown.find(restart), std::string::npos) << restart << " in " << shown;
    if (const char* out = std::getenv("PTL_ARTIFACT_DIR")) {
      window->resize(640, 300);
      std::filesystem::create_directories(out);
      window->grab().save(QString::fromStdString(std::string(out) + "/ptlconv_server_away_" +
                                                 std::to_string(language) + ".png"));
    }
  }
  ASSERT_TRUE(server->start());
  IntegrityChecker back(data(), prog());
  EXPECT_TRUE(back.run()) << joined(back.report());
}
