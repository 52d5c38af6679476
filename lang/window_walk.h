#pragma once
// Opens every translated window of the system once, offscreen, and keeps what the translator
// sees of it: its controls in the translator's numbering with their design texts. The program is
// started as a user starts it (settings, shipped language file and type files, log-in, frame,
// data set), then every procedure the program knows by name is called with no request and with
// the insert request, and each window is closed as soon as it shows.
//
// The capture tool writes the language file's sources from what it finds; the language test
// walks in Afrikaans and checks that no window lacks its texts.

#include "platform/base/types.h"
#include "platform/framework/scripted_user_port.h"
#include "ui/translator_definition.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ptl {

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
};

class WindowWalk {
public:
  explicit WindowWalk(WalkSettings settings);
  ~WindowWalk();
  WindowWalk(const WindowWalk&) = delete;
  WindowWalk& operator=(const WindowWalk&) = delete;

  void run();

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
  void call(const std::string& procedure, BYTE request);

  WalkSettings m_settings;
  std::vector<WalkedWindow> m_windows;
  std::vector<std::string> m_problems;
  std::string m_current;
};

} // namespace ptl
