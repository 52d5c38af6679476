// The one gate every path a user names passes (platform/base/store_files.h): a store's files and a
// data set's lock file are refused by name in any folder, and the files this program holds open
// are refused under any name, through a symbolic link or a hard link, found without opening
// anything, so the gate itself never costs a store its locks.
#include "platform/base/data_set_lock.h"
#include "platform/base/ini_file.h"
#include "platform/base/process.h"
#include "platform/base/replacing_file.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/set_replace.h"
#include "platform/records/store.h"
#include "platform/records/tests/test_lines.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;
using ptltest::addLine;

namespace {

namespace fs = std::filesystem;

// Whether `work`, run in a process of its own, ends within a few seconds: one that waits on a pipe
// never does, and is ended.
bool endsWithin(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0)
    return false;
  if (child == 0) {
    work();
    ::_exit(0);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::usleep(20000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

// A data set this program has open, as the programs hold one: its store with a line in it, and
// the set's lock.
class StoreGate : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(set);
    DbResult r;
    db = Database::open(set.string(), &r);
    ASSERT_TRUE(db) << r.text;
    ASSERT_TRUE(addLine(db, "A1"));
    lock = DataSetLock::shared(set.string());
    ASSERT_TRUE(lock.held()) << lock.error();
  }

  test::TempDir dir{"ptl-store-gate"};
  const fs::path set = dir.path() / "DATA001";
  std::shared_ptr<Database> db;
  DataSetLock lock;
};

TEST_F(StoreGate, AnOpenStoresFilesAndLockAreRefusedUnderAnyName) {
  const fs::path elsewhere = dir.path() / "exports";
  fs::create_directories(elsewhere);

  int made = 0;
  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm", "pastrel.lock"}) {
    const fs::path file = set / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string number = std::to_string(made++);
    const fs::path hard = elsewhere / ("weights" + number + ".txt");
    const fs::path soft = elsewhere / ("report" + number + ".pdf");
    fs::create_hard_link(file, hard);
    fs::create_symlink(file, soft);
    for (const fs::path& named : {file, hard, soft}) {
      SCOPED_TRACE(named.string());
      const std::optional<GateRefusal> refused = gateRefusal(named.string());
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->kind, GateRefusal::Kind::StoreFile);
      EXPECT_EQ(refused->text, ptl::test::storeFileWords(named.string(), false));
    }
  }
  // By name in any folder, open or not.
  for (const char* name :
       {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm", "pastrel.db-journal", "pastrel.lock"})
    EXPECT_TRUE(gateRefusal((elsewhere / "old" / name).string())) << name;

  // Any other file, and links to it, pass; so does a file not there yet.
  std::ofstream(elsewhere / "scale.txt") << "A1,450\n";
  fs::create_hard_link(elsewhere / "scale.txt", elsewhere / "scale-copy.txt");
  for (const char* name :
       {"scale.txt", "scale-copy.txt", "new.csv", "pastrel.dbx", "old-pastrel.db"})
    EXPECT_FALSE(gateRefusal((elsewhere / name).string())) << name;

  // Nothing was opened to tell: any other program on SQLite opens and closes the store, and what
  // this program writes next still reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", set.string()}), 0);
  ASSERT_TRUE(addLine(db, "A2"));
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", set.string(), "TLINE"}), 2);

  // Once closed and let go, a hard link is a file like any other: nothing holds it open.
  db.reset();
  lock.release();
  EXPECT_FALSE(gateRefusal((elsewhere / "weights0.txt").string()));
  EXPECT_FALSE(gateRefusal((elsewhere / "weights3.txt").string()));
}

// The files the programs open by names of their own (a settings file, a table browser's saved
// filters, a window's places) in the data set's folder, each replaced by a hard or symbolic link
// to the open store's file, its log, its index or the set's lock file: every way of opening them
// is refused by the gate, leaves the file as it is, and costs the store none of its locks. Another
// program on SQLite then opens and closes the store, and what this program writes next still
// reaches it.
TEST_F(StoreGate, FilesOpenedByTheirOwnNamesNeverCostTheStoreItsLocks) {
  const struct Opening {
    const char* what;
    std::function<bool(const std::string&)> refused;
  } openings[] = {
      {"settings read",
       [](const std::string& p) { return IniFile(p).get("USER", "Datadrive", "none") == "none"; }},
      {"settings written",
       [](const std::string& p) { return !IniFile(p).put("USER", "LastUsed", "2"); }},
      {"read whole", [](const std::string& p) { return !readThroughGate(p).refusal.empty(); }},
      {"opened to append",
       [](const std::string& p) {
         return GatedFile::open(p, O_RDWR | O_APPEND).refusedAs() == GateRefusal::Kind::StoreFile;
       }},
      {"replaced", [](const std::string& p) { return ReplacingFile(p).create().refusal; }},
  };
  int lines = 1;
  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm", "pastrel.lock"}) {
    for (bool hard : {true, false}) {
      const fs::path own = set / (hard ? "PTLAPP.INI" : "Filter_FLC10.xml");
      fs::remove(own);
      if (hard)
        fs::create_hard_link(set / name, own);
      else
        fs::create_symlink(set / name, own);
      const std::uintmax_t size = fs::file_size(set / name);
      for (const Opening& o : openings) {
        SCOPED_TRACE(std::string(name) + (hard ? ", hard link, " : ", symbolic link, ") + o.what);
        EXPECT_TRUE(o.refused(own.string()));
        EXPECT_EQ(fs::file_size(set / name), size);
      }
      fs::remove(own);
      ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", set.string()}), 0);
      ASSERT_TRUE(addLine(db, ("B" + std::to_string(lines)).c_str()));
      ++lines;
      EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", set.string(), "TLINE"}), lines)
          << name << (hard ? ", hard link" : ", symbolic link");
    }
  }
}

// A document saved in the set's folder under the name of a restore's record would be taken, by
// the next program to open the set, for a restore cut off: the set would not open, or files would
// move. The name is refused, and the set opens as before.
TEST_F(StoreGate, ADocumentNamedAsARestoresRecordIsRefusedAndTheSetStillOpens) {
  const fs::path marker = set / "pastrel.restoring";
  ReplacingFile document(marker.string());
  const Attempt made = document.create();
  EXPECT_TRUE(made.refusal);
  EXPECT_EQ(made.failure, ptl::test::storeFileWords(marker.string(), false));
  if (made) {
    EXPECT_TRUE(document.write("%PDF-1.4\n") && document.commit());
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(gateRefusal((dir.path() / "exports" / "pastrel.restoring").string()));

  db.reset();
  lock.release();
  DbResult r;
  EXPECT_TRUE(Database::open(set.string(), &r)) << r.text;
}

// Another program holds another data set's store open, writing to it, and a hard link of another
// name leads to its store, its log or its index: what this program would write into that name (a
// queue saved to a file, a backup's copy, a text file appended to) is refused before a byte
// changes, as the other program would find its store cut short under it. A file of one name is
// written as asked, whatever it holds.
TEST_F(StoreGate, AnotherProgramsStoreReachedThroughAHardLinkIsNeverWrittenInto) {
  const fs::path other = dir.path() / "DATA002";
  fs::create_directories(other);
  {
    DbResult r;
    ASSERT_TRUE(Database::open(other.string(), &r)) << r.text;
  }
  int toVisitor[2], fromVisitor[2];
  ASSERT_EQ(::pipe2(toVisitor, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(fromVisitor, O_CLOEXEC), 0);
  const pid_t visitor = ::fork();
  ASSERT_GE(visitor, 0);
  if (visitor == 0) {
    ::dup2(toVisitor[0], 0);
    ::dup2(fromVisitor[1], 1);
    ::execl(PTL_STORE_VISITOR, PTL_STORE_VISITOR, "hold", other.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(toVisitor[0]);
  ::close(fromVisitor[1]);
  char said[5] = {};
  ASSERT_EQ(::read(fromVisitor[0], said, 4), 4);
  ASSERT_STREQ(said, "held");

  const fs::path elsewhere = dir.path() / "queues";
  fs::create_directories(elsewhere);
  const struct Writing {
    const char* what;
    int flags;
  } writings[] = {{"written anew", O_WRONLY | O_CREAT | O_TRUNC},
                  {"appended to", O_RDWR | O_APPEND}};
  int made = 0;
  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm"}) {
    const fs::path file = other / name;
    const fs::path hard = elsewhere / ("queue" + std::to_string(made++) + ".txt");
    fs::create_hard_link(file, hard);
    const std::uintmax_t size = fs::file_size(file);
    ASSERT_GT(size, 0u) << name;
    for (const Writing& w : writings) {
      SCOPED_TRACE(std::string(name) + ", " + w.what);
      const GatedFile opened = GatedFile::open(hard.string(), w.flags);
      EXPECT_FALSE(opened.isOpen());
      EXPECT_EQ(opened.refusedAs(), GateRefusal::Kind::StoreFile);
      EXPECT_EQ(opened.refusal(), ptl::test::storeFileWords(hard.string(), false));
      EXPECT_EQ(fs::file_size(file), size);
    }
  }
  ::close(toVisitor[1]);
  ::close(fromVisitor[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(visitor, &status, 0), visitor);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // A copy of a store under one name of its own is a file like any other.
  fs::copy_file(other / "pastrel.db", elsewhere / "copy.db");
  EXPECT_TRUE(GatedFile::open((elsewhere / "copy.db").string(), O_WRONLY | O_TRUNC).isOpen());
  EXPECT_EQ(fs::file_size(elsewhere / "copy.db"), 0u);
}

// Another program's store, log and index, linked under a settings file's name in that set's own
// folder: the gate knows them by what the set's folder holds, whoever holds them, so that no
// backup packs them and nothing reads them. A store file that is a pipe is told as no store,
// never waited on.
TEST_F(StoreGate, AnotherProgramsStoreFilesLinkedInItsFolderAreRefusedAndAPipeIsNoStore) {
  const fs::path other = dir.path() / "DATA002";
  fs::create_directories(other);
  {
    DbResult r;
    ASSERT_TRUE(Database::open(other.string(), &r)) << r.text;
  }
  int toVisitor[2], fromVisitor[2];
  ASSERT_EQ(::pipe2(toVisitor, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(fromVisitor, O_CLOEXEC), 0);
  const pid_t visitor = ::fork();
  ASSERT_GE(visitor, 0);
  if (visitor == 0) {
    ::dup2(toVisitor[0], 0);
    ::dup2(fromVisitor[1], 1);
    ::execl(PTL_STORE_VISITOR, PTL_STORE_VISITOR, "hold", other.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(toVisitor[0]);
  ::close(fromVisitor[1]);
  char said[5] = {};
  ASSERT_EQ(::read(fromVisitor[0], said, 4), 4);
  ASSERT_STREQ(said, "held");

  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm"}) {
    SCOPED_TRACE(name);
    const fs::path evil = other / "Evil.ini";
    fs::create_hard_link(other / name, evil);
    const std::optional<GateRefusal> refused = gateRefusal(evil.string());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, GateRefusal::Kind::StoreFile);
    EXPECT_FALSE(readThroughGate(evil.string()).bytes);
    EXPECT_EQ(iniFilesIn(other.string()), std::vector<std::string>{}) << "no backup packs it";
    fs::remove(evil);
  }
  ::close(toVisitor[1]);
  ::close(fromVisitor[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(visitor, &status, 0), visitor);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The store a pipe: no store, in words that say so.
  for (const char* name : {"pastrel.db-wal", "pastrel.db-shm", "pastrel.db"})
    fs::remove(other / name);
  ASSERT_EQ(::mkfifo((other / "pastrel.db").c_str(), 0644), 0);
  EXPECT_TRUE(endsWithin([&] {
    for (const MissingStore missing : {MissingStore::Refuse, MissingStore::Create}) {
      DbResult r;
      if (Database::open(other.string(), &r, {}, missing) || r.status != DbStatus::Damaged ||
          r.text != "the file " + (other / "pastrel.db").string() +
                        " is not a store of data: it is no file, but a folder, a pipe or a "
                        "device")
        ::_exit(1);
    }
  }));
}

// The files the programs keep in a set's folder for themselves (the leftover of a restore's record
// never named, a backup's leftover, the restore's record and the set's lock file) each made a hard
// link to the open store, its log or its index: every program that opens the set, a backup that
// clears its leftovers and choosing the set again leave them unopened, each refused in words that
// name it, and the store keeps its locks: another program on SQLite then opens and closes it, and
// what this program writes next still reaches it.
TEST_F(StoreGate, TheProgramsOwnFilesMadeLinksToTheOpenStoreCostItNoLocks) {
  const fs::path leftover = set / ".pastrel.restoring-Ab12Cd";
  const fs::path backupLeftover = set / ".Ptl01.Zip-Ef34Gh";
  const fs::path marker = set / kReplaceMarker;
  const fs::path lockFile = set / kDataSetLockFile;
  int lines = 1;
  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm"}) {
    SCOPED_TRACE(name);
    const fs::path live = set / name;
    const std::uintmax_t size = fs::file_size(live);
    // The lock file this program holds steps aside: a link to the store's file takes its name.
    fs::rename(lockFile, dir.path() / "held.lock");
    for (const fs::path& link : {leftover, backupLeftover, marker, lockFile})
      fs::create_hard_link(live, link);

    DbResult opened;
    EXPECT_FALSE(Database::open(set.string(), &opened));
    EXPECT_NE(opened.text.find(ptl::test::notOwnWords(marker.string(), false)), std::string::npos)
        << opened.text;
    removeUnlockedLeftovers(set.string(), ".Ptl01.Zip-");
    {
      const DataSetLock again = DataSetLock::shared(set.string());
      EXPECT_EQ(again.outcome(), DataSetLock::Outcome::Failed);
      EXPECT_EQ(again.error(), ptl::test::notOwnWords(lockFile.string(), false));
    }
    for (const fs::path& link : {leftover, backupLeftover, marker, lockFile}) {
      EXPECT_TRUE(fs::exists(link)) << link << " is no leftover of the programs'";
      fs::remove(link);
    }
    fs::rename(dir.path() / "held.lock", lockFile);
    EXPECT_EQ(fs::file_size(live), size);

    ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", set.string()}), 0);
    ASSERT_TRUE(addLine(db, ("C" + std::to_string(lines)).c_str()));
    ++lines;
    EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", set.string(), "TLINE"}), lines);
  }
}

// The same files made pipes hung every program that opened the set, and the backup, until someone
// wrote to them. Now nothing waits on them: the set is refused while its restore's record or its
// lock file is a pipe, the words naming it, and the pipes are left as they are.
TEST_F(StoreGate, TheProgramsOwnFilesMadePipesAreNeverWaitedOn) {
  const fs::path leftover = set / ".pastrel.restoring-Ab12Cd";
  const fs::path backupLeftover = set / ".Ptl01.Zip-Ef34Gh";
  const fs::path marker = set / kReplaceMarker;
  const fs::path lockFile = set / kDataSetLockFile;
  fs::rename(lockFile, dir.path() / "held.lock");
  for (const fs::path& pipe : {leftover, backupLeftover, marker, lockFile})
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;

  const struct Opening {
    const char* what;
    std::function<void()> run;
  } openings[] = {
      {"the set opened", [&] { Database::open(set.string()); }},
      {"the set settled", [&] { settleCutOffReplace(set.string()); }},
      {"the backup's leftovers cleared",
       [&] { removeUnlockedLeftovers(set.string(), ".Ptl01.Zip-"); }},
      {"the set locked", [&] { DataSetLock::shared(set.string()); }},
      {"the set locked alone", [&] { DataSetLock::exclusive(set.string()); }},
  };
  for (const Opening& o : openings)
    ASSERT_TRUE(endsWithin(o.run)) << o.what << " waited on a pipe";

  DbResult opened;
  EXPECT_FALSE(Database::open(set.string(), &opened));
  // Told as what happened: the restore's record could not be read, nothing of a restore cut off.
  EXPECT_EQ(opened.text.rfind("the record of a restore of the data set in " + set.string() +
                                  " (pastrel.restoring) could not be read safely: ",
                              0),
            0u)
      << opened.text;
  EXPECT_NE(opened.text.find(ptl::test::notOwnWords(marker.string(), false)), std::string::npos)
      << opened.text;
  const DataSetLock again = DataSetLock::shared(set.string());
  EXPECT_EQ(again.outcome(), DataSetLock::Outcome::Failed);
  EXPECT_EQ(again.error(), ptl::test::notOwnWords(lockFile.string(), false));
  for (const fs::path& pipe : {leftover, backupLeftover, marker, lockFile})
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo) << pipe;

  // Once the pipes are gone, the set opens and locks as before.
  for (const fs::path& pipe : {leftover, backupLeftover, marker, lockFile})
    fs::remove(pipe);
  fs::rename(dir.path() / "held.lock", lockFile);
  EXPECT_TRUE(Database::open(set.string(), &opened)) << opened.text;
  EXPECT_TRUE(DataSetLock::shared(set.string()).held());
}

// A restore's record is believed only when it names nothing but the restore's own and only by a
// program that holds the set alone. One written by hand while this program holds the set (the
// store named as the restore's folder, a folder that is not there, a file of another kind, or a
// record of a restore's own shape, which no restore could have left under a hold) is told, naming
// it, by this program opening a list and by another program settling the set (the checker, the
// backup program, a second main program), and everything is left as it is: the store keeps its
// name, the holder's saves still reach it.
TEST_F(StoreGate, ARestoresRecordIsBelievedOnlyWhenAllItNamesIsTheRestoresOwnAndTheSetIsFree) {
  const fs::path marker = set / kReplaceMarker;
  const fs::path staging = set / ".ptl-restore-Ab12Cd";
  fs::create_directories(staging / "files");
  fs::create_directories(staging / "old");
  std::ofstream(set / "weights.csv") << "A1,450\n";
  const struct {
    const char* text;
    CutOffReplace told;
  } records[] = {
      {"S pastrel.db\n", CutOffReplace::Failed},
      {"S .ptl-restore-Zz99Zz\no- pastrel.db\n", CutOffReplace::Failed},
      {"S .ptl-restore-Ab12Cd\n-n weights.csv\n", CutOffReplace::Failed},
      {"S .ptl-restore-Ab12Cd\n-n pastrel.lock\n", CutOffReplace::Failed},
      {"S weights.csv\n", CutOffReplace::Failed},
      {"S .ptl-restore-Ab12Cd\n-n pastrel.db\n-- pastrel.db-wal\n", CutOffReplace::Held},
  };
  struct stat store {};
  ASSERT_EQ(::lstat((set / kStoreFileName).c_str(), &store), 0);
  int lines = 1;
  for (const auto& record : records) {
    SCOPED_TRACE(record.text);
    std::ofstream(marker) << record.text;

    DbResult opened;
    EXPECT_FALSE(Database::open(set.string(), &opened));
    EXPECT_NE(opened.text.find(kReplaceMarker), std::string::npos) << opened.text;
    // Another program settling the set, as each program does as it starts.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      const SettledReplace settled = settleCutOffReplace(set.string());
      ::_exit(static_cast<int>(settled.outcome) * 2 + (settled.markerUnread ? 1 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status),
              static_cast<int>(record.told) * 2 + (record.told == CutOffReplace::Failed ? 1 : 0));
    EXPECT_EQ(settleCutOffReplace(set.string()).outcome, record.told);

    struct stat now {};
    ASSERT_EQ(::lstat((set / kStoreFileName).c_str(), &now), 0) << "the live store is still there";
    EXPECT_EQ(now.st_ino, store.st_ino);
    EXPECT_TRUE(fs::exists(marker)) << "left as it is";
    EXPECT_TRUE(fs::is_directory(staging / "files"));
    EXPECT_TRUE(fs::is_empty(staging / "files"));
    EXPECT_TRUE(fs::exists(set / "weights.csv"));
    ASSERT_TRUE(addLine(db, ("R" + std::to_string(lines)).c_str()));
    ++lines;
    EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", set.string(), "TLINE"}), lines);
    fs::remove(marker);
  }
}

// What the programs clear away as leftovers is only what their writers leave: a plain file of the
// leftover's name, unlocked. A clerk's export whose name merely begins like one stays.
TEST_F(StoreGate, OnlyTheProgramsOwnLeftoversAreTakenAway) {
  const fs::path restoreLeft = set / ".pastrel.restoring-Left01";
  const fs::path backupLeft = set / ".Ptl01.Zip-Left02";
  const fs::path exports[] = {set / ".pastrel.restoring-weights.csv", set / ".Ptl01.Zip-copy.csv",
                              set / ".Ptl01.Zip-Ab12Cd.csv"};
  for (const fs::path& file : {restoreLeft, backupLeft})
    std::ofstream(file) << "S .ptl-restore-aaaaaa\n";
  for (const fs::path& file : exports)
    std::ofstream(file) << "A1,450\n";
  DbResult opened;
  EXPECT_TRUE(Database::open(set.string(), &opened)) << opened.text;
  removeUnlockedLeftovers(set.string(), ".Ptl01.Zip-");
  EXPECT_FALSE(fs::exists(restoreLeft));
  EXPECT_FALSE(fs::exists(backupLeft));
  for (const fs::path& file : exports)
    EXPECT_TRUE(fs::exists(file)) << file;
}

// The store a restore of an older backup program set aside is put back by the next program to find
// the store missing. The gate refuses that name as it refuses the store's own; a file of another
// kind found there all the same (an export saved by another program) never becomes the store,
// while a store set aside still comes back.
TEST(StoreGateNames, OnlyAStoreSetAsideIsPutBackAsTheStore) {
  test::TempDir dir{"ptl-store-gate"};
  const fs::path set = dir.path() / "DATA001";
  fs::create_directories(set);
  const fs::path kept = set / kOlderKeptStore;
  for (const char* name : {"pastrel.db.before-restore", "pastrel.db.before-restore-wal"}) {
    const std::optional<GateRefusal> refused = gateRefusal((set / name).string());
    ASSERT_TRUE(refused) << name;
    EXPECT_EQ(refused->kind, GateRefusal::Kind::StoreFile);
    EXPECT_TRUE(ReplacingFile((set / name).string()).create().refusal) << name;
  }

  std::ofstream(kept) << "Code,Mass\nA1,450\n";
  EXPECT_EQ(settleCutOffReplace(set.string()).outcome, CutOffReplace::None);
  EXPECT_FALSE(fs::exists(set / kStoreFileName));
  EXPECT_TRUE(fs::exists(kept));

  fs::remove(kept);
  {
    DbResult made;
    auto db = Database::open(set.string(), &made);
    ASSERT_TRUE(db) << made.text;
    ASSERT_TRUE(addLine(db, "K1"));
  }
  fs::rename(set / kStoreFileName, kept);
  EXPECT_EQ(settleCutOffReplace(set.string()).outcome, CutOffReplace::Undone);
  EXPECT_TRUE(fs::exists(set / kStoreFileName));
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", set.string(), "TLINE"}), 1);
}

} // namespace
