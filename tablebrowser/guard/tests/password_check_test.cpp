/*
 * Tests the table browser's access-code check. It covers how typed codes are normalized into
 * numbers, how an installation's first code is set once and then kept only as an argon2id hash,
 * how a new code needs the present one, and how wrong codes make later checks wait. TimedCheck
 * joins a private CodeAttemptThrottle to an AccessCodeCheck whose clock and sleeper are replaced,
 * so each wait is recorded rather than slept. The last test checks the user right that opening the
 * browser needs.
 */
#include "browser_guard_support.h"
#include "platform/base/ini_file.h"
#include "platform/base/testing/temp_dir.h"
#include "tablebrowser/guard/password_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

using namespace ptl;
using namespace std::chrono_literals;

namespace {

// Reads the whole file in binary so the tests can search the settings for the hash marker or for
// the code in clear.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A check whose waits pass at once on a clock of its own, and are written down. The installation
// has the code `code` unless it is empty.
struct TimedCheck {
  // `throttle` is declared before `check`, so it is built first and the reference handed to the
  // check is live. The first code is set only when `code` is non-empty and the folder holds no
  // code yet, so a second TimedCheck on the same folder keeps the stored one.
  explicit TimedCheck(const std::string& dir, const char* code = "471903") : check(dir, throttle) {
    // The check reads time only from `now`, which the test moves by hand or through the sleeper.
    check.setClock([this] { return now; });
    // Each requested wait is recorded in `waits`; while clockFollowsWaits is true the fake clock
    // also advances by it, as if the sleep had happened.
    check.setSleeper([this](std::chrono::milliseconds d) {
      waits.push_back(d);
      if (clockFollowsWaits)
        now += d;
    });
    if (*code && !check.codeSet()) {
      EXPECT_TRUE(check.setFirstCode(code));
    }
  }
  CodeAttemptThrottle throttle;
  AccessCodeCheck check;
  CodeAttemptThrottle::Clock::time_point now{std::chrono::hours(1)};
  std::vector<std::chrono::milliseconds> waits;
  // When false, waits no longer move the clock, so a test can place the next check partway into a
  // delay.
  bool clockFollowsWaits = true;
};

} // namespace

// Blanks around the text, a sign, leading zeros and trailing fraction zeros are dropped, while
// empty text, inner blanks, letters or a lone point give no number. For example "  00471903"
// becomes "471903", and "471903.00" loses ".00".
TEST(PasswordCheck, TypedCodesAreReadAsNumbers) {
  struct Case {
    const char* typed;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"471903", "471903"},   {"  00471903", "471903"},  {"471903.00", "471903"},
      {"+471903 ", "471903"}, {"-471903", "-471903"},    {"0", "0"},
      {"", std::nullopt},     {"  ", std::nullopt},      {"4719 03", std::nullopt},
      {"abc", std::nullopt},  {"471903x", std::nullopt}, {".", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalizedCode(c.typed), c.code) << "'" << c.typed << "'";
}

// No code is built in: a new installation opens the browser to no code until its first one is set,
// and that is set once.
TEST(PasswordCheck, ANewInstallationAcceptsNoCodeUntilItsFirstIsSet) {
  test::TempDir dir("ptl-code");
  // An empty code leaves the installation without one, so the check starts with nothing to compare
  // against.
  TimedCheck t(dir.str(), "");
  EXPECT_FALSE(t.check.codeSet());
  // Even empty text or "0" is refused while no code is set.
  for (const char* typed : {"471903", "528164", "639275", "0", ""})
    EXPECT_FALSE(t.check.check(typed)) << "'" << typed << "'";
  CodeProblem problem = CodeProblem::None;
  // Changing needs the present code, and with none set every present code is reported as not
  // right.
  EXPECT_FALSE(t.check.changeCode("471903", "90817263", &problem));
  EXPECT_EQ(problem, CodeProblem::PresentNotRight);
  EXPECT_EQ(readAll(t.check.settingsPath()).find("$argon2id$"), std::string::npos)
      << "checking writes no code";

  // Five digits are too few, while blanks around " 90817263 " are accepted.
  EXPECT_FALSE(t.check.setFirstCode("12345", &problem));
  EXPECT_EQ(problem, CodeProblem::NotANumber);
  ASSERT_TRUE(t.check.setFirstCode(" 90817263 ", &problem));
  EXPECT_TRUE(t.check.codeSet());
  EXPECT_FALSE(t.check.setFirstCode("11223344", &problem)) << "only a first code";
  EXPECT_EQ(problem, CodeProblem::AlreadySet);
  // Typed codes are compared after normalization, so leading zeros still match.
  EXPECT_TRUE(t.check.check("0090817263"));
  EXPECT_FALSE(t.check.check("11223344"));
}

// Every form that normalizes to the set code is accepted, and near misses, letters and empty text
// are not. The settings file must then hold a [CheckPassword] section with an argon2id hash and
// never the digits of the code.
TEST(PasswordCheck, TheInstallationsCodeIsKeptOnlyAsAHash) {
  test::TempDir dir("ptl-code");
  TimedCheck t(dir.str());
  struct Case {
    const char* typed;
    bool right;
  };
  const Case cases[] = {{"471903", true},   {" 0471903", true}, {"528164", false},
                        {"639275", false},  {"471904", false},  {"47190", false},
                        {"letters", false}, {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(t.check.check(c.typed), c.right) << "'" << c.typed << "'";

  const std::string settings = readAll(t.check.settingsPath());
  EXPECT_NE(settings.find("[CheckPassword]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("$argon2id$"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("471903"), std::string::npos) << "the code is never written in clear";
}

TEST(PasswordCheck, ANewCodeReplacesThePresentOneAndNeedsIt) {
  test::TempDir dir("ptl-code");
  TimedCheck t(dir.str());
  CodeProblem problem = CodeProblem::None;
  EXPECT_FALSE(t.check.changeCode("111111", "90817263", &problem));
  EXPECT_EQ(problem, CodeProblem::PresentNotRight);
  // A new code that is too short, has letters, has an inner space or has 21 digits is refused as
  // not a number.
  for (const char* bad : {"12345", "abcdefgh", "123 456", "123456789012345678901"}) {
    EXPECT_FALSE(t.check.changeCode("471903", bad, &problem)) << bad;
    EXPECT_EQ(problem, CodeProblem::NotANumber);
  }
  ASSERT_TRUE(t.check.changeCode("471903", "90817263", &problem));
  EXPECT_TRUE(t.check.check("90817263"));
  EXPECT_FALSE(t.check.check("471903"));
  // Another check of the same installation reads the same setting.
  TimedCheck again(dir.str());
  // The second check finds a code already stored, so it sets none and verifies against the changed
  // one.
  EXPECT_TRUE(again.check.check("0090817263"));
  EXPECT_EQ(readAll(t.check.settingsPath()).find("90817263"), std::string::npos);
}

// With the clock following each wait, three wrong codes wait 1, 2 and 4 seconds as the failure
// count grows. A right code resets the count, so the next wrong one waits 1 second again.
TEST(PasswordCheck, WrongCodesWaitLongerEachTimeUntilARightOne) {
  test::TempDir dir("ptl-code");
  TimedCheck t(dir.str());
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(t.check.check("123456"));
  EXPECT_EQ(t.waits, (std::vector<std::chrono::milliseconds>{1000ms, 2000ms, 4000ms}));
  t.waits.clear();
  EXPECT_TRUE(t.check.check("471903"));
  EXPECT_TRUE(t.waits.empty());
  EXPECT_FALSE(t.check.check("123456"));
  EXPECT_EQ(t.waits, (std::vector<std::chrono::milliseconds>{1000ms}));

  // A second window's check right after a wrong code waits out what is left of its delay first.
  t.clockFollowsWaits = false;
  t.waits.clear();
  // This is the second failure since the reset, so it asks for 2 s; the clock does not follow,
  // leaving the not-before mark 2 s ahead.
  EXPECT_FALSE(t.check.check("654321"));
  // After half a second the next check first waits the 1500 ms still left; the right code then
  // adds no wait.
  t.now += 500ms;
  EXPECT_TRUE(t.check.check("471903"));
  EXPECT_EQ(t.waits, (std::vector<std::chrono::milliseconds>{2000ms, 1500ms}));
}

// Each further failure doubles the delay from 1 s, capped at 30 s: 5 failures give 16 s, while 6
// would give 32 s and are cut to 30.
TEST(PasswordCheck, TheDelayDoublesUpToHalfAMinute) {
  const std::pair<int, std::chrono::seconds> cases[] = {{0, 0s},  {1, 1s},  {2, 2s},  {3, 4s},
                                                        {5, 16s}, {6, 30s}, {40, 30s}};
  for (const auto& [failures, delay] : cases)
    EXPECT_EQ(CodeAttemptThrottle::delayAfter(failures), delay) << failures;
}

// Browsing needs the user's right to the CheckPassword procedure: boss and helper have it, clerk
// does not, handle 0 has none, and helper loses it on logging out.
TEST(PasswordCheck, TheBrowserNeedsTheUsersRightToItsProcedure) {
  test::TempDir dir("ptl-code-users");
  test::BrowserUsers users(dir.str());
  EXPECT_TRUE(mayBrowseAnyTable(users.access, users.boss));
  EXPECT_TRUE(mayBrowseAnyTable(users.access, users.helper));
  EXPECT_FALSE(mayBrowseAnyTable(users.access, users.clerk));
  EXPECT_FALSE(mayBrowseAnyTable(users.access, 0)) << "nobody logged in";
  users.access.ds_Logout(users.helper);
  EXPECT_FALSE(mayBrowseAnyTable(users.access, users.helper));
}
