#include "app/data_sets.h"
#include "app/set_title.h"
#include "data/data_version.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/ini_file.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"
#include "platform/records/store.h"
#include "platform/records/testing/cut_off_replace.h"
#include "platform/records/testing/own_server.h"
#include "platform/records/testing/test_stores.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>

#include <sys/stat.h>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

class DataSetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    loadLibrary();
    fs::create_directories(prog);
    fs::create_directories(exe);
    errors.setUserPort(&port);
    services.programDir = prog.string();
    services.programFileDir = exe.string();
    services.port = &port;
    services.errors = &errors;
    registry = std::make_unique<ProcedureRegistry>();
    services.registry = registry.get();
    services.chosen = [this](const std::string& folder) { chosenFolders.push_back(folder); };
    setSetTitle("");
    chosenFolders.clear();
    port.shown.clear();
  }
  void TearDown() override { resetForTests(); }

  OVS90 set(const std::string& folder, const char* name = "North yard") {
    OVS90 s;
    s.clear();
    s.DataSetNumber = 7;
    s.SetName = name;
    s.SetDirectory = folder;
    s.Add1 = "Farm 12";
    s.Add2 = "Vryburg";
    s.PCode = "8600";
    s.Telephone = "053 927 1234";
    s.FaxNumber = "053 927 4321";
    return s;
  }

  // A checker beside the program file that notes the folder it worked in and ends with `exitCode`.
  void writeChecker(int exitCode) {
    fs::path checker = exe / "ptlconv";
    std::ofstream(checker) << "#!/bin/sh\npwd >> \"" << (dir / "checker-ran").string()
                           << "\"\nexit " << exitCode << "\n";
    fs::permissions(checker, fs::perms::owner_all);
  }
  std::vector<std::string> checkerRuns() {
    std::vector<std::string> runs;
    std::ifstream in(dir / "checker-ran");
    for (std::string line; std::getline(in, line);)
      runs.push_back(line);
    return runs;
  }
  IniFile settingsOf(const fs::path& folder) { return IniFile((folder / "Orvan.ini").string()); }
  // A set as the data sets window adds it: its folder and its empty store.
  static std::string added(const fs::path& folder) {
    std::string why;
    EXPECT_TRUE(makeNewDataSet(folder.string(), &why)) << why;
    return folder.string();
  }

  // Chooses the set and shows what came of it, as the data sets window does.
  bool chosen(DataSetChoice& choice, const OVS90& set) {
    const SetChoice c = choice.choose(set);
    showSetChoice(&port, c);
    return c.chosen();
  }

  test::TempDir dir{"ptl-sets"};
  fs::path prog = dir / "prog"; // where the program was started: its settings files
  fs::path exe = dir / "exe";   // the program file's folder
  ScriptedUserPort port;
  ErrorHandler errors;
  std::unique_ptr<ProcedureRegistry> registry;
  DataSetServices services;
  std::vector<std::string> chosenFolders;
};

} // namespace

TEST_F(DataSetsTest, FoldersAreMadeWithTheirParents) {
  std::string deep = (dir / "Yards" / "North" / "2024").string();
  // A folder of 128 characters whose parents are all missing.
  std::string longest = (dir / "y").string();
  while (longest.size() < 120)
    longest += "/abcdefg";
  longest = longest.substr(0, 128);
  for (const std::string& folder : {deep, deep + "/", longest}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(makeFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
  }
  // Below a plain file no folder can be made.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(makeFolder((dir / "file" / "sub").string()));
}

TEST_F(DataSetsTest, ChoosingRecordsTheSetInBothSettingsFiles) {
  for (const char* tail : {"", "/"}) {
    SCOPED_TRACE(std::string("folder ending in '") + tail + "'");
    SetUp();
    fs::path folder = dir / "sets" / "north";
    added(folder);
    DataSetChoice choice(services);
    ASSERT_TRUE(chosen(choice, set(folder.string() + tail)));
    EXPECT_TRUE(fs::is_directory(folder));

    IniFile program = settingsOf(prog);
    EXPECT_EQ(program.get("USER", "Name", ""), "North yard");
    EXPECT_EQ(program.get("USER", "Datadrive", ""), folder.string());
    EXPECT_EQ(program.get("USER", "LastUsed", ""), "7");
    IniFile specs = settingsOf(folder);
    EXPECT_EQ(specs.get("SPECS", "Path", ""), prog.string());
    EXPECT_EQ(specs.get("SPECS", "User", ""), "North yard");
    EXPECT_EQ(specs.get("SPECS", "Add1", ""), "Farm 12");
    EXPECT_EQ(specs.get("SPECS", "Add2", ""), "Vryburg");
    EXPECT_EQ(specs.get("SPECS", "PCode", ""), "8600");
    EXPECT_EQ(specs.get("SPECS", "Telephone", ""), "053 927 1234");
    EXPECT_EQ(specs.get("SPECS", "Faxnumber", ""), "053 927 4321");

    EXPECT_EQ(setTitle(), "North yard - " + folder.string());
    EXPECT_EQ(globals().snapshot().DATADIR.str(), folder.string());
    EXPECT_EQ(chosenFolders, std::vector<std::string>{folder.string()});
    fs::remove_all(dir / "sets");
    fs::remove_all(prog);
    fs::create_directories(prog);
  }
}

// A folder that is not there (on a disk that is not connected, say) is not made anew: the set
// would open empty. Nothing of the refused set is made or recorded anywhere.
TEST_F(DataSetsTest, AFolderThatIsNotThereIsRefusedAndNotMade) {
  writeChecker(0);
  std::ofstream(dir / "file") << "x";
  for (int language : {1, 2}) {
    for (const fs::path& folder : {dir / "usb" / "yard", dir / "file" / "set"}) {
      SCOPED_TRACE(folder.string() + " " + std::to_string(language));
      globals().update([](Globals& g) { g.DATADIR = "/previous"; });
      tellUserLanguage(language);
      port.shown.clear();
      DataSetChoice choice(services);
      EXPECT_FALSE(chosen(choice, set(folder.string())));
      ASSERT_EQ(port.shown.size(), 1u);
      const std::string& text = port.shown[0].text;
      EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
      EXPECT_NE(text.find(language == 2 ? "Rugsteun / Herstel" : "Back Up / Restore"),
                std::string::npos)
          << text;
      EXPECT_FALSE(fs::exists(dir / "usb"));
      EXPECT_EQ(globals().snapshot().DATADIR.str(), "/previous");
      EXPECT_FALSE(fs::exists(prog / "Orvan.ini"));
      EXPECT_TRUE(chosenFolders.empty());
      EXPECT_TRUE(checkerRuns().empty());
    }
  }
}

// Only a set just added gets a new store: the data sets window makes its folder and store. A
// folder that holds a set without its store (its settings or backups) gets none.
TEST_F(DataSetsTest, ANewSetGetsItsFolderAndStoreWhenAddedAndALostOneNever) {
  const fs::path fresh = dir / "sets" / "new";
  std::string why;
  ASSERT_TRUE(makeNewDataSet(fresh.string(), &why)) << why;
  EXPECT_TRUE(fs::is_regular_file(fresh / kStoreFileName));
  ASSERT_TRUE(makeNewDataSet(fresh.string(), &why)) << "a store already there is kept: " << why;

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> leave;
  };
  const Case cases[] = {
      {"its settings", [](const fs::path& f) { std::ofstream(f / "Orvan.ini") << "[SPECS]\n"; }},
      {"a backup", [](const fs::path& f) { std::ofstream(f / "OvSys01.Zip") << "PK"; }},
      {"its store's log", [](const fs::path& f) { std::ofstream(f / "pastrel.db-wal") << ""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path lost = dir / "lost";
    fs::remove_all(lost);
    fs::create_directories(lost);
    c.leave(lost);
    EXPECT_FALSE(makeNewDataSet(lost.string(), &why));
    EXPECT_NE(why.find(lost.string()), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(lost / kStoreFileName));
  }
}

TEST_F(DataSetsTest, ANewSetIsOfferedAFolderNoOtherSetUses) {
  std::string p = prog.string();
  // Sets 1, 2 and 3 registered and set 2 deleted: two rows plus the new one count 3, and the
  // folder of set 3 is taken.
  EXPECT_EQ(proposeFolder(p, 3, {p + "/DATA001", p + "/DATA003"}), p + "/DATA004");
  EXPECT_EQ(proposeFolder(p, 3, {p + "/DATA001", p + "/DATA002"}), p + "/DATA003");
  EXPECT_EQ(proposeFolder(p, 1, {}), p + "/DATA001");
  EXPECT_EQ(proposeFolder(p + "/", 2, {p + "/DATA002/"}), p + "/DATA003");
}

// A set deleted from the list keeps its folder with its files: a set added later is never given
// that folder, nor any other that holds something, and so never opens on another set's data.
TEST_F(DataSetsTest, ANewSetIsNeverOfferedAFolderThatHoldsFiles) {
  const std::string p = prog.string();
  // Set 1 added, then deleted from the list: its folder stays, with its store.
  added(prog / "DATA001");
  EXPECT_EQ(proposeFolder(p, 1, {}), p + "/DATA002");
  // Set 2's folder holds only its settings (a set kept on a server), set 3's a file of the user's.
  fs::create_directories(prog / "DATA002");
  std::ofstream(prog / "DATA002" / "Orvan.ini") << "[SERVER]\nSchema=north\n";
  fs::create_directories(prog / "DATA003");
  std::ofstream(prog / "DATA003" / "notes.txt") << "notes";
  // A folder there, but empty, is free; so is one not there.
  fs::create_directories(prog / "DATA004");
  EXPECT_EQ(proposeFolder(p, 1, {}), p + "/DATA004");
  EXPECT_EQ(proposeFolder(p, 2, {p + "/DATA004"}), p + "/DATA005");
}

TEST_F(DataSetsTest, OldVersionsAreTwoOrLess) {
  for (const char* v : {"1", "2", "2.0", "2.0b", "2.0c", "", "1.9z", "2.0.3", "x3"})
    EXPECT_TRUE(isOldVersion(v)) << v;
  for (const char* v : {"2.1", "3", "10.0", " 3", "2.1.5", "99999999999999999999999"})
    EXPECT_FALSE(isOldVersion(v)) << v;
}

namespace {

struct VersionCase {
  const char* what;
  std::optional<std::string> stored; // the set's "Version" key
  std::optional<int> checkerExit;    // none: no checker in the program directory
  bool upgradesRegistered;
  VersionOutcome outcome;
  bool checkerRuns;
  bool upgradesRun;
  std::optional<std::string> versionAfter;
  bool upgradeFails; // the second upgrade ends cancelled (it has told the user why)
};

const VersionCase kVersionCases[] = {
    {"the same version in other case", "2.0C", 0, true, VersionOutcome::Current, false, false,
     "2.0C", false},
    {"a new set", std::nullopt, 0, true, VersionOutcome::Checked, true, true, "2.0c", false},
    {"an old set", "2.0b", 0, true, VersionOutcome::Checked, true, true, "2.0c", false},
    {"a set of a later version is never converted down", "2.5", 0, true, VersionOutcome::Newer,
     false, false, "2.5", false},
    {"a later letter of the same version too", "2.0D", 0, true, VersionOutcome::Newer, false, false,
     "2.0D", false},
    {"no checker", std::nullopt, std::nullopt, true, VersionOutcome::CheckerMissing, false, false,
     std::nullopt, false},
    {"the checker fails", "2.0b", 3, true, VersionOutcome::CheckerFailed, true, false, "2.0b",
     false},
    {"the upgrades are missing", "1", 0, false, VersionOutcome::UpgradeMissing, true, false, "1",
     false},
    {"an upgrade fails", "1", 0, true, VersionOutcome::UpgradeFailed, true, true, "1", true},
};

} // namespace

TEST_F(DataSetsTest, TheVersionIsRecordedOnlyAfterASuccessfulCheck) {
  for (const VersionCase& c : kVersionCases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fs::remove_all(dir / "checker-ran");
    fs::remove(exe / "ptlconv");
    fs::path folder = dir / "set";
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.stored)
      settingsOf(folder).put("SPECS", "Version", *c.stored);
    if (c.checkerExit)
      writeChecker(*c.checkerExit);
    std::vector<std::string> upgrades;
    if (c.upgradesRegistered) {
      registry->add("CONVFEEDS", [&](Session& s) { upgrades.push_back("CONVFEEDS " + s.dataDir); });
      registry->add("CONVERTOLD", [&](Session& s) {
        upgrades.push_back("CONVERTOLD " + s.dataDir);
        s.GLOBALRESPONSE = c.upgradeFails ? RequestCancelled : RequestCompleted;
      });
    }
    port.shown.clear();

    DataSetChoice choice(services);
    const VersionCheck checked = choice.checkVersion(folder.string());
    EXPECT_EQ(checked.outcome, c.outcome);
    EXPECT_TRUE(port.shown.empty()) << "the check tells nothing itself";
    if (c.checkerRuns)
      EXPECT_EQ(checkerRuns(), std::vector<std::string>{folder.string()});
    else
      EXPECT_TRUE(checkerRuns().empty());
    if (c.upgradesRun)
      EXPECT_EQ(upgrades, (std::vector<std::string>{"CONVFEEDS " + folder.string(),
                                                    "CONVERTOLD " + folder.string()}));
    else
      EXPECT_TRUE(upgrades.empty());
    EXPECT_EQ(settingsOf(folder).get("SPECS", "Version", "(none)"),
              c.versionAfter.value_or("(none)"));
    // Whatever kept the version from being recorded is in the result, to be told.
    bool told = c.outcome == VersionOutcome::CheckerMissing ||
                c.outcome == VersionOutcome::CheckerFailed ||
                c.outcome == VersionOutcome::UpgradeMissing || c.outcome == VersionOutcome::Newer;
    EXPECT_EQ(checked.message.empty(), !told) << checked.message;
    EXPECT_EQ(checked.caption.empty(), !told) << checked.caption;
    if (c.outcome == VersionOutcome::UpgradeMissing) {
      EXPECT_NE(checked.message.find("CONVFEEDS"), std::string::npos) << checked.message;
    }
    if (c.outcome == VersionOutcome::CheckerFailed) {
      EXPECT_NE(checked.message.find("(exit code 3)"), std::string::npos) << checked.message;
      // The same in Afrikaans, every word of it.
      tellUserLanguage(kAfrikaans);
      const VersionCheck af = DataSetChoice(services).checkVersion(folder.string());
      tellUserLanguage(kEnglish);
      EXPECT_EQ(af.message, "Die lêer-integriteitstoetser het nie geslaag nie (uittreekode 3).|Die "
                            "datastel se weergawe word nie aangeteken nie.");
      fs::remove_all(dir / "checker-ran");
    }

    // A recorded version is not checked again.
    if (c.outcome == VersionOutcome::Checked) {
      fs::remove_all(dir / "checker-ran");
      EXPECT_EQ(choice.checkVersion(folder.string()).outcome, VersionOutcome::Current);
      EXPECT_TRUE(checkerRuns().empty());
    }
  }
}

// What stops the version check is told whole in the user's language, each value in its place: a
// later version's set names its version twice and this program's once.
TEST_F(DataSetsTest, WhatStopsTheVersionCheckIsToldInTheUsersLanguage) {
  const fs::path folder = dir / "set";
  fs::create_directories(folder);
  const std::string ours = FCVERSION();
  const std::string checker = (exe / "ptlconv").string();
  const struct {
    int language;
    const char* stored;
    std::string told;
  } cases[] = {
      {kEnglish, "2.5",
       "This data set was last used by version 2.5 of the program.|This program is version " +
           ours + ": open it with version 2.5 or later."},
      {kAfrikaans, "2.5",
       "Hierdie datastel is laas deur weergawe 2.5 van die program gebruik.|Hierdie program is "
       "weergawe " +
           ours + ": gebruik weergawe 2.5 of later om dit oop te maak."},
      {kEnglish, "2.0b",
       "The file integrity checker was not found:|" + checker +
           "|The data set's version is not recorded."},
      {kAfrikaans, "2.0b",
       "Die lêer-integriteitstoetser is nie gevind nie:|" + checker +
           "|Die datastel se weergawe word nie aangeteken nie."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    settingsOf(folder).put("SPECS", "Version", c.stored);
    tellUserLanguage(c.language);
    const VersionCheck checked = DataSetChoice(services).checkVersion(folder.string());
    tellUserLanguage(kEnglish);
    EXPECT_EQ(checked.message, c.told);
    EXPECT_EQ(settingsOf(folder).get("SPECS", "Version", ""), c.stored) << "nothing recorded";
  }
}

TEST_F(DataSetsTest, VersionsCompareByTheirNumbersThenLetters) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"2.0c", "2.0C", 0}, {"2.0c", "2.0d", -1}, {"2.0", "2.0c", -1}, {"2.5", "2.0c", 1},
      {"10.0", "9.9", 1},  {"2", "2.0", 0},      {"1", "2.0c", -1},   {"", "1", -1},
      {"x", "1", -1},      {"2.10", "2.9", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " : " << c.b;
    EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " : " << c.a;
  }
}

TEST_F(DataSetsTest, ASetOfANewerVersionIsNotOpened) {
  writeChecker(0);
  fs::path folder = dir / "later";
  added(folder);
  settingsOf(folder).put("SPECS", "Version", "2.5");
  globals().update([](Globals& g) { g.DATADIR = "/previous"; });
  DataSetChoice choice(services);
  EXPECT_FALSE(chosen(choice, set(folder.string())));
  EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Newer);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("version 2.5 or later"), std::string::npos)
      << port.shown[0].text;
  // Nothing ran and nothing of the set is recorded.
  EXPECT_TRUE(checkerRuns().empty());
  EXPECT_EQ(settingsOf(folder).get("SPECS", "Version", ""), "2.5");
  EXPECT_EQ(settingsOf(folder).get("SPECS", "Path", "(none)"), "(none)");
  EXPECT_FALSE(fs::exists(prog / "Orvan.ini"));
  EXPECT_EQ(globals().snapshot().DATADIR.str(), "/previous");
  EXPECT_TRUE(chosenFolders.empty());
}

// Two computers writing one store through a shared folder damage it: a set whose folder lies on
// a network file system is refused before anything is made or recorded, in the user's language.
TEST_F(DataSetsTest, ASetOnANetworkDriveIsNotOpened) {
  writeChecker(0);
  const fs::path share = dir / "share";
  services.probeFolder = [share](const std::string& folder) {
    return fs::path(folder).string().rfind(share.string(), 0) == 0 ? FolderPlace{true, "NFS"}
                                                                   : FolderPlace{};
  };
  globals().update([](Globals& g) { g.DATADIR = "/previous"; });
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    DataSetChoice choice(services);
    const fs::path folder = share / "yard" / "north";
    EXPECT_FALSE(chosen(choice, set(folder.string())));
    ASSERT_EQ(port.shown.size(), 1u);
    const std::string& text = port.shown[0].text;
    EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
    EXPECT_NE(text.find("(NFS)"), std::string::npos) << text;
    EXPECT_NE(text.find(language == 2 ? "bedienerdatastel" : "server data set"), std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(share)) << "no folder is made";
    EXPECT_FALSE(fs::exists(prog / "Orvan.ini"));
    EXPECT_EQ(globals().snapshot().DATADIR.str(), "/previous");
    EXPECT_TRUE(chosenFolders.empty());
    EXPECT_TRUE(checkerRuns().empty());
  }
  // A folder on this computer's own disk is opened as before, with the same probe.
  DataSetChoice choice(services);
  EXPECT_TRUE(chosen(choice, set(added(dir / "local"))));
}

TEST_F(DataSetsTest, TheOpenSetIsHeldAgainstARestore) {
  writeChecker(0);
  const fs::path north = dir / "north", south = dir / "south";
  auto restorePossible = [](const fs::path& folder) {
    return DataSetLock::exclusive(folder.string()).held();
  };
  added(north);
  added(south);
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(north.string())));
  EXPECT_FALSE(restorePossible(north)) << "the open set is in use";
  ASSERT_TRUE(chosen(choice, set(south.string(), "South yard")));
  EXPECT_TRUE(restorePossible(north)) << "choosing another set lets go of the first";
  EXPECT_FALSE(restorePossible(south));

  // While a restore holds the set, it cannot be opened.
  const fs::path west = dir / "west";
  added(west);
  DataSetLock restoring = DataSetLock::exclusive(west.string());
  ASSERT_TRUE(restoring.held());
  port.shown.clear();
  chosenFolders.clear();
  EXPECT_FALSE(chosen(choice, set(west.string(), "West yard")));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text,
            "Another program is using this data set alone: the backup program is restoring it, "
            "or a year end is moving it.|Try again when it has finished.");
  EXPECT_TRUE(chosenFolders.empty());
  EXPECT_FALSE(restorePossible(south)) << "the set open before stays open";
  restoring.release();
  EXPECT_TRUE(chosen(choice, set(west.string(), "West yard")));
}

// A lock that cannot be taken is told, and the set is not opened as if it were free: a restore
// or a year end elsewhere would not see that it is open here.
TEST_F(DataSetsTest, ASetWhoseLockCannotBeTakenIsToldAndNotOpened) {
  writeChecker(0);
  const fs::path north = dir / "north", south = dir / "south";
  added(north);
  added(south);
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(south.string(), "South yard")));
  fs::create_symlink(dir / "nowhere", north / kDataSetLockFile);
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    chosenFolders.clear();
    EXPECT_FALSE(chosen(choice, set(north.string())));
    ASSERT_EQ(port.shown.size(), 1u);
    const std::string& text = port.shown[0].text;
    EXPECT_EQ(text.rfind(language == 2 ? "Hierdie datastel kan nie vir hierdie program gehou word "
                                         "nie:|"
                                       : "This data set cannot be held for this program:|",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(kDataSetLockFile), std::string::npos) << text;
    EXPECT_TRUE(chosenFolders.empty());
  }
  tellUserLanguage(1);
  EXPECT_FALSE(fs::exists(dir / "nowhere")) << "the link is never followed";
  EXPECT_FALSE(DataSetLock::exclusive(south.string()).held()) << "the set open before stays open";
  // The link gone, the set opens.
  fs::remove(north / kDataSetLockFile);
  EXPECT_TRUE(chosen(choice, set(north.string())));
}

// A set whose settings file or store file is a pipe is told so by the file's name, in words a
// clerk reads (not SQLite's "disk I/O error"), and is not opened; nothing waits on the pipe.
TEST_F(DataSetsTest, ASetsSettingsOrStoreFileThatIsAPipeIsToldByNameAndNotOpened) {
  writeChecker(0);
  const fs::path north = dir / "north", south = dir / "south";
  added(north);
  added(south);
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(north.string())));
  ASSERT_TRUE(chosen(choice, set(south.string(), "South yard")));
  const struct {
    const char* name;
    const char* told;
  } cases[] = {
      {kSettingsFile, " cannot be read: it is no file, but a folder, a pipe or a device."},
      {kStoreFileName, " is not a store of data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = north / c.name, aside = dir / "aside";
    fs::rename(file, aside);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    port.shown.clear();
    chosenFolders.clear();
    EXPECT_FALSE(chosen(choice, set(north.string())));
    ASSERT_FALSE(port.shown.empty());
    const std::string& text = port.shown[0].text;
    EXPECT_NE(text.find(file.string() + c.told), std::string::npos) << text;
    EXPECT_EQ(text.find("I/O"), std::string::npos) << text;
    EXPECT_TRUE(chosenFolders.empty());
    fs::remove(file);
    fs::rename(aside, file);
  }
  EXPECT_TRUE(chosen(choice, set(north.string())));
}

// A restore's record in the set's folder that cannot be read safely (made a pipe), or that names
// anything but the restore's own (the store as the restore's folder: a restore cut off would
// have it removed), is told as just that, naming it, in the user's language: nothing is waited
// on, changed or opened, and no restore is said to have been undone.
TEST_F(DataSetsTest, ASetWhoseRestoreRecordCannotBeReadSafelyIsToldSoAndNotOpened) {
  writeChecker(0);
  const fs::path north = dir / "north";
  added(north);
  const fs::path marker = north / kReplaceMarker;
  const fs::path store = north / kStoreFileName;
  const auto own = fs::file_size(store);
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "the store named as the restore's folder");
    if (pipe)
      ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
    else
      std::ofstream(marker) << "S " << kStoreFileName << "\n";
    DataSetChoice choice(services);
    for (int language : {1, 2}) {
      SCOPED_TRACE(language);
      tellUserLanguage(language);
      port.shown.clear();
      chosenFolders.clear();
      EXPECT_FALSE(chosen(choice, set(north.string())));
      ASSERT_EQ(port.shown.size(), 1u);
      const std::string& text = port.shown[0].text;
      EXPECT_EQ(text.rfind(language == 2 ? "Die rekord van 'n herstel van hierdie datastel, " +
                                               marker.string() +
                                               ", kon nie veilig gelees word nie:|"
                                         : "The record of a restore of this data set, " +
                                               marker.string() + ", could not be read safely:|",
                           0),
                0u)
          << text;
      if (!pipe) {
        EXPECT_NE(text.find(language == 2 ? "\"pastrel.db\" is nie 'n herstel se eie vouer"
                                          : "\"pastrel.db\" is neither a restore's own folder"),
                  std::string::npos)
            << text;
      }
      EXPECT_TRUE(chosenFolders.empty());
    }
    tellUserLanguage(1);
    EXPECT_EQ(fs::symlink_status(marker).type(),
              pipe ? fs::file_type::fifo : fs::file_type::regular)
        << "left as it is";
    ASSERT_TRUE(fs::exists(store));
    EXPECT_EQ(fs::file_size(store), own);
    fs::remove(marker);
    port.shown.clear();
    EXPECT_TRUE(chosen(choice, set(north.string())));
  }
}

// A restore's record of the restore's own shape found while another program has the set chosen
// (no restore can have been cut off under its hold: written by hand, say) is told, naming it, in
// the user's language, and nothing of it is undone: the store keeps its place under the holder.
TEST_F(DataSetsTest, ARestoresRecordFoundWhileAnotherProgramHoldsTheSetIsToldAndLeftAlone) {
  writeChecker(0);
  const fs::path north = dir / "north";
  added(north);
  const fs::path marker = north / kReplaceMarker, store = north / kStoreFileName;
  const fs::path staging = north / ".ptl-restore-Ab12Cd";
  fs::create_directories(staging / "files");
  fs::create_directories(staging / "old");
  std::ofstream(marker) << "S .ptl-restore-Ab12Cd\n-n " << kStoreFileName << "\n";
  const auto own = fs::file_size(store);
  const DataSetLock other = DataSetLock::shared(north.string());
  ASSERT_TRUE(other.held()) << other.error();
  DataSetChoice choice(services);
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    chosenFolders.clear();
    EXPECT_FALSE(chosen(choice, set(north.string())));
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text.rfind(
                  language == 2 ? "Die vouer van hierdie datastel hou 'n rekord van 'n herstel, " +
                                      marker.string() + ", terwyl 'n ander program die datastel "
                                                        "oop het.|Niks is verander nie."
                                : "The folder of this data set holds the record of a restore, " +
                                      marker.string() + ", while another program has the data "
                                                        "set open.|Nothing has been changed.",
                  0),
              0u)
        << port.shown[0].text;
    EXPECT_TRUE(chosenFolders.empty());
  }
  tellUserLanguage(1);
  ASSERT_TRUE(fs::exists(store));
  EXPECT_EQ(fs::file_size(store), own);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_TRUE(fs::is_empty(staging / "files"));
}

// What restores cut off left in the set's folder (their unpacking folders) goes when the set is
// next chosen, not only at the next restore.
TEST_F(DataSetsTest, WhatACutOffRestoreLeftGoesWhenTheSetIsChosen) {
  writeChecker(0);
  const fs::path north = dir / "north";
  added(north);
  for (const char* left : {".ptl-restore-Ab12Cd", ".ptl-restore-Ef34Gh"}) {
    fs::create_directories(north / left / "files");
    std::ofstream(north / left / "archive.zip") << "a copy of an archive";
  }
  std::ofstream(north / ".ptl-restore-notes") << "not a restore's folder";
  settingsOf(north).put("SPECS", "Version", FCVERSION());
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(north.string())));
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
  EXPECT_FALSE(fs::exists(north / ".ptl-restore-Ab12Cd"));
  EXPECT_FALSE(fs::exists(north / ".ptl-restore-Ef34Gh"));
  EXPECT_TRUE(fs::exists(north / ".ptl-restore-notes"));
  EXPECT_TRUE(fs::exists(north / kStoreFileName));
}

// A choice says what came of it and tells nothing itself: a refusal carries its message for the
// window to show once; a window of the open set that stays open keeps that set chosen, with
// nothing to tell.
TEST_F(DataSetsTest, AChoiceSaysWhatCameOfIt) {
  writeChecker(0);
  const fs::path open = dir / "open", other = dir / "other";
  added(open);
  added(other);
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(open.string())));
  port.shown.clear();
  chosenFolders.clear();

  const SetChoice missing = choice.choose(set((dir / "gone").string()));
  EXPECT_EQ(missing.outcome, SetChoice::Outcome::Refused);
  EXPECT_NE(missing.message.find((dir / "gone").string()), std::string::npos) << missing.message;
  EXPECT_FALSE(missing.caption.empty());

  services.closeWindows = [] { return false; };
  DataSetChoice keeping(services);
  const SetChoice kept = keeping.choose(set(other.string(), "Other yard"));
  EXPECT_EQ(kept.outcome, SetChoice::Outcome::Kept);
  EXPECT_TRUE(kept.message.empty()) << kept.message;

  EXPECT_TRUE(port.shown.empty()) << port.shown[0].text;
  EXPECT_TRUE(chosenFolders.empty());
  EXPECT_EQ(globals().snapshot().DATADIR.str(), open.string());
}

// A restore of the set cut off half-way, its store already stepped aside, is undone when the set
// is chosen: the user is told, first, and the set opens with its own store.
TEST_F(DataSetsTest, ARestoreCutOffHalfWayIsUndoneWhenTheSetIsChosen) {
  writeChecker(0);
  const fs::path east = dir / "east";
  added(east);
  const std::string store = (east / kStoreFileName).string();
  const auto own = fs::file_size(store);
  // Killed when the old store has stepped aside and the new one is not yet in.
  ASSERT_TRUE(cutOffStoreReplace(east.string(), 2));
  const fs::path staging = east / ".ptl-restore-Test01";
  ASSERT_FALSE(fs::exists(store));

  DataSetChoice choice(services);
  port.shown.clear();
  EXPECT_TRUE(chosen(choice, set(east.string())));
  const std::string undone = "A restore of this data set was cut off before it had finished.|"
                             "The data set's files as they were before it have been put back.";
  // Told once, in one message with what the version check found after it (the upgrades of a set
  // that records no version are not in this program).
  ASSERT_EQ(port.shown.size(), 1u);
  const std::string& text = port.shown[0].text;
  EXPECT_EQ(text.rfind(undone + "||", 0), 0u) << text;
  EXPECT_NE(text.find("CONVFEEDS", undone.size()), std::string::npos) << text;
  EXPECT_EQ(fs::file_size(store), own);
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(fs::exists(east / kReplaceMarker));
}

// A set that was used and whose store file is gone (deleted, say) is not opened empty next to
// the backups that hold its data: it is refused, once, naming its folder and the restore, in the
// user's language, and nothing is made or recorded. A store file that is no store of data is
// refused the same way and left as it is.
TEST_F(DataSetsTest, ASetThatLostItsStoreIsRefusedOnceAndNothingIsMade) {
  writeChecker(0);
  const fs::path folder = dir / "north";
  const std::string store = (folder / kStoreFileName).string();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* english;
    const char* afrikaans;
  };
  const Case cases[] = {
      {"a deleted store", [&] { fs::remove(store); }, "has lost its store file", "verloor"},
      {"a store that is not a database",
       [&] { std::ofstream(store, std::ios::trunc) << std::string(2048, 'x'); },
       "is not a store of data", "is nie 'n stoor van data nie"},
  };
  for (const Case& c : cases) {
    for (int language : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(language));
      fs::remove_all(folder);
      added(folder);
      std::ofstream(folder / "OvSys01.Zip") << "PK";
      settingsOf(folder).put("SPECS", "Version", FCVERSION());
      c.damage();
      const bool existed = fs::exists(store);
      const std::string before = existed ? [&] {
        std::ifstream in(store, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      }()
                                         : "";
      globals().update([](Globals& g) { g.DATADIR = "/previous"; });
      tellUserLanguage(language);
      port.shown.clear();
      DataSetChoice choice(services);
      EXPECT_FALSE(chosen(choice, set(folder.string())));
      ASSERT_EQ(port.shown.size(), 1u) << "told once";
      const std::string& text = port.shown[0].text;
      EXPECT_NE(text.find(language == 2 ? c.afrikaans : c.english), std::string::npos) << text;
      EXPECT_NE(text.find(existed ? store : folder.string()), std::string::npos) << text;
      EXPECT_NE(text.find(language == 2 ? "Rugsteun / Herstel" : "Back Up / Restore"),
                std::string::npos)
          << text;
      EXPECT_EQ(fs::exists(store), existed) << "no store is made";
      if (existed) {
        std::ifstream in(store, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
      }
      EXPECT_EQ(globals().snapshot().DATADIR.str(), "/previous");
      EXPECT_TRUE(chosenFolders.empty());
      EXPECT_TRUE(checkerRuns().empty());
      EXPECT_FALSE(fs::exists(prog / "Orvan.ini"));
    }
  }
  tellUserLanguage(1);

  // Asked to, it starts the backup program on the set, which it hands over; the set is still not
  // opened.
  std::vector<std::pair<std::string, std::string>> started;
  services.startBackup = [&](const std::string& program, const std::string& workingDir) {
    started.emplace_back(program, workingDir);
    RunResult r;
    r.started = true;
    return r;
  };
  fs::remove(store);
  // A user without the right to start the backup program is not offered the restore.
  {
    DataSetServices denied = services;
    bool asked = false;
    denied.mayStartBackup = [&] {
      asked = true;
      return false;
    };
    port.shown.clear();
    port.answerButton(ButtonYes);
    DataSetChoice choice(denied);
    EXPECT_FALSE(chosen(choice, set(folder.string())));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(started.empty());
    for (const auto& shown : port.shown)
      EXPECT_EQ(shown.text.find("Start the restore now?"), std::string::npos) << shown.text;
  }
  port.shown.clear();
  port.answerButton(ButtonYes);
  DataSetChoice choice(services);
  EXPECT_FALSE(chosen(choice, set(folder.string())));
  EXPECT_EQ(port.shown.size(), 1u);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, (exe / "ptlback").string());
  EXPECT_EQ(started[0].second, folder.string());
  EXPECT_NE(settingsOf(prog).get("USER", "Datadrive", ""), folder.string())
      << "handed the set, not named for every program of the folder";
  EXPECT_EQ(settingsOf(folder).get("SPECS", "Path", ""), prog.string());
  EXPECT_FALSE(fs::exists(store));
  EXPECT_EQ(globals().snapshot().DATADIR.str(), "/previous");
  EXPECT_TRUE(chosenFolders.empty());
}

// A set whose folder or store file cannot be written opens, and the user is told at once that it
// can be read, not saved. The probe says what the file system would to a user whom its modes stop.
TEST_F(DataSetsTest, ASetThatCannotBeWrittenIsToldSoWhenChosen) {
  writeChecker(0);
  const fs::path folder = dir / "north";
  added(folder);
  settingsOf(folder).put("SPECS", "Version", FCVERSION());
  services.probeFolder = [](const std::string&) {
    FolderPlace place;
    place.readOnly = true;
    return place;
  };
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    DataSetChoice choice(services);
    ASSERT_TRUE(chosen(choice, set(folder.string())));
    EXPECT_TRUE(choice.readOnly());
    ASSERT_EQ(port.shown.size(), 1u);
    const std::string& text = port.shown[0].text;
    EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
    EXPECT_NE(text.find(language == 2 ? "kan gelees, maar nie gestoor word nie"
                                      : "can be read, but not saved"),
              std::string::npos)
        << text;
  }
  tellUserLanguage(1);
  // The same set, writable: chosen without a word.
  services.probeFolder = {};
  port.shown.clear();
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(folder.string())));
  EXPECT_FALSE(choice.readOnly());
  EXPECT_TRUE(port.shown.empty());
}

// A set kept on a server has no store file in its folder, which holds only its settings: it is
// neither refused as having lost its store nor told as read-only.
TEST_F(DataSetsTest, ASetOnAServerIsNotTakenForOneThatLostItsStore) {
  if (const auto& unavailable = test::ServerSchema::unavailable())
    GTEST_SKIP() << *unavailable;
  writeChecker(0);
  const fs::path folder = dir / "shared";
  fs::create_directories(folder);
  test::ServerSchema schema(folder.string());
  settingsOf(folder).put("SPECS", "Version", FCVERSION());
  services.probeFolder = [](const std::string&) {
    FolderPlace place;
    place.readOnly = true;
    return place;
  };
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(folder.string())));
  EXPECT_FALSE(choice.readOnly());
  EXPECT_TRUE(port.shown.empty()) << port.shown[0].text;
  EXPECT_FALSE(fs::exists(folder / kStoreFileName));
  EXPECT_EQ(chosenFolders, std::vector<std::string>{folder.string()});
}

// A set on a server chosen with every window closed is still held there: a restore from another
// computer is refused until another set is chosen.
TEST_F(DataSetsTest, ASetOnAServerChosenWithoutAWindowIsHeldAgainstARestore) {
  if (const auto& unavailable = test::ServerSchema::unavailable())
    GTEST_SKIP() << *unavailable;
  writeChecker(0);
  const fs::path here = dir / "here", there = dir / "there", local = dir / "local";
  fs::create_directories(here);
  fs::create_directories(there);
  test::ServerSchema schema(here.string());
  ASSERT_TRUE(recordServerStore(there.string(), schema.store()));
  settingsOf(here).put("SPECS", "Version", FCVERSION());
  added(local);
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(here.string())));
  EXPECT_EQ(serverStoreFree(there.string()).status, DbStatus::Busy)
      << "the other computer's restore is refused";
  ASSERT_TRUE(chosen(choice, set(local.string(), "Local yard")));
  // The server lets go of a closed connection's hold a moment later.
  DbResult free = serverStoreFree(there.string());
  for (int tries = 0; free.status == DbStatus::Busy && tries < 50; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    free = serverStoreFree(there.string());
  }
  EXPECT_TRUE(free) << free.text;
}

TEST_F(DataSetsTest, DefaultUnitsGoIntoAnEmptyUnitTableOnly) {
  fs::create_directories(dir / "set");
  Session session(&port);
  session.errors = &errors;
  session.dataDir = (dir / "set").string();
  EXPECT_EQ(seedDefaultUnits(session), 3);
  auto& units = session.access<FLU01>();
  ASSERT_EQ(units.open(), Level::Benign);
  units.set(-1);
  std::vector<std::string> rows;
  while (units.next() == Level::Benign)
    rows.push_back(units.record.UnitCode.str() + "|" + units.record.Description.str() + "|" +
                   units.record.UnitsPerTon.toString());
  units.close();
  EXPECT_EQ(rows, (std::vector<std::string>{"t|Ton|1.0000", "kg|Kilogram|1000.0000",
                                            "50kg|50 kilogram bag|20.0000"}));
  EXPECT_EQ(seedDefaultUnits(session), 0);
  EXPECT_TRUE(port.shown.empty());
}

// A set kept on a server keeps its version in its schema: a second computer's folder on the same
// schema finds it current and runs neither the checker nor the upgrades again, and a schema made
// before it kept its version takes a folder's once. While the server is stopped the set is not
// opened: the user is told the server cannot be reached, with the reason, never that the data is
// damaged or that a backup is to be restored; once the server is back it opens.
TEST_F(DataSetsTest, AServerSetKeepsItsVersionInItsSchemaAndIsOnlyAwayWithItsServer) {
  std::string why;
  const auto server = test::OwnServer::make(&why);
  if (!server)
    GTEST_SKIP() << why;
  writeChecker(0);
  std::vector<std::string> upgrades;
  registry->add("CONVFEEDS", [&](Session&) { upgrades.push_back("CONVFEEDS"); });
  registry->add("CONVERTOLD", [&](Session& s) {
    upgrades.push_back("CONVERTOLD");
    s.GLOBALRESPONSE = RequestCompleted;
  });
  auto onServer = [&](const char* name, const char* schema) {
    const fs::path folder = dir / name;
    fs::create_directories(folder);
    EXPECT_TRUE(recordServerStore(folder.string(), server->store(schema)));
    return folder.string();
  };
  const std::string first = onServer("first", "yard"), second = onServer("second", "yard");
  DataSetChoice choice(services);
  ASSERT_TRUE(chosen(choice, set(first)));
  EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Checked);
  EXPECT_EQ(upgrades, (std::vector<std::string>{"CONVFEEDS", "CONVERTOLD"}));

  upgrades.clear();
  fs::remove(dir / "checker-ran");
  for (int time = 0; time < 2; ++time) {
    ASSERT_TRUE(chosen(choice, set(second, "Second computer")));
    EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Current);
  }
  EXPECT_TRUE(upgrades.empty()) << "the shared schema is not upgraded again";
  EXPECT_TRUE(checkerRuns().empty());
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;

  // A schema from before: the folder that recorded the version gives it to the schema once.
  const std::string older = onServer("older", "older"), other = onServer("other", "older");
  settingsOf(older).put("SPECS", "Version", FCVERSION());
  ASSERT_TRUE(chosen(choice, set(older)));
  EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Current);
  ASSERT_TRUE(chosen(choice, set(other)));
  EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Current);
  EXPECT_TRUE(upgrades.empty());
  EXPECT_TRUE(checkerRuns().empty());

  ASSERT_TRUE(server->stop());
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    chosenFolders.clear();
    EXPECT_FALSE(chosen(choice, set(first)));
    EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Unreachable);
    ASSERT_EQ(port.shown.size(), 1u);
    const std::string& text = port.shown[0].text;
    EXPECT_NE(text.find(language == 2 ? "bediener van hierdie datastel kan nie bereik word nie"
                                      : "server of this data set cannot be reached"),
              std::string::npos)
        << text;
    // The reason in words and in the user's language, not the socket libpq failed at.
    EXPECT_NE(text.find(language == 2 ? "geen bediener antwoord by sy adres nie"
                                      : "no server answers at its address"),
              std::string::npos)
        << "the reason: " << text;
    if (language == 2) {
      EXPECT_EQ(text.find("server"), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("socket"), std::string::npos) << text;
    for (const char* word : {"damaged", "beskadig", "estore", "herstel"})
      EXPECT_EQ(text.find(word), std::string::npos) << word << " in " << text;
    EXPECT_TRUE(chosenFolders.empty());
  }
  tellUserLanguage(1);
  ASSERT_TRUE(server->start());
  port.shown.clear();
  EXPECT_TRUE(chosen(choice, set(first)));
  EXPECT_EQ(choice.lastOutcome(), VersionOutcome::Current);
  EXPECT_TRUE(port.shown.empty());
}
