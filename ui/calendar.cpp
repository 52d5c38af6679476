/*
 * Keeps the working date within 1801..2099 and derives everything shown from it. Every move goes
 * through moveTo, which clamps the date and calls showMonth. showMonth recomputes the shown year
 * and month, the first and last days, the first weekday, the 42 cells and the highlighted cell.
 * The year and month lists are built once here and are only cleared by closeLists.
 */
#include "ui/calendar.h"

#include "platform/base/date_time.h"
#include "platform/base/program_locale.h"

#include <QLocale>

#include <algorithm>
#include <cstdio>

namespace ptl {

namespace {

std::string twoDigits(int n) {
  char text[8];
  // Zero-padded to two digits, as the month list needs: 3 gives "03".
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

LONG withinRange(LONG date) {
  // dateFromYmd gives 0 for a date before 1801: that too is the first date.
  return std::clamp<LONG>(date, kFirstDate, kLastDate2099);
}

} // namespace

CalendarState::CalendarState(LONG callerDate) : m_callerDate(callerDate) {
  m_workingDate = callerDate;
  if (m_workingDate < kFirstDate || m_workingDate > kLastDate2099)
    m_workingDate = clock().today();
  // Days before 1801 have no year the calendar can show, so they add no entry.
  for (int k = 0; k <= 2 * kYearsAround; ++k) {
    // The steps are 365 days, not years, so a leap day can make a year appear twice. Only the
    // lower bound is checked, so years past 2099 can be listed; choosing one is clamped.
    LONG d = m_workingDate - 365 * kYearsAround + 365 * k;
    if (d >= kFirstDate)
      m_yearList.push_back(std::to_string(year(d)));
  }
  // Sorting as strings gives numeric order because every listed year has four digits.
  std::stable_sort(m_yearList.begin(), m_yearList.end());
  for (int m = 1; m <= 12; ++m)
    m_monthList.push_back(twoDigits(m));
  showMonth();
}

std::string CalendarState::yearText() const {
  return std::to_string(year(m_workingDate));
}

std::string CalendarState::monthText() const {
  return twoDigits(month(m_workingDate));
}

std::string CalendarState::dateText() const {
  Ymd d = ymdFromDate(m_workingDate);
  if (d.month < 1)
    return {};
  // The month's name in the language the program speaks (the frame sets the locale).
  return wordedDate(d.day, QLocale().monthName(d.month, QLocale::LongFormat).toStdString(), d.year);
}

void CalendarState::today() {
  moveTo(clock().today());
}

void CalendarState::chooseYear(int newYear) {
  moveTo(withinRange(dateFromYmd(newYear, month(m_workingDate), day(m_workingDate))));
}

void CalendarState::chooseMonth(int newMonth) {
  moveTo(withinRange(dateFromYmd(year(m_workingDate), newMonth, day(m_workingDate))));
}

bool CalendarState::clickCell(int n) {
  if (n < 1 || n > kCells || cell(n).empty())
    return false;
  m_selectedCell = n;
  // Cell n holds day n - firstDow + 1. In a month starting on Wednesday (firstDow 4), cell 10 is
  // the 7th.
  m_workingDate = dateFromYmd(m_scrollYear, m_scrollMonth, n - m_firstDow + 1);
  return true;
}

void CalendarState::closeLists() {
  m_yearList.clear();
  m_monthList.clear();
}

void CalendarState::stepMonths(int months, int years) {
  m_scrollMonth += months;
  m_scrollYear += years;
  // Each step moves one month at most, so one wrap is enough: December plus one becomes January of
  // the next year.
  if (m_scrollMonth > 12) {
    m_scrollMonth = 1;
    ++m_scrollYear;
  } else if (m_scrollMonth <= 0) {
    m_scrollMonth = 12;
    --m_scrollYear;
  }
  moveTo(withinRange(dateFromYmd(m_scrollYear, m_scrollMonth, day(m_workingDate))));
}

void CalendarState::moveTo(LONG date) {
  // The grid and the lists only know 1801 to 2099; a step past either end stops there.
  m_workingDate = withinRange(date);
  showMonth();
}

void CalendarState::showMonth() {
  Ymd d = ymdFromDate(m_workingDate);
  m_scrollMonth = d.month;
  m_scrollYear = d.year;
  m_firstDay = dateFromYmd(d.year, d.month, 1);
  m_firstDow = weekday(m_firstDay) + 1;
  // The day before the first of the next month; for December this asks dateFromYmd for month 13 of
  // the same year.
  m_lastDay = dateFromYmd(d.year, d.month + 1, 1) - 1;
  m_cells.fill({});
  int length = m_lastDay - m_firstDay + 1;
  for (int dayOfMonth = 1; dayOfMonth <= length; ++dayOfMonth)
    m_cells[static_cast<std::size_t>(m_firstDow + dayOfMonth - 2)] = std::to_string(dayOfMonth);
  m_selectedCell = d.day + m_firstDow - 1;
}

} // namespace ptl
