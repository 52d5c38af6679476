#include "platform/base/data_set_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

using Outcome = DataSetLock::Outcome;

class DataSetLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "data_set_lock_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string folder() const { return m_dir.string(); }

  // What another program gets when it asks for the lock now: the child opens the lock file on
  // its own, as a second program would.
  Outcome inAnotherProcess(bool alone) const {
    const pid_t child = ::fork();
    if (child == 0) {
      DataSetLock other = alone ? DataSetLock::exclusive(folder()) : DataSetLock::shared(folder());
      ::_exit(static_cast<int>(other.outcome()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<Outcome>(WEXITSTATUS(status));
  }

  fs::path m_dir;
};

TEST_F(DataSetLockTest, ProgramsShareASetAndARestoreNeedsItAlone) {
  {
    DataSetLock clerk1 = DataSetLock::shared(folder());
    ASSERT_TRUE(clerk1.held());
    EXPECT_EQ(inAnotherProcess(false), Outcome::Held) << "a second clerk opens the set as well";
    EXPECT_EQ(inAnotherProcess(true), Outcome::InUse) << "a restore is refused while it is open";
    // Two opens in one process are two holders too.
    EXPECT_EQ(DataSetLock::exclusive(folder()).outcome(), Outcome::InUse);
    DataSetLock clerk2 = DataSetLock::shared(folder());
    EXPECT_TRUE(clerk2.held());
  }
  // Everyone has closed the set.
  {
    DataSetLock restore = DataSetLock::exclusive(folder());
    ASSERT_TRUE(restore.held());
    EXPECT_EQ(inAnotherProcess(false), Outcome::InUse) << "nobody opens a set being restored";
    EXPECT_EQ(DataSetLock::shared(folder()).outcome(), Outcome::InUse);
  }
  EXPECT_EQ(inAnotherProcess(false), Outcome::Held);
}

TEST_F(DataSetLockTest, AProgramHoldsItsSetAloneOnlyWhileNoOtherHasItOpen) {
  DataSetLock mine = DataSetLock::shared(folder());
  ASSERT_TRUE(mine.held());
  {
    DataSetLock clerk = DataSetLock::shared(folder());
    EXPECT_EQ(mine.holdAlone(), Outcome::InUse);
    // Refused, the set stays open here: shared, never ours alone and never let go.
    EXPECT_EQ(inAnotherProcess(true), Outcome::InUse);
    EXPECT_EQ(inAnotherProcess(false), Outcome::Held);
  }
  ASSERT_EQ(mine.holdAlone(), Outcome::Held);
  EXPECT_EQ(inAnotherProcess(false), Outcome::InUse) << "nobody opens the set meanwhile";
  mine.shareAgain();
  EXPECT_TRUE(mine.held());
  EXPECT_EQ(inAnotherProcess(false), Outcome::Held);
  EXPECT_EQ(inAnotherProcess(true), Outcome::InUse);
  // A lock not held holds nothing alone.
  DataSetLock none;
  EXPECT_EQ(none.holdAlone(), Outcome::None);
}

// Taking the set alone while other programs come and go never lets go of it: a try refused
// leaves the shared lock as it was, with no moment in which another program could take the set
// alone, and a program that got it alone never finds a clerk beside it.
TEST_F(DataSetLockTest, TakingTheSetAloneNeverLetsGoOfIt) {
  DataSetLock mine = DataSetLock::shared(folder());
  ASSERT_TRUE(mine.held());
  std::atomic<bool> stop{false};
  std::atomic<int> takenFromUs{0};
  // A clerk who opens and closes the set over and over, and a restore that tries all the while.
  std::thread clerk([&] {
    while (!stop)
      DataSetLock::shared(folder());
  });
  std::thread restore([&] {
    while (!stop)
      if (DataSetLock::exclusive(folder()).held())
        ++takenFromUs;
  });
  int alone = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until && mine.held() && takenFromUs == 0) {
    if (mine.holdAlone() == Outcome::Held) {
      ++alone;
      mine.shareAgain();
    }
  }
  stop = true;
  clerk.join();
  restore.join();
  EXPECT_TRUE(mine.held());
  EXPECT_EQ(takenFromUs, 0);
  EXPECT_GT(alone, 0) << "the set was taken alone between the clerk's visits";
}

TEST_F(DataSetLockTest, MovingOrReleasingTheLockLetsGoOfTheOldSet) {
  const fs::path other = m_dir / "other";
  fs::create_directories(other);
  DataSetLock open = DataSetLock::shared(folder());
  ASSERT_TRUE(open.held());
  DataSetLock moved = std::move(open);
  EXPECT_FALSE(open.held());
  EXPECT_EQ(inAnotherProcess(true), Outcome::InUse) << "the moved lock still holds the set";
  // Choosing another set: the new lock takes the place of the old one.
  moved = DataSetLock::shared(other.string());
  ASSERT_TRUE(moved.held());
  EXPECT_EQ(inAnotherProcess(true), Outcome::Held);
  moved.release();
  EXPECT_TRUE(DataSetLock::exclusive(other.string()).held());
}

// Another program that has the set chosen, idle: a process of its own holding its shared lock
// until the test lets it go.
class OtherProgram {
public:
  explicit OtherProgram(const std::string& folder) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
      return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      DataSetLock lock = DataSetLock::shared(folder);
      char c = lock.held() ? 1 : 0;
      if (::write(ready[1], &c, 1) == 1)
        while (::read(go[0], &c, 1) < 0) {
        }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    m_go = go[1];
    char c = 0;
    m_held = ::read(ready[0], &c, 1) == 1 && c == 1;
    ::close(ready[0]);
  }
  ~OtherProgram() {
    if (m_go >= 0)
      ::close(m_go);
    if (m_pid > 0)
      ::waitpid(m_pid, nullptr, 0);
  }
  bool held() const { return m_held; }

private:
  pid_t m_pid = -1;
  int m_go = -1;
  bool m_held = false;
};

// The set's folder holds it too: a lock file renamed, removed or replaced while a program has the
// set chosen lets neither a restore nor a year end take it alone.
TEST_F(DataSetLockTest, ASetChosenElsewhereIsNeverTakenAloneWhateverBecameOfItsLockFile) {
  const fs::path lockFile = m_dir / kDataSetLockFile;
  struct Case {
    const char* what;
    std::function<void()> toLockFile;
  };
  const Case cases[] = {
      {"renamed away", [&] { fs::rename(lockFile, m_dir / "old.lock"); }},
      {"removed", [&] { fs::remove(lockFile); }},
      {"replaced by another file",
       [&] {
         std::ofstream(m_dir / "notes.txt") << "notes";
         fs::rename(m_dir / "notes.txt", lockFile);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      OtherProgram clerk(folder());
      ASSERT_TRUE(clerk.held());
      c.toLockFile();
      EXPECT_EQ(DataSetLock::exclusive(folder()).outcome(), Outcome::InUse) << "a restore";
      EXPECT_EQ(inAnotherProcess(true), Outcome::InUse);
      // This program chose the set after the change, and its year end asks for it alone.
      DataSetLock mine = DataSetLock::shared(folder());
      ASSERT_TRUE(mine.held());
      EXPECT_EQ(mine.holdAlone(), Outcome::InUse);
      EXPECT_TRUE(mine.held()) << "refused, the set stays open here";
      EXPECT_EQ(inAnotherProcess(false), Outcome::Held) << "and shared, as it was";
    }
    // The other program has gone: the set is free.
    EXPECT_TRUE(DataSetLock::exclusive(folder()).held());
    DataSetLock mine = DataSetLock::shared(folder());
    EXPECT_EQ(mine.holdAlone(), Outcome::Held);
    fs::remove(m_dir / "old.lock");
  }
}

TEST_F(DataSetLockTest, ALockFileThatCannotBeMadeIsAFailureNotInUse) {
  const DataSetLock missing = DataSetLock::exclusive((m_dir / "no such folder").string());
  EXPECT_EQ(missing.outcome(), Outcome::Failed);
  EXPECT_FALSE(missing.error().empty());
  // A link in place of the lock file is never followed.
  fs::create_symlink(m_dir / "elsewhere", m_dir / kDataSetLockFile);
  const DataSetLock linked = DataSetLock::shared(folder());
  EXPECT_EQ(linked.outcome(), Outcome::Failed);
  EXPECT_NE(linked.error().find(kDataSetLockFile), std::string::npos) << linked.error();
  EXPECT_EQ(DataSetLock::exclusive(folder()).outcome(), Outcome::Failed);
  EXPECT_FALSE(fs::exists(m_dir / "elsewhere"));
}

} // namespace
} // namespace ptl
