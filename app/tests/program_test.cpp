/*
 * Tests the program's start-up and shut-down in a scripted setting. Library init and kill entries,
 * translator hooks and the start environment's ask callback are all replaced by recorders, so each
 * test reads back the order of calls, the languages and modes set, and the Orvan.ini settings file
 * in the starting folder. The cases cover how the Language section and the system locale choose
 * language and mode, the start and stop order, the globals filled at start, and which folder holds
 * which file.
 */
#include "app/app_entry.h"
#include "app/program.h"
#include "app/style_kit.h"
#include "app/translator_hooks.h"
#include "app/window_font_settings.h"
#include "data/globals.h"
#include "data/testing/library_reset.h"
#include "platform/access/access_control.h"
#include "platform/base/ini_file.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/scripted_user_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;

namespace {

// The looping tests call SetUp directly to reset everything between cases, so SetUp must work when
// run more than once.
class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Clearing globals and installing a fresh Translator removes state left by an earlier program.
    // The hooks then record every language set, every mode set, and the translator's end into
    // calls, so the end's position relative to the library kills can be checked.
    resetForTests();
    translator() = Translator{};
    translator().hooks.setLanguage = [this](SHORT l) { steltaal.push_back(l); };
    translator().hooks.setMode = [this](BYTE m) { modes.push_back(m); };
    translator().hooks.kill = [this] { calls.push_back("translator KILL"); };
    std::filesystem::create_directories(progDir);
    std::filesystem::create_directories(exeDir);
    env.currentDir = progDir.string();
    env.programFileDir = exeDir.string();
    env.computerName = "YARD-PC";
    env.userName = "anna";
    env.accessPath = progDir.string();
    // askMode stands in for the question to the user: it logs "ask" and returns askAnswer. The
    // case table pairs 0 with a dismissed question, 1 with save and 2 with translate.
    env.askMode = [this] {
      calls.push_back("ask");
      return askAnswer;
    };
  }
  void TearDown() override {
    translator() = Translator{};
    resetForTests();
  }

  // Each init lambda checks that both pointers are non-null and logs "<name> INIT". Each kill
  // lambda logs "<name> KILL". The names are string literals, so the captured pointers stay valid
  // for the whole test.
  LibraryEntries recorders() {
    LibraryEntries e;
    auto init = [this](const char* name) {
      return [this, name](ErrorHandler* errors, IniManager* ini) {
        EXPECT_NE(errors, nullptr);
        EXPECT_NE(ini, nullptr);
        calls.push_back(std::string(name) + " INIT");
      };
    };
    auto kill = [this](const char* name) {
      return [this, name] { calls.push_back(std::string(name) + " KILL"); };
    };
    e.initData = init("PTL01");
    e.initMasters = init("PTL05");
    e.initReports = init("PTL02");
    e.initTransactions = init("PTL08");
    e.killData = kill("PTL01");
    e.killMasters = kill("PTL05");
    e.killReports = kill("PTL02");
    e.killTransactions = kill("PTL08");
    return e;
  }

  // A new IniFile is opened on each call, so a read sees what the program has written since.
  IniFile settings() { return IniFile((progDir / "Orvan.ini").string()); }

  test::TempDir dir{"ptl-app"};
  std::filesystem::path progDir = dir / "prog";
  std::filesystem::path exeDir = dir / "exe";
  StartEnvironment env;
  ScriptedUserPort port;
  AccessControl access;
  std::vector<SHORT> steltaal;
  std::vector<BYTE> modes;
  std::vector<std::string> calls;
  int askAnswer = 0;
};

// language is the expected userLanguage(). mode is the expected LANGUAGEMODE and the only value
// passed to the mode hook. steltaal is the single value the language hook must receive, or nullopt
// when it must not be called. asked says whether askMode ran.
struct LanguageCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> keys; // section "Language"
  int askAnswer;
  SHORT language;
  BYTE mode;
  std::optional<SHORT> steltaal;
  bool asked;
};

// Example: No=2 with "translate  " has its blanks ignored, giving mode 1 and language 2 passed to
// the hook. Lowercase "save" with a per-user 2 gives mode 2, while the language stays 1 and the
// hook is never called.
const LanguageCase kLanguageCases[] = {
    {"no Language section", {}, 0, 1, 1, 1, false},
    {"save in lower case beats the language keys",
     {{"No_YARD-PC_anna", "2"}, {"Mode", "save"}},
     0,
     1,
     2,
     std::nullopt,
     false},
    {"2 is save", {{"No", "2"}, {"Mode", "2"}}, 0, 1, 2, std::nullopt, false},
    {"translate with trailing blanks", {{"No", "2"}, {"Mode", "translate  "}}, 0, 2, 1, 2, false},
    {"TRANSLATE and a further word is no mode",
     {{"No", "2"}, {"Mode", "TRANSLATE now"}},
     0,
     1,
     1,
     std::nullopt,
     false},
    // Esc at the question changes nothing: the user's language, translated, not texts recorded.
    {"ASK dismissed translates into the language as read",
     {{"No", "2"}, {"Mode", "ASK"}},
     0,
     2,
     1,
     2,
     true},
    {"ASK answered with save", {{"No", "2"}, {"Mode", "ask"}}, 1, 1, 2, std::nullopt, true},
    {"3 answered with translate", {{"No", "2"}, {"Mode", "3"}}, 2, 2, 1, 2, true},
    {"a per-user 0 falls back to No", {{"No_YARD-PC_anna", "0"}, {"No", "2"}}, 0, 2, 1, 2, false},
    {"the per-user key wins over No", {{"No_YARD-PC_anna", "2"}, {"No", "1"}}, 0, 2, 1, 2, false},
    {"another user's key does not count", {{"No_YARD-PC_ben", "2"}}, 0, 1, 1, 1, false},
};

} // namespace

TEST_F(ProgramTest, LanguageAndModeFollowTheSettingsFile) {
  for (const LanguageCase& c : kLanguageCases) {
    SCOPED_TRACE(c.what);
    // Removing the file after SetUp gives each case only its own Language keys.
    SetUp();
    std::filesystem::remove(progDir / "Orvan.ini");
    for (const auto& [key, value] : c.keys)
      settings().put("Language", key, value);
    askAnswer = c.askAnswer;
    Program program(env, &port, access, recorders());
    program.startUp();
    Globals g = globals().snapshot();
    EXPECT_EQ(userLanguage(), c.language);
    EXPECT_EQ(g.LANGUAGEMODE, c.mode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], c.mode);
    if (c.steltaal)
      EXPECT_EQ(steltaal, std::vector<SHORT>{*c.steltaal});
    else
      EXPECT_TRUE(steltaal.empty());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ask"), c.asked ? 1 : 0);
    program.shutDown();
    // The language in force at the end is kept for this computer and user.
    EXPECT_EQ(settings().get("Language", "No_YARD-PC_anna", ""), std::to_string(c.language));
    calls.clear();
    modes.clear();
    steltaal.clear();
  }
}

// A first start, with no language kept yet, speaks the system's language: a yard whose computer
// runs in Afrikaans is not met by an English log-in before it can choose. A language once kept
// wins over the system's.
TEST_F(ProgramTest, AFirstStartSpeaksTheLanguageOfTheSystemsLocale) {
  // With LC_ALL set to C.UTF-8, the Afrikaans LANG is overridden and gives 1. A kept No of "1"
  // beats the locale. "afr" is expected not to match, while a bare "af" does.
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* kept; // the key "No", or none
    SHORT language;
  } cases[] = {{nullptr, "af_ZA.UTF-8", nullptr, 2},   {nullptr, "en_ZA.UTF-8", nullptr, 1},
               {"C.UTF-8", "af_ZA.UTF-8", nullptr, 1}, {nullptr, "af_ZA.UTF-8", "1", 1},
               {nullptr, "afr", nullptr, 1},           {nullptr, "af", nullptr, 2}};
  // The three locale variables are saved here and restored after the loop, so later tests see the
  // process environment unchanged.
  std::map<std::string, std::optional<std::string>> before;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name))
      before[name] = v;
    else
      before[name] = std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + c.lang);
    SetUp();
    std::filesystem::remove(progDir / "Orvan.ini");
    if (c.kept)
      settings().put("Language", "No", c.kept);
    // LC_MESSAGES is cleared so only LC_ALL and LANG take part.
    unsetenv("LC_MESSAGES");
    c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
    setenv("LANG", c.lang, 1);
    Program program(env, &port, access, recorders());
    program.startUp();
    EXPECT_EQ(userLanguage(), c.language);
    EXPECT_EQ(userLanguage(), c.language);
    EXPECT_EQ(steltaal, std::vector<SHORT>{c.language});
    program.shutDown();
    steltaal.clear();
    modes.clear();
  }
  for (const auto& [name, value] : before)
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
}

// Libraries start in the order PTL01, PTL05, PTL02, PTL08 and stop in that same order. A second
// shutDown must log nothing.
TEST_F(ProgramTest, StartAndEndRunInTheirOrder) {
  Program program(env, &port, access, recorders());
  program.startUp();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"PTL01 INIT", "PTL05 INIT", "PTL02 INIT", "PTL08 INIT"}));
  calls.clear();
  program.shutDown();
  // The translator ends once, after every library.
  EXPECT_EQ(calls, (std::vector<std::string>{"PTL01 KILL", "PTL05 KILL", "PTL02 KILL", "PTL08 KILL",
                                             "translator KILL"}));
  calls.clear();
  program.shutDown();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ProgramTest, StartUpFillsTheGlobalsAndNamesTheApplication) {
  Program program(env, &port, access, recorders());
  program.startUp();
  Globals g = globals().snapshot();
  EXPECT_EQ(g.INIFILE.str(), (progDir / "Orvan.ini").string());
  EXPECT_EQ(g.COMPUTERNAME.str(), "YARD-PC");
  EXPECT_EQ(g.WINDOWSUSERNAME.str(), "anna");
  EXPECT_EQ(g.AppNameDesc.str(), "Pastrel v2");
  EXPECT_EQ(access.appName(), "Pastrel v2");
  EXPECT_EQ(access.programDir(), progDir.string());
  EXPECT_EQ(access.defaultFont().face, "Ms Sans Serif");
  // The fields expected from anyFont() after start-up: a size of -1, save 3, and the section
  // "AnyFont".
  EXPECT_EQ(anyFont().fontSize, -1);
  EXPECT_EQ(anyFont().save, 3);
  EXPECT_EQ(anyFont().saveSection, "AnyFont");
}

// Without a user name, the start-up settings file is PTLAPP.INI in the starting folder.
// setWorkingFolder then moves it to the folder given.
TEST_F(ProgramTest, StartedElsewhereSettingsStayInTheStartingFolder) {
  // The program file lies in another folder than the one it was started in: settings and window
  // places belong to the starting folder, the style file to the program file's folder.
  env.userName.reset();
  Program program(env, &port, access, recorders());
  program.startUp();
  EXPECT_EQ(program.ini().path(), (progDir / "PTLAPP.INI").string());
  EXPECT_EQ(styleKit().styleFile, (exeDir / "PtlS.Ini").string());
  EXPECT_EQ(styleKit().style, "Basic24");
  program.setWorkingFolder((dir / "set1").string());
  EXPECT_EQ(program.ini().path(), (dir / "set1" / "PTLAPP.INI").string());
  program.shutDown();
  // Without a user name the per-user key ends in "_".
  EXPECT_EQ(settings().get("Language", "No_YARD-PC_", ""), "1");
  // The Orvan.ini file must never be written beside the program file.
  EXPECT_FALSE(std::filesystem::exists(exeDir / "Orvan.ini"));
}

// The environment is read while the working folder is elsewhere. The old folder is restored before
// any assertion, so a failure cannot leave it changed. On Linux, /proc/self/exe links to the
// running executable.
TEST(ProgramEnvironmentTest, TheProgramFileFolderIsWhereTheProgramLiesWhateverTheStartingFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  test::TempDir elsewhere{"ptl-elsewhere"};
  std::filesystem::current_path(elsewhere.path());
  StartEnvironment env = currentEnvironment();
  std::filesystem::current_path(before);
  EXPECT_EQ(std::filesystem::canonical(env.currentDir),
            std::filesystem::canonical(elsewhere.path()));
  EXPECT_EQ(std::filesystem::canonical(env.programFileDir),
            std::filesystem::canonical("/proc/self/exe").parent_path());
}
