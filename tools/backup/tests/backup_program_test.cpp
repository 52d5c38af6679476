// The backup program itself, as the main program starts it in a data set's folder, on a display
// of its own (Xvfb): closing its window ends it, whichever way the window goes.

#include "data/library_start_stop.h"
#include "platform/base/ini_file.h"
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ptl;
namespace fs = std::filesystem;
using std::chrono::steady_clock;

namespace {

constexpr const char* kFrameTitle = "Orvanta Backup / Restore";

// A program started here, ended by force if the test leaves it running.
class Child {
public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts `args` in `folder` with `environment`; `passFd`, when given, is its file 3.
  bool start(const std::vector<std::string>& args, const std::string& folder,
             const std::vector<std::string>& environment, int passFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment)
      envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
      posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (passFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, passFd < 0 ? 3 : 4);
    const int rc =
        posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
      m_pid = -1;
    return rc == 0;
  }

  // The exit status once the program has ended within `wait`; nothing while it still runs.
  std::optional<int> endedWithin(std::chrono::milliseconds wait) {
    const auto until = steady_clock::now() + wait;
    for (;;) {
      int status = 0;
      if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return status;
      }
      if (steady_clock::now() > until)
        return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Asks the program to end, and ends it by force when it has not within a few seconds.
  void stop() {
    if (m_pid <= 0)
      return;
    kill(m_pid, SIGTERM);
    if (endedWithin(std::chrono::seconds(5)))
      return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
};

// A display of its own: an Xvfb server on the first free display number, and a connection to it.
class Display {
public:
  ~Display() {
    if (m_connection)
      xcb_disconnect(m_connection);
  }

  // Why there is no display (nothing when there is one).
  std::optional<std::string> start() {
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty())
      return "Xvfb is not installed";
    int fds[2];
    if (pipe(fds) != 0)
      return "no pipe";
    const bool started =
        m_server.start({xvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                       "", environment(), fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (started && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (number.empty())
      return "Xvfb did not start";
    m_name = ":" + number;
    m_connection = xcb_connect(m_name.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
      return "cannot connect to Xvfb on " + m_name;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    return std::nullopt;
  }

  const std::string& name() const { return m_name; }

  // The top-level window of that title, once it shows within `wait`; 0 when none does.
  xcb_window_t windowTitled(const std::string& title, std::chrono::seconds wait) {
    const auto until = steady_clock::now() + wait;
    while (steady_clock::now() < until) {
      for (xcb_window_t w : topLevels())
        if (titleOf(w) == title)
          return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  // Destroys the window, as a script's "close window" does.
  void destroy(xcb_window_t w) {
    xcb_destroy_window(m_connection, w);
    xcb_flush(m_connection);
  }

  // Asks the window's program to close it, as a desktop's close button does.
  void askToClose(xcb_window_t w) {
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(m_connection);
  }

  // The environment of a program shown on this display, on the window system.
  std::vector<std::string> environment() const {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
        out.emplace_back(*e);
    if (!m_name.empty()) {
      out.push_back("DISPLAY=" + m_name);
      out.push_back("QT_QPA_PLATFORM=xcb");
    }
    return out;
  }

private:
  std::vector<xcb_window_t> topLevels() {
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
      return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    out.assign(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    return out;
  }

  std::string titleOf(xcb_window_t w) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    if (!reply)
      return {};
    std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    free(reply);
    return title;
  }

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
  }

  Child m_server;
  std::string m_name;
  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
};

// A program folder and a data set whose settings name each other, as the main program leaves
// them, and the data set's store.
class BackupProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    fs::create_directories(prog());
    fs::create_directories(data());
    std::ofstream(prog() / "Orvan.ini") << "[USER]\nDatadrive=" << data().string() << "\n";
    std::ofstream(data() / "Orvan.ini") << "[SPECS]\nPath=" << prog().string() << "\n";
    ASSERT_TRUE(Database::open(data().string()));
  }
  fs::path prog() const { return dir.path() / "prog"; }
  fs::path data() const { return dir.path() / "data"; }

  test::TempDir dir{"ptl-backprog"};
};

TEST_F(BackupProgramTest, ClosingItsWindowEndsTheProgram) {
  struct Case {
    const char* how;
    bool destroyed; // else asked to close
  };
  for (Case c : {Case{"asked to close, as by a desktop's close button", false},
                 Case{"destroyed by another program, as by a script", true}}) {
    SCOPED_TRACE(c.how);
    Display display;
    if (std::optional<std::string> none = display.start())
      GTEST_SKIP() << "no display for the backup program: " << *none;
    fs::remove(data() / "PTLBACK.INI");
    Child program;
    ASSERT_TRUE(program.start({PTLBACK_PROGRAM}, data().string(), display.environment()));
    const xcb_window_t frame = display.windowTitled(kFrameTitle, std::chrono::seconds(60));
    ASSERT_NE(frame, 0u) << "the backup program's window did not show";

    if (c.destroyed)
      display.destroy(frame);
    else
      display.askToClose(frame);
    const std::optional<int> status = program.endedWithin(std::chrono::seconds(5));
    ASSERT_TRUE(status) << "the backup program runs on after its window has gone";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    // It ended through the frame's own closing, which keeps the window's place.
    EXPECT_NE(IniFile((data() / "PTLBACK.INI").string()).get("Main", "Width"), "");
  }
}

} // namespace
