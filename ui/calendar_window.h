#pragma once
// The calendar's window: shows a CalendarState and hands it what the user does. The controls are
// direct children of the window, made in the order of their control numbers (1 ?ELLIPSE ..
// 75 ?DATESREGION); the day cells are 24 to 65.

#include "platform/windows/procedure_window.h"
#include "ui/calendar.h"

#include <array>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;

namespace ptl {

class CalendarWindow : public ProcedureWindow {
  Q_OBJECT

public:
  CalendarWindow(Session& session, LONG date, QWidget* caller = nullptr);
  ~CalendarWindow() override;

  // Runs the window modal and returns the chosen date.
  LONG runCalendar();
  // Whether the user chose the date (a day, Select, the close box) rather than cancelled the
  // calendar (Cancel, Esc, the program closing under it).
  bool chosen() const { return m_chosen; }

  // Null before the window has started.
  const CalendarState* state() const { return m_state ? &*m_state : nullptr; }
  // The day cell (1..42) under a point of the window; 0 when none is.
  int cellAt(QPoint windowPoint) const;
  // Where the cell lies in the window.
  QRect cellRect(int n) const;

protected:
  bool init() override;
  void kill() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build();
  void showMonth();
  void placeRing();
  void select();
  void cancel();
  void clickAt(QPoint regionPoint, bool twice);

  LONG m_callerDate;
  std::optional<CalendarState> m_state;
  bool m_finished = false;
  bool m_chosen = false;
  bool m_quitRequested = false;
  QWidget* m_ring = nullptr;
  std::array<QLabel*, CalendarState::kCells> m_cells{};
  QLabel* m_lastDate = nullptr;
  QComboBox* m_years = nullptr;
  QComboBox* m_months = nullptr;
  QWidget* m_region = nullptr;
  QStatusBar* m_status = nullptr;
};

// The procedure: runs the calendar modal to `caller` (the window whose button called it) in the
// caller's session and returns the chosen date. The argument is only read.
LONG CALENDAR(Session& session, LONG date, QWidget* caller = nullptr);

// The calendar as a choice for a window that acts on the date it gets (fills a list, writes):
// the date the user chose, or nothing when the calendar was cancelled, so that the caller changes
// nothing.
std::optional<LONG> chooseDate(Session& session, LONG date, QWidget* caller = nullptr);

// The calendar behind the "..." beside a date entry: it opens on the date the entry reads in
// `picture` (on today when it reads none), and the date chosen replaces the entry's text in that
// form. Cancel leaves the entry as it was, a text that is no date too, so that leaving the entry
// still tells what is wrong with it. The date chosen, or nothing when the entry was left alone.
std::optional<LONG> pickDateInto(Session& session, QLineEdit& entry, const std::string& picture,
                                 QWidget* caller = nullptr);

} // namespace ptl
