/*
 * Checks the day and time numbers of date_time.h: dates as day counts with weekdays, carrying of
 * out-of-range months and days, leap years, times in hundredths, and a clock that a test can fix
 * for a scope.
 */
#include "platform/base/date_time.h"

#include <QDate>

#include <gtest/gtest.h>

namespace ptl {
namespace {

TEST(DateTest, KnownDaysHaveTheirNumbersAndWeekdays) {
  struct Case {
    Ymd ymd;
    int32_t day;
    int weekday;
  };
  // The gaps follow the calendar: 72746 - 72687 = 59 is January's 31 days plus 28, and 1900-03-01
  // is also 59 days after 1900-01-01 because 1900 has no leap day. Monday counts as weekday 1.
  const Case cases[] = {
      {{1801, 1, 1}, 4, 4},        // a Thursday
      {{2099, 12, 31}, 109211, 4}, // a Thursday
      {{1900, 1, 1}, 36163, 1},    // a Monday
      {{1900, 3, 1}, 36222, 4},    // 1900 had no 29 February
      {{2000, 1, 1}, 72687, 6},    // a Saturday
      {{2000, 2, 29}, 72746, 2},   // a Tuesday
      {{2024, 2, 29}, 81512, 4},   // a Thursday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateFromYmd(c.ymd.year, c.ymd.month, c.ymd.day), c.day) << c.ymd.year;
    EXPECT_EQ(ymdFromDate(c.day), c.ymd) << c.day;
    EXPECT_EQ(weekday(c.day), c.weekday) << c.day;
  }
  EXPECT_EQ(year(72746), 2000);
  EXPECT_EQ(month(72746), 2);
  EXPECT_EQ(day(72746), 29);
}

// Walks every day of the usual range one calendar step at a time, so any slip in the
// conversion in either direction shows up.
TEST(DateTest, EveryDayFrom1801To2099FollowsTheCalendar) {
  Ymd expected{1801, 1, 1};
  // ASSERT stops at the first wrong day, so one slip cannot flood the output with every day after
  // it.
  for (int32_t d = kFirstDate; d <= kLastDate2099; ++d) {
    ASSERT_EQ(ymdFromDate(d), expected) << d;
    ASSERT_EQ(dateFromYmd(expected.year, expected.month, expected.day), d);
    if (++expected.day > daysInMonth(expected.year, expected.month)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
  EXPECT_EQ(expected, (Ymd{2100, 1, 1}));
}

TEST(DateTest, MonthAndDayOutOfRangeCarry) {
  struct Case {
    Ymd given;
    Ymd result;
  };
  // Months and days carry like digits: month 0 is December of the year before, day 0 is the last
  // day of the month before (2020-03-00 is 2020-02-29), and 1800-13-01 carries into range.
  const Case cases[] = {
      {{2020, 13, 1}, {2021, 1, 1}},    {{2020, 25, 1}, {2022, 1, 1}},
      {{2020, 0, 15}, {2019, 12, 15}},  {{2020, -1, 1}, {2019, 11, 1}},
      {{2020, -11, 1}, {2019, 1, 1}},   {{2020, -12, 1}, {2018, 12, 1}},
      {{2020, 3, 0}, {2020, 2, 29}},    {{2021, 3, 0}, {2021, 2, 28}},
      {{2021, 1, 32}, {2021, 2, 1}},    {{2021, 2, 31}, {2021, 3, 3}},
      {{2024, 2, 31}, {2024, 3, 2}},    {{2020, 1, -1}, {2019, 12, 30}},
      {{2020, 1, 366}, {2020, 12, 31}}, {{1800, 13, 1}, {1801, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ymdFromDate(dateFromYmd(c.given.year, c.given.month, c.given.day)), c.result)
        << c.given.year << "-" << c.given.month << "-" << c.given.day;
  }
}

TEST(DateTest, DatesBefore1801AreNoDateButLaterOnesWork) {
  // The 1801 limit applies after carrying, so 1801-01-00 becomes 1800-12-31 and is refused.
  EXPECT_EQ(dateFromYmd(1800, 12, 31), kNoDate);
  EXPECT_EQ(dateFromYmd(1801, 1, 0), kNoDate);
  EXPECT_EQ(dateFromYmd(1801, 0, 1), kNoDate);
  EXPECT_EQ(dateFromYmd(1, 1, 1), kNoDate);
  EXPECT_EQ(ymdFromDate(kNoDate), Ymd{});
  EXPECT_EQ(dateFromYmd(2100, 1, 1), kLastDate2099 + 1);
  // No upper limit shows here: the day after 9999-12-31 still converts.
  const int32_t last = dateFromYmd(9999, 12, 31);
  EXPECT_EQ(ymdFromDate(last), (Ymd{9999, 12, 31}));
  EXPECT_EQ(ymdFromDate(last + 1), (Ymd{10000, 1, 1}));
}

TEST(DateTest, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_FALSE(isLeapYear(2023));
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
  EXPECT_EQ(daysInMonth(2023, 13), 0);
  EXPECT_EQ(daysInMonth(2023, 0), 0);
}

TEST(TimeTest, ConvertsBothWays) {
  struct Case {
    Hms hms;
    int32_t time;
  };
  // The numbers fit hundredths since midnight plus one: 12:34:56.78 is 4529678 hundredths, stored
  // as 4529679.
  const Case cases[] = {
      {{0, 0, 0, 0}, kMidnight},
      {{24, 0, 0, 0}, kEndOfDay},
      {{12, 34, 56, 78}, 4529679},
      {{23, 59, 59, 99}, 8640000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeFromHms(c.hms.hour, c.hms.minute, c.hms.second, c.hms.hundredths), c.time);
    EXPECT_EQ(hmsFromTime(c.time), c.hms) << c.time;
  }
  // Minutes outside 0 to 59 carry into the hours in both directions, but a time past 24:00 or
  // before midnight is kNoTime.
  EXPECT_EQ(timeFromHms(0, 75, 0), timeFromHms(1, 15, 0));
  EXPECT_EQ(timeFromHms(10, -5, 0), timeFromHms(9, 55, 0));
  EXPECT_EQ(timeFromHms(24, 0, 0, 1), kNoTime);
  EXPECT_EQ(timeFromHms(0, 0, 0, -1), kNoTime);
  EXPECT_EQ(hmsFromTime(kNoTime), Hms{});
}

TEST(ClockTest, AFixedClockIsInForceWhileInScope) {
  const int32_t systemToday = clock().today();
  FixedClock fixed(dateFromYmd(2024, 2, 29), timeFromHms(13, 45, 0));
  {
    // The clock in force is read on each call, so changes made to the fixed clock show at once.
    ScopedClock inForce(fixed);
    EXPECT_EQ(clock().today(), dateFromYmd(2024, 2, 29));
    EXPECT_EQ(clock().now(), timeFromHms(13, 45, 0));
    fixed.setToday(dateFromYmd(2024, 3, 1));
    fixed.setNow(kMidnight);
    EXPECT_EQ(clock().today(), dateFromYmd(2024, 3, 1));
    EXPECT_EQ(clock().now(), kMidnight);
  }
  // Back on the system clock (allowing for midnight passing meanwhile).
  EXPECT_LE(clock().today() - systemToday, 1);
  // setClock hands back the clock it replaces: nullptr here because nothing is installed after the
  // scope, and the second call removes the fixed clock again.
  EXPECT_EQ(setClock(&fixed), nullptr);
  EXPECT_EQ(setClock(nullptr), &fixed);
}

TEST(ClockTest, SystemClockGivesTheLocalDateAndAValidTime) {
  const SystemClock system;
  const QDate local = QDate::currentDate();
  const int32_t today = system.today();
  EXPECT_LE(today - dateFromYmd(local.year(), local.month(), local.day()), 1);
  const int32_t now = system.now();
  EXPECT_GE(now, kMidnight);
  EXPECT_LE(now, kEndOfDay);
}

} // namespace
} // namespace ptl
