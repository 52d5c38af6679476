#pragma once
// The rights editor's logic, without windows: users, their passwords and supervisor flags, and
// their rights to procedures. Every change is one transaction on the access tables.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class AccessControl;
struct DbResult;
struct SECUSERS;
class Table;

enum class AccessError {
  None,
  BlankName,
  NameTooLong,
  EmptyPassword,
  DuplicateUser,
  NoSuchUser,
  LastSupervisor, // the change would leave no supervisor
  BlankProcedure,
  ProcedureTooLong,
  HashFailed,
  Store,
};

struct AccessResult {
  AccessError error = AccessError::None;
  std::string text; // what to tell the user, in the component's language
  explicit operator bool() const { return error == AccessError::None; }
};

struct AccessUser {
  std::string name;
  bool supervisor = false;
};

struct AccessRight {
  std::string user;
  std::string procedure;
  bool allowed = false;
};

class AccessEditor {
public:
  // Works on the control's tables; must not outlive it. `procedure` is where the editor was opened
  // from, for the window to start at.
  explicit AccessEditor(AccessControl& control, std::string procedure = {});

  const std::string& openedFrom() const { return m_procedure; }

  // In name order.
  std::vector<AccessUser> users();
  AccessResult addUser(const std::string& name, const std::string& password, bool supervisor);
  AccessResult changePassword(const std::string& name, const std::string& password);
  AccessResult setSupervisor(const std::string& name, bool supervisor);
  // Removes the user and the user's rights. The last supervisor stays.
  AccessResult removeUser(const std::string& name);

  AccessResult setRight(const std::string& user, const std::string& procedure, bool allowed);
  // Back to the default (allowed) by removing the row.
  AccessResult clearRight(const std::string& user, const std::string& procedure);
  // The user's right rows in procedure order; all users' rows when `user` is empty.
  std::vector<AccessRight> rights(const std::string& user = {});

private:
  AccessResult fail(AccessError e, const std::string& detail = {}) const;
  // Runs one change on the users and rights tables in a transaction, committed only when the
  // change succeeds.
  AccessResult change(const std::function<AccessResult(Table& users, Table& rights)>& body);
  // One change to the user `name`, whose row and its position the change is given: refused when
  // no user has that name.
  using UserChange =
      std::function<AccessResult(SECUSERS& user, std::int64_t pos, Table& users, Table& rights)>;
  AccessResult changeUser(std::string_view name, const UserChange& body);
  // Success when the store did what was asked; otherwise its failure.
  AccessResult stored(const DbResult& r) const;

  AccessControl& m_control;
  std::string m_procedure;
};

} // namespace ptl
