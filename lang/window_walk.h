#pragma once
// Opens every translated window of the system once, offscreen, and keeps what the translator
// sees of it: its controls in the translator's numbering with their design texts. The program is
// started as a user starts it (settings, shipped language file and type files, log-in, frame,
// data set), then every procedure the program knows by name is called with no request and with
// the insert request, and the windows that open only part-way through another window's work are
// opened as their callers open them. Each window, the first time it shows, opens what its list's
// Insert and Change open and what each of its buttons opens, and is then closed. A report is
// captured as its texts are translated, and its preview is opened after its run, as it would be
// over records. Then the log-in's dialogs open as the program's prompter opens them, and last the
// backup program's windows open as the backup program opens them, and the integrity checker's. A
// window of ours that opens without being translated is a problem.
//
// The capture tool writes the language file's sources from what it finds; the language test
// walks in Afrikaans and checks that no window lacks its texts.

#include "platform/base/types.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/services.h"
#include "platform/records/server_store.h"
#include "ui/translator_definition.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTimer;
class QWidget;

namespace ptl {

class AccessControl;
class MainFrame;
class Program;
class WalkPrompter;

struct WalkedWindow {
  std::string application;
  std::string procedure;
  std::string structure;
  bool single = false; // a single text, not a window: `text` is its design text
  std::string text;
  ControlList controls;           // the design texts, captured before translation
  std::vector<std::string> names; // each control's object name
  std::string openedBy;           // "FEEDING, request 1"
};

struct WalkSettings {
  // An empty folder that becomes the program directory (and the program file's folder).
  std::filesystem::path programDir;
  // The language the user has chosen (the settings file's "No").
  SHORT language = 1;
  // The sources the program installs when it starts; empty: none.
  std::string shippedData;
  // Called once a window shows, before it is closed.
  std::function<void(QWidget* window, const WalkedWindow& what)> shown;
  // The data set is kept on this server rather than in a store file in its folder.
  std::optional<ServerStore> server;
};

class WindowWalk {
public:
  explicit WindowWalk(WalkSettings settings);
  ~WindowWalk();
  WindowWalk(const WindowWalk&) = delete;
  WindowWalk& operator=(const WindowWalk&) = delete;

  // Starts, walks every window and finishes.
  void run();
  // The program started and logged in, the frame open and a data set chosen; false when that
  // failed (see problems()).
  bool start();
  // Calls every procedure the program knows by name, and the windows only others open.
  void walkAll();
  // The log-in and the first supervisor's set-up, as the program's prompter opens them.
  void walkLogIn();
  // Calls one procedure in a session of its own with a request.
  void call(const std::string& procedure, BYTE request);
  // Closes the frame and shuts the program down.
  void finish();
  MainFrame* frame() const { return m_frame.get(); }
  // The program services the walk hands to the program and to its sessions.
  Services& services() { return m_services; }

  // What the walk does now, as the user would ("FEEDING, request 1 > Feeding ?Insert"). Each
  // step of the walk is one action of the user's, as a key or a click would be.
  const std::string& current() const { return m_current; }

  // Each structure once, in the order first opened; the frame first.
  const std::vector<WalkedWindow>& windows() const { return m_windows; }
  // What did not go as it should: a window that would not close, a structure whose controls
  // differ between two openings.
  const std::vector<std::string>& problems() const { return m_problems; }
  // The messages of the translator (missing texts and the like) and of the windows.
  ScriptedUserPort translatorPort;
  ScriptedUserPort port;

private:
  void record(WalkedWindow w);
  // Opens what the window opens: a list's Insert and Change, and each of its buttons in turn,
  // once for each structure.
  void explore(QWidget* window, const WalkedWindow& what);
  // The backup program's frame and the windows it opens, on the walk's data set.
  void walkBackupProgram(const std::string& dataDir);
  // The integrity checker's window, as it shows when all is well and when it found something.
  void walkChecker();
  // The walk takes its next step, `what`: a new action of the user's.
  void step(std::string what);

  WalkSettings m_settings;
  std::unique_ptr<AccessControl> m_access;
  std::unique_ptr<WalkPrompter> m_prompter;
  // The walk's program services, handed to the program and to every session the walk starts.
  Services m_services;
  std::unique_ptr<Program> m_program;
  std::unique_ptr<MainFrame> m_frame;
  std::unique_ptr<QTimer> m_watchdog;
  // Puts the reports' translation back as the walk found it.
  std::function<void()> m_restoreReports;
  QPointer<QWidget> m_stuck;
  int m_ticks = 0;
  bool m_finished = false;
  std::vector<WalkedWindow> m_windows;
  std::vector<std::string> m_problems;
  std::string m_current;
  std::set<std::string> m_explored;
  int m_depth = 0;
};

} // namespace ptl
