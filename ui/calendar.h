#pragma once
// The date picker behind the button beside a date entry: one month as a grid of days, moved by
// day, week, month or year, chosen from year and month lists or by clicking a day. The month
// arithmetic and the result live in CalendarState, free of widgets; CALENDAR (calendar_window.h)
// runs the window.

#include "platform/base/types.h"

#include <array>
#include <string>
#include <vector>

namespace ptl {

// One call of the calendar: the working date, the month shown and its grid of 42 cells.
class CalendarState {
public:
  static constexpr int kCells = 42; // 6 rows of 7, Sunday first
  static constexpr int kYearsAround = 100;

  // Starts on the caller's date; a date outside 1 January 1801 .. 31 December 2099 (0 = no
  // date among them) opens on today's date. Shows that month.
  explicit CalendarState(LONG callerDate);

  LONG callerDate() const { return m_callerDate; }
  LONG workingDate() const { return m_workingDate; }
  // What the procedure returns: the working date, or the caller's date after cancel() or
  // applicationClosing().
  LONG result() const { return m_workingDate; }

  LONG FIRSTDAY() const { return m_firstDay; }
  LONG FIRSTDOW() const { return m_firstDow; } // 1 Sunday .. 7 Saturday
  LONG LASTDAY() const { return m_lastDay; }
  LONG SCROLLYEAR() const { return m_scrollYear; }
  LONG SCROLLMONTH() const { return m_scrollMonth; }
  // Cell n (1..42): blank or the day of the month ("1" .. "31").
  const std::string& cell(int n) const { return m_cells.at(static_cast<std::size_t>(n - 1)); }
  // The highlighted cell, 1..42.
  int selectedCell() const { return m_selectedCell; }

  // Four-digit years of every 365th day from 36500 days before the opening date to 36500 days
  // after it, sorted (a year can appear twice); "01" .. "12".
  const std::vector<std::string>& yearList() const { return m_yearList; }
  const std::vector<std::string>& monthList() const { return m_monthList; }
  // The working date's entries of the two lists ("2024", "02").
  std::string yearText() const;
  std::string monthText() const;
  // The working date as a month name, the day and the year: "February 8, 2024".
  std::string dateText() const;

  // Year and month steps: a day the new month does not have carries into the month after.
  void previousYear() { stepMonths(0, -1); }
  void nextYear() { stepMonths(0, 1); }
  void previousMonth() { stepMonths(-1, 0); }
  void nextMonth() { stepMonths(1, 0); }
  void previousWeek() { moveTo(m_workingDate - 7); }
  void nextWeek() { moveTo(m_workingDate + 7); }
  void previousDay() { moveTo(m_workingDate - 1); }
  void nextDay() { moveTo(m_workingDate + 1); }
  void today();
  // A year or month chosen from the lists replaces that part of the working date.
  void chooseYear(int year);
  void chooseMonth(int month);
  // A click on cell n: moves the highlight there when the cell holds a day; false (nothing
  // changed) for a blank cell or a number outside 1..42.
  bool clickCell(int n);

  // The caller's date becomes the result.
  void cancel() { m_workingDate = m_callerDate; }
  // The application closes under the calendar: the caller keeps the date it had, so that a
  // form being closed does not take a changed or blank date.
  void applicationClosing() { m_workingDate = m_callerDate; }
  // The window has closed: the lists are no longer needed.
  void closeLists();

private:
  void stepMonths(int months, int years);
  void moveTo(LONG date);
  void showMonth();

  LONG m_callerDate;
  LONG m_workingDate;
  LONG m_firstDay = 0;
  LONG m_firstDow = 0;
  LONG m_lastDay = 0;
  LONG m_scrollYear = 0;
  LONG m_scrollMonth = 0;
  std::array<std::string, kCells> m_cells;
  int m_selectedCell = 0;
  std::vector<std::string> m_yearList;
  std::vector<std::string> m_monthList;
};

} // namespace ptl
