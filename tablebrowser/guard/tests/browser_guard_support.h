#pragma once
// For the tests of the browser's guard: an installation's access tables with a supervisor, a
// clerk who is refused the table browser and a clerk who is not.

#include "platform/access/access_control.h"
#include "platform/access/access_editor.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "tablebrowser/guard/password_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace ptl::test {

class FirstSupervisor : public AccessPrompter {
public:
  std::optional<std::pair<std::string, std::string>> askLogin(const std::string&, int) override {
    return std::nullopt;
  }
  std::optional<std::pair<std::string, std::string>> setUpSupervisor() override {
    return std::pair<std::string, std::string>{"boss", "boss-pw"};
  }
  void editRights(AccessEditor&) override {}
};

// Gives the installation in `dir` its first access code (a new one has none).
inline void setAccessCode(const std::string& dir, const char* code) {
  CodeAttemptThrottle throttle;
  AccessCodeCheck check(dir, throttle);
  EXPECT_TRUE(check.setFirstCode(code));
}

// Users of the installation in `dir`: "boss" (supervisor), "clerk" (refused CHECKPASSWORD) and
// "helper" (no right row: allowed).
struct BrowserUsers {
  explicit BrowserUsers(const std::string& dir) {
    access.setProgramDir(dir);
    access.setPrompter(&prompter);
    access.setUserPort(&port);
    boss = access.ds_LoginText("Main", "", "", 1);
    AccessEditor editor(access);
    EXPECT_TRUE(editor.addUser("clerk", "clerk-pw", false));
    EXPECT_TRUE(editor.addUser("helper", "helper-pw", false));
    EXPECT_TRUE(editor.setRight("clerk", kCheckPasswordProcedure, false));
    clerk = access.loginWithPassword("clerk", "clerk-pw");
    helper = access.loginWithPassword("helper", "helper-pw");
    EXPECT_NE(boss, 0);
    EXPECT_NE(clerk, 0);
    EXPECT_NE(helper, 0);
  }

  FirstSupervisor prompter;
  ScriptedUserPort port;
  AccessControl access;
  LONG boss = 0;
  LONG clerk = 0;
  LONG helper = 0;
};

} // namespace ptl::test
