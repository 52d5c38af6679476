/*
 * Tests that drive the year-end closings browse window and its period form through the window test
 * harness. They check four things: which of Edit, Delete, CloseOff and Recall each row enables,
 * which dates the form refuses, who may open the form, and what close-off, recall, delete and
 * purge leave in the files. The fixture seeds periods, an out-of-herd animal with one weighing
 * line, and a backup record directly. Each scenario arms a whenShown handler before clicking the
 * button that shows the form, then reads periods back by number and checks the messages the port
 * recorded.
 */
#include "transactions/year_end/year_end_windows.h"

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/year_end/year_end.h"

#include <QProgressBar>
#include <QTableView>
#include <QTest>

using namespace ptl;
using namespace ptl::test;

namespace {

LONG day(int y, int m, int d) {
  return dateFromYmd(y, m, d);
}

// Strips the leading padding the date picture can produce, so the result can be typed into a line
// edit key by key or compared with its text.
std::string dateText(LONG date) {
  std::string s = formatDate("@d17", date);
  const std::size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at); // blank for no date
}

// Whatever a scenario posts, the books must still agree.
class YearEndWindowsTest : public BooksChecked<WindowTest<BrowseWindow>> {
protected:
  YearEndWindowsTest() : BooksChecked("ptl-year-end-windows") {}

  // Inserts the period record directly, past the form's checks; closed is 0 for an open period and
  // 1 for a closed-off one.
  void period(ULONG number, LONG start, LONG end, BYTE closed = 0) {
    auto& h = session.access<FLH01>();
    h.record.clear();
    h.record.YearEndNumber = number;
    h.record.StartDate = start;
    h.record.EndDate = end;
    h.record.ClosedOff = closed;
    ASSERT_EQ(h.insert(), Level::Benign);
  }
  // An animal that left the herd in 2025, with a weighing in that year.
  void soldAnimal() {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "A1";
    a.record.Status = kOutOfHerd;
    ASSERT_EQ(a.insert(), Level::Benign);
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = "A1";
    t.record.Date = day(2025, 5, 1);
    t.record.TrCode = kTrWeighing;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // Leaves a single backup record whose LastTransaction equals the current line count, the figure
  // the close-off and purge compare against. Call it after every line is posted: one line added
  // later makes the backup count stale again.
  void backup() {
    auto& w = session.access<FLW90>();
    auto& t = session.access<FLT10>();
    w.useFile();
    t.useFile();
    ASSERT_TRUE(w.table().removeAll());
    FLW90 r;
    r.clear();
    r.ProgNumber = 1;
    r.LastTransaction = static_cast<LONG>(t.table().count());
    ASSERT_TRUE(w.table().insert(&r));
  }
  // Not found gives a cleared record, so a YearEndNumber of 0 means the period is gone.
  FLH01 periodOf(ULONG number) {
    auto& h = session.access<FLH01>();
    h.useFile();
    FLH01 p;
    p.clear();
    p.YearEndNumber = number;
    if (!h.table().fetch(FLH01::YearEndNumKey, &p))
      p.clear();
    return p;
  }

  // A missing widget counts as disabled, so states shows a dash for a button that does not exist.
  static bool enabled(QWidget& w, const char* name) {
    auto* b = w.findChild<QWidget*>(name);
    return b && b->isEnabled();
  }
  static void click(QWidget& w, const char* name) {
    auto* b = w.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(b) << name;
    b->click();
  }
  static std::string text(QWidget& w, const char* name) {
    auto* e = w.findChild<QLineEdit*>(name);
    return e ? e->text().toStdString() : "<none>";
  }
  // Which of Edit, Delete, CloseOff and Recall are enabled, as four letters or dashes.
  static std::string states(QWidget& w) {
    std::string out;
    // Letters in the fixed order E, D, C, R; for example "-D-R" means only Delete and Recall are
    // enabled.
    for (auto [name, letter] : {std::pair{"?Change", 'E'}, std::pair{"?Delete", 'D'},
                                std::pair{"?CLOSEOFF", 'C'}, std::pair{"?RECALL", 'R'}})
      out += enabled(w, name) ? letter : '-';
    return out;
  }
};

} // namespace

TEST_F(YearEndWindowsTest, InsertAddsTheFirstPeriodThenOneStartingTheDayAfterIt) {
  BrowseWindow& w = open(makeYearClosingWindow(session));
  EXPECT_EQ(w.windowTitle(), "Year-end closings");
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_EQ(states(w), "----");

  // Armed before the Insert click, because the form is shown from inside that click.
  whenShown("YearEndForm", [&](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle(), "Year-end closing number: 1");
    EXPECT_TRUE(enabled(f, "?H01:STARTDATE"));
    EXPECT_TRUE(enabled(f, "?STARTCALENDAR"));
    // Typed as a clerk types them: the start date, one Tab, the end date.
    auto* start = f.findChild<QLineEdit*>("?H01:STARTDATE");
    auto* end = f.findChild<QLineEdit*>("?H01:ENDDATE");
    start->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(start, QString::fromStdString(dateText(day(2025, 3, 1))));
    QTest::keyClick(start, Qt::Key_Tab);
    ASSERT_EQ(f.focusWidget(), end) << "Tab goes from the start date to the end date";
    QTest::keyClicks(end, QString::fromStdString(dateText(day(2026, 2, 28))));
    f.okButton()->click();
  });
  click(w, "?Insert");
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(periodOf(1).StartDate, day(2025, 3, 1));
  EXPECT_EQ(periodOf(1).EndDate, day(2026, 2, 28));

  whenShown("YearEndForm", [&](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle(), "Year-end closing number: 2");
    // The start comes from the last period: its end 2026-02-28 plus one day gives 2026-03-01, and
    // the field is locked.
    EXPECT_EQ(text(f, "?H01:STARTDATE"), dateText(day(2026, 3, 1)));
    EXPECT_FALSE(enabled(f, "?H01:STARTDATE"));
    EXPECT_FALSE(enabled(f, "?STARTCALENDAR"));
    EXPECT_EQ(f.focusWidget(), f.findChild<QLineEdit*>("?H01:ENDDATE"));
    typeInto(f, "?H01:ENDDATE", dateText(day(2027, 2, 28)));
    picture(f, "year_end_form.png");
    f.okButton()->click();
  });
  click(w, "?Insert");
  ASSERT_EQ(w.model()->rowCount(), 2);
  EXPECT_EQ(periodOf(2).StartDate, day(2026, 3, 1));
  EXPECT_EQ(periodOf(2).ClosedOff, 0);
  EXPECT_EQ(w.currentRow(), 1);
  // Period 2 is the last, so Edit and Delete; CloseOff goes only to the first open period, which
  // is number 1.
  EXPECT_EQ(states(w), "ED--") << "the last period, with an open one before it";
  w.selectRow(0);
  EXPECT_EQ(states(w), "--C-");
}

// The period's form, for a new period, an edit or a delete, starts only for a user who may run
// it: denied, the user is told so at each, and no period is added, changed or deleted.
TEST_F(YearEndWindowsTest, ThePeriodsFormStartsOnlyForAUserWhoMayRunIt) {
  period(1, day(2025, 1, 1), day(2025, 12, 31));
  // With a current backup, nothing but the denied right can stop these buttons.
  backup();
  BrowseWindow& w = open(makeYearClosingWindow(session));
  w.selectRow(0);
  ASSERT_EQ(states(w).substr(0, 2), "ED");
  deny("YearEndForm");
  // Yes is preset so a delete question cannot be what stops the delete.
  port.answerButton(ButtonYes);
  for (const char* button : {"?Insert", "?Change", "?Delete"}) {
    SCOPED_TRACE(button);
    refusals = 0;
    EXPECT_EQ(windowsOpenedBy([&] { click(w, button); }), std::vector<std::string>{});
    EXPECT_EQ(refusals, 1);
  }
  EXPECT_EQ(periodOf(1).EndDate, day(2025, 12, 31));
  EXPECT_EQ(w.model()->rowCount(), 1);
  // Rights are checked by the form's name: denying the window's own name still lets the form open.
  deny("YearClosing");
  EXPECT_EQ(windowsOpenedBy([&] { click(w, "?Change"); }), std::vector<std::string>{"YearEndForm"});
}

TEST_F(YearEndWindowsTest, TheFormRefusesBadDatesAndStaysOpen) {
  // The animal's line is dated 2025-05-01, so the last case, starting 2025-06-01, has a line
  // before its start.
  soldAnimal();
  BrowseWindow& w = open(makeYearClosingWindow(session));
  struct Case {
    LONG start, end;
    std::string message;
  };
  // The cases follow the order the date checks run in, each failing only the check it names.
  const Case cases[] = {
      {0, 0, "Start date: type a date."},
      {day(2025, 6, 1), 0, "End date: type a date."},
      {day(2025, 6, 2), day(2025, 6, 1), "End date must be after start date!"},
      {day(2025, 6, 1), day(2026, 5, 31), "Transactions before start date. Invalid start date!"},
  };
  whenShown("YearEndForm", [&](UpdateForm& f) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      typeInto(f, "?H01:STARTDATE", dateText(c.start));
      typeInto(f, "?H01:ENDDATE", dateText(c.end));
      // Cleared per case so each one counts only its own message.
      port.shown.clear();
      f.okButton()->click();
      EXPECT_TRUE(f.isVisible());
      ASSERT_EQ(port.shown.size(), 1u) << "told once";
      EXPECT_EQ(port.shown.back().text, c.message);
      EXPECT_EQ(port.shown.back().caption, "Pastrel");
      EXPECT_EQ(port.shown.back().icon, Icon::Exclamation);
      EXPECT_EQ(f.focusWidget(), f.findChild<QLineEdit*>("?H01:STARTDATE"));
    }
    f.cancelButton()->click();
  });
  click(w, "?Insert");
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_EQ(periodOf(1).YearEndNumber, 0u);
}

TEST_F(YearEndWindowsTest, CloseOffAndRecallFromTheList) {
  period(1, day(2025, 1, 1), day(2025, 12, 31));
  period(2, day(2026, 1, 1), day(2026, 12, 31));
  soldAnimal();
  BrowseWindow& w = open(makeYearClosingWindow(session));
  w.selectRow(0);
  ASSERT_EQ(states(w), "--C-");

  // One line more than the last backup counted: refused, nothing moves.
  click(w, "?CLOSEOFF");
  // No backup record exists yet, so its count reads as a cleared record's while one line is
  // posted: the backup is stale.
  ASSERT_EQ(port.shown.size(), 1u) << "one refusal, one message";
  EXPECT_EQ(port.shown[0].text, std::string(kYearEndBackupFirst) + "|" + yearEndCancelledText());
  EXPECT_EQ(periodOf(1).ClosedOff, 0);

  // Then the question that says what moves, and what moved.
  backup();
  port.shown.clear();
  click(w, "?CLOSEOFF");
  // After the backup the counts agree and the only line lies inside period 1, so every check
  // passes.
  ASSERT_EQ(port.shown.size(), 2u) << port.shown.back().text;
  EXPECT_EQ(port.shown[0].text, closeOffQuestion(periodOf(1)));
  EXPECT_EQ(port.shown[1].text, closedOffText(periodOf(1), 1));
  EXPECT_EQ(port.shown[1].icon, Icon::Information);
  EXPECT_EQ(periodOf(1).ClosedOff, 1);
  EXPECT_EQ(static_cast<const FLH01*>(w.model()->record(0))->ClosedOff, 1) << "the list shows it";
  EXPECT_EQ(w.findChild<QProgressBar*>("?PROGRESS1")->value(), 0);
  // Period 1 is now both the first and the last closed; period 2 becomes the first open one.
  EXPECT_EQ(states(w), "-D-R") << "the only closed period may be recalled or purged";
  w.selectRow(1);
  EXPECT_EQ(states(w), "EDC-");
  w.selectRow(0);
  picture(w, "year_closing.png");

  port.shown.clear();
  click(w, "?RECALL");
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, recallQuestion(periodOf(1)));
  EXPECT_EQ(port.shown[1].text, recalledText(periodOf(1), 1));
  EXPECT_EQ(periodOf(1).ClosedOff, 0);
  // The single line moved back from history into the current lines.
  EXPECT_EQ(session.access<FLT10>().table().count(), 1);
  EXPECT_EQ(states(w), "--C-");
}

TEST_F(YearEndWindowsTest, DeleteRemovesTheLastOpenPeriodOrPurgesTheOldestClosedOne) {
  period(1, day(2025, 1, 1), day(2025, 12, 31), 1);
  period(2, day(2026, 1, 1), day(2026, 12, 31));
  // No lines exist, so the backup's count of 0 is current, which the purge requires.
  backup();
  BrowseWindow& w = open(makeYearClosingWindow(session));

  // The open last period: the framework's delete, after its own question.
  w.selectRow(1);
  // Period 2 is the last and the first open, so Edit, Delete and CloseOff.
  ASSERT_EQ(states(w), "EDC-");
  port.answerButton(ButtonYes);
  click(w, "?Delete");
  EXPECT_EQ(periodOf(2).YearEndNumber, 0u);
  ASSERT_EQ(w.model()->rowCount(), 1);

  // The oldest closed-off period: the purge asks its own question.
  w.selectRow(0);
  // Period 1 is the only closed period, so it may be recalled or purged.
  ASSERT_EQ(states(w), "-D-R");
  port.shown.clear();
  port.answerButton(ButtonYes);
  click(w, "?Delete");
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown[0].text, kYearEndPurgeQuestion);
  EXPECT_EQ(port.shown[0].caption, "Confirm delete");
  EXPECT_EQ(periodOf(1).YearEndNumber, 0u);
  EXPECT_EQ(w.model()->rowCount(), 0);
  // No rows are left, so no button is enabled.
  EXPECT_EQ(states(w), "----");
}
