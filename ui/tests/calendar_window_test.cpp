/*
 * Tests CalendarWindow, the modal calendar over CalendarState, by driving its controls with QTest.
 * It covers what runCalendar returns for each way of leaving, the date entry's calendar through
 * pickDateInto, the application quitting under the calendar, the ring and highlight following
 * clicks, and the window's names, translation, error procedure and saved position. The fixture
 * wires a session, an error handler and an INI file in a temporary folder into windowServices. It
 * also pins today to 8 February 2024 and makes the locale show the day first. TearDown undoes
 * these process-wide settings so that one test cannot affect the next.
 */
#include "ui/calendar_window.h"

#include "data/testing/library_reset.h"
#include "platform/base/date_time.h"
#include "platform/base/program_locale.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/window_services.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

using namespace ptl;

namespace {

LONG ymd(int y, int m, int d) {
  return dateFromYmd(y, m, d);
}

class CalendarWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Library state is reset before and after each test.
    resetForTests();
    errors.setUserPort(&port);
    session.errors = &errors;
    // The INI file lies in the temporary folder, so the window's saved position can be read back.
    ini = std::make_unique<IniManager>((dir.path() / "PTLAPP.INI").string());
    // The services hand out this fixture's objects; the lambdas capture this, which is why
    // TearDown clears them.
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
    // South Africa's conventions, as under a locale without a territory: the day first.
    QLocale::setDefault(programLocale(1, "C.UTF-8"));
  }
  void TearDown() override {
    QLocale::setDefault(m_locale);
    windowServices() = {};
    resetForTests();
  }
  // A default-constructed QLocale copies the default in force when the fixture is built, before
  // SetUp changes it.
  const QLocale m_locale;

  // Runs the calendar on `date`, doing `act` once it is open.
  LONG runWith(LONG date, std::function<void(CalendarWindow&)> act) {
    CalendarWindow w(session, date);
    // The zero-delay call runs once runCalendar's event loop has started. The window is its
    // context object, so the call is dropped if the window is gone first.
    QTimer::singleShot(0, &w, [&w, act] {
      act(w);
      // Whatever `act` left open is closed through its close box.
      if (w.isVisible())
        w.close();
    });
    // Blocks until the window closes and returns the chosen date.
    return w.runCalendar();
  }

  template <class T> static T* control(CalendarWindow& w, const char* name) {
    // A missing control fails the test with its name but is still returned as null.
    T* c = w.findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  static void press(CalendarWindow& w, const char* button) {
    QTest::mouseClick(control<QAbstractButton>(w, button), Qt::LeftButton);
  }
  // The day cell n (1..42) shows.
  static QString dayShown(CalendarWindow& w, int n) {
    // The first and last day cells have their own names; the cells between are ?DV:LOCDAY_n.
    const std::string name = n == 1                       ? "?FIRSTDAY"
                             : n == CalendarState::kCells ? "?LASTDAY"
                                                          : "?DV:LOCDAY_" + std::to_string(n);
    return control<QLabel>(w, name.c_str())->text();
  }
  // Clicks the middle of a day cell through the dates region, once or twice.
  static void clickCell(CalendarWindow& w, int n, bool twice = false) {
    QWidget* region = control<QWidget>(w, "?DATESREGION");
    // The clicks go to the dates region rather than to the labels, so the cell's centre, given in
    // window coordinates, is mapped into the region's coordinates.
    QPoint at = region->mapFrom(&w, w.cellRect(n).center());
    if (twice)
      QTest::mouseDClick(region, Qt::LeftButton, {}, at);
    else
      QTest::mouseClick(region, Qt::LeftButton, {}, at);
  }

  // Today is pinned to 8 February 2024; the clock members come before the session that may read
  // it.
  FixedClock fixed{dateFromYmd(2024, 2, 8)};
  ScopedClock scoped{fixed};
  test::TempDir dir{"ptl-calendar"};
  ScriptedUserPort port;
  ErrorHandler errors;
  Session session{&port};
  std::unique_ptr<IniManager> ini;
};

TEST_F(CalendarWindowTest, TheResultDependsOnHowTheWindowIsLeft) {
  const LONG jan31 = ymd(2023, 1, 31);
  struct Case {
    const char* what;
    LONG caller;
    std::function<void(CalendarWindow&)> act;
    LONG expected;
  } cases[] = {
      {"Select after next month", jan31,
       [](CalendarWindow& w) {
         press(w, "?NEXTMONTH");
         press(w, "?SELECT");
       },
       ymd(2023, 3, 3)},
      {"Enter selects", jan31,
       [](CalendarWindow& w) {
         press(w, "?NEXTDAY");
         QTest::keyClick(&w, Qt::Key_Return);
       },
       ymd(2023, 2, 1)},
      {"Cancel after moving", jan31,
       [](CalendarWindow& w) {
         press(w, "?PREVIOUSYEAR");
         press(w, "?CANCEL");
       },
       jan31},
      {"Cancel with no date gives no date", kNoDate, [](CalendarWindow& w) { press(w, "?CANCEL"); },
       kNoDate},
      {"Escape cancels", jan31,
       [](CalendarWindow& w) {
         press(w, "?NEXTWEEK");
         QTest::keyClick(&w, Qt::Key_Escape);
       },
       jan31},
      {"the close box keeps the highlighted date", jan31,
       [](CalendarWindow& w) { press(w, "?PREVIOUSWEEK"); }, ymd(2023, 1, 24)},
      {"Today then Select", jan31,
       [](CalendarWindow& w) {
         press(w, "?TODAYBUTTON");
         press(w, "?SELECT");
       },
       ymd(2024, 2, 8)},
      {"no date opens on today", kNoDate, [](CalendarWindow& w) { press(w, "?SELECT"); },
       ymd(2024, 2, 8)},
      {"a double click on a day chooses it", jan31,
       [](CalendarWindow& w) { clickCell(w, 10, true); }, ymd(2023, 1, 10)},
      {"the month list", jan31,
       [](CalendarWindow& w) {
         // One month down the list: 31 January becomes 31 February, carried to 3 March.
         QTest::keyClick(control<QComboBox>(w, "?DROPMONTH"), Qt::Key_Down);
         press(w, "?SELECT");
       },
       ymd(2023, 3, 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runWith(c.caller, c.act), c.expected) << c.what;
}

// The "..." beside a date entry: a date chosen replaces what the entry holds; Cancel leaves the
// entry as it was, a text that is no date too (leaving the entry then tells what is wrong with
// it, instead of finding it emptied).
TEST_F(CalendarWindowTest, ADateEntrysCalendarCancelledLeavesTheEntryAsItWas) {
  const struct {
    const char* what;
    const char* typed;
    std::function<void(CalendarWindow&)> act;
    const char* shown;
    // chosen is empty when the calendar is cancelled, and the entry's text is then left as typed.
    std::optional<LONG> chosen;
  } cases[] = {
      {"no such day, cancelled", "31/02/2025", [](CalendarWindow& w) { press(w, "?CANCEL"); },
       "31/02/2025", std::nullopt},
      {"no such day, Escape", "31/02/2025",
       [](CalendarWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, "31/02/2025",
       std::nullopt},
      {"blank, cancelled", "", [](CalendarWindow& w) { press(w, "?CANCEL"); }, "", std::nullopt},
      {"a date, cancelled after moving", "31/01/2023",
       [](CalendarWindow& w) {
         press(w, "?NEXTMONTH");
         press(w, "?CANCEL");
       },
       "31/01/2023", std::nullopt},
      {"no such day, today chosen", "31/02/2025", [](CalendarWindow& w) { press(w, "?SELECT"); },
       "08/02/2024", ymd(2024, 2, 8)},
      {"a date, the next day chosen", "31/01/2023",
       [](CalendarWindow& w) {
         press(w, "?NEXTDAY");
         press(w, "?SELECT");
       },
       "01/02/2023", ymd(2023, 2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QLineEdit entry;
    entry.setText(c.typed);
    bool acted = false;
    // pickDateInto blocks in the calendar's own loop, so a zero-interval timer polls the top-level
    // widgets for the visible calendar. It then stops itself so that act runs only once.
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* calendar = qobject_cast<CalendarWindow*>(w); calendar && calendar->isVisible()) {
          look.stop();
          acted = true;
          c.act(*calendar);
          if (calendar->isVisible())
            calendar->close();
          return;
        }
    });
    look.start();
    // "@d17" is passed as the entry's picture.
    EXPECT_EQ(pickDateInto(session, entry, "@d17"), c.chosen);
    // Confirms that the calendar actually opened.
    EXPECT_TRUE(acted);
    EXPECT_EQ(entry.text().toStdString(), c.shown);
  }
}

TEST_F(CalendarWindowTest, TheApplicationClosingUnderTheCalendarReturnsTheCallersDate) {
  // Stands in for the application: sees the quit request after the calendar and keeps the test
  // program's event loops alive.
  struct SwallowQuit : QObject {
    // Returns true for Quit events, so they stop here.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Quit; }
  } swallow;
  qApp->installEventFilter(&swallow);
  auto quit = [] {
    QEvent e(QEvent::Quit);
    // The event is sent straight to the application object and arrives before the close that
    // follows.
    QCoreApplication::sendEvent(qApp, &e);
  };
  const LONG caller = ymd(2023, 5, 10);
  EXPECT_EQ(runWith(caller,
                    [&](CalendarWindow& w) {
                      press(w, "?NEXTMONTH");
                      quit();
                      w.close(); // as the application closes its windows
                    }),
            caller);
  // A quit that did not happen leaves the calendar working as before.
  EXPECT_EQ(runWith(caller,
                    [&](CalendarWindow& w) {
                      press(w, "?NEXTMONTH");
                      quit();
                      // With events processed between the quit and the close, the result is the
                      // moved date, 10 June 2023, as for a plain close.
                      QApplication::processEvents();
                      w.close();
                    }),
            ymd(2023, 6, 10));
  qApp->removeEventFilter(&swallow);
}

TEST_F(CalendarWindowTest, ClicksMoveTheRingToDaysButNotToBlankCells) {
  runWith(ymd(2024, 2, 8), [](CalendarWindow& w) {
    QWidget* ring = control<QWidget>(w, "?ELLIPSE");
    ASSERT_TRUE(ring->isVisible());
    // The 8th sits in cell 12, where the ring starts.
    EXPECT_EQ(ring->geometry().center(), w.cellRect(12).center());
    auto* twelve = control<QLabel>(w, "?DV:LOCDAY_12");
    auto* thirteen = control<QLabel>(w, "?DV:LOCDAY_13");
    // The selected day's text colour marks the highlight.
    QColor highlighted = twelve->palette().color(QPalette::WindowText);
    EXPECT_NE(highlighted, thirteen->palette().color(QPalette::WindowText));

    clickCell(w, 4); // blank: 1 February is in cell 5
    EXPECT_EQ(w.state()->workingDate(), ymd(2024, 2, 8));
    EXPECT_EQ(ring->geometry().center(), w.cellRect(12).center());

    clickCell(w, 13);
    EXPECT_EQ(w.state()->workingDate(), ymd(2024, 2, 9));
    EXPECT_EQ(ring->geometry().center(), w.cellRect(13).center());
    EXPECT_EQ(thirteen->palette().color(QPalette::WindowText), highlighted);
    EXPECT_NE(twelve->palette().color(QPalette::WindowText), highlighted)
        << "the cell left behind gets its colour back";
    // The long date, shown day first under this locale.
    EXPECT_EQ(control<QLabel>(w, "?LASTDATE")->text(), "9 February 2024");
    EXPECT_EQ(control<QComboBox>(w, "?DROPYEAR")->currentText(), "2024");
    EXPECT_EQ(control<QComboBox>(w, "?DROPMONTH")->currentText(), "02");

    press(w, "?NEXTYEAR");
    EXPECT_EQ(control<QComboBox>(w, "?DROPYEAR")->currentText(), "2025");
    // 1 February 2025 falls on a Saturday, so it is in cell 7 and cell 1 is blank.
    EXPECT_EQ(control<QLabel>(w, "?FIRSTDAY")->text(), "") << "1 February 2025 is a Saturday";
    EXPECT_EQ(control<QLabel>(w, "?DV:LOCDAY_7")->text(), "1");
  });
}

TEST_F(CalendarWindowTest, TheWindowIsNamedNumberedTranslatedAndPlacedAsCalendar) {
  std::vector<std::string> translated;
  // The translation hook is replaced so its three arguments can be checked.
  windowServices().translate = [&](QWidget*, const std::string& structure,
                                   const std::string& procedure, const std::string& application) {
    translated = {structure, procedure, application};
  };
  // The caller's date entry has the focus when its button opens the calendar.
  QWidget form;
  auto* entry = new QLineEdit(&form);
  form.show();
  QApplication::setActiveWindow(&form);
  entry->setFocus();
  ASSERT_TRUE(entry->hasFocus());

  std::vector<std::string> procedures;
  runWith(ymd(2024, 2, 8), [&](CalendarWindow& w) {
    // The error handler's procedure name is read while the calendar is open.
    procedures = {errors.procedureName()};
    std::vector<std::string> names;
    // children() gives direct children in creation order, and only widgets named with "?" are
    // counted.
    for (QObject* child : w.children())
      if (child->isWidgetType() && child->objectName().startsWith('?'))
        names.push_back(child->objectName().toStdString());
    // The window has 75 such controls; the indexes here are zero-based.
    ASSERT_EQ(names.size(), 75u);
    EXPECT_EQ(names[0], "?ELLIPSE");
    EXPECT_EQ(names[14], "?TODAYBUTTON");
    EXPECT_EQ(names[23], "?FIRSTDAY") << "the day cells are controls 24 to 65";
    EXPECT_EQ(names[24], "?DV:LOCDAY_2");
    EXPECT_EQ(names[64], "?LASTDAY");
    EXPECT_EQ(names[69], "?DROPYEAR");
    EXPECT_EQ(names[74], "?DATESREGION");
    EXPECT_EQ(w.windowTitle(), "Calendar");
    // The window is moved before runWith closes it; the position is then found under "Calendar" in
    // the INI file.
    w.move(40, 30);
  });
  EXPECT_EQ(translated, (std::vector<std::string>{"CalWindow", "Calendar", "PTL01"}));
  EXPECT_EQ(procedures, std::vector<std::string>{"Calendar"});
  // After the calendar closes, the focused date entry is marked modified and gets the "touched"
  // property.
  EXPECT_TRUE(entry->isModified());
  EXPECT_TRUE(entry->property("touched").toBool());
  EXPECT_EQ(ini->fetch("Calendar", "XPos"), "40");
}

TEST_F(CalendarWindowTest, PictureOfTheCalendar) {
  const std::filesystem::path folder = test::artifactDir(dir);
  runWith(ymd(2024, 2, 8), [&](CalendarWindow& w) {
    // In February 2024, cell 20 holds the 16th (20 - 4).
    clickCell(w, 20);
    QApplication::processEvents();
    // What the picture shows: February 2024 from the Thursday, the 16th ringed and named.
    EXPECT_EQ(w.windowTitle(), "Calendar");
    EXPECT_EQ(control<QLabel>(w, "?LASTDATE")->text(), "16 February 2024");
    EXPECT_EQ(control<QStatusBar>(w, "StatusBar")->currentMessage(), "16 February 2024");
    EXPECT_EQ(control<QComboBox>(w, "?DROPYEAR")->currentText(), "2024");
    EXPECT_EQ(control<QComboBox>(w, "?DROPMONTH")->currentText(), "02");
    QStringList days, february;
    for (int n = 1; n <= CalendarState::kCells; ++n)
      days << dayShown(w, n);
    for (int d = 1; d <= 29; ++d)
      february << QString::number(d);
    // Four blanks, then the 29 days, then nine blanks, 42 cells in all.
    EXPECT_EQ(days, QStringList(4, QString()) + february + QStringList(9, QString()))
        << "1 February 2024 is a Thursday";
    EXPECT_EQ(control<QWidget>(w, "?ELLIPSE")->geometry().center(), w.cellRect(20).center());
    EXPECT_EQ(dayShown(w, 20), "16");
    EXPECT_EQ(w.state()->selectedCell(), 20);
    // The picture is saved to the artifact folder and is not compared.
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / "calendar.png").string())));
  });
}

} // namespace
