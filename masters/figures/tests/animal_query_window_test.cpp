/*
 * Drives the animal query window over a test data set of two animals, X sold out of tagged sales
 * group 7 and Y in the herd, with the lines their stored totals come from. Each test opens the
 * window, picks a tab by its index and reads back the list's texts, the totals panel's fields and
 * what the data set holds. Look-ups and the transactions window are replaced through
 * ScopedProcedure by functions that record what they were given. A fixed clock holds today at 59
 * days after the purchase, and every test ends by checking that the books agree.
 */
#include "data/dictionary.h"

#include "masters/figures/animal_query_window.h"
#include "masters/figures/animal_transactions_windows.h"
#include "masters/tables/selections_windows.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/window_services.h"
#include "transactions/posting/tests/books_check.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace ptl;

namespace {

Number num(const char* text) {
  return *Number::parse(text);
}

const std::int32_t kPurchase = dateFromYmd(2026, 1, 10);
const std::int32_t kToday = kPurchase + 59;

// In the order of the window's tab bar: showTab passes the value as the tab's index, so the two
// must change together.
enum Tab { Active, All, SaleSite, PurchaseGroup, SalesGroup, Grade, Camps, OutAnimals };

class AnimalQueryTest : public test::DataSetTest {
protected:
  AnimalQueryTest() : DataSetTest("ptl-animal-query") {}

  // Registers the selection and animal-transaction procedures, then writes the two animals every
  // test shares.
  void SetUp() override {
    DataSetTest::SetUp();
    registerSelectionProcedures(services.procedures());
    registerAnimalTransactionProcedures(services.procedures());
    addAnimals();
  }
  // The window is closed and freed before the books are checked and the data set torn down.
  void TearDown() override {
    if (window)
      window->close();
    window.reset();
    // A corrected code is carried to the animal's lines: the books still agree.
    test::expectBooksAgree(session);
    DataSetTest::TearDown();
  }

  // X and Y hold the same figures as the animals of the figures tests, some written with thousand
  // separators; X also carries grade A, status 1 and sales group 7, Y grade B.
  void addAnimals() {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "X";
    a.record.Sex = "2";
    a.record.Status = 1;
    a.record.SalesGroup = 7;
    a.record.GradeCode = "A";
    a.record.PurchaseDate = kPurchase;
    a.record.OutDate = kPurchase + 99;
    a.record.PurchasePrice = num("5000.00");
    a.record.AnimalFeedCosts = num("1200.00");
    a.record.AnimalVetCosts = num("150.00");
    a.record.AnimalOtherCosts = num("50.00");
    a.record.AnimalInterest = num("100.00");
    a.record.AnimalIncome = num("8,000.00");
    a.record.SlaughterMass = num("270");
    a.record.LastMass = num("450");
    a.record.LastADG = num("1.50");
    a.record.KgFeedIntake = num("1000.50");
    ASSERT_EQ(a.insert(), Level::Benign);
    a.record.clear();
    a.record.AnimalCode = "Y";
    a.record.Sex = "1";
    a.record.GradeCode = "B";
    a.record.PurchaseDate = kPurchase;
    a.record.PurchasePrice = num("4,000.00");
    a.record.AnimalFeedCosts = num("800.00");
    a.record.AnimalInterest = num("50.00");
    a.record.LastMass = num("400");
    a.record.LastADG = num("1.20");
    a.record.KgFeedIntake = num("600.40");
    ASSERT_EQ(a.insert(), Level::Benign);
    a.record.clear();

    // Sales group 7 is tagged (Checked 1), which puts X on the sales-group tab.
    auto& g = session.access<FLS10>();
    g.record.clear();
    g.record.SalesGroup = 7;
    g.record.Checked = 1;
    ASSERT_EQ(g.insert(), Level::Benign);
    g.record.clear();

    // The lines the animals' totals come from.
    struct Line {
      const char* animal;
      BYTE code;
      const char *debit, *credit, *kg;
    };
    // Each line's debit, credit or feed kilograms equals the stored figure it goes with (X's
    // 5000.00 purchase price, 1200.00 feed with 1000.50 kg, 8000.00 income as a credit), all dated
    // the purchase day.
    for (const Line& l : {Line{"X", 1, "5000.00", "0", "0"},
                          Line{"X", 6, "1200.00", "0", "1000.50"}, Line{"X", 7, "150.00", "0", "0"},
                          Line{"X", 10, "50.00", "0", "0"}, Line{"X", 5, "100.00", "0", "0"},
                          Line{"X", 11, "0", "8000.00", "0"}, Line{"Y", 1, "4000.00", "0", "0"},
                          Line{"Y", 6, "800.00", "0", "600.40"}, Line{"Y", 5, "50.00", "0", "0"}}) {
      auto& t = session.access<FLT10>();
      t.record.clear();
      t.record.AnimalCode = l.animal;
      t.record.Date = kPurchase;
      t.record.TrCode = l.code;
      t.record.Debit = num(l.debit);
      t.record.Credit = num(l.credit);
      t.record.KgFeed = num(l.kg);
      ASSERT_EQ(t.insert(), Level::Benign);
    }
  }

  AnimalQueryWindow& open() {
    window = makeAnimalQueryWindow(session);
    window->open(nullptr);
    // Without this, close() in TearDown would delete the window the unique_ptr still owns.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  // The list and panel are read again for the new tab, as the tests read them right after.
  void showTab(Tab tab) { window->findChild<QTabBar*>("?CurrentTab")->setCurrentIndex(tab); }
  // Fields are found by object name with a leading question mark; an absent one reads as <missing>
  // so the comparison fails with a readable value.
  std::string panel(const char* name) {
    auto* e = window->findChild<QLineEdit*>(QString("?") + name);
    return e ? e->text().toStdString() : "<missing>";
  }
  QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
  // The codes as listed, top to bottom, taken from column 0.
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    for (int r = 0; r < window->model()->rowCount(); ++r)
      out.push_back(window->model()->text(r, 0));
    return out;
  }
  // -1 when the code is not listed.
  int rowOf(const std::string& code) {
    std::vector<std::string> c = codes();
    auto it = std::find(c.begin(), c.end(), code);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
  }
  // Saved under PTL_ARTIFACT_DIR when it is set, else in the test's temporary directory.
  void screenshot(const char* name) {
    const char* artifacts = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path to = artifacts ? artifacts : dir.path().string();
    std::filesystem::create_directories(to);
    window->grab().save(QString::fromStdString((to / name).string()));
  }
  QLineEdit* editor() { return window->findChild<QLineEdit*>("?EditInPlace"); }
  // Reads the animal by its code key from the data set, not from the list; an empty record when
  // there is none.
  FLA01 stored(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    FLA01 r{};
    if (a.tryFetch(FLA01::AnimalCodeKey) == Level::Benign)
      r = a.record;
    return r;
  }

  // Today is 59 days after the purchase, so Y, both ends counted, is 60 days in.
  FixedClock today{kToday};
  ScopedClock clockInForce{today};
  std::unique_ptr<AnimalQueryWindow> window;
};

} // namespace

TEST_F(AnimalQueryTest, TheAllTabShowsEachAnimalsFiguresAndTheTotals) {
  open();
  showTab(All);
  ASSERT_EQ(codes(), (std::vector<std::string>{"X", "Y"}));
  // Column indexes of days in, profit and slaughter percentage in the All tab's list.
  const int days = 8, profit = 9, slaughter = 23;
  RecordListModel& m = *window->model();
  EXPECT_EQ(m.text(0, days), "100");
  EXPECT_EQ(m.text(0, profit), "1,500.00");
  EXPECT_EQ(m.text(0, slaughter), "60.0");
  EXPECT_EQ(m.text(1, days), "60");
  // Negative money shows in parentheses: -4850.00 as (4,850.00).
  EXPECT_EQ(m.text(1, profit), "(4,850.00)");
  EXPECT_EQ(m.text(1, slaughter), "") << "a percentage of 0 is blank, as its picture says";

  // The totals of the figures tests: 5000 + 4000 purchases, 11350.00 cost, 8000 - 11350 = -3350
  // profit.
  EXPECT_EQ(panel("LOC:TOTALPURCHASES"), "9,000.00");
  EXPECT_EQ(panel("LOC:TOTALFEED"), "2,000.00");
  EXPECT_EQ(panel("LOC:TOTALCOST"), "11,350.00");
  EXPECT_EQ(panel("LOC:TOTALINCOME"), "8,000.00");
  EXPECT_EQ(panel("LOC:TOTALPROFIT"), "(3,350.00)");
  EXPECT_EQ(panel("LOC:COUNT"), "2");
  EXPECT_EQ(panel("LOC:INHERD"), "1");
  EXPECT_EQ(panel("LOC:SOLDCOUNT"), "1");
  EXPECT_EQ(panel("LOC:AVEDAYS"), "80");
  EXPECT_EQ(panel("LOC:AVEADG"), "1.350");
  EXPECT_EQ(panel("LOC:AVESLAUGH"), "60.0");
  EXPECT_EQ(panel("LOC:AVEFEEDINT"), "800.00");
  // Interest on capital shows with a minus sign, not in parentheses.
  EXPECT_EQ(panel("LOC:INTONCAPITAL"), "-134.66");
  screenshot("animal_query_all.png");

  // X, with status 1 and an out date, is not on the Active tab, so count and purchases are Y's
  // alone.
  showTab(Active);
  EXPECT_EQ(codes(), (std::vector<std::string>{"Y"}));
  EXPECT_EQ(panel("LOC:COUNT"), "1");
  EXPECT_EQ(panel("LOC:TOTALPURCHASES"), "4,000.00");
  EXPECT_EQ(panel("LOC:AVESLAUGH"), "") << "no slaughtered animal: no average";
}

TEST_F(AnimalQueryTest, TabsChooseTheirAnimals) {
  open();
  // The out-animals tab shows X alone; the sales-group tab shows the animals of tagged groups.
  showTab(OutAnimals);
  EXPECT_EQ(codes(), (std::vector<std::string>{"X"}));
  showTab(SalesGroup);
  EXPECT_EQ(codes(), (std::vector<std::string>{"X"})) << "group 7 is tagged";

  // Untagged, the group's animals leave the tab; an empty tab has counts of 0 and blank money.
  auto& g = session.access<FLS10>();
  // Fetched by key first, so the update writes the group record back with only Checked changed.
  g.record.SalesGroup = 7;
  ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
  g.record.Checked = 0;
  ASSERT_EQ(g.update(), Level::Benign);
  // Changed behind the window, so the tab is read again from its first row.
  window->readFromTop();
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(panel("LOC:COUNT"), "0");
  EXPECT_EQ(panel("LOC:TOTALPURCHASES"), "");
  EXPECT_EQ(panel("LOC:AVEDAYS"), "");
  EXPECT_EQ(panel("LOC:AVEADG"), "");
}

TEST_F(AnimalQueryTest, ALookupSetsTheRangeOfItsTab) {
  int calls = 0;
  // Answers the grade look-up's SelectRecord request with grade A in the session's FLG01 buffer,
  // reports it completed and counts its calls.
  ScopedProcedure pick(services.procedures(), "SELECTFLG01", [&](Session& s) {
    ++calls;
    EXPECT_EQ(s.GLOBALREQUEST, SelectRecord);
    s.buffer<FLG01>().GradeCode = "A";
    s.GLOBALRESPONSE = RequestCompleted;
  });
  open();
  showTab(Grade);
  EXPECT_TRUE(codes().empty()) << "no grade chosen yet";
  QPushButton* select = button("?SelectGrade");
  ASSERT_TRUE(select);
  EXPECT_TRUE(select->isVisible());
  EXPECT_FALSE(button("?SelectSaleSite")->isVisible()) << "each look-up shows on its own tab";
  QTest::mouseClick(select, Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  // The grade tab has no status filter: X, which is out, is shown.
  EXPECT_EQ(codes(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(panel("LOC:COUNT"), "1");
  screenshot("animal_query_grade.png");
}

// A look-up of another grade shows that grade's animals, in a list sorted by a column too: the sort
// took the range of the first grade as its filter.
TEST_F(AnimalQueryTest, AnotherLookupShowsItsAnimalsInAListSortedByAColumn) {
  // The look-up reads grade by reference, so changing it before the second click picks grade B.
  std::string grade = "A";
  ScopedProcedure pick(services.procedures(), "SELECTFLG01", [&](Session& s) {
    s.buffer<FLG01>().GradeCode = grade;
    s.GLOBALRESPONSE = RequestCompleted;
  });
  open();
  showTab(Grade);
  QTest::mouseClick(button("?SelectGrade"), Qt::LeftButton);
  EXPECT_EQ(codes(), (std::vector<std::string>{"X"}));
  // A click on the code column's header sorts the list by code.
  emit window->list()->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(codes(), (std::vector<std::string>{"X"}));
  grade = "B";
  QTest::mouseClick(button("?SelectGrade"), Qt::LeftButton);
  EXPECT_EQ(codes(), (std::vector<std::string>{"Y"}));
  EXPECT_EQ(panel("LOC:COUNT"), "1");
}

TEST_F(AnimalQueryTest, CodeAndSexAreCorrectedInTheList) {
  // A weighing under Y gives the code change a line to carry.
  auto& w = session.access<FLA02>();
  w.record.clear();
  w.record.AnimalCode = "Y";
  w.record.WeighDate = kPurchase;
  ASSERT_EQ(w.insert(), Level::Benign);

  open();
  // The window opens on the Active tab, which lists only Y, in row 0.
  ASSERT_EQ(codes(), (std::vector<std::string>{"Y"}));
  window->selectRow(0);

  // A sex other than 1 or 2 is refused with the message; the animal stays as it was.
  window->changeRecord();
  ASSERT_TRUE(editor());
  // Tab leaves the code cell for the sex cell.
  QTest::keyClick(editor(), Qt::Key_Tab);
  editor()->selectAll();
  QTest::keyClicks(editor(), "3");
  QTest::keyClick(editor(), Qt::Key_Return);
  ASSERT_EQ(port.shown.size(), 1u);
  // The message names the field by its prompt and quotes the refused value.
  EXPECT_EQ(port.shown[0].text, "Sex (1-F 2-M): \"3\" cannot be saved.");
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(stored("Y").Sex, "1");
  // The row stays as typed, the user in the sex to put it right, or Esc.
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editor()->text().toStdString(), "3");
  QTest::keyClick(editor(), Qt::Key_Escape);

  // Esc leaves without a message.
  port.shown.clear();
  window->changeRecord();
  ASSERT_TRUE(editor());
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_TRUE(port.shown.empty());

  // A new code is written and carried to the animal's weighings.
  window->changeRecord();
  // The editor opens on the code cell, so the typed text replaces the code.
  ASSERT_TRUE(editor());
  editor()->selectAll();
  QTest::keyClicks(editor(), "Y2");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(stored("Y2").Sex, "1");
  // Still two animals: Y was renamed, not copied.
  EXPECT_EQ(session.access<FLA01>().records(), 2);
  w.record.clear();
  w.record.AnimalCode = "Y2";
  // The weighing is found under the new code.
  EXPECT_EQ(w.tryFetch(FLA02::AnimKey), Level::Benign);
  EXPECT_EQ(codes(), (std::vector<std::string>{"Y2"}));
}

TEST_F(AnimalQueryTest, TransactionsOpenForTheHighlightedAnimalUnlessPutAway) {
  std::string shownFor;
  // Records which animal the window put in the session's FLA01 buffer when it opened the
  // transactions.
  ScopedProcedure transactions(services.procedures(), "ANIMTRANSFLT10", [&](Session& s) {
    shownFor = std::string(clipped(s.buffer<FLA01>().AnimalCode.view()));
  });
  // X is closed by a year-end: status 2 with a year-end number.
  auto& a = session.access<FLA01>();
  // Status 2 with year-end number 3 makes X an animal put away by a year-end, whose transactions
  // cannot be opened.
  a.record.AnimalCode = "X";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.Status = 2;
  a.record.YearEndNumber = 3;
  ASSERT_EQ(a.update(), Level::Benign);

  open();
  showTab(All);
  // Insert and delete stay disabled and the select button hidden: the list only corrects the
  // animals it shows.
  EXPECT_FALSE(button("?Insert")->isEnabled());
  EXPECT_FALSE(button("?Delete")->isEnabled());
  EXPECT_FALSE(button("?Select")->isVisible());
  window->selectRow(rowOf("X"));
  EXPECT_FALSE(button("?Transactions")->isEnabled());
  window->selectRow(rowOf("Y"));
  ASSERT_TRUE(button("?Transactions")->isEnabled());
  QTest::mouseClick(button("?Transactions"), Qt::LeftButton);
  EXPECT_EQ(shownFor, "Y");
}
