/*
 * Carries out the supervisor's edits of users and rights on the access control's store, under the
 * same mutex as its log-ins and rights checks. Every change runs through change(): it takes the
 * lock, opens the store, begins a transaction, runs the body and commits only when the body
 * succeeds. changeUser adds a fetch of the named user in front of the body, so changes to a user
 * fail with NoSuchUser for an unknown name. Names are trimmed and checked, and passwords hashed,
 * before any lock is taken; the read-only lists lock without a transaction.
 */
#include "platform/access/access_editor.h"

#include "platform/access/access_control.h"
#include "platform/access/access_records.h"
#include "platform/access/access_texts.h"
#include "platform/access/password_hash.h"

#include <mutex>

namespace ptl {

namespace {

// A name is given and fits its column of `width` bytes.
AccessError checkName(std::string_view name, std::size_t width, AccessError blank,
                      AccessError tooLong) {
  // A blank name is reported before its length is checked.
  if (name.empty())
    return blank;
  if (name.size() > width)
    return tooLong;
  return AccessError::None;
}

AccessError checkUserName(std::string_view name) {
  return checkName(name, kUserNameWidth, AccessError::BlankName, AccessError::NameTooLong);
}

AccessError checkProcedure(std::string_view name) {
  return checkName(name, kProcedureWidth, AccessError::BlankProcedure,
                   AccessError::ProcedureTooLong);
}

// Checks a user's name and a new password, and hashes the password. Hashing is slow on purpose;
// callers do it before taking the lock.
AccessError checkNewPassword(std::string_view name, const std::string& password,
                             std::string& hash) {
  if (AccessError e = checkUserName(name); e != AccessError::None)
    return e;
  if (password.empty())
    return AccessError::EmptyPassword;
  std::optional<std::string> hashed = hashPassword(password);
  if (!hashed)
    return AccessError::HashFailed;
  hash = std::move(*hashed);
  return AccessError::None;
}

AccessError checkRightNames(std::string_view user, std::string_view procedure) {
  if (AccessError e = checkUserName(user); e != AccessError::None)
    return e;
  return checkProcedure(procedure);
}

// Counts supervisors; the users table is small.
int supervisorCount(Table& users) {
  int n = 0;
  Cursor c(users, SECUSERS::UserNameKey);
  SECUSERS u;
  while (c.next(&u))
    n += u.Supervisor ? 1 : 0;
  return n;
}

// Positions of the rows of one user, or of all users when the name is empty.
std::vector<std::pair<std::int64_t, SECRIGHTS>> rightRows(Table& rights, std::string_view user) {
  // Each row is paired with its cursor position, so callers can update or remove it later by that
  // position.
  std::vector<std::pair<std::int64_t, SECRIGHTS>> out;
  Cursor c(rights, SECRIGHTS::UserProcKey);
  SECRIGHTS bound;
  bound.clear();
  if (!user.empty()) {
    bound.UserName = user;
    c.setRange(1, &bound, &bound);
  }
  SECRIGHTS r;
  while (c.next(&r))
    out.emplace_back(c.position(), r);
  return out;
}

} // namespace

AccessEditor::AccessEditor(AccessControl& control, std::string procedure)
    : m_control(control), m_procedure(std::move(procedure)) {}

// The message is the error's text in the user's language with `detail` appended, for example the
// store's own error text.
AccessResult AccessEditor::fail(AccessError e, const std::string& detail) const {
  return {e, accessErrorText(e, m_control.afrikaans()) + detail};
}

AccessResult AccessEditor::stored(const DbResult& r) const {
  return r ? AccessResult{} : fail(AccessError::Store, r.text);
}

// The lock is held for the whole body, including the commit, so no log-in or rights check sees a
// half-made change.
AccessResult AccessEditor::change(const std::function<AccessResult(Table&, Table&)>& body) {
  std::lock_guard lock(m_control.m_mutex);
  DbResult why;
  auto db = m_control.storeLocked(&why);
  if (!db)
    return fail(AccessError::Store, why.text);
  Transaction tx(*db);
  if (!tx.began())
    return fail(AccessError::Store, tx.began().text);
  Table users = usersTable(db);
  Table rights = rightsTable(db);
  // A refused or failed change leaves nothing behind: the transaction rolls back.
  if (AccessResult r = body(users, rights); !r)
    return r;
  return stored(tx.commit());
}

AccessResult AccessEditor::changeUser(std::string_view name, const UserChange& body) {
  return change([&](Table& users, Table& rights) -> AccessResult {
    SECUSERS u;
    u.clear();
    u.UserName = name;
    std::int64_t pos = 0;
    // NotFound becomes NoSuchUser; any other read failure is reported as a store error with its
    // text.
    if (DbResult r = users.fetch(SECUSERS::UserNameKey, &u, &pos); !r)
      return r.status == DbStatus::NotFound ? fail(AccessError::NoSuchUser)
                                            : fail(AccessError::Store, r.text);
    return body(u, pos, users, rights);
  });
}

// A store that cannot be opened gives an empty list, just as an installation with no users would.
std::vector<AccessUser> AccessEditor::users() {
  std::vector<AccessUser> out;
  std::lock_guard lock(m_control.m_mutex);
  auto db = m_control.storeLocked();
  if (!db)
    return out;
  Table users = usersTable(db);
  Cursor c(users, SECUSERS::UserNameKey);
  SECUSERS u;
  while (c.next(&u))
    out.push_back({u.UserName.str(), u.Supervisor != 0});
  return out;
}

AccessResult AccessEditor::addUser(const std::string& name, const std::string& password,
                                   bool supervisor) {
  std::string_view n = trimmedName(name);
  std::string hash;
  if (AccessError e = checkNewPassword(n, password, hash); e != AccessError::None)
    return fail(e);

  return change([&](Table& users, Table&) -> AccessResult {
    SECUSERS u;
    u.clear();
    u.UserName = n;
    // The fetch finds an existing user of the same name (without regard to case) before anything
    // is written; the Duplicate check after the insert covers a clash the fetch did not report.
    if (DbResult r = users.fetch(SECUSERS::UserNameKey, &u); r)
      return fail(AccessError::DuplicateUser);
    else if (r.status != DbStatus::NotFound)
      return fail(AccessError::Store, r.text);
    // Cleared again so nothing the failed fetch left in `u` reaches the new row.
    u.clear();
    u.UserName = n;
    u.PassHash = hash;
    u.Supervisor = supervisor ? 1 : 0;
    DbResult r = users.insert(&u);
    if (!r && r.status == DbStatus::Duplicate)
      return fail(AccessError::DuplicateUser);
    return stored(r);
  });
}

AccessResult AccessEditor::changePassword(const std::string& name, const std::string& password) {
  std::string_view n = trimmedName(name);
  std::string hash;
  if (AccessError e = checkNewPassword(n, password, hash); e != AccessError::None)
    return fail(e);

  return changeUser(n, [&](SECUSERS& u, std::int64_t pos, Table& users, Table&) {
    u.PassHash = hash;
    return stored(users.update(pos, &u));
  });
}

AccessResult AccessEditor::setSupervisor(const std::string& name, bool supervisor) {
  std::string_view n = trimmedName(name);
  if (AccessError e = checkUserName(n); e != AccessError::None)
    return fail(e);

  return changeUser(n, [&](SECUSERS& u, std::int64_t pos, Table& users, Table&) -> AccessResult {
    // Asking for the flag the user already has succeeds without writing anything.
    if ((u.Supervisor != 0) == supervisor)
      return {};
    // The count includes this user: with supervisors A and B, demoting A sees 2 and goes ahead;
    // with only A, it sees 1 and is refused.
    if (!supervisor && supervisorCount(users) <= 1)
      return fail(AccessError::LastSupervisor);
    u.Supervisor = supervisor ? 1 : 0;
    return stored(users.update(pos, &u));
  });
}

AccessResult AccessEditor::removeUser(const std::string& name) {
  std::string_view n = trimmedName(name);
  if (AccessError e = checkUserName(n); e != AccessError::None)
    return fail(e);

  return changeUser(n, [&](SECUSERS& u, std::int64_t pos, Table& users, Table& rights) {
    // Any failed removal returns before the commit, so the rights and the user stay or go
    // together.
    if (u.Supervisor && supervisorCount(users) <= 1)
      return fail(AccessError::LastSupervisor);
    // The rights go with the user, so a new user of the same name starts unrestricted.
    for (const auto& row : rightRows(rights, u.UserName.str()))
      if (DbResult r = rights.remove(row.first); !r)
        return stored(r);
    return stored(users.remove(pos));
  });
}

AccessResult AccessEditor::setRight(const std::string& user, const std::string& procedure,
                                    bool allowed) {
  std::string_view n = trimmedName(user);
  std::string_view p = trimmedName(procedure);
  if (AccessError e = checkRightNames(n, p); e != AccessError::None)
    return fail(e);

  // The row takes the stored spelling of the user's name, not the text typed; an existing row is
  // updated and a missing one inserted.
  return changeUser(n, [&](SECUSERS& u, std::int64_t, Table&, Table& rights) -> AccessResult {
    SECRIGHTS row;
    row.clear();
    row.UserName = u.UserName;
    row.Procedure = p;
    std::int64_t pos = 0;
    DbResult r = rights.fetch(SECRIGHTS::UserProcKey, &row, &pos);
    if (!r && r.status != DbStatus::NotFound)
      return stored(r);
    row.Allowed = allowed ? 1 : 0;
    return stored(r ? rights.update(pos, &row) : rights.insert(&row));
  });
}

AccessResult AccessEditor::clearRight(const std::string& user, const std::string& procedure) {
  std::string_view n = trimmedName(user);
  std::string_view p = trimmedName(procedure);
  if (AccessError e = checkRightNames(n, p); e != AccessError::None)
    return fail(e);

  // The user need not exist. A missing row counts as success, so clearing the same right twice
  // gives the same result.
  return change([&](Table&, Table& rights) -> AccessResult {
    SECRIGHTS row;
    row.clear();
    row.UserName = n;
    row.Procedure = p;
    std::int64_t pos = 0;
    DbResult r = rights.fetch(SECRIGHTS::UserProcKey, &row, &pos);
    if (r.status == DbStatus::NotFound)
      return {};
    return stored(r ? rights.remove(pos) : r);
  });
}

// An empty name lists the rights of all users; an overlong one, which no row can hold, lists none.
std::vector<AccessRight> AccessEditor::rights(const std::string& user) {
  std::vector<AccessRight> out;
  std::string_view n = trimmedName(user);
  if (n.size() > kUserNameWidth)
    return out;
  std::lock_guard lock(m_control.m_mutex);
  auto db = m_control.storeLocked();
  if (!db)
    return out;
  Table rights = rightsTable(db);
  for (const auto& [pos, r] : rightRows(rights, n))
    out.push_back({r.UserName.str(), r.Procedure.str(), r.Allowed != 0});
  return out;
}

} // namespace ptl
