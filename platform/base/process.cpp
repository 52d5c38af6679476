#include "platform/base/process.h"

#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ptl {
namespace {

namespace fs = std::filesystem;

// The system's words for an error, in the user's language for those a start meets. The system
// speaks English only, in words that may differ between systems: in English its own words stand;
// in Afrikaans the message texts give those a start meets, looked up by the usual English.
std::string errorText(int error) {
  static constexpr struct {
    int error;
    const char* english;
  } kStartErrors[] = {
      {ENOENT, messageEnglish("No such file or directory")},
      {EACCES, messageEnglish("Permission denied")},
      {EPERM, messageEnglish("Operation not permitted")},
      {ENOEXEC, messageEnglish("Exec format error")},
      {ENOTDIR, messageEnglish("Not a directory")},
      {ENOMEM, messageEnglish("Cannot allocate memory")},
      {EAGAIN, messageEnglish("Resource temporarily unavailable")},
  };
  const char* english = nullptr;
  for (const auto& known : kStartErrors)
    if (known.error == error)
      english = known.english;
  if (english && userReadsAfrikaans())
    return userText(english); // the texts: messageEnglish
  return std::generic_category().message(error);
}

std::string cannotStart(const std::string& path, int error) {
  return userText("cannot start %1: %2", {path, errorText(error)});
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string absolutePath(const std::string& path) {
  std::error_code ec;
  auto absolute = fs::absolute(path, ec);
  return ec ? path : absolute.string();
}

std::string searchPath() {
  if (const char* path = std::getenv("PATH"))
    return path;
  // No PATH at all: the system's standard one, as the shell would use.
  const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  std::string path(size, '\0');
  if (size > 0)
    ::confstr(_CS_PATH, path.data(), size);
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  return path;
}

// The program to execute, or the reason there is none.
struct Target {
  std::string path;
  std::string error;
};

Target resolve(const std::string& program, const RunOptions& options) {
  if (program.empty())
    return {{}, userText("no program given")};
  if (!options.workingDir.empty() && !fs::is_directory(options.workingDir))
    return {{}, userText("working directory not found: %1", {options.workingDir})};
  // A path is not looked up; whether it exists and may be executed the start itself reports.
  if (program.find('/') != std::string::npos)
    return {absolutePath(program), {}};
  auto path = findProgram(program, options.programDir);
  if (path.empty())
    return {{}, userText("program not found: %1", {program})};
  return {path, {}};
}

// A run that never started, and why.
RunResult notRun(std::string error) {
  RunResult result;
  result.error = std::move(error);
  return result;
}

// argv for exec: the program name as given, then the arguments; the strings must outlive it.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int exitCodeOf(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

bool waitFor(pid_t pid, int& status) {
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid)
      return true;
    if (errno != EINTR)
      return false;
  }
}

void readAll(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    into.append(buffer, std::size_t(n));
  }
}

// Owns what posix_spawn needs so every exit path releases it.
class SpawnSetup {
public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&m_actions);
    ::posix_spawnattr_init(&m_attr);
    // The child starts clean: no blocked signals, and no ignored ones (an ignored SIGPIPE, say,
    // would otherwise survive the exec and change how the child behaves).
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&m_attr, &none);
    ::posix_spawnattr_setsigdefault(&m_attr, &all);
    ::posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&m_actions);
    ::posix_spawnattr_destroy(&m_attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &m_actions; }
  const posix_spawnattr_t* attr() const { return &m_attr; }

private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attr;
};

class Fd {
public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  void reset(int fd = -1) {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = fd;
  }

private:
  int m_fd = -1;
};

bool makePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  // Close-on-exec so programs started meanwhile by other threads do not hold the pipe open.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return true;
}

// What the detached grandchild reports back when it cannot get as far as the exec.
struct StartFailure {
  int stage; // kStage...
  int error;
};
constexpr int kStageFork = 1;
constexpr int kStageDirectory = 2;
constexpr int kStageExec = 3;

[[noreturn]] void failChild(int reportFd, int stage, int error) {
  const StartFailure failure{stage, error};
  // Nothing more can be done in a child if the report does not get through.
  [[maybe_unused]] auto written = ::write(reportFd, &failure, sizeof failure);
  ::_exit(127);
}

// When the process in between has exited, its orphan goes to the nearest sub-reaper or to the
// first process of the system or container. That is us when we are either (a program started as
// a container's first process, or a desktop session's reaper): then we must collect the program
// when it ends, or it stays a zombie until we exit. A thread of its own waits for it.
void reapIfOurs(pid_t program) {
  int status = 0;
  const pid_t r = ::waitpid(program, &status, WNOHANG);
  if (r != 0)
    return; // not ours (ECHILD), or it has already ended and is collected now
  std::thread([program] {
    int ended = 0;
    waitFor(program, ended);
  }).detach();
}

} // namespace

std::string ownProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

std::string findProgram(const std::string& name, const std::string& programDir) {
  if (name.empty())
    return {};
  if (name.find('/') != std::string::npos) {
    auto path = absolutePath(name);
    return isExecutableFile(path) ? path : std::string();
  }
  for (const std::string& dir : {programDir, ownProgramFolder()}) {
    if (dir.empty())
      continue;
    auto candidate = absolutePath((fs::path(dir) / name).string());
    if (isExecutableFile(candidate))
      return candidate;
  }
  const auto path = searchPath();
  std::string_view rest = path;
  for (;;) {
    const auto colon = rest.find(':');
    const auto dir = rest.substr(0, colon);
    // An empty PATH entry stands for the current directory.
    auto candidate = absolutePath((fs::path(dir.empty() ? "." : std::string(dir)) / name).string());
    if (isExecutableFile(candidate))
      return candidate;
    if (colon == std::string_view::npos)
      break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

RunResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  const auto target = resolve(program, options);
  if (!target.error.empty())
    return notRun(target.error);

  SpawnSetup setup;
  RunResult result;
  Fd readEnd;
  Fd writeEnd;
  // The directory change happens in the child only; ours stays where it is.
  if (!options.workingDir.empty())
    ::posix_spawn_file_actions_addchdir_np(setup.actions(), options.workingDir.c_str());
  if (options.captureOutput) {
    if (!makePipe(readEnd, writeEnd)) {
      result.error = "cannot capture output: " + errorText(errno);
      return result;
    }
    // Nobody answers a captured program's questions: it reads end of input instead of hanging.
    ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(setup.actions(), writeEnd.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(setup.actions(), writeEnd.get(), STDERR_FILENO);
  }
  // Our own files (databases, sockets) are none of the child's business.
  ::posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);

  auto argv = argumentVector(program, args);
  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, target.path.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (rc != 0) {
    result.error = cannotStart(target.path, rc);
    return result;
  }
  result.started = true;
  if (options.captureOutput) {
    writeEnd.reset();
    readAll(readEnd.get(), result.output);
  }
  int status = 0;
  if (!waitFor(pid, status)) {
    result.exitCode = -1;
    result.error = "cannot wait for " + target.path + ": " + errorText(errno);
    return result;
  }
  result.exitCode = exitCodeOf(status);
  return result;
}

RunResult startDetached(const std::string& program, const std::vector<std::string>& args,
                        const RunOptions& options) {
  const auto target = resolve(program, options);
  if (!target.error.empty())
    return notRun(target.error);

  // Everything the children use is prepared now: between fork and exec only async-signal-safe
  // calls are allowed.
  auto argv = argumentVector(program, args);
  const char* path = target.path.c_str();
  const char* directory = options.workingDir.empty() ? nullptr : options.workingDir.c_str();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigset_t none;
  sigemptyset(&none);

  RunResult result;
  Fd readEnd;
  Fd writeEnd;
  // The process in between tells us the program's process id through a pipe of its own.
  Fd pidRead;
  Fd pidWrite;
  if (!makePipe(readEnd, writeEnd) || !makePipe(pidRead, pidWrite)) {
    result.error = cannotStart(target.path, errno);
    return result;
  }

  // Fork twice: the middle process exits at once and is reaped here, so the program becomes a
  // child of init and no zombie is left when it ends.
  const pid_t middle = ::fork();
  if (middle < 0) {
    result.error = cannotStart(target.path, errno);
    return result;
  }
  if (middle == 0) {
    const int report = writeEnd.get();
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
      failChild(report, kStageFork, errno);
    if (grandchild > 0) {
      [[maybe_unused]] auto written = ::write(pidWrite.get(), &grandchild, sizeof grandchild);
      ::_exit(0);
    }
    ::setsid();
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
      ::sigaction(sig, &defaultAction, nullptr);
    if (directory && ::chdir(directory) != 0)
      failChild(report, kStageDirectory, errno);
    // Our other files close at exec; the report pipe too, which tells the parent exec succeeded.
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(path, argv.data());
    failChild(report, kStageExec, errno);
  }

  writeEnd.reset();
  pidWrite.reset();
  int status = 0;
  waitFor(middle, status);
  std::string programPid;
  readAll(pidRead.get(), programPid);
  if (programPid.size() == sizeof(pid_t)) {
    pid_t program = 0;
    programPid.copy(reinterpret_cast<char*>(&program), sizeof program);
    reapIfOurs(program);
  }
  std::string report;
  readAll(readEnd.get(), report);
  if (report.size() < sizeof(StartFailure)) {
    result.started = true;
    return result;
  }
  StartFailure failure{};
  report.copy(reinterpret_cast<char*>(&failure), sizeof failure);
  if (failure.stage == kStageDirectory)
    result.error =
        userText("cannot change to %1: %2", {options.workingDir, errorText(failure.error)});
  else
    result.error = cannotStart(target.path, failure.error);
  return result;
}

RunResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir, const std::string& programDir) {
  return runAndWait(program, args, RunOptions{workingDir, programDir, false});
}

RunResult startDetached(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workingDir, const std::string& programDir) {
  return startDetached(program, args, RunOptions{workingDir, programDir, false});
}

int runCommand(const std::vector<std::string>& command, const std::string& workingDir) {
  if (command.empty())
    return -1;
  RunResult r = runAndWait(
      command.front(), std::vector<std::string>(command.begin() + 1, command.end()), workingDir);
  return r.started ? r.exitCode : -1;
}

} // namespace ptl
