/*
 * Checks typed access codes against a hash kept in the program folder's settings file, changes
 * that code, and slows repeated wrong guesses. normalizedCode turns typed text into a canonical
 * number string for hashing or verifying. AccessCodeCheck::check first waits out any delay the
 * throttle still imposes, then verifies, and on a right code resets the throttle; on a wrong one
 * it records the failure and waits its new delay. changeCode validates the new code, passes the
 * present one through check (and so its throttling), then writes the new hash.
 */
#include "tablebrowser/password_check.h"

#include "platform/access/access_control.h"
#include "platform/access/password_hash.h"
#include "platform/base/ini_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

namespace ptl {

namespace {

// Atomic so the access control can be swapped from one thread while another reads it; null means
// the process-wide instance.
std::atomic<AccessControl*> g_browserAccess = nullptr;

} // namespace

void setBrowserAccessControl(AccessControl* access) {
  g_browserAccess = access;
}

// The pointer is loaded once into a local, so the null test and the dereference see the same
// value.
AccessControl& browserAccessControl() {
  AccessControl* access = g_browserAccess;
  return access ? *access : AccessControl::instance();
}

bool mayBrowseAnyTable(AccessControl& access, LONG handle) {
  // The right counts as granted only when the answer text begins with '1'.
  return access.ds_UserAllowed(handle, 0, 0, 1, "", kCheckPasswordProcedure).starts_with('1');
}

// Example: " -0042.500 " loses blanks and sign, splits at the first point into "0042" and "500",
// and gives "-42.5". A second point would land in the fraction and fail the digit test.
std::optional<std::string> normalizedCode(std::string_view typed) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!typed.empty() && isBlank(typed.front()))
    typed.remove_prefix(1);
  while (!typed.empty() && isBlank(typed.back()))
    typed.remove_suffix(1);
  bool negative = false;
  if (!typed.empty() && (typed.front() == '+' || typed.front() == '-')) {
    negative = typed.front() == '-';
    typed.remove_prefix(1);
  }
  auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::string_view whole = typed.substr(0, typed.find('.'));
  std::string_view fraction =
      whole.size() < typed.size() ? typed.substr(whole.size() + 1) : std::string_view{};
  // A lone point or a bare sign has neither part and is no number; "5." passes with an empty
  // fraction.
  if ((whole.empty() && fraction.empty()) || !std::all_of(whole.begin(), whole.end(), isDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), isDigit))
    return std::nullopt;
  while (!whole.empty() && whole.front() == '0')
    whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0')
    fraction.remove_suffix(1);
  std::string out = whole.empty() ? "0" : std::string(whole);
  if (!fraction.empty())
    out += "." + std::string(fraction);
  // Zero keeps no sign, so "-0" and "+0" normalize alike.
  if (negative && out != "0")
    out.insert(0, "-");
  return out;
}

// One throttle per process, built on first use.
CodeAttemptThrottle& CodeAttemptThrottle::shared() {
  static CodeAttemptThrottle throttle;
  return throttle;
}

CodeAttemptThrottle::Clock::duration CodeAttemptThrottle::delayAfter(int failures) {
  if (failures <= 0)
    return Clock::duration::zero();
  constexpr auto kLongest = std::chrono::seconds(30);
  // Capping the shift at 5 keeps large failure counts from overflowing it; 1 << 5 = 32 s is then
  // cut to 30 s.
  const int doublings = std::min(failures - 1, 5);
  return std::min<Clock::duration>(std::chrono::seconds(1) * (1 << doublings), kLongest);
}

CodeAttemptThrottle::Clock::duration CodeAttemptThrottle::waitBefore(Clock::time_point now) const {
  std::lock_guard lock(m_mutex);
  return m_notBefore > now ? m_notBefore - now : Clock::duration::zero();
}

CodeAttemptThrottle::Clock::duration CodeAttemptThrottle::failed(Clock::time_point now) {
  std::lock_guard lock(m_mutex);
  ++m_failures;
  const Clock::duration delay = delayAfter(m_failures);
  // The later mark is kept, so a failure with a shorter delay never cuts short a wait already set.
  m_notBefore = std::max(m_notBefore, now + delay);
  return delay;
}

void CodeAttemptThrottle::succeeded() {
  std::lock_guard lock(m_mutex);
  m_failures = 0;
  // A default time point is the clock's epoch, which any later `now` has already passed.
  m_notBefore = {};
}

int CodeAttemptThrottle::failures() const {
  std::lock_guard lock(m_mutex);
  return m_failures;
}

AccessCodeCheck::AccessCodeCheck(std::string programDir, CodeAttemptThrottle& throttle)
    : m_programDir(std::move(programDir)), m_throttle(throttle),
      m_sleep([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }),
      m_clock([] { return Clock::now(); }) {
  initPasswordHashing();
}

std::string AccessCodeCheck::settingsPath() const {
  // An empty program folder means the current directory.
  return settingsFileIn(m_programDir.empty() ? "." : m_programDir);
}

std::string AccessCodeCheck::storedHash() {
  IniFile settings(settingsPath());
  std::string hash = settings.get(kAccessCodeSection, kAccessCodeEntry);
  if (!hash.empty())
    return hash;
  // A new installation: its code is the default until someone sets another. When the folder
  // cannot be written the default still works; it is written at a later use.
  hash = hashPassword(kDefaultAccessCode).value_or(std::string());
  // When hashing fails the result is empty, and check then refuses every code.
  if (!hash.empty())
    (void)settings.put(kAccessCodeSection, kAccessCodeEntry, hash);
  return hash;
}

void AccessCodeCheck::wait(Clock::duration d) {
  if (d <= Clock::duration::zero())
    return;
  // Rounds up, so a sub-millisecond remainder still sleeps instead of truncating to zero.
  m_sleep(std::chrono::ceil<std::chrono::milliseconds>(d));
}

bool AccessCodeCheck::check(std::string_view typed) {
  // The wait left by an earlier failure comes before the settings are read, so rapid retries still
  // wait it out.
  wait(m_throttle.waitBefore(m_clock()));
  std::optional<std::string> code = normalizedCode(typed);
  const std::string hash = storedHash();
  bool right = false;
  if (code && !hash.empty())
    right = verifyPassword(hash, *code);
  else
    verifyAgainstDummy(typed); // the same time whatever was typed
  if (code)
    wipe(*code);
  if (right) {
    m_throttle.succeeded();
    return true;
  }
  // The wait comes after the failure is counted, so each wrong code waits longer: 1 s, 2 s, 4 s.
  wait(m_throttle.failed(m_clock()));
  return false;
}

bool AccessCodeCheck::changeCode(std::string_view current, std::string_view next,
                                 std::string* problem) {
  auto refuse = [problem](const char* why) {
    if (problem)
      *problem = why;
    return false;
  };
  std::string_view digits = next;
  while (!digits.empty() && digits.front() == ' ')
    digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ')
    digits.remove_suffix(1);
  if (digits.size() < 6 || digits.size() > 20 ||
      !std::all_of(digits.begin(), digits.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
    return refuse("The new code must be a number of 6 to 20 digits.");
  std::optional<std::string> code = normalizedCode(digits);
  // For example "00012345" has eight digits but normalizes to "12345", which is too short.
  if (!code || code->size() < 6)
    return refuse("The new code must be a number of 6 to 20 digits.");
  // A wrong present code is throttled like any other wrong code.
  if (!check(current))
    return refuse("The present code is not right.");
  std::optional<std::string> hash = hashPassword(*code);
  wipe(*code);
  if (!hash)
    return refuse("The new code could not be stored.");
  if (!IniFile(settingsPath()).put(kAccessCodeSection, kAccessCodeEntry, *hash))
    return refuse("The new code could not be stored.");
  return true;
}

} // namespace ptl
