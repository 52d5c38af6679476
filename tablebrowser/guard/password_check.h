#pragma once
// What guards the table browser, without windows: the user's right to the procedure
// `CHECKPASSWORD` in the access-control component, and the maintenance access code.
//
// The access code is a setting of the installation, kept only as a salted argon2id hash in the
// program directory's settings file (section "CheckPassword", entry "AccessCodeHash"). A new
// installation has no code, and no code is built in: until the supervisor sets the first one
// (setFirstCode) no typed code is right. Codes are numbers: a typed code is read as a number
// field takes a text (leading blanks and zeros do not matter).
//
// Wrong codes are slowed down: after each one the next check of any window of the program waits
// a little longer (1 s, 2 s, 4 s ... at most 30 s), and a correct code ends the wait.

#include "platform/base/types.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ptl {

class AccessControl;
class Session;

inline constexpr const char* kCheckPasswordProcedure = "CHECKPASSWORD";
inline constexpr const char* kAccessCodeSection = "CheckPassword";
inline constexpr const char* kAccessCodeEntry = "AccessCodeHash";

// The access-control component the browser's guard asks, kept among the program's services: the
// one the main program hands over when it starts (null: the component's instance).
struct BrowserAccess {
  AccessControl* access = nullptr;
};
AccessControl& browserAccessControl(const Session& session);

// Whether the logged-in user `handle` may run `CHECKPASSWORD`.
bool mayBrowseAnyTable(AccessControl& access, LONG handle);

// Why a new code was not stored.
enum class CodeProblem { None, NotANumber, PresentNotRight, NotStored, AlreadySet };
// The reason in the user's language.
std::string codeProblemText(CodeProblem problem);

// The number a typed code stands for, in one spelling ("  00471903" and "471903.0" give
// "471903"), or nullopt when the text is no number.
std::optional<std::string> normalizedCode(std::string_view typed);

// How long wrong codes hold up the next check. One for the whole program (tests make their own).
class CodeAttemptThrottle {
public:
  using Clock = std::chrono::steady_clock;
  static CodeAttemptThrottle& shared();

  // How long a check starting at `now` must wait for an earlier wrong code.
  Clock::duration waitBefore(Clock::time_point now) const;
  // Counts a wrong code made at `now`; returns the wait it costs.
  Clock::duration failed(Clock::time_point now);
  void succeeded();
  int failures() const;

  static Clock::duration delayAfter(int failures);

private:
  mutable std::mutex m_mutex;
  int m_failures = 0;
  Clock::time_point m_notBefore{};
};

class AccessCodeCheck {
public:
  using Sleeper = std::function<void(std::chrono::milliseconds)>;
  using Clock = CodeAttemptThrottle::Clock;

  // Works on the settings file of `programDir`.
  explicit AccessCodeCheck(std::string programDir,
                           CodeAttemptThrottle& throttle = CodeAttemptThrottle::shared());

  // How a wait is spent (a window keeps painting meanwhile); by default the thread sleeps.
  void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }
  void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

  // Whether the installation has a code yet.
  bool codeSet() const;

  // Whether `typed` is the installation's code (never, while it has none). Waits out earlier wrong
  // codes first; a wrong code waits its own delay before the answer.
  bool check(std::string_view typed);

  // Sets a new code when `current` is right: a whole number of 6 to 20 digits. False with the
  // reason in `problem` otherwise.
  bool changeCode(std::string_view current, std::string_view next, CodeProblem* problem = nullptr);
  // Sets the installation's first code, only while it has none.
  bool setFirstCode(std::string_view next, CodeProblem* problem = nullptr);

  // The settings file the hash is kept in.
  std::string settingsPath() const;

private:
  // The stored hash; empty while the installation has no code.
  std::string storedHash() const;
  bool store(std::string_view next, CodeProblem* problem);
  void wait(Clock::duration d);

  std::string m_programDir;
  CodeAttemptThrottle& m_throttle;
  Sleeper m_sleep;
  std::function<Clock::time_point()> m_clock;
};

} // namespace ptl
