#pragma once
// The main program's start-up and shut-down: the process-wide error handler and INI manager, the
// language and translation mode read from the settings file, the window-font and style kits, the
// access-control component and the libraries' INIT and KILL, in their fixed order.

#include "platform/base/ini_file.h"
#include "platform/base/types.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"

#include <functional>
#include <optional>
#include <string>

namespace ptl {

class AccessControl;
class IniFile;
class Services;
class UserPort;

// Settings file names. The settings file itself (kSettingsFile, found with settingsFileIn) is
// named in platform/base, for the backup program and the integrity checker too.
inline constexpr const char* kSecwinFile = "Secwin.Ini";
inline constexpr const char* kWindowFile = "PTLAPP.INI";
inline constexpr const char* kAppName = "Pastrel v2";

// What the program finds around it when it starts.
struct StartEnvironment {
  std::string currentDir; // the program directory: where the program was started
  // The folder of the program file, wherever it was started from: the language and style files
  // and the companion programs (the integrity checker, the backup program).
  std::string programFileDir;
  std::string computerName;
  std::optional<std::string> userName; // none when the system will not tell
  int colourDepth = 24;
  // The "ASK" pop-up: 1 "Save Text for translation", 2 "Translate Text", 0 closed without a choice.
  std::function<int()> askMode;
  // Where the access component keeps its tables ("EXEDIR": the program file's folder).
  std::string accessPath = "EXEDIR";
  // Applies the style the style kit loaded (the program's look); may be empty.
  std::function<void()> applyStyle;
  // Where the sources of the shipped language file and type files are (the program's built-in
  // copy); empty: nothing is installed.
  std::string shippedData;
};

// The libraries' entries, called in the order of the members' names: 01, 05, 02, 08.
struct LibraryEntries {
  std::function<void(ErrorHandler*, IniManager*)> initData, initMasters, initReports,
      initTransactions;
  std::function<void()> killData, killMasters, killReports, killTransactions;
  // The four libraries' own INIT and KILL.
  static LibraryEntries standard();
};

// What the "Mode" text decides.
struct ModeChoice {
  BYTE mode = 1;
  SHORT language = 1;
  bool setLanguage = false; // the translator's language is set to `language`
};
ModeChoice chooseMode(const std::string& modeText, SHORT language, const std::function<int()>& ask);

class Program {
public:
  // `services` are handed to every session the program starts (null: none connected).
  Program(StartEnvironment env, UserPort* port, AccessControl& access,
          LibraryEntries libraries = LibraryEntries::standard(), Services* services = nullptr);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Everything before the frame runs. Reports nothing: missing settings give the defaults.
  void startUp();
  // Everything after the frame has returned.
  void shutDown();

  ErrorHandler& errors() { return m_errors; }
  IniManager& ini() { return m_ini; }
  AccessControl& access() { return m_access; }
  UserPort* userPort() const { return m_port; }
  Services* services() const { return m_services; }
  const StartEnvironment& environment() const { return m_env; }

  // The folder whose "PTLAPP.INI" keeps the window positions: the program directory until a
  // data set is chosen, then the set's folder. The process's current directory never changes.
  void setWorkingFolder(const std::string& folder);

private:
  StartEnvironment m_env;
  UserPort* m_port;
  AccessControl& m_access;
  LibraryEntries m_libraries;
  Services* m_services;
  ErrorHandler m_errors;
  IniManager m_ini;
  bool m_started = false;
  bool m_ended = false;
};

} // namespace ptl
