/*
 * Runs a CalendarState in a window and reports how it ended. build lays out the step rows, the 42
 * day cells under a click region, the date line, the year and month lists, Select, Cancel and a
 * status bar. Every step, list choice or click changes the state, then showMonth copies the state
 * into the widgets and moves the ring. Select, Cancel, Escape and the close box set m_finished,
 * and m_chosen records whether a date was taken. runCalendar reads these after run() returns, and
 * an application-wide filter tells a quit apart from the close box.
 */
#include "ui/calendar_window.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <string>

namespace ptl {

namespace {

// The ring drawn around the highlighted day; the day's text shows through it, inverted.
class Ring : public QWidget {
public:
  explicit Ring(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the region below, so the ring never takes a press meant for a
    // day.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight).darker(130), 1));
    p.setBrush(palette().color(QPalette::Highlight));
    // The half-pixel inset keeps the 1-pixel pen inside the widget, so the ring's edge is not
    // clipped.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

QFrame* panel(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QToolButton* stepButton(QWidget* parent, const char* name, Qt::ArrowType arrow, const char* tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(arrow);
  b->setToolTip(tip);
  b->setAutoRaise(false);
  return b;
}

// A panel behind a group of controls that are not its children, so that every control stays a
// direct child of the window in its numbered place.
QGridLayout* framed(QFrame* frame, QLayout* content, int margin) {
  // Frame and content share cell (0,0), so the frame spans the content and the margin sets the gap
  // between its border and the controls.
  auto* cell = new QGridLayout;
  cell->setContentsMargins(0, 0, 0, 0);
  cell->addWidget(frame, 0, 0);
  content->setContentsMargins(margin, margin, margin, margin);
  cell->addLayout(content, 0, 0);
  return cell;
}

// The steps back and forth by year, month, week and day, two to a row, and Today beside them.
struct Step {
  const char* previous;
  const char* previousTip;
  const char* labelName;
  const char* labelText;
  const char* next;
  const char* nextTip;
  // Member pointers into CalendarState, called through stepRows' step callback.
  void (CalendarState::*back)();
  void (CalendarState::*forward)();
};
const Step kSteps[] = {
    {"?PREVIOUSYEAR", "Previous year.", "?STRING51", "Years", "?NEXTYEAR", "Next year.",
     &CalendarState::previousYear, &CalendarState::nextYear},
    {"?PREVIOUSMONTH", "Previous month.", "?STRING52", "Months", "?NEXTMONTH", "Next month.",
     &CalendarState::previousMonth, &CalendarState::nextMonth},
    {"?PREVIOUSWEEK", "Previous week.", "?STRING53", "Weeks", "?NEXTWEEK", "Next week.",
     &CalendarState::previousWeek, &CalendarState::nextWeek},
    {"?PREVIOUSDAY", "Previous Day.", "?STRING54", "Days", "?NEXTDAY", "Next day.",
     &CalendarState::previousDay, &CalendarState::nextDay},
};

QGridLayout* stepRows(QWidget* parent, const std::function<void(void (CalendarState::*)())>& step,
                      const std::function<void()>& today) {
  auto* nav = new QGridLayout;
  nav->setHorizontalSpacing(4);
  nav->setVerticalSpacing(4);
  int row = 0;
  for (const Step& s : kSteps) {
    QToolButton* back = stepButton(parent, s.previous, Qt::LeftArrow, s.previousTip);
    QLabel* name = label(parent, s.labelName, s.labelText);
    name->setAlignment(Qt::AlignCenter);
    QToolButton* forward = stepButton(parent, s.next, Qt::RightArrow, s.nextTip);
    // Each lambda holds its own copy of the step callback and the member pointer, so neither the
    // caller's function nor the table needs to outlive the buttons.
    QObject::connect(back, &QToolButton::clicked, parent, [step, f = s.back] { step(f); });
    QObject::connect(forward, &QToolButton::clicked, parent, [step, f = s.forward] { step(f); });
    // Two steps share a grid row: indexes 0 and 2 start at column 0, and 1 and 3 at column 4.
    // Weeks (index 2) lands in row 1, columns 0..2.
    int column = (row % 2) * 4;
    nav->addWidget(back, row / 2, column);
    nav->addWidget(name, row / 2, column + 1);
    nav->addWidget(forward, row / 2, column + 2);
    ++row;
  }
  // Column 3 is the gap between the halves. Column 7 stretches to push Today, which spans both
  // rows at column 8, to the right.
  nav->setColumnMinimumWidth(3, 8);
  auto* todayButton = new QPushButton("Today", parent);
  todayButton->setObjectName("?TODAYBUTTON");
  todayButton->setToolTip("Today's date.");
  todayButton->setAutoDefault(false);
  QObject::connect(todayButton, &QPushButton::clicked, parent, [today] { today(); });
  nav->setColumnStretch(7, 1);
  nav->addWidget(todayButton, 0, 8, 2, 1, Qt::AlignVCenter);
  return nav;
}

// The weekdays' heads over the cells of the days (the first and the last named apart), and the
// label of the offset beside the date.
QGridLayout* dayCells(QWidget* parent, std::array<QLabel*, CalendarState::kCells>& cells,
                      QLabel*& offset, int ringSide) {
  // The typewriter hint picks a fixed-pitch face when Courier New is missing, so the two-letter
  // heads still line up.
  QFont fixed("Courier New");
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setBold(true);
  const char* weekdays[][2] = {{"?SU", "Su"}, {"?MO", "Mo"}, {"?TU", "Tu"}, {"?WE", "We"},
                               {"?TH", "Th"}, {"?FR", "Fr"}, {"?SA", "Sa"}};
  auto* days = new QGridLayout;
  days->setSpacing(0);
  for (int c = 0; c < 7; ++c) {
    QLabel* head = label(parent, weekdays[c][0], weekdays[c][1]);
    head->setFont(fixed);
    head->setAlignment(Qt::AlignCenter);
    days->addWidget(head, 0, c);
  }
  // Made here but placed by build, in the row beside the date.
  offset = label(parent, "?OFFSET", {});
  for (int n = 1; n <= CalendarState::kCells; ++n) {
    std::string name = n == 1                       ? "?FIRSTDAY"
                       : n == CalendarState::kCells ? "?LASTDAY"
                                                    : "?DV:LOCDAY_" + std::to_string(n);
    QLabel* cell = label(parent, name.c_str(), {});
    cell->setAlignment(Qt::AlignCenter);
    // Each cell is at least the ring's side plus 8 pixels wide and plus 2 tall, so the ring fits
    // inside it.
    cell->setMinimumSize(ringSide + 8, ringSide + 2);
    cells[static_cast<std::size_t>(n - 1)] = cell;
    // Cell n sits in grid row 1 + (n-1)/7 below the heads, column (n-1)%7: cell 9 is row 2, column
    // 1.
    days->addWidget(cell, 1 + (n - 1) / 7, (n - 1) % 7);
  }
  return days;
}

// The lists of the years and months, each choice going to the calendar's state; `chosen` then.
QHBoxLayout* yearMonthLists(QWidget* parent, QComboBox*& years, QComboBox*& months,
                            CalendarState& state, const std::function<void()>& chosen) {
  QLabel* yearLabel = label(parent, "?STRING55", "Year");
  QLabel* monthLabel = label(parent, "?STRING56", "Month");
  years = new QComboBox(parent);
  years->setObjectName("?DROPYEAR");
  years->setMaxVisibleItems(12);
  months = new QComboBox(parent);
  months->setObjectName("?DROPMONTH");
  months->setMaxVisibleItems(12);
  for (const std::string& y : state.yearList())
    years->addItem(QString::fromStdString(y));
  for (const std::string& m : state.monthList())
    months->addItem(QString::fromStdString(m));
  // activated fires only on a user's choice, not on setCurrentIndex, so showMonth's updates to the
  // lists do not loop back here. The lambdas hold the state by reference, so it must outlive the
  // lists.
  QObject::connect(years, &QComboBox::activated, parent, [&state, years, chosen](int i) {
    state.chooseYear(years->itemText(i).toInt());
    chosen();
  });
  QObject::connect(months, &QComboBox::activated, parent, [&state, months, chosen](int i) {
    state.chooseMonth(months->itemText(i).toInt());
    chosen();
  });
  auto* lists = new QHBoxLayout;
  lists->addWidget(yearLabel);
  lists->addWidget(years);
  lists->addSpacing(12);
  lists->addWidget(monthLabel);
  lists->addWidget(months);
  lists->addStretch(1);
  return lists;
}

} // namespace

CalendarWindow::CalendarWindow(Session& session, LONG date, QWidget* caller)
    : ProcedureWindow(session, {"Calendar", "Calendar", "CalWindow", "PTL01", {}}, caller),
      m_callerDate(date) {}

CalendarWindow::~CalendarWindow() {
  // init installed the filter on the application. It is removed here as well, in case kill did not
  // run, and only while an application still exists.
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeEventFilter(this);
}

LONG CalendarWindow::runCalendar() {
  run();
  // m_state is only made in init(); without it the caller's date comes back unchanged.
  if (!m_state)
    return m_callerDate;
  // The loop ended without the user closing the window: the application is closing down.
  if (!m_finished)
    m_state->applicationClosing();
  return m_state->result();
}

bool CalendarWindow::init() {
  // The caller's date entry counts as changed, so that its form checks the date it gets back.
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() != this) {
    // A line edit is also flagged as modified; any other widget only gets the property.
    focus->setProperty("touched", true);
    if (auto* entry = qobject_cast<QLineEdit*>(focus))
      entry->setModified(true);
  }
  // The state must exist before build, which fills the lists from it and binds them to it. build
  // must run before showMonth, which writes into the widgets that build makes.
  m_state.emplace(m_callerDate);
  build();
  // Installed on the whole application, so the Quit event reaches eventFilter.
  qApp->installEventFilter(this);
  showMonth();
  return true;
}

void CalendarWindow::kill() {
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeEventFilter(this);
  // The state's lists are no longer needed; the combo boxes already hold their own copies of the
  // entries.
  if (m_state)
    m_state->closeLists();
}

void CalendarWindow::build() {
  // Made before every other child, so the later cell labels and the region stack above it and the
  // day's text draws over the ring.
  m_ring = new Ring(this);
  m_ring->setObjectName("?ELLIPSE");
  QFrame* panel3 = panel(this, "?PANEL3");
  QGridLayout* nav = stepRows(
      this,
      [this](void (CalendarState::*step)()) {
        ((*m_state).*step)();
        showMonth();
      },
      [this] {
        m_state->today();
        showMonth();
      });

  QLabel* offset = nullptr;
  // The ring's side is the font height plus 10 pixels; placeRing uses the same figure, capped by
  // the cell's size.
  QGridLayout* days = dayCells(this, m_cells, offset, fontMetrics().height() + 10);

  m_lastDate = label(this, "?LASTDATE", {});
  m_lastDate->setAlignment(Qt::AlignCenter);
  QFont bold = m_lastDate->font();
  bold.setBold(true);
  m_lastDate->setFont(bold);

  QFrame* panel4 = panel(this, "?PANEL4");
  QHBoxLayout* lists = yearMonthLists(this, m_years, m_months, *m_state, [this] { showMonth(); });

  auto* selectButton =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&Select", this);
  selectButton->setObjectName("?SELECT");
  // Select is the default, so Enter takes the highlighted date. Cancel is not auto-default, so
  // focus on it does not make it take Enter.
  selectButton->setDefault(true);
  connect(selectButton, &QPushButton::clicked, this, [this] { select(); });
  auto* cancelButton =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  cancelButton->setObjectName("?CANCEL");
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

  QFrame* panel2 = panel(this, "?PANEL2");
  panel2->setFrameShadow(QFrame::Sunken);
  // A plain widget over grid rows 1..6 and all seven columns. It covers every day cell and is made
  // after them, so it lies on top and its presses reach eventFilter, which turns them into clicks.
  m_region = new QWidget(this);
  m_region->setObjectName("?DATESREGION");
  m_region->setCursor(Qt::PointingHandCursor);
  m_region->installEventFilter(this);
  days->addWidget(m_region, 1, 0, 6, 7);

  m_status = new QStatusBar(this);
  m_status->setObjectName("StatusBar");
  m_status->setSizeGripEnabled(false);

  auto* main = new QVBoxLayout(this);
  main->addLayout(framed(panel3, nav, 8));
  main->addLayout(framed(panel2, days, 6));
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(offset);
  dateRow->addWidget(m_lastDate, 1);
  main->addLayout(dateRow);
  main->addLayout(framed(panel4, lists, 8));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(selectButton);
  buttons->addWidget(cancelButton);
  main->addLayout(buttons);
  main->addWidget(m_status);
  // No bottom margin, so the status bar sits on the window's lower edge.
  main->setContentsMargins(8, 8, 8, 0);
}

void CalendarWindow::showMonth() {
  const CalendarState& s = *m_state;
  QColor text = palette().color(QPalette::WindowText);
  // A highlighted day's colour is inverted, so that it stands out on the ring.
  QColor inverted = QColor::fromRgb(text.rgb() ^ 0xFFFFFF);
  for (int n = 1; n <= CalendarState::kCells; ++n) {
    QLabel* cell = m_cells[static_cast<std::size_t>(n - 1)];
    cell->setText(QString::fromStdString(s.cell(n)));
    QPalette p = cell->palette();
    p.setColor(QPalette::WindowText, n == s.selectedCell() ? inverted : text);
    cell->setPalette(p);
  }
  QString date = QString::fromStdString(s.dateText());
  m_lastDate->setText(date);
  m_status->showMessage(date);
  {
    // Signals are blocked while the lists follow the working date, so nothing reacts to the
    // change. A year missing from the list makes findText return -1, which leaves the list with no
    // current entry.
    QSignalBlocker block(m_years);
    m_years->setCurrentIndex(m_years->findText(QString::fromStdString(s.yearText())));
  }
  {
    QSignalBlocker block(m_months);
    m_months->setCurrentIndex(m_months->findText(QString::fromStdString(s.monthText())));
  }
  // Last, because the highlighted cell may have moved.
  placeRing();
}

QRect CalendarWindow::cellRect(int n) const {
  if (n < 1 || n > CalendarState::kCells)
    return {};
  // The cells are direct children of the window, so this rect is in window coordinates.
  return m_cells[static_cast<std::size_t>(n - 1)]->geometry();
}

int CalendarWindow::cellAt(QPoint windowPoint) const {
  for (int n = 1; n <= CalendarState::kCells; ++n)
    if (cellRect(n).contains(windowPoint))
      return n;
  // 0 means no cell, which clickCell rejects.
  return 0;
}

void CalendarWindow::placeRing() {
  if (!m_ring || !m_state)
    return;
  QRect cell = cellRect(m_state->selectedCell());
  // selectedCell 0, or any number outside 1..42, gives an empty rect, so the ring hides.
  if (!cell.isValid()) {
    m_ring->hide();
    return;
  }
  // Never larger than the cell, so the ring stays inside it when the window is small.
  int side = std::min({fontMetrics().height() + 10, cell.width(), cell.height()});
  QRect ring(0, 0, side, side);
  ring.moveCenter(cell.center());
  m_ring->setGeometry(ring);
  m_ring->show();
}

void CalendarWindow::clickAt(QPoint regionPoint, bool twice) {
  // The region's point is mapped to window coordinates so it can be compared with the cells'
  // geometry.
  int n = cellAt(m_region->mapTo(this, regionPoint));
  if (m_state->clickCell(n))
    showMonth();
  // A double click first moves the highlight like a single click and then selects. When it falls
  // on a blank cell, the date highlighted before it is taken.
  if (twice)
    select();
}

void CalendarWindow::select() {
  // m_chosen marks a taken date; the result is the working date as it stands.
  m_finished = true;
  m_chosen = true;
  finish(RequestCompleted);
}

void CalendarWindow::cancel() {
  // The state's result becomes the caller's date, and m_chosen stays false.
  m_state->cancel();
  m_finished = true;
  finish(RequestCancelled);
}

void CalendarWindow::closeEvent(QCloseEvent* event) {
  // The close box keeps the highlighted date; the application closing down keeps the caller's.
  if (!m_finished && m_state) {
    m_finished = true;
    // eventFilter sets m_quitRequested while a Quit event is being handled.
    if (m_quitRequested)
      m_state->applicationClosing();
    else
      m_chosen = true;
  }
  ProcedureWindow::closeEvent(event);
}

void CalendarWindow::keyPressEvent(QKeyEvent* event) {
  // Only a plain Escape cancels; with a modifier the key goes on to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancel();
    return;
  }
  ProcedureWindow::keyPressEvent(event);
}

void CalendarWindow::resizeEvent(QResizeEvent* event) {
  ProcedureWindow::resizeEvent(event);
  // The ring follows its cell once the base class has handled the resize. The region's own Move
  // and Resize events re-place it again after the layout settles.
  placeRing();
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit) {
    // The application asks its windows to close; should the quit be refused, the calendar
    // goes on as before.
    m_quitRequested = true;
    // The zero-delay timer clears the flag once control returns to the event loop, so the flag
    // holds only while this Quit event is handled.
    QTimer::singleShot(0, this, [this] { m_quitRequested = false; });
  } else if (watched == m_region) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Only the left button clicks; presses of other buttons go on to the base class.
      if (mouse->button() == Qt::LeftButton) {
        clickAt(mouse->position().toPoint(), event->type() == QEvent::MouseButtonDblClick);
        return true;
      }
      break;
    }
    case QEvent::Move:
    case QEvent::Resize:
      // When the region moves or resizes, the cells have moved too, so the ring follows them.
      placeRing();
      break;
    default:
      break;
    }
  }
  return ProcedureWindow::eventFilter(watched, event);
}

LONG CALENDAR(Session& session, LONG date, QWidget* caller) {
  CalendarWindow window(session, date, caller);
  // Returns the working date after Select, a double click or the close box, and the caller's date
  // after Cancel, Escape or the application quitting.
  return window.runCalendar();
}

std::optional<LONG> chooseDate(Session& session, LONG date, QWidget* caller) {
  CalendarWindow window(session, date, caller);
  const LONG chosen = window.runCalendar();
  if (!window.chosen())
    return std::nullopt;
  return chosen;
}

std::optional<LONG> pickDateInto(Session& session, QLineEdit& entry, const std::string& picture,
                                 QWidget* caller) {
  const Picture form = Picture::parse(picture);
  // Text that does not parse with the picture opens the calendar on no date, which the calendar
  // shows as today.
  const LONG from = parseDate(form, entry.text().toStdString()).value_or(kNoDate);
  const LONG chosen = CALENDAR(session, from, caller);
  // The calendar gives back the date it was given only when cancelled (or when that very date
  // was chosen again): a date it could not be given comes back as no date.
  if (chosen == from)
    return std::nullopt;
  // The new date is formatted with the entry's own picture and trimmed before it replaces the
  // text.
  entry.setText(QString::fromStdString(trimmed(formatDate(form, chosen))));
  return chosen;
}

} // namespace ptl
