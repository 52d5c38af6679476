#pragma once
// The one-time password lock of a named feature, without its windows: a random challenge number
// that the user reads to a support person, whose giving window computes the reply from the
// challenge, the wanted minutes and two keys shared by both sides. A right reply opens the feature
// once, or for a number of minutes during which further asks pass without a window.
//
// The two keys are a secret of the installation, never part of the program: 32 random bytes each,
// in the key file kOneTimeKeyFile of the program directory, made on first use and readable by its
// owner only. Support staff need a copy of that installation's file to give replies.
// The reply is a keyed BLAKE2b hash of the challenge and the minutes, shown as a number of up to
// ten digits. No fixed reply is accepted besides it, and a timed grant ends at a moment of the
// wall clock (date and time), not at a time of day.
// The windows are in one_time_password_windows.h.

#include "platform/base/types.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ptl {

inline constexpr const char* kOneTimeKeyFile = "OneTimePassword.key";

struct OneTimeKeys {
  static constexpr std::size_t kKeyBytes = 32;
  std::array<unsigned char, kKeyBytes> PRESTRING{};
  std::array<unsigned char, kKeyBytes> POSTSTRING{};

  OneTimeKeys() = default;
  OneTimeKeys(const OneTimeKeys&) = default;
  OneTimeKeys& operator=(const OneTimeKeys&) = default;
  ~OneTimeKeys();
};

// The installation's keys from the key file in `programDir`. Without a file, a new one is made
// with fresh random keys, owner-only. Nullopt with the reason in `problem` when the file cannot
// be read or made, or is not a key file (it is then left alone).
std::optional<OneTimeKeys> loadOneTimeKeys(const std::string& programDir,
                                           std::string* problem = nullptr);

class PROONETIMEPASSWORDCLASS {
public:
  using Clock = std::chrono::system_clock;

  enum PasswordType : BYTE { OnceOnly = 1, ForMinutes = 2 };
  enum class CheckResult { Accepted, NeedMinutes, Wrong };

  // Lowest and highest challenge number.
  LONG RANDOMMIN = 0;
  LONG RANDOMMAX = 0;
  // Minutes of the current timed grant; 0 = no timed grant.
  LONG NOOFMINUTES = 0;
  // The moment the timed grant ends.
  Clock::time_point EXPIRETIME{};
  // Offer only single-use grants.
  BYTE ONCEONLY = 0;

  void setKeys(const OneTimeKeys& keys) { m_keys = keys; }
  bool hasKeys() const { return m_keys.has_value(); }
  // Where "now" comes from (tests fix it).
  void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }
  Clock::time_point now() const { return m_clock ? m_clock() : Clock::now(); }

  // The reply to `number` for `minutes` (0 for a single use): 0 to 9999999999; -1 without keys.
  std::int64_t CALC(LONG number, LONG minutes) const;

  // Whether a timed grant still holds, so that an ask passes without a window.
  bool grantHolds() const;
  // A new random challenge from RANDOMMIN to RANDOMMAX.
  LONG challenge() const;
  // Checks a reply to `number`. Accepted: a single use clears NOOFMINUTES; minutes set the grant
  // to end that many minutes from now. With minutes chosen but 0 given, asks for the minutes and
  // changes nothing.
  CheckResult check(LONG number, PasswordType type, LONG minutes, std::int64_t reply);

private:
  std::optional<OneTimeKeys> m_keys;
  std::function<Clock::time_point()> m_clock;
};

} // namespace ptl
