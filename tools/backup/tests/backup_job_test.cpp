#include "data/dictionary.h"
#include "data/library_frame.h"
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/store.h"
#include "tools/backup/backup_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// One member of an archive, read with the real unzip.
std::string member(const fs::path& archive, const std::string& name) {
  RunOptions o;
  o.captureOutput = true;
  RunResult r = runAndWait("unzip", {"-p", archive.string(), name}, o);
  return r.started && r.exitCode == 0 ? r.output : "<missing>";
}

class BackupJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    fs::create_directories(data());
    fs::create_directories(target());
    ASSERT_TRUE(Database::open(data().string()));
  }
  fs::path data() const { return dir.path() / "data set"; }
  // A name a shell would expand or split: it must reach the zip program verbatim.
  fs::path target() const { return dir.path() / "usb $(touch hacked) 'x'"; }
  BackupSettings settings() const {
    BackupSettings s;
    s.dataDir = data().string();
    s.baseName = "Ptl";
    return s;
  }
  // Marks the data set so that each archive can be told from the others: in a settings file and in
  // the store.
  void mark(const std::string& run) {
    writeFile(data() / "PTLAPP.INI", "[Run]\nNo=" + run + "\n");
    auto db = Database::open(data().string());
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    if (t.check().status == DbStatus::Missing) {
      ASSERT_TRUE(t.create());
    }
    FLW01 r;
    r.clear();
    r.AnimalCode = run;
    ASSERT_TRUE(t.insert(&r));
  }
  void addTransactionLines(int n) {
    auto db = Database::open(data().string());
    Table t(db, FLT10::desc(), FLT10::desc().diskName);
    if (t.check().status == DbStatus::Missing) {
      ASSERT_TRUE(t.create());
    }
    for (int i = 0; i < n; ++i) {
      FLT10 r;
      r.clear();
      ASSERT_TRUE(t.insert(&r));
    }
  }
  // W90:LastTransaction of each FLW90 record in file order.
  std::vector<LONG> lastTransactions() {
    auto db = Database::open(data().string());
    Table t(db, FLW90::desc(), FLW90::desc().diskName);
    std::vector<LONG> values;
    if (!t.check())
      return values;
    Cursor c(t, -1);
    c.toStart();
    FLW90 r;
    while (c.next(&r))
      values.push_back(r.LastTransaction);
    return values;
  }
  std::map<std::string, std::string> generations() const {
    std::map<std::string, std::string> g;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.path().extension() == ".Zip" || e.path().extension() == ".Old")
        g[e.path().filename().string()] = readFile(e.path());
    return g;
  }

  test::TempDir dir{"ptl-back"};
  ScriptedUserPort port;
};

TEST_F(BackupJobTest, SettingsComeFromTheDataSetAndProgramFolders) {
  struct Case {
    const char* name;
    std::optional<std::string> dataSetIni; // the data set's settings file, when there is one
    std::optional<std::string> programIni; // the program folder's settings file
    std::string base;
    bool dataDirIsProgramDatadrive;
  };
  const Case cases[] = {
      {"no settings at all", std::nullopt, std::nullopt, "OvSys", false},
      {"no Prog key", "[Specs]\nPath=@PROG@\n", "[USER]\nDatadrive=@DATA@\n", "OvSys", true},
      {"Prog as written by the main program", "[Specs]\nPath=@PROG@\n",
       "[USER]\nProg=Ptl\nDatadrive=@DATA@\n", "Ptl", true},
      {"long base name is cut to 7", "[Specs]\nPath=@PROG@\n", "[USER]\nProg=Feedyard2\n",
       "Feedyar", false},
  };
  // As the main program writes them, and as an older install left them.
  for (const char* spelling : {"Orvan.ini", "Orvan.Ini"})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + spelling);
    const fs::path current = dir.path() / "current";
    const fs::path prog = dir.path() / "prog";
    fs::remove_all(current);
    fs::remove_all(prog);
    fs::create_directories(current);
    fs::create_directories(prog);
    auto fill = [&](std::string s) {
      for (const auto& [key, value] : {std::pair<std::string, std::string>{"@PROG@", prog.string()},
                                       {"@DATA@", data().string()}})
        if (auto at = s.find(key); at != std::string::npos)
          s.replace(at, key.size(), value);
      return s;
    };
    if (c.dataSetIni)
      writeFile(current / spelling, fill(*c.dataSetIni));
    if (c.programIni)
      writeFile(prog / spelling, fill(*c.programIni));
    BackupSettings s = readBackupSettings(current.string());
    EXPECT_EQ(s.baseName, c.base);
    EXPECT_EQ(fs::path(s.dataDir), c.dataDirIsProgramDatadrive ? data() : current);
  }
}

TEST_F(BackupJobTest, FourBackupsKeepTheLastThreeAndACopyOnTheTarget) {
  addTransactionLines(3);
  BackupMaker maker(settings(), &port);
  for (const char* run : {"1", "2", "3", "4"}) {
    mark(run);
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done) << "run " << run;
  }
  const std::map<std::string, std::string> expected = {{"Ptl01.Zip", "[Run]\nNo=4\n"},
                                                       {"Ptl02.Zip", "[Run]\nNo=3\n"},
                                                       {"Ptl03.Zip", "[Run]\nNo=2\n"}};
  std::map<std::string, std::string> found;
  for (const auto& [name, bytes] : generations())
    found[name] = member(data() / name, "PTLAPP.INI");
  EXPECT_EQ(found, expected) << "no .Old file may stay behind";
  EXPECT_EQ(member(target() / "Ptl.Zip", "PTLAPP.INI"), "[Run]\nNo=4\n");
  EXPECT_FALSE(fs::exists(dir.path() / "hacked"));
  EXPECT_FALSE(fs::exists(target().parent_path() / "Ptl.Zip"));

  // The archived store is a whole, openable store holding the marks written before that run.
  const fs::path unpacked = dir.path() / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(runAndWait("unzip", {"-qq", (data() / "Ptl02.Zip").string(), "-d", unpacked.string()})
                .exitCode,
            0);
  auto db = Database::open(unpacked.string());
  Table w01(db, FLW01::desc(), FLW01::desc().diskName);
  EXPECT_EQ(w01.count(), 3);
  EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});
  EXPECT_EQ(port.shown.back().text, "Data backup was successful");
}

TEST_F(BackupJobTest, AFailedZipStepPutsTheFormerGenerationsBack) {
  struct Case {
    const char* name;
    int earlierBackups;
    // Which command fails: the n-th one whose arguments hold `marker`.
    std::string marker;
    BackupOutcome outcome;
    const char* message;
  };
  const Case cases[] = {
      {"packing fails on the first backup", 0, "-X", BackupOutcome::LocalFailed,
       "Error in ZIP file on harddisk "},
      {"the new generation tests bad", 2, "Ptl01.Zip", BackupOutcome::LocalFailed,
       "Error in ZIP file on harddisk "},
      {"the copy on the target tests bad", 3, "Ptl.Zip", BackupOutcome::TargetFailed,
       "Error with ZIP file on disk "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, bytes] : generations())
      fs::remove(data() / name);
    fs::remove(data() / kStoreFileName);
    ASSERT_TRUE(Database::open(data().string()));
    addTransactionLines(2);
    BackupMaker good(settings(), nullptr);
    for (int i = 0; i < c.earlierBackups; ++i) {
      mark(std::to_string(i));
      ASSERT_EQ(good.make(target().string()), BackupOutcome::Done);
    }
    const auto before = generations();
    const auto lastBefore = lastTransactions();
    addTransactionLines(5);

    port.shown.clear();
    BackupMaker failing(settings(), &port, [&](const auto& command, const auto& cwd) {
      for (const auto& arg : command)
        if (arg.find(c.marker) != std::string::npos)
          return 9;
      return runBackupCommand(command, cwd);
    });
    EXPECT_EQ(failing.make(target().string()), c.outcome);
    EXPECT_EQ(generations(), before);
    EXPECT_EQ(lastTransactions(), lastBefore) << "only a good backup records the line count";
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text.rfind(c.message, 0), 0u) << port.shown.back().text;
  }
}

TEST_F(BackupJobTest, LineCountGoesIntoTheFirstScaleRecord) {
  struct Case {
    const char* name;
    int scaleRecords;
    std::vector<LONG> expected;
  };
  const Case cases[] = {
      {"empty file gets a record", 0, {7}},
      {"first record in file order is updated, the rest kept", 2, {7, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data() / kStoreFileName);
    addTransactionLines(7);
    {
      auto db = Database::open(data().string());
      Table t(db, FLW90::desc(), FLW90::desc().diskName);
      ASSERT_TRUE(t.create());
      for (int i = 0; i < c.scaleRecords; ++i) {
        FLW90 r;
        r.clear();
        r.ProgNumber = static_cast<USHORT>(i + 1);
        r.LastTransaction = 99;
        ASSERT_TRUE(t.insert(&r));
      }
    }
    BackupMaker maker(settings(), &port);
    EXPECT_TRUE(maker.recordTransactionCount());
    EXPECT_EQ(lastTransactions(), c.expected);
  }
}

TEST_F(BackupJobTest, NoTargetWritesNothing) {
  BackupMaker maker(settings(), &port);
  EXPECT_EQ(maker.make(""), BackupOutcome::NoTarget);
  EXPECT_TRUE(generations().empty());
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(lastTransactions().empty());
}

TEST_F(BackupJobTest, ListingShowsEveryZipThenTheOutsideRow) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {{}, {"Ext drive"}},
      {{"Ptl02.Zip", "Ptl01.Zip", "other.zip", "notes.txt"},
       {"Ptl01.Zip", "Ptl02.Zip", "other.zip", "Ext drive"}},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir.path() / ("list" + std::to_string(c.files.size()));
    fs::create_directories(folder);
    for (const auto& f : c.files)
      writeFile(folder / f, "12345");
    std::vector<RegisterRow> rows = listArchives(folder.string());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      names.push_back(rows[i].name);
      EXPECT_EQ(rows[i].number, static_cast<int>(i + 1));
      const bool ext = rows[i].name == kExtDriveRow;
      EXPECT_EQ(rows[i].date == 0, ext);
      EXPECT_EQ(rows[i].size, ext ? 0 : 5);
    }
    EXPECT_EQ(names, c.rows);

    // The register holds the listing of the last opening only.
    ASSERT_TRUE(rebuildRegister(data().string(), rows));
    ASSERT_TRUE(rebuildRegister(data().string(), rows));
    auto db = Database::open(data().string());
    Table reg(db, OVSY01::desc(), OVSY01::desc().diskName);
    Cursor cur(reg, -1);
    cur.toStart();
    OVSY01 r;
    std::vector<std::string> stored;
    while (cur.next(&r))
      stored.push_back(std::string(r.BACKUPNAME));
    EXPECT_EQ(stored, c.rows);
  }
}

TEST_F(BackupJobTest, RestorePutsBackTheArchivedStoreAndSettings) {
  mark("kept");
  BackupMaker maker(settings(), nullptr);
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  const std::vector<RegisterRow> rows = listArchives(data().string());
  ASSERT_EQ(rows.front().name, "Ptl01.Zip");
  const RegisterRow ext = rows.back();
  writeFile(dir.path() / "broken.zip", "not an archive");

  struct Case {
    const char* name;
    RegisterRow row;
    std::string target;
    RestoreOutcome outcome;
  };
  const Case cases[] = {
      {"generation in the data folder", rows.front(), "", RestoreOutcome::Done},
      {"outside copy, whichever row", rows.front(), target().string(), RestoreOutcome::Done},
      {"outside row without a target", ext, "", RestoreOutcome::NoTarget},
      {"broken archive", rows.front(), dir.path().string() + "/broken-folder",
       RestoreOutcome::Failed},
  };
  fs::create_directories(dir.path() / "broken-folder");
  fs::copy_file(dir.path() / "broken.zip", dir.path() / "broken-folder" / "Ptl.Zip");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark("later");
    port.shown.clear();
    BackupRestorer restorer(settings(), &port);
    EXPECT_EQ(restorer.restore(c.row, c.target), c.outcome);

    auto db = Database::open(data().string());
    Table w01(db, FLW01::desc(), FLW01::desc().diskName);
    if (c.outcome == RestoreOutcome::Done) {
      EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=kept\n");
      EXPECT_EQ(w01.count(), 1);
      EXPECT_EQ(port.shown.back().text, "Restore was successful");
    } else {
      EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=later\n");
      EXPECT_GE(w01.count(), 2) << "a failed restore loses nothing";
    }
    // No unpacking folder or set-aside store is left behind.
    for (const auto& e : fs::directory_iterator(data()))
      EXPECT_EQ(e.path().filename().string().find(".ptl-restore"), std::string::npos);
    EXPECT_FALSE(fs::exists(data() / "pastrel.db.before-restore"));
  }
}

} // namespace
