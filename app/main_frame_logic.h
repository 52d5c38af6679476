#pragma once
// What the main frame decides without windows: the log-in and the access checks, the settings
// it reads and writes, its title and status texts, the Language menu's entries, and starting a
// procedure in a session of its own.

#include "platform/base/process.h"
#include "platform/base/types.h"
#include "platform/framework/procedure_registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ptl {

class AccessControl;
class ErrorHandler;
class Services;
class Session;
class UserPort;

// The set title shown before any data set has been chosen.
inline constexpr const char* kNoSetTitle = "No data set chosen";

// "Pastrel v" (language 2: "Velmoraan w"), the version, "-[ ", the set title and " ]".
std::string frameTitle(SHORT language, const std::string& version, const std::string& setTitle);
// Day names, Sunday first (0), in the language (2 Afrikaans, else English).
std::string dayName(SHORT language, int weekday);
// Status zone 3: "Monday, March 4, 2024".
std::string statusDate(SHORT language, std::int32_t date);
// Status zone 4: the time of day as the locale writes it ("14:05" in South Africa, "2:05 PM" in
// the United States).
std::string statusTime(std::int32_t time);

// The rights of the user logged in to the frame (the handle in the globals), as the access
// component keeps them; a refusal shows its access-restricted message. The frame's menu and every
// procedure started by name ask these.
ProcedureRights loggedInUserRights(AccessControl& access);

struct LanguageMenuEntry {
  SHORT number = 0;
  std::string name;
  bool checked = false;
};

struct LanguageMenu {
  bool shown = false;
  std::string text;
  std::vector<LanguageMenuEntry> entries;
};

class MainFrameLogic {
public:
  static constexpr int kMaxLanguages = 10;

  // `programDir` holds the settings files; `programFileDir`, the program file's folder, the
  // companion programs.
  // `services` are handed to every session the frame starts (null: none connected).
  MainFrameLogic(AccessControl& access, ErrorHandler& errors, UserPort* port,
                 std::string programDir, std::string programFileDir,
                 Services* services = nullptr);

  // Opening before the window shows: the log-in, the set title, the access check. False when the
  // frame must not open; close() is still due.
  bool open();
  // Closing: logs out and writes the frame's settings.
  void close();

  LONG loginHandle() const;
  // The frame gained the focus: the access is asked again, except the first time.
  void activated();
  int accessChecks() const { return m_accessChecks; }

  // Whether the user may run the procedure; when not, the access-restricted message is shown.
  bool mayRun(const std::string& procedure);
  // Whether a data set has been chosen (windows on data files need one).
  bool hasDataSet() const;

  // After an event: the control files, the component's language and the help file follow the
  // language number. Returns true when the language or the program directory changed since the
  // last call.
  bool refresh();
  std::string title() const;
  std::string helpFile() const;

  // The Language menu as the translator's mode and language list make it. Shows the "More than
  // 10 languages" message when the list is longer.
  LanguageMenu languageMenu();
  // A language item was chosen: the language becomes current and is kept as the common one.
  void chooseLanguage(SHORT number);

  // Starts a procedure by name in a session of its own (the data set's folder, the program's
  // error handler and user port), after checking the user's right to it. An unknown procedure
  // answers "Procedure not defined". False when it did not run.
  bool startProcedure(const std::string& procedure, ProcedureRegistry& registry);
  // A session for a window started from the frame.
  std::unique_ptr<Session> newSession() const;

  // The backup program, by absolute path beside the program file, without waiting; it works in
  // the data set's folder. A program that cannot be started is reported.
  RunResult startBackup();

private:
  void askAccess();

  AccessControl& m_access;
  ErrorHandler& m_errors;
  UserPort* m_port;
  Services* m_services;
  std::string m_programDir;
  std::string m_programFileDir;
  std::string m_accessText;
  bool m_skipActivation = false;
  bool m_procedurePushed = false;
  int m_accessChecks = 0;
  SHORT m_refreshedLanguage = -1;
  std::string m_refreshedDir;
};

} // namespace ptl
