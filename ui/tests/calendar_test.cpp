#include "data/library_frame.h"
#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/window_services.h"
#include "ui/calendar.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace ptl;

namespace {

LONG ymd(int y, int m, int d) {
  return dateFromYmd(y, m, d);
}

// ---- the month arithmetic, without a window -------------------------------------------------

TEST(CalendarState, FebruaryTwentyTwentyFourFillsCellsFiveToThirtyThree) {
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
  EXPECT_EQ(s.dateText(), "February 8, 2024");
  // In Afrikaans the month has its Afrikaans name.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Afrikaans));
  EXPECT_EQ(s.dateText(), "Februarie 8, 2024");
  QLocale::setDefault(before);
}

TEST(CalendarState, StepsAndChoicesCarryDaysTheMonthDoesNotHave) {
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
  FixedClock fixed(ymd(2024, 7, 4));
  ScopedClock scoped(fixed);
  for (LONG caller : {kNoDate, LONG{3}, kLastDate2099 + 1, LONG{-5}}) {
    CalendarState s(caller);
    EXPECT_EQ(s.workingDate(), ymd(2024, 7, 4)) << caller;
    s.nextMonth();
    s.cancel();
    EXPECT_EQ(s.result(), caller) << "the caller's own date, even no date";
  }
  CalendarState first(kFirstDate);
  EXPECT_EQ(first.workingDate(), kFirstDate);
  first.nextDay();
  first.today();
  EXPECT_EQ(first.workingDate(), ymd(2024, 7, 4));
}

TEST(CalendarState, TheApplicationClosingKeepsTheCallersDate) {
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
  EXPECT_LT(early.yearList().size(), 201u);
}

TEST(CalendarState, AClickOnABlankCellChangesNothing) {
  CalendarState s(ymd(2024, 2, 8));
  EXPECT_FALSE(s.clickCell(4));
  EXPECT_FALSE(s.clickCell(34));
  EXPECT_FALSE(s.clickCell(0));
  EXPECT_FALSE(s.clickCell(43));
  EXPECT_EQ(s.workingDate(), ymd(2024, 2, 8));
  EXPECT_EQ(s.selectedCell(), 12);
  EXPECT_TRUE(s.clickCell(33));
  EXPECT_EQ(s.workingDate(), ymd(2024, 2, 29));
  EXPECT_EQ(s.selectedCell(), 33);
}

// ---- the window ------------------------------------------------------------------------------

class CalendarWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    errors.setUserPort(&port);
    session.errors = &errors;
    ini = std::make_unique<IniManager>((dir.path() / "PTLAPP.INI").string());
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
  }
  void TearDown() override {
    windowServices() = {};
    resetForTests();
  }

  // Runs the calendar on `date`, doing `act` once it is open.
  LONG runWith(LONG date, std::function<void(CalendarWindow&)> act) {
    CalendarWindow w(session, date);
    QTimer::singleShot(0, &w, [&w, act] {
      act(w);
      // Whatever `act` left open is closed through its close box.
      if (w.isVisible())
        w.close();
    });
    return w.runCalendar();
  }

  template <class T> static T* control(CalendarWindow& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  static void press(CalendarWindow& w, const char* button) {
    QTest::mouseClick(control<QAbstractButton>(w, button), Qt::LeftButton);
  }
  // Clicks the middle of a day cell through the dates region, once or twice.
  static void clickCell(CalendarWindow& w, int n, bool twice = false) {
    QWidget* region = control<QWidget>(w, "?DATESREGION");
    QPoint at = region->mapFrom(&w, w.cellRect(n).center());
    if (twice)
      QTest::mouseDClick(region, Qt::LeftButton, {}, at);
    else
      QTest::mouseClick(region, Qt::LeftButton, {}, at);
  }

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

TEST_F(CalendarWindowTest, TheApplicationClosingUnderTheCalendarReturnsTheCallersDate) {
  // Stands in for the application: sees the quit request after the calendar and keeps the test
  // program's event loops alive.
  struct SwallowQuit : QObject {
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Quit; }
  } swallow;
  qApp->installEventFilter(&swallow);
  auto quit = [] {
    QEvent e(QEvent::Quit);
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
    EXPECT_EQ(ring->geometry().center(), w.cellRect(12).center());
    auto* twelve = control<QLabel>(w, "?DV:LOCDAY_12");
    auto* thirteen = control<QLabel>(w, "?DV:LOCDAY_13");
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
    EXPECT_EQ(control<QLabel>(w, "?LASTDATE")->text(), "February 9, 2024");
    EXPECT_EQ(control<QComboBox>(w, "?DROPYEAR")->currentText(), "2024");
    EXPECT_EQ(control<QComboBox>(w, "?DROPMONTH")->currentText(), "02");

    press(w, "?NEXTYEAR");
    EXPECT_EQ(control<QComboBox>(w, "?DROPYEAR")->currentText(), "2025");
    EXPECT_EQ(control<QLabel>(w, "?FIRSTDAY")->text(), "") << "1 February 2025 is a Saturday";
    EXPECT_EQ(control<QLabel>(w, "?DV:LOCDAY_7")->text(), "1");
  });
}

TEST_F(CalendarWindowTest, TheWindowIsNamedNumberedTranslatedAndPlacedAsCalendar) {
  std::vector<std::string> translated;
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
    procedures = {errors.procedureName()};
    std::vector<std::string> names;
    for (QObject* child : w.children())
      if (child->isWidgetType() && child->objectName().startsWith('?'))
        names.push_back(child->objectName().toStdString());
    ASSERT_EQ(names.size(), 75u);
    EXPECT_EQ(names[0], "?ELLIPSE");
    EXPECT_EQ(names[14], "?TODAYBUTTON");
    EXPECT_EQ(names[23], "?FIRSTDAY") << "the day cells are controls 24 to 65";
    EXPECT_EQ(names[24], "?DV:LOCDAY_2");
    EXPECT_EQ(names[64], "?LASTDAY");
    EXPECT_EQ(names[69], "?DROPYEAR");
    EXPECT_EQ(names[74], "?DATESREGION");
    EXPECT_EQ(w.windowTitle(), "Calendar");
    w.move(40, 30);
  });
  EXPECT_EQ(translated, (std::vector<std::string>{"CalWindow", "Calendar", "PTL01"}));
  EXPECT_EQ(procedures, std::vector<std::string>{"Calendar"});
  EXPECT_TRUE(entry->isModified());
  EXPECT_TRUE(entry->property("touched").toBool());
  EXPECT_EQ(ini->fetch("Calendar", "XPos"), "40");
}

TEST_F(CalendarWindowTest, PictureOfTheCalendar) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir.path() / "artifacts";
  std::filesystem::create_directories(folder);
  runWith(ymd(2024, 2, 8), [&](CalendarWindow& w) {
    clickCell(w, 20);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / "calendar.png").string())));
  });
}

} // namespace
