/*
 * Tests AccessControl and AccessEditor together against real stores in a temporary folder. A
 * FakePrompter stands in for the log-in, first-start and editor windows, and a ScriptedUserPort
 * collects the messages shown. Each AccessControlTest gets a folder named after the process and
 * test, a fresh control pointed at it, and mostly setUpYard's supervisor and clerk made through
 * the first-start path. The cases cover first start, hashing, the retry count, rights lookups, the
 * supervisor rule, persistence across controls and settings; AccessStoresTest, run once per store
 * kind, checks that a lost access table is reported and not made again.
 */
#include "platform/access/access_control.h"
#include "platform/access/access_records.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/testing/store_edits.h"
#include "platform/records/testing/test_stores.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ptl;

namespace {

using Answer = std::optional<std::pair<std::string, std::string>>;

// Answers the control's questions from queued scripts and records what it was asked, so a test
// checks both the outcome and the order of dialogs; an exhausted queue answers as a cancel, so a
// control that asks more than was scripted is stopped.
class FakePrompter : public AccessPrompter {
public:
  std::deque<Answer> logins;                      // nullopt = cancel; when empty: cancel
  std::deque<Answer> supervisors;                 // likewise
  // One entry per askLogin call, in call order; LoginAsksUpToTheGivenTries checks that the
  // attempts run 1, 2, 3.
  std::vector<std::pair<std::string, int>> asked; // title, attempt
  int setUpCalls = 0;
  int editorCalls = 0;
  // openedFrom() of the last editor handed over, to check that ds_SetAccess passes its procedure
  // through.
  std::string editorOpenedFrom;

  Answer askLogin(const std::string& title, int attempt) override {
    asked.emplace_back(title, attempt);
    return take(logins);
  }
  Answer setUpSupervisor() override {
    ++setUpCalls;
    return take(supervisors);
  }
  void editRights(AccessEditor& editor) override {
    ++editorCalls;
    editorOpenedFrom = editor.openedFrom();
  }

private:
  // An empty queue yields nullopt, the same answer as a scripted cancel.
  static Answer take(std::deque<Answer>& q) {
    if (q.empty())
      return std::nullopt;
    Answer a = q.front();
    q.pop_front();
    return a;
  }
};

class AccessControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The pid and test name keep folders apart between processes and tests; remove_all first
    // clears whatever an earlier run left behind.
    dir = std::filesystem::temp_directory_path() /
          ("ptl-access-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    access = makeControl();
  }
  void TearDown() override {
    // The control goes first, so nothing of it still uses the folder when the folder is deleted.
    access.reset();
    std::filesystem::remove_all(dir);
  }

  // Every control shares the fixture's prompter and port, so a second control in one test reads
  // the same scripts and writes to the same shown list.
  std::unique_ptr<AccessControl> makeControl() {
    auto a = std::make_unique<AccessControl>();
    a->setProgramDir(dir.string());
    a->setPrompter(&prompter);
    a->setUserPort(&port);
    return a;
  }

  // A supervisor "Boss" (through the first start) and a clerk "Clerk".
  LONG setUpYard() {
    // With no users yet, ds_LoginText asks setUpSupervisor instead of askLogin, so this answer
    // makes Boss the supervisor and his handle is returned.
    prompter.supervisors.push_back(std::make_pair("Boss", "b0ss-pass"));
    LONG boss = access->ds_LoginText("Yard | Main", "", "", 3);
    AccessEditor editor(*access);
    EXPECT_TRUE(editor.addUser("Clerk", "cl3rk-pass", false));
    return boss;
  }

  static bool allowed(const std::string& text) {
    // Every access text has the fixed size; the right is read from its first character, '1'
    // meaning allowed.
    EXPECT_EQ(text.size(), AccessControl::kAccessTextSize);
    return !text.empty() && text[0] == '1';
  }

  std::filesystem::path dir;
  FakePrompter prompter;
  ScriptedUserPort port;
  std::unique_ptr<AccessControl> access;
};

} // namespace

TEST_F(AccessControlTest, FirstStartSetsUpTheSupervisorInsteadOfABuiltInUser) {
  // Nothing lets anyone in before the supervisor exists.
  for (auto [name, password] : std::vector<std::pair<std::string, std::string>>{
           {"admin", "admin"}, {"Supervisor", "Supervisor"}, {"supervisor", ""}, {"", ""}})
    EXPECT_EQ(access->loginWithPassword(name, password), 0) << name;

  struct Case {
    const char* what;
    std::vector<Answer> answers;
    bool loggedIn;
    int problemsShown;
  };
  // Answers that are refused show one message each and are asked again: " " is a blank name and ""
  // an empty password, so problemsShown counts 1 for each.
  const Case cases[] = {
      {"cancel", {std::nullopt}, false, 0},
      {"blank name, then cancel", {std::make_pair(" ", "pw"), std::nullopt}, false, 1},
      {"empty password, then good",
       {std::make_pair("Boss", ""), std::make_pair("Boss", "pw")},
       true,
       1},
      {"good at once", {std::make_pair("Boss", "b0ss-pass")}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty folder and a fresh prompter, port and control, so no
    // supervisor from an earlier case exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    prompter = FakePrompter();
    port.shown.clear();
    access = makeControl();
    prompter.supervisors.assign(c.answers.begin(), c.answers.end());

    LONG handle = access->ds_LoginText("Yard | Main", "", "", 3);
    EXPECT_EQ(handle != 0, c.loggedIn);
    EXPECT_TRUE(prompter.asked.empty()) << "a new installation has nobody to log in as";
    EXPECT_EQ(static_cast<int>(port.shown.size()), c.problemsShown);
    AccessEditor editor(*access);
    auto users = editor.users();
    if (c.loggedIn) {
      ASSERT_EQ(users.size(), 1u);
      EXPECT_EQ(users[0].name, "Boss");
      EXPECT_TRUE(users[0].supervisor);
      EXPECT_TRUE(access->isSupervisor(handle));
    } else {
      EXPECT_TRUE(users.empty());
    }
  }

  // Once set up, the next start asks for a log-in, not for a supervisor.
  prompter = FakePrompter();
  // "BOSS" still matches "Boss" because the user name key ignores case.
  prompter.logins.push_back(std::make_pair("BOSS", "b0ss-pass"));
  // A second control over the same folder is a second start: the stored supervisor means
  // setUpSupervisor is never called.
  auto again = makeControl();
  EXPECT_NE(again->ds_LoginText("Yard | Main", "", "", 3), 0);
  EXPECT_EQ(prompter.setUpCalls, 0);
}

TEST_F(AccessControlTest, PasswordsAreCheckedAndKeptOnlyAsHashes) {
  setUpYard();
  EXPECT_EQ(access->loginWithPassword("Clerk", "wrong"), 0);
  // The password is compared exactly, trailing space included; only the name is trimmed.
  EXPECT_EQ(access->loginWithPassword("Clerk", "cl3rk-pass "), 0);
  EXPECT_EQ(access->loginWithPassword("Clerk", ""), 0);
  EXPECT_EQ(access->loginWithPassword("Nobody", "cl3rk-pass"), 0);
  // A name longer than the field must not be cut down to match someone.
  EXPECT_EQ(access->loginWithPassword("Clerk" + std::string(30, ' ') + "x", "cl3rk-pass"), 0);
  // "cLERK" matches through the case-blind key and " Clerk " through trimming; userName gives back
  // the stored spelling.
  LONG a = access->loginWithPassword("cLERK", "cl3rk-pass");
  LONG b = access->loginWithPassword(" Clerk ", "cl3rk-pass");
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b) << "every log-in has its own handle";
  EXPECT_EQ(access->userName(a), "Clerk");

  AccessEditor editor(*access);
  // The duplicate check ignores case, so "clerk" clashes with "Clerk".
  EXPECT_EQ(editor.addUser("clerk", "other", false).error, AccessError::DuplicateUser);
  EXPECT_EQ(editor.addUser("Helper", "", false).error, AccessError::EmptyPassword);
  EXPECT_EQ(editor.changePassword("Clerk", "").error, AccessError::EmptyPassword);
  EXPECT_EQ(editor.changePassword("Ghost", "x").error, AccessError::NoSuchUser);
  ASSERT_TRUE(editor.changePassword("CLERK", "n3w-pass"));
  EXPECT_EQ(access->loginWithPassword("Clerk", "cl3rk-pass"), 0);
  EXPECT_NE(access->loginWithPassword("Clerk", "n3w-pass"), 0);

  // What is stored is an argon2id hash, and no password is anywhere in the store's files.
  access->ds_CloseTables();
  // After ds_CloseTables the store is opened directly, to read the raw rows the control wrote.
  auto db = Database::open(dir.string());
  ASSERT_TRUE(db);
  Table users = usersTable(db);
  Cursor c(users, SECUSERS::UserNameKey);
  SECUSERS u;
  int rows = 0;
  while (c.next(&u)) {
    ++rows;
    std::string hash = u.PassHash.str();
    // "$argon2id$" is the prefix of the strings libsodium's crypto_pwhash_str produces.
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    for (const char* pw : {"b0ss-pass", "cl3rk-pass", "n3w-pass"})
      EXPECT_EQ(hash.find(pw), std::string::npos);
  }
  EXPECT_EQ(rows, 2);
  db.reset();
  // Every file in the folder is scanned raw, so a password written anywhere, not only in the users
  // table, is caught.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* pw : {"b0ss-pass", "cl3rk-pass", "n3w-pass"})
      EXPECT_EQ(bytes.find(pw), std::string::npos) << entry.path() << " holds " << pw;
  }
}

TEST_F(AccessControlTest, LoginAsksUpToTheGivenTries) {
  setUpYard();
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    int tries;
    bool loggedIn;
    int asked;
  };
  // In "three wrong" a fourth, right answer is queued, so asked == 3 shows the control stops at
  // the given tries and not only when answers run out; in "cancel" the queued good answer is never
  // used.
  const Case cases[] = {
      {"right at the third try",
       {std::make_pair("Clerk", "x"), std::make_pair("Clerk", "y"),
        std::make_pair("Clerk", "cl3rk-pass")},
       3,
       true,
       3},
      {"three wrong",
       {std::make_pair("Clerk", "x"), std::make_pair("Clerk", "y"), std::make_pair("Clerk", "z"),
        std::make_pair("Clerk", "cl3rk-pass")},
       3,
       false,
       3},
      {"cancel", {std::nullopt, std::make_pair("Clerk", "cl3rk-pass")}, 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.asked.clear();
    prompter.logins.assign(c.answers.begin(), c.answers.end());
    LONG h = access->ds_LoginText("Yard | Main", "", "", c.tries);
    EXPECT_EQ(h != 0, c.loggedIn);
    ASSERT_EQ(static_cast<int>(prompter.asked.size()), c.asked);
    for (int i = 0; i < c.asked; ++i) {
      EXPECT_EQ(prompter.asked[i].first, "Yard | Main");
      EXPECT_EQ(prompter.asked[i].second, i + 1);
    }
  }
  // The supervisor was set up once, in setUpYard; every later log-in went to askLogin.
  EXPECT_EQ(prompter.setUpCalls, 1);
}

TEST_F(AccessControlTest, RightsDecideWhoMayRunWhat) {
  LONG boss = setUpYard();
  LONG clerk = access->loginWithPassword("Clerk", "cl3rk-pass");
  ASSERT_NE(boss, 0);
  ASSERT_NE(clerk, 0);
  AccessEditor editor(*access);
  // "clerk" finds the user Clerk through the case-blind name.
  ASSERT_TRUE(editor.setRight("clerk", "Camps", false));
  ASSERT_TRUE(editor.setRight("Clerk", "Sales", true));
  ASSERT_TRUE(editor.setRight("Clerk", "FEEDING", true));
  // "FEEDING" and "feeding" are one row under the case-blind key, so this overwrites it; the three
  // rows are Camps, Sales and Feeding.
  ASSERT_TRUE(editor.setRight("Clerk", "feeding", false)) << "the same row, changed";
  EXPECT_EQ(editor.setRight("Ghost", "Camps", false).error, AccessError::NoSuchUser);
  EXPECT_EQ(editor.setRight("Clerk", " ", false).error, AccessError::BlankProcedure);
  EXPECT_EQ(editor.rights("Clerk").size(), 3u);

  struct Case {
    LONG handle;
    const char* procedure;
    bool allowed;
  };
  // A procedure with no row (Main, Weigh) is allowed, so the boss, who has no rows, may run all;
  // an unknown handle (12345) and 0 may run nothing.
  const Case cases[] = {
      {clerk, "Main", true},     {clerk, "Sales", true}, {clerk, "camps", false},
      {clerk, "Feeding", false}, {clerk, "Weigh", true}, {boss, "Camps", true},
      {boss, "Feeding", true},   {12345, "Main", false}, {0, "Sales", false},
  };
  for (const Case& c : cases) {
    std::string text = access->ds_UserAllowed(c.handle, 0, 0, 0, "", c.procedure);
    EXPECT_EQ(allowed(text), c.allowed) << c.handle << " " << c.procedure;
    // ds_GetOldAllowed reads the same text back as 1 or 0.
    EXPECT_EQ(access->ds_GetOldAllowed(text), c.allowed ? 1 : 0);
  }

  // Removing the row returns Camps to the default, allowed; "CAMPS" finds "Camps" through the
  // case-blind key.
  ASSERT_TRUE(editor.clearRight("Clerk", "CAMPS"));
  EXPECT_TRUE(allowed(access->ds_UserAllowed(clerk, 0, 0, 0, "", "Camps")));

  // Logging out ends the handle; removing the user ends all of that user's handles.
  LONG second = access->loginWithPassword("Clerk", "cl3rk-pass");
  // Only this handle ends; the clerk's second log-in stays valid.
  access->ds_Logout(clerk);
  EXPECT_FALSE(allowed(access->ds_UserAllowed(clerk, 0, 0, 0, "", "Main")));
  EXPECT_TRUE(allowed(access->ds_UserAllowed(second, 0, 0, 0, "", "Main")));
  // Removing the user ends every handle of that user, so second is refused from here on.
  ASSERT_TRUE(editor.removeUser("Clerk"));
  EXPECT_FALSE(allowed(access->ds_UserAllowed(second, 0, 0, 0, "", "Main")));
  EXPECT_TRUE(editor.rights("Clerk").empty()) << "the user's rights went with the user";
}

TEST_F(AccessControlTest, OnlySupervisorsOpenTheRightsEditor) {
  LONG boss = setUpYard();
  LONG clerk = access->loginWithPassword("Clerk", "cl3rk-pass");
  // A handle that was valid and then logged out, to check a stale handle gets no more than an
  // unknown one.
  LONG gone = access->loginWithPassword("Clerk", "cl3rk-pass");
  access->ds_Logout(gone);

  struct Case {
    LONG handle;
    int language;
    bool editor;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {clerk, kEnglish, false, "You do not have access to this option.", "Access Restricted"},
      {gone, kEnglish, false, "You do not have access to this option.", "Access Restricted"},
      {clerk, kAfrikaans, false, "U het nie toegang tot hierdie opsie nie.", "Toegang Beperk"},
      {boss, kEnglish, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The component speaks the user's language as it is when it speaks.
    tellUserLanguage(c.language);
    // Counters and shown messages are reset each case, so each check counts only this call.
    prompter.editorCalls = 0;
    port.shown.clear();
    // A clerk or stale handle gets the restricted message with an exclamation icon; the boss gets
    // the editor, opened from "Camps", and no message.
    access->ds_SetAccess(c.handle, "", "Camps");
    EXPECT_EQ(prompter.editorCalls, c.editor ? 1 : 0);
    if (c.editor) {
      EXPECT_TRUE(port.shown.empty());
      EXPECT_EQ(prompter.editorOpenedFrom, "Camps");
    } else {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, c.text);
      EXPECT_EQ(port.shown[0].caption, c.caption);
      EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    }
  }

  // A supervisor who is demoted loses the editor at once.
  AccessEditor editor(*access);
  // Clerk is promoted first; demoting Boss while he is the only supervisor would be refused with
  // LastSupervisor.
  ASSERT_TRUE(editor.setSupervisor("Clerk", true));
  ASSERT_TRUE(editor.setSupervisor("Boss", false));
  prompter.editorCalls = 0;
  // The supervisor flag is read when ds_SetAccess is called, not at log-in, so the boss's older
  // handle no longer opens the editor.
  access->ds_SetAccess(boss, "", "Camps");
  EXPECT_EQ(prompter.editorCalls, 0);
}

TEST_F(AccessControlTest, ThereIsAlwaysASupervisor) {
  setUpYard();
  AccessEditor editor(*access);
  // "boss" in lower case finds Boss; removing and demoting are both refused while he is the only
  // supervisor.
  EXPECT_EQ(editor.removeUser("boss").error, AccessError::LastSupervisor);
  EXPECT_EQ(editor.setSupervisor("Boss", false).error, AccessError::LastSupervisor);
  // The refusal carries a text for the user, not only its code.
  EXPECT_FALSE(editor.removeUser("boss").text.empty());

  ASSERT_TRUE(editor.addUser("Foreman", "f0reman", true));
  // Boss may go once Foreman is a second supervisor; Foreman is then the last one and is kept.
  ASSERT_TRUE(editor.removeUser("Boss"));
  EXPECT_EQ(editor.removeUser("Foreman").error, AccessError::LastSupervisor);
  ASSERT_TRUE(editor.removeUser("Clerk")) << "normal users go freely";
  auto users = editor.users();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].name, "Foreman");
  // A removed user can no longer log in.
  EXPECT_EQ(access->loginWithPassword("Boss", "b0ss-pass"), 0);
}

TEST_F(AccessControlTest, UsersAndRightsOutliveTheProcess) {
  setUpYard();
  {
    AccessEditor editor(*access);
    ASSERT_TRUE(editor.setRight("Clerk", "Camps", false));
  }
  LONG old = access->loginWithPassword("Clerk", "cl3rk-pass");
  // The tables close but the log-ins are kept in the control, so the old handle still works.
  access->ds_CloseTables();
  EXPECT_TRUE(allowed(access->ds_UserAllowed(old, 0, 0, 0, "", "Main")))
      << "closing the tables keeps the log-ins";
  access.reset();

  // A new control over the same folder knows nothing of old, yet reads Clerk's stored denial of
  // Camps; Sales has no row and so is allowed.
  auto next = makeControl();
  EXPECT_FALSE(allowed(next->ds_UserAllowed(old, 0, 0, 0, "", "Main")))
      << "handles do not outlive their process";
  LONG clerk = next->loginWithPassword("Clerk", "cl3rk-pass");
  ASSERT_NE(clerk, 0);
  EXPECT_FALSE(allowed(next->ds_UserAllowed(clerk, 0, 0, 0, "", "Camps")));
  EXPECT_TRUE(allowed(next->ds_UserAllowed(clerk, 0, 0, 0, "", "Sales")));
  EXPECT_TRUE(next->isSupervisor(next->loginWithPassword("Boss", "b0ss-pass")));
}

TEST_F(AccessControlTest, SettingsAndMessages) {
  // The libraries' call leaves the folder; the main program's names the program's own.
  access->ds_SetPath("", "", "", 1, 1, 1);
  EXPECT_EQ(access->programDir(), dir.string());
  // "EXEDIR" names the folder of the running program, which the test finds through /proc/self/exe.
  access->ds_SetPath("", "", "EXEDIR", 0, 1, 1);
  EXPECT_EQ(access->programDir(),
            std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  // A folder named outright is taken as it is.
  access->ds_SetPath("", "", dir.string(), 0, 1, 1);
  EXPECT_EQ(access->programDir(), dir.string());

  // Trailing spaces are dropped, so messages show the caption "Feedlot".
  access->ds_SetAppName("Feedlot   ");
  // Of the font's arguments the test checks only the face, size 9 and weight 700.
  access->ds_SetDefaultFont("Arial", 0, 9, 0, 0, 0, 700, 0);
  EXPECT_EQ(access->defaultFont().face, "Arial");
  EXPECT_EQ(access->defaultFont().size, 9);
  EXPECT_EQ(access->defaultFont().weight, 700);

  access->ds_SecwinMessage("Please log in again.");
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Please log in again.");
  EXPECT_EQ(port.shown[0].caption, "Feedlot");

  // Only a text whose first character is '1' reads as allowed; "01" and "" read as 0.
  EXPECT_EQ(access->ds_GetOldAllowed("1"), 1);
  EXPECT_EQ(access->ds_GetOldAllowed("01"), 0);
  EXPECT_EQ(access->ds_GetOldAllowed(""), 0);
}

namespace {

// The access tables of program folders in each of the two stores.
class AccessStoresTest : public ::testing::TestWithParam<test::StoreKind> {
protected:
  // A data set of its own in the folder `name` below the test's.
  std::string newSet(const std::string& name) {
    // Each case gets its own folder and data set; servers keeps what makeTestDataSet returns alive
    // for the whole test.
    std::filesystem::path folder = dir.path() / name;
    std::filesystem::create_directories(folder);
    // skip receives a reason the set could not be made; it must stay empty.
    std::string skip;
    servers.push_back(test::makeTestDataSet(folder.string(), GetParam(), &skip));
    EXPECT_EQ(skip, "");
    return folder.string();
  }
  std::unique_ptr<AccessControl> makeControl(const std::string& folder) {
    auto a = std::make_unique<AccessControl>();
    a->setProgramDir(folder);
    a->setPrompter(&prompter);
    a->setUserPort(&port);
    return a;
  }

  test::TempDir dir{"ptl-access"};
  std::vector<std::unique_ptr<test::ServerSchema>> servers;
  FakePrompter prompter;
  ScriptedUserPort port;
};

} // namespace

// A users or rights table lost from a store that had it is told and never made again, empty: with
// no users the first to come would set himself up as supervisor, with no rights the clerk would
// run what he was denied.
TEST_P(AccessStoresTest, ATableGoneFromTheSetIsToldAndTheSetIsNotTakenForNew) {
  // The server store is skipped, with its reason, when no server can be reached.
  if (GetParam() == test::StoreKind::Server && test::ServerSchema::unavailable())
    GTEST_SKIP() << *test::ServerSchema::unavailable();
  struct Case {
    const char* table;
    int language;
    const char* told;
  };
  // The told text is the access tables' failure wording followed by the store's own, naming the
  // table and what to do; the second case checks the Afrikaans form.
  const Case cases[] = {
      {kUsersTable, kEnglish,
       "The access tables could not be used: the table SECUSERS is missing from "
       "the store in the program folder, so its records are lost: restore a "
       "backup of the program folder"},
      {kRightsTable, kAfrikaans,
       "Die toegangslêers kon nie gebruik word nie: die tabel SECRIGHTS ontbreek uit die stoor in "
       "die programvouer, dus is sy rekords verlore: herstel 'n rugsteun van die programvouer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // A set per table, so the table dropped in one case does not affect the other.
    const std::string set = newSet(c.table);
    {
      prompter = FakePrompter();
      prompter.supervisors.push_back(std::make_pair("Boss", "b0ss-pass"));
      auto access = makeControl(set);
      ASSERT_NE(access->ds_LoginText("Yard | Main", "", "", 3), 0);
      AccessEditor editor(*access);
      ASSERT_TRUE(editor.addUser("Clerk", "cl3rk-pass", false));
      ASSERT_TRUE(editor.setRight("Clerk", "Camps", false));
    }
    // The table is dropped from a directly opened store after the first control has gone at the
    // end of the block.
    ASSERT_TRUE(test::dropTable(*Database::open(set), c.table));

    prompter = FakePrompter();
    // Intruder is queued as a supervisor answer: a control that took the set for new would make
    // him supervisor, so setUpCalls must stay 0.
    prompter.supervisors.push_back(std::make_pair("Intruder", "in-pass"));
    prompter.logins.push_back(std::make_pair("Clerk", "cl3rk-pass"));
    port.shown.clear();
    auto access = makeControl(set);
    // The language is set only around the call, since the control speaks the language current when
    // it speaks, then put back to English for later cases.
    tellUserLanguage(c.language);
    EXPECT_EQ(access->ds_LoginText("Yard | Main", "", "", 3), 0);
    tellUserLanguage(kEnglish);
    EXPECT_EQ(prompter.setUpCalls, 0) << "not a first start";
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.told);
    LONG clerk = access->loginWithPassword("Clerk", "cl3rk-pass");
    std::string camps = access->ds_UserAllowed(clerk, 0, 0, 0, "", "Camps");
    // Whichever table is lost, the clerk must not end with Camps allowed: either the log-in fails
    // or the denial holds.
    EXPECT_FALSE(clerk != 0 && !camps.empty() && camps[0] == '1') << "what was denied stays denied";
    Table gone(Database::open(set),
               c.table == std::string(kUsersTable) ? SECUSERS::desc() : SECRIGHTS::desc(), c.table);
    // The lost table is still missing after the failed start.
    EXPECT_EQ(gone.check().status, DbStatus::Missing) << "not made again, empty";
  }
}

// Runs the suite once per store kind, each named by storeKindName.
INSTANTIATE_TEST_SUITE_P(Stores, AccessStoresTest,
                         ::testing::Values(test::StoreKind::File, test::StoreKind::Server),
                         [](const auto& info) { return test::storeKindName(info.param); });
