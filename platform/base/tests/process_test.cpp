#include "platform/base/process.h"
#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <chrono>
#include <thread>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "process_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = fs::canonical(pattern);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A shell script that prints `text`, made executable (or not).
  fs::path makeScript(const fs::path& dir, const std::string& name, const std::string& text,
                      bool executable = true) const {
    fs::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\necho " << text << "\n";
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
    return path;
  }

  static std::string readFifo(const fs::path& fifo) {
    std::ifstream in(fifo); // blocks until the writer has opened it
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_dir;
};

RunOptions captured(const std::string& workingDir = "", const std::string& programDir = "") {
  return RunOptions{workingDir, programDir, true};
}

TEST_F(ProcessTest, ReportsHowTheProgramEnded) {
  struct Case {
    const char* script;
    int exitCode;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    const auto result = runAndWait("/bin/sh", {"-c", c.script});
    EXPECT_TRUE(result.started) << c.script << ": " << result.error;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
  }
}

TEST_F(ProcessTest, ReportsAProgramThatCannotStart) {
  const auto notExecutable = makeScript(m_dir, "plain", "x", false);
  struct Case {
    std::string program;
    std::string workingDir;
  };
  const Case cases[] = {
      {"no-such-program-anywhere", ""},
      {(m_dir / "missing").string(), ""},
      {notExecutable.string(), ""},
      {m_dir.string(), ""},
      {"/bin/sh", (m_dir / "no-such-dir").string()},
      {"", ""},
  };
  for (const auto& c : cases) {
    for (const auto& result : {runAndWait(c.program, {"-c", "exit 0"}, c.workingDir),
                               startDetached(c.program, {"-c", "exit 0"}, c.workingDir)}) {
      EXPECT_FALSE(result.started) << c.program;
      EXPECT_FALSE(result.error.empty()) << c.program;
    }
  }
  EXPECT_EQ(findProgram("no-such-program-anywhere"), "");
  EXPECT_EQ(findProgram(notExecutable.string()), "");
}

// Why a program did not start is told in the user's language, the system's words included.
TEST_F(ProcessTest, TellsWhyAProgramCannotStartInTheUsersLanguage) {
  const std::string missing = (m_dir / "missing").string();
  struct Case {
    int language;
    std::string told;
  } cases[] = {{ptl::kEnglish, "cannot start " + missing + ": No such file or directory"},
               {ptl::kAfrikaans, "kan nie " + missing + " begin nie: die lêer of gids bestaan nie"}};
  for (const Case& c : cases) {
    ptl::tellUserLanguage(c.language);
    EXPECT_EQ(startDetached(missing, {}, "").error, c.told);
    EXPECT_EQ(runAndWait(missing, {}, "").error, c.told);
  }
  ptl::tellUserLanguage(ptl::kEnglish);
}

TEST_F(ProcessTest, LooksInTheProgramDirectoryBeforePath) {
  const auto ownDir = m_dir / "own";
  const auto pathDir = m_dir / "path";
  makeScript(ownDir, "tool", "own");
  makeScript(pathDir, "tool", "path");
  makeScript(pathDir, "other", "other");

  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (pathDir.string() + ":" + savedPath).c_str(), 1);

  EXPECT_EQ(findProgram("tool", ownDir.string()), (ownDir / "tool").string());
  EXPECT_EQ(findProgram("tool"), (pathDir / "tool").string());
  EXPECT_EQ(findProgram("other", ownDir.string()), (pathDir / "other").string());
  EXPECT_EQ(runAndWait("tool", {}, captured("", ownDir.string())).output, "own\n");
  EXPECT_EQ(runAndWait("tool", {}, captured()).output, "path\n");
  EXPECT_EQ(runAndWait("other", {}, captured("", ownDir.string())).output, "other\n");

  if (oldPath)
    ::setenv("PATH", savedPath.c_str(), 1);
  else
    ::unsetenv("PATH");
}

TEST_F(ProcessTest, FindsAProgramBesideTheRunningOneFromAnyFolder) {
  // This test program stands for a companion program lying beside the running one.
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string name = self.filename().string();
  const fs::path before = fs::current_path();
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  fs::current_path(m_dir);
  ::setenv("PATH", (m_dir / "empty").string().c_str(), 1);

  EXPECT_EQ(ownProgramFolder(), self.parent_path().string());
  EXPECT_EQ(fs::canonical(findProgram(name)), self);
  // The program directory, when it holds one, still comes first.
  makeScript(m_dir / "own", name, "own");
  EXPECT_EQ(findProgram(name, (m_dir / "own").string()), (m_dir / "own" / name).string());

  fs::current_path(before);
  if (oldPath)
    ::setenv("PATH", savedPath.c_str(), 1);
  else
    ::unsetenv("PATH");
}

TEST_F(ProcessTest, PassesArgumentsVerbatim) {
  const std::vector<std::string> args = {"two words", "\"quoted\"", "it's", "$HOME",
                                         "*",         "",           ";|&"};
  std::vector<std::string> shellArgs = {"-c", "printf '[%s]\\n' \"$@\"", "sh"};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());

  const auto result = runAndWait("/bin/sh", shellArgs, captured());
  ASSERT_TRUE(result.started) << result.error;
  std::string expected;
  for (const auto& arg : args)
    expected += "[" + arg + "]\n";
  EXPECT_EQ(result.output, expected);
}

TEST_F(ProcessTest, RunsInTheWorkingDirectoryWithoutMovingUs) {
  const auto work = m_dir / "work dir";
  fs::create_directories(work);
  const auto before = fs::current_path();

  const auto result = runAndWait("/bin/sh", {"-c", "pwd -P"}, captured(work.string()));
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.output, work.string() + "\n");
  EXPECT_EQ(fs::current_path(), before);

  // Without a working directory the child runs where we are.
  EXPECT_EQ(runAndWait("/bin/sh", {"-c", "pwd -P"}, captured()).output,
            fs::canonical(before).string() + "\n");
}

TEST_F(ProcessTest, CapturesOutputAndErrorsWhenAsked) {
  const auto result =
      runAndWait("/bin/sh", {"-c", "echo out; echo err >&2; read x; exit 2"}, captured());
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.output, "out\nerr\n");
  EXPECT_EQ(runAndWait("/bin/sh", {"-c", "echo out"}).output, "");
}

TEST_F(ProcessTest, DetachedProgramRunsWithItsArgumentsAndLeavesNoZombie) {
  const auto fifo = m_dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto work = m_dir / "work";
  fs::create_directories(work);

  const auto result = startDetached(
      "/bin/sh", {"-c", "printf '%s|%s' \"$(pwd -P)\" \"$1\" > \"$0\"", fifo.string(), "$HOME x"},
      work.string());
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(readFifo(fifo), work.string() + "|$HOME x");

  // The process in between has been reaped and the program itself is not our child.
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// The processes whose parent is this one, as "pid state" texts (state Z: a zombie).
std::vector<std::string> childrenOfThisProcess() {
  std::vector<std::string> children;
  const std::string me = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line))
      continue;
    // "pid (name) state ppid ...": the name may hold spaces, so read after its last ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == me)
      children.push_back(entry.path().filename().string() + " " + state);
  }
  return children;
}

// A program started without waiting is reaped when it ends, also when the orphans of its start
// come back to us: a program that is the first process of its container, or a desktop session's
// sub-reaper, inherits the started program when the process in between exits.
TEST_F(ProcessTest, ADetachedProgramThatEndsLeavesNoZombieWhenOrphansComeBackToUs) {
  const pid_t scenario = ::fork();
  ASSERT_GE(scenario, 0);
  if (scenario == 0) {
    // In a process of its own, so that this test process stays as it was.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
      ::_exit(2);
    for (const char* script : {"exit 0", "exit 3"})
      if (!startDetached("/bin/sh", {"-c", script}).started)
        ::_exit(3);
    // Wait until both have ended and nothing of them is left; a zombie never goes away.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!childrenOfThisProcess().empty()) {
      if (std::chrono::steady_clock::now() > deadline)
        ::_exit(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(scenario, &status, 0), scenario);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a zombie was left; 2: no sub-reaper; 3: no start";
}

} // namespace
} // namespace ptl
