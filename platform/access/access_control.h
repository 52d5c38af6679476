#pragma once
// Log-in and per-procedure access rights.
//
// Users and their rights live in the program directory's store (tables SECUSERS and SECRIGHTS).
// Passwords are kept only as argon2id hashes. There is no built-in user: on a new installation
// (no users yet) the first log-in asks for the supervisor's name and password instead.
//
// Rights: a supervisor may run every procedure and edit the rights. A normal user may run a
// procedure unless a right row for that user and procedure (names without regard to case) denies
// it. A procedure without a row is allowed - "Main" included, so anyone who can log in can open the
// frame, and clerks keep working on everything the supervisor has not yet restricted.
//
// The ds_* operations are what the main program and the libraries call; they rely only on the
// results documented here.

#include "platform/access/access_editor.h"
#include "platform/access/access_records.h"
#include "platform/base/types.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace ptl {

// The log-in windows. Implementations clear the password texts they keep once they have returned
// them.
class AccessPrompter {
public:
  virtual ~AccessPrompter() = default;
  // The user's name and password, or nullopt when the user cancels. `attempt` counts from 1; above
  // 1 the previous try failed.
  virtual std::optional<std::pair<std::string, std::string>> askLogin(const std::string& title,
                                                                      int attempt) = 0;
  // On a new installation: the supervisor's name and password (entered twice and compared by the
  // window), or nullopt when the user cancels.
  virtual std::optional<std::pair<std::string, std::string>> setUpSupervisor() = 0;
  // The rights editor; only ever opened for a supervisor.
  virtual void editRights(AccessEditor& editor) = 0;
};

struct AccessFont {
  std::string face;
  int size = 0;
  int weight = 0;
};

class AccessControl {
public:
  // The component's one instance in a program. Tests construct their own.
  static AccessControl& instance();

  AccessControl();
  ~AccessControl();
  AccessControl(const AccessControl&) = delete;
  AccessControl& operator=(const AccessControl&) = delete;

  // Neither is owned; both may be null (then nothing is asked or shown).
  void setPrompter(AccessPrompter* prompter);
  void setUserPort(UserPort* port);

  // Where the access tables are kept. Until set: the directory of the running program.
  void setProgramDir(std::string dir);
  std::string programDir() const;

  void ds_SetAppName(std::string name);
  // A text "EXEDIR" (any case) means the running program's directory; any other non-empty text
  // names the folder itself; empty texts change nothing. The numbers are not used.
  void ds_SetPath(std::string a, std::string b, std::string c, int n1, int n2, int n3);
  void ds_SetDefaultFont(std::string face, int, int size, int, int, int, int weight, int);

  // Asks for a log-in up to `tries` times (at least once). Returns a non-zero handle for the user
  // logged in, or 0 when the user cancels, every try fails or the tables cannot be opened. With no
  // users yet, sets up the supervisor instead and logs that user in.
  LONG ds_LoginText(std::string title, std::string, std::string, int tries);
  // The non-interactive core of a log-in: a handle, or 0 for an unknown name, a wrong or empty
  // password or a store failure. Names match without regard to case.
  LONG loginWithPassword(const std::string& name, const std::string& password);

  // A text of 256 characters, all "1" when the handle's user may run the procedure, all "0" when
  // not (also for an unknown or logged-out handle, a removed user and a store failure).
  std::string ds_UserAllowed(LONG handle, int, int, int, std::string omitted,
                             std::string procedure);
  // 1 when the access text starts with "1", else 0.
  LONG ds_GetOldAllowed(std::string accessText);
  // "AccessRestricted" shows the access-restricted message; any other key is shown as it is.
  void ds_SecwinMessage(std::string key);
  // Opens the rights editor for a supervisor; anyone else sees the access-restricted message.
  void ds_SetAccess(LONG handle, std::string text, std::string procedure);
  // The handle is invalid afterwards.
  void ds_Logout(LONG handle);
  // Closes the store; the next use opens it again. Log-ins stay valid.
  void ds_CloseTables();

  // The stored spelling of the handle's user name, or empty for an invalid handle.
  std::string userName(LONG handle);
  bool isSupervisor(LONG handle);

  const std::string& appName() const { return m_appName; }
  // The component speaks the user's language (userLanguage()), as it is at each text.
  bool afrikaans() const;
  const AccessFont& defaultFont() const { return m_font; }

  static constexpr std::size_t kAccessTextSize = 256;

private:
  friend class AccessEditor;
  enum class FirstStart { Created, NotEmpty, Refused };

  // These expect m_mutex held.
  std::shared_ptr<Database> storeLocked(DbResult* why = nullptr);
  LONG openSessionLocked(const std::string& userName);
  std::optional<SECUSERS> sessionUserLocked(LONG handle);

  bool usersEmpty(DbResult* why);
  FirstStart createFirstSupervisor(const std::string& name, const std::string& password,
                                   LONG* handle, std::string* problem);
  void showProblem(const std::string& text);

  mutable std::mutex m_mutex;
  std::string m_programDir;
  std::shared_ptr<Database> m_db;
  std::unordered_map<LONG, std::string> m_sessions;

  // Read without the lock: windows are called with the lock released.
  std::atomic<AccessPrompter*> m_prompter = nullptr;
  std::atomic<UserPort*> m_port = nullptr;
  std::string m_appName;
  AccessFont m_font;
};

} // namespace ptl
