/*
 * Keeps the log-in sessions and answers the rights questions for the whole program, all against
 * one shared store. The store and the session map are guarded by m_mutex; each *Locked helper
 * expects it held. storeLocked opens the store lazily and keeps it until the directory changes or
 * ds_CloseTables drops it. Sessions map a random handle to the user's name only, and every rights
 * check reads the user afresh through sessionUserLocked. Password hashing and the prompter's
 * windows run with the lock released, so a log-in re-reads the user before opening a session.
 */
#include "platform/access/access_control.h"
#include "platform/base/fixed_string.h"
#include "platform/base/user_language.h"

#include "platform/access/access_records.h"
#include "platform/access/access_texts.h"
#include "platform/access/password_hash.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace ptl {

namespace {

// The directory of the running program from the /proc/self/exe link, else the current directory,
// and an empty text when that fails too.
std::string executableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    return exe.parent_path().string();
  return std::filesystem::current_path(ec).string();
}

// kAccessTextSize copies of one character, for example 256 times '1' for allowed.
std::string accessString(bool allowed) {
  return std::string(AccessControl::kAccessTextSize, allowed ? '1' : '0');
}

} // namespace

AccessControl& AccessControl::instance() {
  static AccessControl control;
  return control;
}

AccessControl::AccessControl() {
  initPasswordHashing();
}

AccessControl::~AccessControl() = default;

void AccessControl::setPrompter(AccessPrompter* prompter) {
  m_prompter = prompter;
}

void AccessControl::setUserPort(UserPort* port) {
  m_port = port;
}

// A different directory drops the open store, so the next storeLocked opens the store in the new
// place; setting the same directory keeps it open.
void AccessControl::setProgramDir(std::string dir) {
  std::lock_guard lock(m_mutex);
  if (dir != m_programDir)
    m_db.reset();
  m_programDir = std::move(dir);
}

std::string AccessControl::programDir() const {
  std::lock_guard lock(m_mutex);
  return m_programDir.empty() ? executableDir() : m_programDir;
}

void AccessControl::ds_SetAppName(std::string name) {
  std::lock_guard lock(m_mutex);
  m_appName = std::move(name);
}

// The last non-empty text after trimmedName wins: ("", "exedir", "/data") first gives the
// program's directory for the second text, then "/data" replaces it.
void AccessControl::ds_SetPath(std::string a, std::string b, std::string c, int, int, int) {
  std::string folder;
  for (const std::string* s : {&a, &b, &c}) {
    std::string_view t = trimmedName(*s);
    if (t.empty())
      continue;
    folder = lowerAscii(t) == "exedir" ? executableDir() : std::string(t);
  }
  if (!folder.empty())
    setProgramDir(std::move(folder));
}

void AccessControl::ds_SetDefaultFont(std::string face, int, int size, int, int, int, int weight,
                                      int) {
  std::lock_guard lock(m_mutex);
  m_font = {std::move(face), size, weight};
}

bool AccessControl::afrikaans() const {
  return userReadsAfrikaans();
}

// A failed open is not cached: m_db stays empty, so every later call tries again. The tables are
// made sure of before the store is kept, so a kept store always has them.
std::shared_ptr<Database> AccessControl::storeLocked(DbResult* why) {
  if (m_db)
    return m_db;
  DbResult r;
  std::string dir = m_programDir.empty() ? executableDir() : m_programDir;
  auto db = Database::open(dir, &r);
  if (db)
    r = ensureAccessTables(db, afrikaans());
  if (!db || !r) {
    if (why)
      *why = r;
    return nullptr;
  }
  m_db = std::move(db);
  return m_db;
}

LONG AccessControl::openSessionLocked(const std::string& userName) {
  // Random, so a handle cannot be guessed from another; positive so no caller mistakes it for an
  // error code.
  LONG handle = 0;
  // Masking the top bit gives a positive value: raw 0x80000005 becomes 5. Zero and a handle
  // already in use are drawn again.
  do {
    ULONG raw = 0;
    randombytes_buf(&raw, sizeof raw);
    handle = static_cast<LONG>(raw & 0x7fffffffu);
  } while (handle == 0 || m_sessions.contains(handle));
  m_sessions.emplace(handle, userName);
  return handle;
}

// An unknown handle, a store failure and a user no longer found all give nullopt; the session
// entry itself stays until ds_Logout.
std::optional<SECUSERS> AccessControl::sessionUserLocked(LONG handle) {
  auto it = m_sessions.find(handle);
  if (it == m_sessions.end())
    return std::nullopt;
  auto db = storeLocked();
  if (!db)
    return std::nullopt;
  // Read afresh each time: a user removed or demoted in the meantime loses the rights at once.
  SECUSERS u;
  u.clear();
  u.UserName = it->second;
  if (!usersTable(db).fetch(SECUSERS::UserNameKey, &u))
    return std::nullopt;
  return u;
}

// On a store failure this returns false with `why` holding the reason, so callers must look at
// `why` before trusting "not empty".
bool AccessControl::usersEmpty(DbResult* why) {
  std::lock_guard lock(m_mutex);
  auto db = storeLocked(why);
  if (!db)
    return false;
  return usersTable(db).count() == 0;
}

// The name and password are checked and hashed before the lock is taken; the count and the insert
// then run in one transaction, so two workstations cannot both create the first supervisor.
AccessControl::FirstStart AccessControl::createFirstSupervisor(const std::string& name,
                                                               const std::string& password,
                                                               LONG* handle, std::string* problem) {
  std::string_view n = trimmedName(name);
  // A name too long is reported as such; an empty name or an empty password gets the one "name and
  // password needed" text.
  if (n.empty() || n.size() > kUserNameWidth || password.empty()) {
    *problem = n.size() > kUserNameWidth ? accessErrorText(AccessError::NameTooLong, afrikaans())
                                         : accessText(AccessText::NeedNameAndPassword, afrikaans());
    return FirstStart::Refused;
  }
  std::optional<std::string> hash = hashPassword(password);
  if (!hash) {
    *problem = accessErrorText(AccessError::HashFailed, afrikaans());
    return FirstStart::Refused;
  }
  std::lock_guard lock(m_mutex);
  DbResult r;
  auto db = storeLocked(&r);
  if (!db) {
    *problem = accessText(AccessText::StoreFailed, afrikaans()) + r.text;
    return FirstStart::Refused;
  }
  Table users = usersTable(db);
  Transaction tx(*db);
  if (!tx.began()) {
    *problem = accessText(AccessText::StoreFailed, afrikaans()) + tx.began().text;
    return FirstStart::Refused;
  }
  // Another workstation may have set up the installation while this one was asking.
  if (users.count() != 0)
    return FirstStart::NotEmpty;
  SECUSERS u;
  u.clear();
  u.UserName = n;
  u.PassHash = *hash;
  u.Supervisor = 1;
  if (!(r = users.insert(&u)) || !(r = tx.commit())) {
    *problem = accessText(AccessText::StoreFailed, afrikaans()) + r.text;
    return FirstStart::Refused;
  }
  *handle = openSessionLocked(u.UserName.str());
  return FirstStart::Created;
}

void AccessControl::showProblem(const std::string& text) {
  if (UserPort* port = m_port)
    port->message(text, accessText(AccessText::Caption, afrikaans()), Icon::Exclamation);
}

LONG AccessControl::ds_LoginText(std::string title, std::string, std::string, int tries) {
  // A count of 0 or below still gives one try.
  tries = std::max(tries, 1);
  AccessPrompter* prompter = m_prompter;
  if (!prompter)
    return 0;
  DbResult why;
  bool empty = usersEmpty(&why);
  if (!why) {
    showProblem(accessText(AccessText::StoreFailed, afrikaans()) + why.text);
    return 0;
  }
  // Each failed setup shows its problem and asks again. NotEmpty ends the setup early, and the
  // normal log-in below follows, since someone else has created the users in the meantime.
  if (empty) {
    for (int attempt = 1; attempt <= tries; ++attempt) {
      auto answer = prompter->setUpSupervisor();
      if (!answer)
        return 0;
      LONG handle = 0;
      std::string problem;
      FirstStart result = createFirstSupervisor(answer->first, answer->second, &handle, &problem);
      wipe(answer->second);
      if (result == FirstStart::Created)
        return handle;
      if (result == FirstStart::NotEmpty)
        break;
      showProblem(problem);
    }
    // Still no users after the setup tries (all refused, or the store failing again): give up
    // without asking for a log-in.
    if (usersEmpty(&why))
      return 0;
  }
  for (int attempt = 1; attempt <= tries; ++attempt) {
    auto answer = prompter->askLogin(title, attempt);
    if (!answer)
      return 0;
    LONG handle = loginWithPassword(answer->first, answer->second);
    wipe(answer->second);
    if (handle != 0)
      return handle;
  }
  return 0;
}

LONG AccessControl::loginWithPassword(const std::string& name, const std::string& password) {
  // The name is trimmed here; the store matches it without regard to case, and the session keeps
  // the stored spelling.
  std::string_view n = trimmedName(name);
  // A longer name would be cut to the field and could match someone else.
  if (n.empty() || n.size() > kUserNameWidth || password.empty())
    return 0;
  SECUSERS u;
  u.clear();
  u.UserName = n;
  DbResult found;
  {
    std::lock_guard lock(m_mutex);
    auto db = storeLocked();
    if (!db)
      return 0;
    found = usersTable(db).fetch(SECUSERS::UserNameKey, &u);
  }
  // An unknown name still runs a password check, as a known name would, and then fails.
  if (!found) {
    verifyAgainstDummy(password);
    return 0;
  }
  // The slow check runs unlocked so other threads' rights checks need not wait for it.
  std::string hash = u.PassHash.str();
  if (!verifyPassword(hash, password))
    return 0;

  std::lock_guard lock(m_mutex);
  auto db = storeLocked();
  if (!db)
    return 0;
  Table users = usersTable(db);
  std::int64_t pos = 0;
  SECUSERS now = u;
  // The user may have been removed or given a new password while the check ran.
  if (!users.fetch(SECUSERS::UserNameKey, &now, &pos) || now.PassHash.str() != hash)
    return 0;
  // Renewing the hash is best effort and happens only after the password has proved right; the
  // log-in succeeds either way.
  if (hashNeedsRenewal(hash)) {
    if (auto renewed = hashPassword(password)) {
      now.PassHash = *renewed;
      (void)users.update(pos, &now); // the old hash still works when this fails
    }
  }
  return openSessionLocked(now.UserName.str());
}

// Decides in this order: no valid user, deny; supervisor, allow; empty or overlong procedure name,
// allow; a right row, its Allowed flag; no row, allow; any other read failure, deny. A clerk
// asking for "Main" with no row gets 256 '1' characters.
std::string AccessControl::ds_UserAllowed(LONG handle, int, int, int, std::string,
                                          std::string procedure) {
  std::lock_guard lock(m_mutex);
  auto user = sessionUserLocked(handle);
  if (!user)
    return accessString(false);
  if (user->Supervisor)
    return accessString(true);
  std::string_view proc = trimmedName(procedure);
  // No row can name a procedure longer than the field, so such a procedure is not restricted.
  if (proc.empty() || proc.size() > kProcedureWidth)
    return accessString(true);
  SECRIGHTS right;
  right.clear();
  right.UserName = user->UserName;
  right.Procedure = proc;
  DbResult r = rightsTable(storeLocked()).fetch(SECRIGHTS::UserProcKey, &right);
  if (r)
    return accessString(right.Allowed != 0);
  // Failing to read the rights must not open the door.
  return accessString(r.status == DbStatus::NotFound);
}

LONG AccessControl::ds_GetOldAllowed(std::string accessText) {
  // Only the first character counts; an empty text gives 0.
  return accessText.starts_with('1') ? 1 : 0;
}

// The port and the application name are read before deciding, the name under the lock; with no
// port nothing is shown. Keys match after trimming and lower-casing, and any other key is shown
// with the application name as caption.
void AccessControl::ds_SecwinMessage(std::string key) {
  UserPort* port = m_port;
  bool af = afrikaans();
  std::string app;
  {
    std::lock_guard lock(m_mutex);
    app = std::string(trimmedName(m_appName));
  }
  if (!port)
    return;
  if (lowerAscii(trimmedName(key)) == "accessrestricted")
    port->message(accessText(AccessText::RestrictedText, af),
                  accessText(AccessText::RestrictedCaption, af), Icon::Exclamation);
  else
    port->message(key, app, Icon::Information);
}

void AccessControl::ds_SetAccess(LONG handle, std::string, std::string procedure) {
  AccessPrompter* prompter = m_prompter;
  // The supervisor flag is read from the store now, so a supervisor demoted since logging in is
  // refused.
  bool supervisor = isSupervisor(handle);
  if (!supervisor) {
    ds_SecwinMessage("AccessRestricted");
    return;
  }
  if (!prompter)
    return;
  AccessEditor editor(*this, std::string(trimmedName(procedure)));
  prompter->editRights(editor);
}

// An unknown handle is simply ignored.
void AccessControl::ds_Logout(LONG handle) {
  std::lock_guard lock(m_mutex);
  m_sessions.erase(handle);
}

// Only the store is dropped; m_sessions stays, so handles keep working once storeLocked reopens
// the store.
void AccessControl::ds_CloseTables() {
  std::lock_guard lock(m_mutex);
  m_db.reset();
}

std::string AccessControl::userName(LONG handle) {
  std::lock_guard lock(m_mutex);
  auto user = sessionUserLocked(handle);
  return user ? user->UserName.str() : std::string();
}

bool AccessControl::isSupervisor(LONG handle) {
  std::lock_guard lock(m_mutex);
  auto user = sessionUserLocked(handle);
  return user && user->Supervisor;
}

} // namespace ptl
