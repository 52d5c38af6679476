/*
 * Checks typed access codes against a stored hash and sets or changes that code. normalizedCode
 * gives every typed number one spelling, which is then hashed or verified. CodeAttemptThrottle,
 * shared across callers behind a mutex, makes each failed check wait longer, and each right code
 * resets it. AccessCodeCheck reads the hash from the settings file on every call, verifies a code
 * only after the throttle's wait, and stores a new hash only after its plain text has been wiped.
 * changeCode needs the present code to pass check, while setFirstCode works only when no hash is
 * stored.
 */
#include "tablebrowser/guard/password_check.h"

#include "platform/access/access_control.h"
#include "platform/access/password_hash.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/framework/session.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace ptl {

namespace {

bool refuse(CodeProblem* problem, CodeProblem why) {
  if (problem)
    *problem = why;
  return false;
}

// A new code in its one spelling: a whole number of 6 to 20 digits, blanks around it ignored.
std::optional<std::string> newCode(std::string_view next) {
  // Only spaces are trimmed here; a tab or any non-digit makes the new code invalid.
  while (!next.empty() && next.front() == ' ')
    next.remove_prefix(1);
  while (!next.empty() && next.back() == ' ')
    next.remove_suffix(1);
  if (next.size() < 6 || next.size() > 20 || !std::all_of(next.begin(), next.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      }))
    return std::nullopt;
  std::optional<std::string> code = normalizedCode(next);
  // Leading zeros count towards the 6 to 20 digits but are dropped by normalization: "000123456"
  // becomes "123456" and is kept, while "0000012345" becomes "12345" and is refused.
  if (code && code->size() < 6) {
    wipe(*code);
    return std::nullopt;
  }
  return code;
}

} // namespace

AccessControl& browserAccessControl(const Session& session) {
  AccessControl* access = session.service<BrowserAccess>().access;
  // When the session has no access control of its own, the process-wide instance is used.
  return access ? *access : AccessControl::instance();
}

bool mayBrowseAnyTable(AccessControl& access, LONG handle) {
  // Only a result beginning with '1' counts as allowed; an empty result refuses.
  return access.ds_UserAllowed(handle, 0, 0, 1, "", kCheckPasswordProcedure).starts_with('1');
}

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
  // A lone sign or a lone "." has no digits and is refused; ".5" is valid and becomes "0.5".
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
  // Zero loses its sign, so "-0.0" and "+000" both become "0", while " +007.50 " becomes "7.5".
  if (negative && out != "0")
    out.insert(0, "-");
  return out;
}

CodeAttemptThrottle& CodeAttemptThrottle::shared() {
  static CodeAttemptThrottle throttle;
  return throttle;
}

CodeAttemptThrottle::Clock::duration CodeAttemptThrottle::delayAfter(int failures) {
  if (failures <= 0)
    return Clock::duration::zero();
  constexpr auto kLongest = std::chrono::seconds(30);
  // The delay doubles from 1 second per failure and is capped at 30 seconds: failures 1, 2 and 3
  // wait 1, 2 and 4 seconds, and a sixth failure would be 32 seconds, held to 30.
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
  // max keeps a later deadline already set, so a shorter new delay never brings the next attempt
  // forward.
  m_notBefore = std::max(m_notBefore, now + delay);
  return delay;
}

void CodeAttemptThrottle::succeeded() {
  std::lock_guard lock(m_mutex);
  m_failures = 0;
  // A right code clears the count and the deadline, so the next failure starts again at 1 second.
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
  return settingsFileIn(m_programDir.empty() ? "." : m_programDir);
}

std::string AccessCodeCheck::storedHash() const {
  // The hash is read from the settings file on every call, so a code stored by another instance is
  // seen at once; an empty value means no code is set.
  return IniFile(settingsPath()).get(kAccessCodeSection, kAccessCodeEntry);
}

bool AccessCodeCheck::codeSet() const {
  return !storedHash().empty();
}

void AccessCodeCheck::wait(Clock::duration d) {
  if (d <= Clock::duration::zero())
    return;
  // Rounding up to whole milliseconds keeps a delay shorter than 1 ms from becoming no sleep at
  // all.
  m_sleep(std::chrono::ceil<std::chrono::milliseconds>(d));
}

bool AccessCodeCheck::check(std::string_view typed) {
  // The throttle's wait comes before any verification, so a caller cannot test codes faster than
  // the failures allow.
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
  // The failure is recorded first and its delay is then slept, so even a single caller pays for
  // each wrong code.
  wait(m_throttle.failed(m_clock()));
  return false;
}

std::string codeProblemText(CodeProblem problem) {
  switch (problem) {
  case CodeProblem::None:
    break;
  case CodeProblem::NotANumber:
    return userText("The new code must be a number of 6 to 20 digits.");
  case CodeProblem::PresentNotRight:
    return userText("The present code is not right.");
  case CodeProblem::NotStored:
    return userText("The new code could not be stored.");
  case CodeProblem::AlreadySet:
    return userText("The access code has already been set.");
  }
  return {};
}

bool AccessCodeCheck::store(std::string_view next, CodeProblem* problem) {
  std::optional<std::string> code = newCode(next);
  if (!code)
    return refuse(problem, CodeProblem::NotANumber);
  std::optional<std::string> hash = hashPassword(*code);
  // The plain code is wiped before the settings file is written, whether or not hashing worked.
  wipe(*code);
  if (!hash || !IniFile(settingsPath()).put(kAccessCodeSection, kAccessCodeEntry, *hash))
    return refuse(problem, CodeProblem::NotStored);
  if (problem)
    *problem = CodeProblem::None;
  return true;
}

bool AccessCodeCheck::changeCode(std::string_view current, std::string_view next,
                                 CodeProblem* problem) {
  // The new code is validated first, so a malformed new code is refused without counting as a
  // failed attempt on the present one.
  if (std::optional<std::string> code = newCode(next))
    wipe(*code);
  else
    return refuse(problem, CodeProblem::NotANumber);
  if (!check(current))
    return refuse(problem, CodeProblem::PresentNotRight);
  return store(next, problem);
}

bool AccessCodeCheck::setFirstCode(std::string_view next, CodeProblem* problem) {
  if (codeSet())
    return refuse(problem, CodeProblem::AlreadySet);
  return store(next, problem);
}

} // namespace ptl
