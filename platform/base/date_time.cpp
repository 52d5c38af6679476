/*
 * Converts between stored day numbers and calendar dates with era arithmetic over 400-year cycles
 * of 146097 days, and packs or splits times of day in hundredths. dateFromYmd first carries an
 * out-of-range month into the year with floor division, then lets daysFromCivil absorb an
 * out-of-range day. kDayOffset moves days since 1970 so that 1 January 1801 lands on kFirstDate.
 * The process clock is an atomic pointer, so setClock can swap it while other threads call
 * clock().
 */
#include "platform/base/date_time.h"

#include <QDate>
#include <QTime>

#include <atomic>
#include <limits>

namespace ptl {

namespace {

// Division rounded towards minus infinity: floorDiv(-1, 12) is -1 where plain division gives 0, so
// month 0 falls in the year before.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1 January 1970 of a Gregorian date, valid for any year (eras of 400 years).
constexpr int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from 1 March, so the leap day ends the year; January and February belong to
  // the year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of that March-based year: for April (m=4), (153*1+2)/5 = 31 days of March lie before it.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Subtracting 719468 makes 1 January 1970 day 0.
  return era * 146097 + doe - 719468;
}

// Day numbers are days since 1970 shifted so that 1 January 1801 is day 4.
constexpr int64_t kDayOffset = daysFromCivil(1801, 1, 1) - kFirstDate;

Ymd civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}

std::atomic<Clock*> currentClock{nullptr};

} // namespace

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && isLeapYear(year)) return 29;
  return kDays[month - 1];
}

int32_t dateFromYmd(int year, int month, int day) {
  const int64_t months = static_cast<int64_t>(month) - 1;
  // Month 13 of 2020 gives months=12, so y=2021 and m=1; month 0 gives months=-1, so y=2019 and
  // m=12.
  const int64_t y = year + floorDiv(months, 12);
  const int m = static_cast<int>(months - floorDiv(months, 12) * 12) + 1;
  const int64_t n = daysFromCivil(y, m, 1) + day - 1 - kDayOffset;
  // Dates before 1801, or past what int32 holds, become kNoDate.
  if (n < kFirstDate || n > std::numeric_limits<int32_t>::max()) return kNoDate;
  return static_cast<int32_t>(n);
}

Ymd ymdFromDate(int32_t date) {
  if (date < 1) return {};
  return civilFromDays(date + kDayOffset);
}

int year(int32_t date) {
  return ymdFromDate(date).year;
}
int month(int32_t date) {
  return ymdFromDate(date).month;
}
int day(int32_t date) {
  return ymdFromDate(date).day;
}
int weekday(int32_t date) {
  // The second modulo keeps a negative day number within 0..6; day 4 (1 January 1801) gives 4, a
  // Thursday.
  return static_cast<int>(((date % 7) + 7) % 7);
}

int32_t timeFromHms(int hour, int minute, int second, int hundredths) {
  // The +1 keeps 0 free for no time: 00:00:00.00 is 1 and 24:00:00.00 is 8640001.
  const int64_t t =
      int64_t{hour} * 360000 + int64_t{minute} * 6000 + int64_t{second} * 100 + hundredths + 1;
  if (t < kMidnight || t > kEndOfDay) return kNoTime;
  return static_cast<int32_t>(t);
}

Hms hmsFromTime(int32_t time) {
  if (time < 1) return {};
  const int32_t v = time - 1;
  return {v / 360000, v / 6000 % 60, v / 100 % 60, v % 100};
}

int32_t SystemClock::today() const {
  const QDate d = QDate::currentDate();
  return dateFromYmd(d.year(), d.month(), d.day());
}

int32_t SystemClock::now() const {
  // Milliseconds become hundredths, plus 1 as in timeFromHms.
  return QTime::currentTime().msecsSinceStartOfDay() / 10 + 1;
}

Clock& clock() {
  static SystemClock systemClock;
  // Acquire pairs with the release in setClock, so a replacement clock is seen fully built.
  Clock* c = currentClock.load(std::memory_order_acquire);
  return c ? *c : systemClock;
}

Clock* setClock(Clock* replacement) {
  return currentClock.exchange(replacement, std::memory_order_acq_rel);
}

} // namespace ptl
