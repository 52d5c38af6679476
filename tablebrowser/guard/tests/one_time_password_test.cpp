/*
 * Tests the one-time password lock without windows. They cover the per-installation key file that
 * `loadOneTimeKeys` makes or reads, the reply `CALC` derives from a challenge and a number of
 * minutes, the verdicts of `check`, timed grants, and the range of challenges. `TestLock` loads a
 * temporary folder's keys into a lock and replaces its clock with the field `now`, so a test moves
 * time by adding to that field.
 */
#include "platform/base/testing/temp_dir.h"
#include "tablebrowser/guard/one_time_password.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

using namespace ptl;
using namespace std::chrono_literals;
using Lock = PROONETIMEPASSWORDCLASS;

namespace {

std::filesystem::path keyFile(const test::TempDir& dir) {
  return dir / kOneTimeKeyFile;
}

// The chooser's lock on the keys of `dir`, on a clock the test moves.
struct TestLock {
  // A lock left without keys answers -1 from `CALC` and refuses every check, so the keys must load
  // before use.
  explicit TestLock(const std::string& dir) {
    lock.RANDOMMIN = 10000;
    lock.RANDOMMAX = 99999;
    auto keys = loadOneTimeKeys(dir);
    EXPECT_TRUE(keys.has_value());
    if (keys)
      lock.setKeys(*keys);
    lock.setClock([this] { return now; });
  }
  Lock lock;
  // 23:50 on some day.
  Lock::Clock::time_point now = Lock::Clock::time_point{} + 24h * 20000 + 23h + 50min;
};

} // namespace

TEST(OneTimePassword, TheKeysAreMadeOnFirstUseOwnerOnlyAndKeptAfterwards) {
  test::TempDir dir("ptl-onetime");
  std::string problem;
  auto first = loadOneTimeKeys(dir.str(), &problem);
  ASSERT_TRUE(first) << problem;
  ASSERT_TRUE(std::filesystem::exists(keyFile(dir)));
  // The first load writes a 64-byte key file, readable and writable by its owner only.
  EXPECT_EQ(std::filesystem::file_size(keyFile(dir)), 64u);
  struct stat st {};
  ASSERT_EQ(::stat(keyFile(dir).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(first->PRESTRING, first->POSTSTRING);
  // Nothing but the key file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  auto again = loadOneTimeKeys(dir.str());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->PRESTRING, first->PRESTRING);
  EXPECT_EQ(again->POSTSTRING, first->POSTSTRING);

  test::TempDir other("ptl-onetime-other");
  auto elsewhere = loadOneTimeKeys(other.str());
  ASSERT_TRUE(elsewhere);
  EXPECT_NE(elsewhere->PRESTRING, first->PRESTRING) << "each installation has keys of its own";
}

TEST(OneTimePassword, ADamagedKeyFileIsReportedAndLeftAlone) {
  test::TempDir dir("ptl-onetime");
  std::ofstream(keyFile(dir), std::ios::binary) << "too short";
  std::string problem;
  EXPECT_FALSE(loadOneTimeKeys(dir.str(), &problem));
  EXPECT_NE(problem.find("is damaged"), std::string::npos) << problem;
  // A failed load leaves the damaged file at its 9 bytes instead of replacing it.
  EXPECT_EQ(std::filesystem::file_size(keyFile(dir)), 9u);
}

TEST(OneTimePassword, TheReplyIsAKeyedHashOfTheChallengeAndTheMinutes) {
  test::TempDir dir("ptl-onetime");
  TestLock t(dir.str());
  Lock& lock = t.lock;
  const std::int64_t reply = lock.CALC(54321, 0);
  EXPECT_GE(reply, 0);
  // A reply lies from 0 up to, but not including, ten billion, so it has at most ten digits.
  EXPECT_LT(reply, 10'000'000'000LL);
  EXPECT_EQ(lock.CALC(54321, 0), reply) << "the giving side computes the same";
  std::set<std::int64_t> replies{reply, lock.CALC(54322, 0), lock.CALC(54321, 1),
                                 lock.CALC(54321, 10), lock.CALC(12345, 4)};
  // Five inputs that differ in challenge, minutes or both give five different replies.
  EXPECT_EQ(replies.size(), 5u);

  test::TempDir other("ptl-onetime-other");
  TestLock elsewhere(other.str());
  EXPECT_NE(elsewhere.lock.CALC(54321, 0), reply) << "replies of one installation fit no other";

  Lock keyless;
  EXPECT_EQ(keyless.CALC(54321, 0), -1) << "without keys there is no reply";
  // A keyless lock refuses even the reply -1, which is what its own `CALC` returns.
  EXPECT_EQ(keyless.check(54321, Lock::OnceOnly, 0, -1), Lock::CheckResult::Wrong);
}

TEST(OneTimePassword, ChecksAcceptOnlyTheComputedReply) {
  test::TempDir dir("ptl-onetime");
  TestLock t(dir.str());
  Lock& lock = t.lock;
  const LONG n = 43210;
  struct Case {
    Lock::PasswordType type;
    LONG minutes;
    std::int64_t reply;
    Lock::CheckResult result;
  };
  const Case cases[] = {
      {Lock::OnceOnly, 0, lock.CALC(n, 0) + 1, Lock::CheckResult::Wrong},
      {Lock::OnceOnly, 0, 0, Lock::CheckResult::Wrong},
      {Lock::OnceOnly, 0, 99999, Lock::CheckResult::Wrong},
      {Lock::ForMinutes, 15, lock.CALC(n, 0), Lock::CheckResult::Wrong},
      {Lock::ForMinutes, 0, lock.CALC(n, 0), Lock::CheckResult::NeedMinutes},
      // Once only computes with no minutes, whatever the minutes entry held.
      {Lock::OnceOnly, 7, lock.CALC(n, 0), Lock::CheckResult::Accepted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lock.check(n, c.type, c.minutes, c.reply), c.result)
        << c.type << " " << c.minutes << " " << c.reply;
    // A wrong answer and one needing minutes leave no grant. An accepted once-only use sets no
    // minutes and starts no grant either.
    EXPECT_EQ(lock.NOOFMINUTES, 0);
    EXPECT_FALSE(lock.grantHolds());
  }
}

TEST(OneTimePassword, ATimedGrantEndsAtItsMomentAcrossMidnight) {
  test::TempDir dir("ptl-onetime");
  TestLock t(dir.str());
  Lock& lock = t.lock;
  const LONG n = lock.challenge();
  ASSERT_EQ(lock.check(n, Lock::ForMinutes, 30, lock.CALC(n, 30)), Lock::CheckResult::Accepted);
  EXPECT_EQ(lock.NOOFMINUTES, 30);
  // A 30-minute grant ends at `now` + 30 min, which here is 00:20 the next day.
  EXPECT_EQ(lock.EXPIRETIME, t.now + 30min);
  t.now += 20min; // 00:10 the next day
  EXPECT_TRUE(lock.grantHolds());
  // At the expiry moment itself the grant still holds; one second later it does not.
  t.now += 10min;
  EXPECT_TRUE(lock.grantHolds());
  t.now += 1s;
  EXPECT_FALSE(lock.grantHolds());
  t.now += 24h - 5min; // the next day, before the time of day the grant ended
  EXPECT_FALSE(lock.grantHolds()) << "a grant of one day does not pass again on the next";

  // A single use afterwards ends the timed grant.
  ASSERT_EQ(lock.check(n, Lock::OnceOnly, 0, lock.CALC(n, 0)), Lock::CheckResult::Accepted);
  EXPECT_EQ(lock.NOOFMINUTES, 0);
}

TEST(OneTimePassword, ChallengesLieInTheirRange) {
  Lock lock;
  lock.RANDOMMIN = 10000;
  lock.RANDOMMAX = 99999;
  std::set<LONG> seen;
  for (int i = 0; i < 2000; ++i) {
    LONG c = lock.challenge();
    ASSERT_GE(c, 10000);
    ASSERT_LE(c, 99999);
    seen.insert(c);
  }
  // 2000 draws from 90000 values should rarely repeat, so more than 1900 different values are
  // expected.
  EXPECT_GT(seen.size(), 1900u);
  // When the minimum equals the maximum, that value is the only challenge.
  lock.RANDOMMIN = lock.RANDOMMAX = 5;
  EXPECT_EQ(lock.challenge(), 5);
}
