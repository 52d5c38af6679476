#pragma once
// Dates and times of day as the business data stores them, and the clock that says what
// "today" and "now" are (replaceable so tests can fix the date).

#include <cstdint>

namespace ptl {

// A date is a day number in the proleptic Gregorian calendar: day 4 is 1 January 1801 and the
// days count on from there. 0 means "no date". The weekday is day % 7 with 0 = Sunday.
inline constexpr int32_t kNoDate = 0;
inline constexpr int32_t kFirstDate = 4;         // 1 January 1801
inline constexpr int32_t kLastDate2099 = 109211; // 31 December 2099

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const Ymd&, const Ymd&) = default;
};

bool isLeapYear(int year);
// 0 for a month outside 1..12.
int daysInMonth(int year, int month);

// The day number of a calendar date. A month or day out of range carries into the next or
// previous month or year: month 13 of 2020 is January 2021, month 0 is December of the year
// before, day 0 is the last day of the month before and 31 February runs into March.
// Gives 0 (no date) when the resulting date lies before 1 January 1801; later dates, also
// after 2099, are computed normally.
int32_t dateFromYmd(int year, int month, int day);

// The calendar date of a day number; all zero for no date (a day number below 1).
Ymd ymdFromDate(int32_t date);
int year(int32_t date);
int month(int32_t date);
int day(int32_t date);
// 0 = Sunday .. 6 = Saturday.
int weekday(int32_t date);

// A time of day is the number of hundredths of a second since midnight plus 1, so that 0 can
// mean "no time": 1 is 00:00:00.00 and 8640001 (24:00:00.00) the last.
inline constexpr int32_t kNoTime = 0;
inline constexpr int32_t kMidnight = 1;
inline constexpr int32_t kEndOfDay = 8640001;

struct Hms {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  friend bool operator==(const Hms&, const Hms&) = default;
};

// Parts out of range carry (minute 75 is an hour and 15 minutes). Gives 0 (no time) when the
// result falls outside 00:00:00.00 .. 24:00:00.00.
int32_t timeFromHms(int hour, int minute, int second, int hundredths = 0);
// All zero for no time (a value below 1).
Hms hmsFromTime(int32_t time);

class Clock {
public:
  virtual ~Clock() = default;
  // Today's day number.
  virtual int32_t today() const = 0;
  // The time of day now, in the form above.
  virtual int32_t now() const = 0;
};

// The computer's clock, in local time.
class SystemClock final : public Clock {
public:
  int32_t today() const override;
  int32_t now() const override;
};

// A clock that shows whatever it is told.
class FixedClock final : public Clock {
public:
  explicit FixedClock(int32_t today, int32_t now = kMidnight) : m_today(today), m_now(now) {}
  int32_t today() const override { return m_today; }
  int32_t now() const override { return m_now; }
  void setToday(int32_t today) { m_today = today; }
  void setNow(int32_t now) { m_now = now; }

private:
  int32_t m_today;
  int32_t m_now;
};

// The clock the whole process uses.
Clock& clock();
// Replaces the process clock; nullptr restores the system clock. The caller keeps `replacement`
// alive while it is in use. Returns the replacement that was in force before (nullptr = system).
Clock* setClock(Clock* replacement);

// Puts a clock in force for the lifetime of this object, then restores the one before.
class ScopedClock {
public:
  explicit ScopedClock(Clock& replacement) : m_previous(setClock(&replacement)) {}
  ~ScopedClock() { setClock(m_previous); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

private:
  Clock* m_previous;
};

} // namespace ptl
