/*
 * Tests CalendarState, the calendar's date arithmetic without a window. It covers how a month
 * fills the 42 day cells, how steps and list choices carry days the target month lacks into the
 * next month, how a date outside 1801 to 2099 opens on today while Cancel gives the caller's date
 * back, and the year and month lists. Dates are LONG day numbers made with dateFromYmd, and
 * FixedClock with ScopedClock pins today.
 */
#include "ui/calendar.h"

#include "platform/base/date_time.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <functional>

using namespace ptl;

namespace {

LONG ymd(int y, int m, int d) {
  return dateFromYmd(y, m, d);
}

// ---- the month arithmetic, without a window -------------------------------------------------

TEST(CalendarState, FebruaryTwentyTwentyFourFillsCellsFiveToThirtyThree) {
  // February 2024 begins on a Thursday, and FIRSTDOW 5 makes Sunday day 1. Cell n therefore shows
  // day n - 4, the 29 days fill cells 5 to 33, and the 8th sits in cell 12.
  CalendarState s(ymd(2024, 2, 8));
  EXPECT_EQ(s.FIRSTDAY(), ymd(2024, 2, 1));
  EXPECT_EQ(s.FIRSTDOW(), 5) << "1 February 2024 is a Thursday";
  EXPECT_EQ(s.LASTDAY(), ymd(2024, 2, 29));
  for (int n = 1; n <= CalendarState::kCells; ++n) {
    std::string expected = n >= 5 && n <= 33 ? std::to_string(n - 4) : "";
    EXPECT_EQ(s.cell(n), expected) << "cell " << n;
  }
  EXPECT_EQ(s.selectedCell(), 12);
  EXPECT_EQ(s.yearText(), "2024");
  EXPECT_EQ(s.monthText(), "02");
  // The month's name in the program's language, in the order of the locale's long date.
  const QLocale before;
  const struct {
    QLocale locale;
    const char* shown;
  } dates[] = {{QLocale(QLocale::English, QLocale::SouthAfrica), "8 February 2024"},
               {QLocale(QLocale::Afrikaans, QLocale::SouthAfrica), "8 Februarie 2024"},
               {QLocale(QLocale::English, QLocale::UnitedStates), "February 8, 2024"}};
  for (const auto& d : dates) {
    QLocale::setDefault(d.locale);
    EXPECT_EQ(s.dateText(), d.shown) << d.locale.name().toStdString();
  }
  QLocale::setDefault(before);
}

TEST(CalendarState, StepsAndChoicesCarryDaysTheMonthDoesNotHave) {
  // A missing day carries into the next month. 31 January 2023 plus a month is 31 February, three
  // days past 28 February, so 3 March; in 2024 February has 29 days, so 2 March. Steps past 1
  // January 1801 or 31 December 2099 stop at that date.
  struct Case {
    const char* what;
    LONG start;
    std::function<void(CalendarState&)> act;
    LONG expected;
  } cases[] = {
      {"next month from 31 January 2023", ymd(2023, 1, 31), &CalendarState::nextMonth,
       ymd(2023, 3, 3)},
      {"next month from 31 January 2024 (leap year)", ymd(2024, 1, 31), &CalendarState::nextMonth,
       ymd(2024, 3, 2)},
      {"previous month from January", ymd(2024, 1, 15), &CalendarState::previousMonth,
       ymd(2023, 12, 15)},
      {"next month from December", ymd(2023, 12, 15), &CalendarState::nextMonth, ymd(2024, 1, 15)},
      {"next year from 29 February", ymd(2024, 2, 29), &CalendarState::nextYear, ymd(2025, 3, 1)},
      {"previous year", ymd(2024, 6, 30), &CalendarState::previousYear, ymd(2023, 6, 30)},
      {"next week across a month", ymd(2024, 2, 27), &CalendarState::nextWeek, ymd(2024, 3, 5)},
      {"previous week", ymd(2024, 3, 5), &CalendarState::previousWeek, ymd(2024, 2, 27)},
      {"next day at a year end", ymd(2023, 12, 31), &CalendarState::nextDay, ymd(2024, 1, 1)},
      {"previous day", ymd(2024, 3, 1), &CalendarState::previousDay, ymd(2024, 2, 29)},
      {"month chosen from the list", ymd(2024, 3, 31), [](CalendarState& s) { s.chooseMonth(4); },
       ymd(2024, 5, 1)},
      {"year chosen from the list", ymd(2024, 2, 29), [](CalendarState& s) { s.chooseYear(2023); },
       ymd(2023, 3, 1)},
      {"three months on, one at a time", ymd(2023, 11, 30),
       [](CalendarState& s) {
         // Each step carries on from the day before: 30 December, 30 January, then 30 February,
         // one past the 29th, so 1 March 2024.
         s.nextMonth();
         s.nextMonth();
         s.nextMonth();
       },
       ymd(2024, 3, 1)},
      {"no step before 1 January 1801", ymd(1801, 1, 1), &CalendarState::previousDay,
       ymd(1801, 1, 1)},
      {"a month back from January 1801 stops at the first date", ymd(1801, 1, 20),
       &CalendarState::previousMonth, ymd(1801, 1, 1)},
      {"a year on from 2099 stops at its last day", ymd(2099, 6, 1), &CalendarState::nextYear,
       ymd(2099, 12, 31)},
  };
  for (const Case& c : cases) {
    CalendarState s(c.start);
    c.act(s);
    EXPECT_EQ(s.workingDate(), c.expected) << c.what;
    // The month shown and the highlight always follow the working date.
    Ymd d = ymdFromDate(c.expected);
    EXPECT_EQ(s.SCROLLYEAR(), d.year) << c.what;
    EXPECT_EQ(s.SCROLLMONTH(), d.month) << c.what;
    EXPECT_EQ(s.cell(s.selectedCell()), std::to_string(d.day)) << c.what;
  }
}

TEST(CalendarState, ADateOutsideTheRangeOpensOnTodayButCancelGivesTheCallersDateBack) {
  // Today is pinned to 4 July 2024.
  FixedClock fixed(ymd(2024, 7, 4));
  ScopedClock scoped(fixed);
  // No date, a tiny number, one day past the last date and a negative number are all outside the
  // range.
  for (LONG caller : {kNoDate, LONG{3}, kLastDate2099 + 1, LONG{-5}}) {
    CalendarState s(caller);
    EXPECT_EQ(s.workingDate(), ymd(2024, 7, 4)) << caller;
    s.nextMonth();
    s.cancel();
    EXPECT_EQ(s.result(), caller) << "the caller's own date, even no date";
  }
  // kFirstDate itself is in range, so the calendar opens on it; today() then jumps to the pinned
  // date.
  CalendarState first(kFirstDate);
  EXPECT_EQ(first.workingDate(), kFirstDate);
  first.nextDay();
  first.today();
  EXPECT_EQ(first.workingDate(), ymd(2024, 7, 4));
}

TEST(CalendarState, TheApplicationClosingKeepsTheCallersDate) {
  // Closing the application gives the caller's date, not the date moved to.
  CalendarState s(ymd(2022, 5, 17));
  s.nextWeek();
  s.applicationClosing();
  EXPECT_EQ(s.result(), ymd(2022, 5, 17));
}

TEST(CalendarState, TheYearListHoldsTwoHundredAndOneSortedYearsAroundTheOpeningDate) {
  CalendarState s(ymd(2024, 2, 8));
  const auto& years = s.yearList();
  ASSERT_EQ(years.size(), 201u);
  EXPECT_TRUE(std::is_sorted(years.begin(), years.end()));
  // The two ends are the years of the dates 36500 days either side of the opening date.
  EXPECT_EQ(years.front(), std::to_string(year(ymd(2024, 2, 8) - 36500)));
  EXPECT_EQ(years.back(), std::to_string(year(ymd(2024, 2, 8) + 36500)));
  EXPECT_EQ(std::adjacent_find(years.begin(), years.end()), years.end());
  // 365-day steps fall behind the calendar a day every leap year: near New Year a year comes
  // twice (and 2124 is not reached).
  CalendarState january(ymd(2024, 1, 3));
  const auto& stepped = january.yearList();
  ASSERT_EQ(stepped.size(), 201u);
  EXPECT_TRUE(std::is_sorted(stepped.begin(), stepped.end()));
  EXPECT_NE(std::adjacent_find(stepped.begin(), stepped.end()), stepped.end());
  EXPECT_EQ(stepped.back(), "2123");
  EXPECT_EQ(s.monthList().front(), "01");
  EXPECT_EQ(s.monthList().back(), "12");
  EXPECT_EQ(s.monthList().size(), 12u);

  // Days before 1801 have no year to show.
  CalendarState early(ymd(1850, 1, 1));
  EXPECT_EQ(early.yearList().front(), "1801");
  // Years before 1801 are dropped, so the list is shorter.
  EXPECT_LT(early.yearList().size(), 201u);
}

TEST(CalendarState, AClickOnABlankCellChangesNothing) {
  CalendarState s(ymd(2024, 2, 8));
  // In February 2024, cells 4 and 34 are blank, and 0 and 43 lie outside 1 to 42. Each click
  // returns false and moves nothing.
  EXPECT_FALSE(s.clickCell(4));
  EXPECT_FALSE(s.clickCell(34));
  EXPECT_FALSE(s.clickCell(0));
  EXPECT_FALSE(s.clickCell(43));
  EXPECT_EQ(s.workingDate(), ymd(2024, 2, 8));
  EXPECT_EQ(s.selectedCell(), 12);
  // Cell 33 holds the 29th.
  EXPECT_TRUE(s.clickCell(33));
  EXPECT_EQ(s.workingDate(), ymd(2024, 2, 29));
  EXPECT_EQ(s.selectedCell(), 33);
}

} // namespace
