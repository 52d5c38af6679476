#include "transactions/out/grading_windows.h"

#include "transactions/out/grading.h"

#include "masters/tests/masters_test.h"

#include "platform/base/user_language.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/window_services.h"
#include "transactions/out/tests/grading_fixture.h"
#include "transactions/posting/tests/books_check.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <cstdio>

using namespace ptl;
using namespace ptl::test;
using namespace ptl::test::grading;

namespace {

// Whatever a scenario posts, the books must still agree.
class GradingWindowsTest : public BooksChecked<WindowTest<BrowseWindow>> {
protected:
  GradingWindowsTest() : BooksChecked("ptl-grading-windows") {}

  void SetUp() override {
    BooksChecked::SetUp();
    addAccount("S1", "Slaughter sales");
    addGradeRecord(session, "A2", "Prime", "28.50");
    addSlaughteredGroup(session, 7, may(10), "S1", 2);
    addSlaughtered(session, "B1", 7, "C1");
    addSlaughtered(session, "B2", 7, "C2");
    // Listed nowhere: a sold group, a historic slaughtered group, an animal already historic.
    addSlaughteredGroup(session, 5, may(1), "S1", 1);
    auto& g = session.access<FLS10>();
    g.record.SalesGroup = 5;
    ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
    g.record.OutType = kOutSold;
    ASSERT_EQ(g.update(), Level::Benign);
    addSlaughteredGroup(session, 6, may(2), "S1", 1);
    g.record.SalesGroup = 6;
    ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
    g.record.PricePer = 3;
    ASSERT_EQ(g.update(), Level::Benign);
    addSlaughtered(session, "B0", 7, "C1", "0", kOutOfHerd);
    addSlaughteredGroup(session, 8, may(12), "S1", 1);
    addSlaughtered(session, "C9", 8);
  }

  // Chooses grade `choice` (A2 unless a test says otherwise) in the grades list, or closes it
  // without a choice.
  Procedure picker(bool choose) {
    return [this, choose](Session& s) {
      ++picked;
      if (choose) {
        auto& g = s.access<FLG01>();
        g.record.clear();
        g.record.GradeCode = choice;
        ASSERT_EQ(g.fetch(FLG01::GradeCodeKey), Level::Benign);
      }
      s.GLOBALRESPONSE = choose ? RequestCompleted : RequestCancelled;
    };
  }

  QTableView* groups() { return window->findChild<QTableView*>("?List:Groups"); }
  std::vector<std::string> groupColumn(int c) {
    auto* m = static_cast<RecordListModel*>(groups()->model());
    std::vector<std::string> out;
    for (int r = 0; r < m->rowCount(); ++r)
      out.push_back(m->text(r, c));
    return out;
  }
  std::string field(const char* name) {
    auto* e = window->findChild<QLineEdit*>(name);
    return e ? e->text().trimmed().toStdString() : "<none>";
  }
  bool enabled(const char* name) {
    auto* b = window->findChild<QPushButton*>(name);
    return b && b->isEnabled();
  }
  static std::string dateText(LONG date) {
    std::string s = formatDate("@d17", date);
    return s.substr(s.find_first_not_of(' '));
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : port.shown)
      out.push_back(m.text);
    return out;
  }

  int picked = 0;
  std::string choice = "A2";
};

TEST_F(GradingWindowsTest, GradingARowInTheListBooksItsIncomeAndTheGroupFollows) {
  open(makeGradingWindow(session, picker(true)));
  EXPECT_EQ(window->windowTitle().toStdString(), "Sales Group Gradings");
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
  EXPECT_FALSE(shown(*window, "?Insert"));
  EXPECT_FALSE(shown(*window, "?Delete"));
  EXPECT_FALSE(enabled("?MOVEOUT"));
  EXPECT_FALSE(enabled("?OWNDELETE"));

  window->changeRecord();
  ASSERT_EQ(editColumn(), 2);
  // Entering the date of an ungraded row offers the out date.
  EXPECT_EQ(editor()->text().toStdString(), dateText(may(10)));
  // A date before the out date is told and stays as typed, the user in it to put it right.
  type(QString::fromStdString(dateText(may(9))), Qt::Key_Tab);
  EXPECT_EQ(messages(), (std::vector<std::string>{kGradeDateBeforeOutText}));
  ASSERT_EQ(editColumn(), 2);
  EXPECT_EQ(editor()->text().toStdString(), dateText(may(9)));
  type(QString::fromStdString(dateText(may(10))), Qt::Key_Tab);
  ASSERT_EQ(editColumn(), 3);
  // The grade brings its price, replacing the one the row had.
  type("a2", Qt::Key_Tab);
  EXPECT_EQ(editColumn(), 4);
  EXPECT_EQ(editor()->text().toStdString(), "28.50");
  typeRow({"28.50", "250.40"});
  EXPECT_FALSE(window->editing());
  picture(*window, "grading.png");

  FLA01 b1 = animal(session, "B1");
  EXPECT_EQ(b1.GradeDate, may(10));
  EXPECT_EQ(b1.GradeCode.str(), "A2");
  EXPECT_EQ(b1.SlaughterIncome.value(), num("7136.40"));
  EXPECT_EQ(b1.AnimalIncome.value(), num("7136.40"));
  auto lines = linesOf(session, "B1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Credit.value(), num("7136.40"));
  EXPECT_EQ(lines[0].AccountCode.str(), "S1");
  EXPECT_EQ(picked, 0);
  // The list shows the income, the total field sums it, the group took it.
  EXPECT_EQ(column(6)[0], "7,136.40");
  EXPECT_EQ(field("?LOC:TOTALINCOME"), "7,136.40");
  EXPECT_EQ(salesGroup(session, 7).SalesIncome.value(), num("7136.40"));
  EXPECT_EQ(groupColumn(3)[0], "1");
  EXPECT_TRUE(enabled("?OWNDELETE"));
  EXPECT_FALSE(enabled("?MOVEOUT"));
}

// The group edit opens from the grading list only for a user who may run it: denied, the user is
// told so.
TEST_F(GradingWindowsTest, TheGroupEditOpensOnlyForAUserWhoMayRunIt) {
  open(makeGradingWindow(session, picker(true)));
  auto groupEdit = [&] {
    return windowsOpenedBy([&] { window->findChild<QPushButton*>("?GroupEdit")->click(); });
  };
  ASSERT_TRUE(enabled("?GroupEdit"));
  deny("GradeGroupEdit");
  EXPECT_EQ(groupEdit(), std::vector<std::string>{});
  EXPECT_EQ(refusals, 1);
  deny("Grading");
  EXPECT_EQ(groupEdit().size(), 1u);
  EXPECT_EQ(refusals, 1);
}

// Animals whose codes differ only in their last character are told apart in the list: each code
// shows whole.
TEST_F(GradingWindowsTest, TheListShowsEachAnimalsWholeCode) {
  addSlaughteredGroup(session, 9, may(14), "S1", 4);
  const std::vector<std::string> codes{"RY00001", "RY00002", "RY00003", "RY00004"};
  for (const std::string& code : codes)
    addSlaughtered(session, code.c_str(), 9);
  open(makeGradingWindow(session, picker(true)));
  ASSERT_EQ(groupColumn(0), (std::vector<std::string>{"7", "8", "9"}));
  QTableView* list = groups();
  list->setCurrentIndex(list->model()->index(2, 0));
  QApplication::processEvents();
  EXPECT_EQ(column(0), codes);
}

// Another group chosen shows its animals, in a list sorted by a column too: the sort took the range
// of the first group as its filter.
TEST_F(GradingWindowsTest, AnotherGroupShowsItsAnimalsInAListSortedByAColumn) {
  open(makeGradingWindow(session, picker(true)));
  ASSERT_EQ(groupColumn(0), (std::vector<std::string>{"7", "8"}));
  emit window->list()->horizontalHeader()->sectionClicked(1); // by mass
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
  groups()->setCurrentIndex(groups()->model()->index(1, 0));
  QApplication::processEvents();
  EXPECT_EQ(column(0), std::vector<std::string>{"C9"});
}

// Two computers grade the same animal: the first edits B1's row while the second grades B1, then
// the first completes its row. Refused as changed by another user; the second's grading stands,
// and the row shows it, not what was typed.
TEST_F(GradingWindowsTest, ARowGradedByAnotherUserMeanwhileIsRefusedAndWritesNothing) {
  open(makeGradingWindow(session, picker(true)));
  window->changeRecord();
  ASSERT_EQ(editColumn(), 2);
  type(QString::fromStdString(dateText(may(11))), Qt::Key_Tab);

  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  ASSERT_TRUE(
      gradeAnimal(other, {"B1", may(12), "A2", num("28.50"), num("300"), "S1", {}, 0, 0}).posting);
  const FLA01 theirs = animal(session, "B1");

  type("a2", Qt::Key_Tab);
  typeRow({"28.50", "250.40"});
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "This record was changed by another window or user since it was read, so your "
                "changes were not saved.|The values now on file are shown: make your changes "
                "again."}));
  EXPECT_FALSE(window->editing());
  const auto* shown = static_cast<const FLA01*>(window->model()->record(0));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->AnimalCode.str(), "B1");
  EXPECT_EQ(shown->SalesUnitPrice.value(), num("28.50"));
  EXPECT_EQ(shown->SlaughterMass.value(), num("300"));
  EXPECT_EQ(shown->GradeDate, may(12));
  const FLA01 b1 = animal(session, "B1");
  EXPECT_TRUE(sameFields(FLA01::desc(), &b1, &theirs));
  const std::vector<FLT10> lines = linesOf(session, "B1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Credit.value(), num("8550.00"));
}

TEST_F(GradingWindowsTest, ARowWithoutGradeOrMassIsNotWritten) {
  open(makeGradingWindow(session, picker(false)));
  window->changeRecord();
  type(QString::fromStdString(dateText(may(11))), Qt::Key_Tab);
  // An unknown grade opens the grades list; closed without a choice the edit stays in the grade,
  // with the code as typed.
  type("ZZ", Qt::Key_Tab);
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(editColumn(), 3);
  EXPECT_EQ(editor()->text().toStdString(), "ZZ");
  // Completed without a slaughter mass: told naming it, nothing written, the row kept as typed
  // with the user in the mass.
  typeRow({"A2", "28.50", ""});
  EXPECT_EQ(messages(), (std::vector<std::string>{"Slaughtered: the row is not saved without it."}));
  EXPECT_EQ(port.shown.back().caption, "Pastrel");
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 5);
  EXPECT_EQ(window->model()->text(window->editRow(), 3), "A2");
  QTest::keyClick(editor(), Qt::Key_Escape);
  FLA01 b1 = animal(session, "B1");
  EXPECT_TRUE(b1.GradeCode.blank());
  EXPECT_EQ(b1.GradeDate, 0);
  EXPECT_TRUE(linesOf(session, "B1").empty());
  // Esc ends an edit without writing either.
  window->changeRecord();
  typeRow({"", "A2", "28.50", "100"}, Qt::Key_Escape);
  EXPECT_FALSE(window->editing());
  EXPECT_TRUE(animal(session, "B1").GradeCode.blank());
  EXPECT_TRUE(linesOf(session, "B1").empty());
}

// Both grading lists refuse an incomplete row as every list does: naming the cell it lacks, in
// the user's language, the row kept as typed.
TEST_F(GradingWindowsTest, AnIncompleteRowIsRefusedInTheUsersLanguage) {
  struct Case {
    const char* procedure;
    std::function<std::unique_ptr<BrowseWindow>()> make;
    std::function<void()> refuse; // completes a row the list may not write
    const char* told;
  };
  const std::vector<Case> cases{
      {"Grading", [this] { return makeGradingWindow(session, picker(false)); },
       [this] {
         window->changeRecord();
         type(QString::fromStdString(dateText(may(11))), Qt::Key_Tab);
         typeRow({"A2", "28.50", ""});
       },
       "Slaughtered: die ry word nie daarsonder gestoor nie."},
      {"GradeGroupEdit",
       [this] {
         session.access<FLS10>().record = salesGroup(session, 7);
         return makeGradeGroupEditWindow(session, 7, picker(true));
       },
       [this] {
         typeInto(*window, "?LOC:GRADEDATE", dateText(may(12)));
         typeInto(*window, "?LOC:GRADECODE", "a2");
         window->findChild<QPushButton*>("?FILL")->click();
         ASSERT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
         window->selectRow(0);
         window->changeRecord();
         type("0", Qt::Key_Return);
       },
       "Slaughter: die ry word nie daarsonder gestoor nie."},
  };
  const auto before = windowServices().translateText;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    std::vector<std::string> asked;
    windowServices().translateText = [&asked](const std::string& text, const std::string& name,
                                              const std::string& procedure, const std::string&) {
      if (name == "IncompleteRow")
        asked.push_back(procedure + ": " + text);
      return name == "IncompleteRow"
                 ? std::string("Geen geldige datum/graad/massa ingevoer nie. Aksie gekanselleer!")
                 : text;
    };
    port.shown.clear();
    open(c.make());
    EXPECT_EQ(asked,
              (std::vector<std::string>{std::string(c.procedure) + ": " + kNoValidGradingText}))
        << "asked for once, as the window opens";
    tellUserLanguage(kAfrikaans);
    c.refuse();
    tellUserLanguage(kEnglish);
    ASSERT_TRUE(window->editing());
    EXPECT_EQ(messages(), (std::vector<std::string>{c.told}));
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_TRUE(animal(session, "B1").SlaughterIncome.value().isZero());
    EXPECT_TRUE(linesOf(session, "B1").empty());
    window.reset();
  }
  windowServices().translateText = before;
}

TEST_F(GradingWindowsTest, DeleteClearsAnAnimalAndAFullyGradedGroupMovesToHistory) {
  for (const char* code : {"B1", "B2"}) {
    GradingInput in{code, may(11), "A2", num("28.50"), num("200"), "S1", {}, 0, 0};
    ASSERT_TRUE(gradeAnimal(session, in).posting);
  }
  open(makeGradingWindow(session, picker(true)));
  EXPECT_EQ(field("?LOC:TOTALINCOME"), "11,400.00");
  EXPECT_TRUE(enabled("?MOVEOUT"));

  // Delete, answered No, then Yes.
  port.answerButton(ButtonNo);
  window->findChild<QPushButton*>("?OWNDELETE")->click();
  EXPECT_EQ(animal(session, "B1").SlaughterIncome.value(), num("5700.00"));
  port.answerButton(ButtonYes);
  window->findChild<QPushButton*>("?OWNDELETE")->click();
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].text, kClearGradingQuestion);
  EXPECT_EQ(port.shown[1].caption, "Confirm delete");
  FLA01 b1 = animal(session, "B1");
  EXPECT_TRUE(b1.GradeCode.blank());
  EXPECT_TRUE(b1.AnimalIncome.value().isZero());
  EXPECT_TRUE(linesOf(session, "B1").empty());
  // The group loses the income at once and may no longer move.
  EXPECT_EQ(field("?LOC:TOTALINCOME"), "5,700.00");
  EXPECT_EQ(salesGroup(session, 7).SalesIncome.value(), num("5700.00"));
  EXPECT_FALSE(enabled("?MOVEOUT"));

  ASSERT_TRUE(gradeAnimal(session, {"B1", may(11), "A2", num("28.50"), num("100"), "S1", {}, 0, 0}).posting);
  window->refresh();
  EXPECT_TRUE(enabled("?MOVEOUT"));
  port.answerButton(ButtonYes);
  window->findChild<QPushButton*>("?MOVEOUT")->click();
  EXPECT_EQ(port.shown.back().text, kMoveToHistoricQuestion);
  EXPECT_EQ(port.shown.back().caption, "Confirm move");
  EXPECT_EQ(animal(session, "B1").Status, kOutOfHerd);
  EXPECT_EQ(salesGroup(session, 7).PricePer, 3);
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"8"}));
  EXPECT_EQ(column(0), (std::vector<std::string>{"C9"}));
}

// The window counted the group fully graded; another user then clears an animal's grading. Move
// to Historic, confirmed, tells the user the group is not fully graded and moves nothing.
TEST_F(GradingWindowsTest, MoveToHistoricRefusesAGroupUngradedMeanwhile) {
  for (const char* code : {"B1", "B2"})
    ASSERT_TRUE(
        gradeAnimal(session, {code, may(11), "A2", num("28.50"), num("200"), "S1", {}, 0, 0}).posting);
  open(makeGradingWindow(session, picker(true)));
  ASSERT_TRUE(enabled("?MOVEOUT"));
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  ASSERT_TRUE(clearGrading(other, "B2", false));

  port.answerButton(ButtonYes);
  window->findChild<QPushButton*>("?MOVEOUT")->click();
  EXPECT_EQ(messages(), (std::vector<std::string>{kMoveToHistoricQuestion, kNotAllGradedText}));
  EXPECT_EQ(port.shown.back().caption, productTitle());
  EXPECT_EQ(animal(session, "B1").Status, kAwaitingGrading);
  EXPECT_EQ(salesGroup(session, 7).PricePer, 1);
  // The list shows the group as it now stands.
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(field("?LOC:TOTALINCOME"), "5,700.00");
  EXPECT_FALSE(enabled("?MOVEOUT"));
}

// The list offers no Insert or Delete of its own, so their keys do nothing either: an animal is
// never deleted, nor a row added, from the grading list.
TEST_F(GradingWindowsTest, TheKeysOfTheHiddenInsertAndDeleteDoNothing) {
  open(makeGradingWindow(session, picker(true)));
  port.answerButton(ButtonYes);
  QTest::keyClick(window->list(), Qt::Key_Delete);
  QTest::keyClick(window->list(), Qt::Key_Insert);
  EXPECT_FALSE(window->editing());
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(animal(session, "B1").AnimalCode.str(), "B1");
}

TEST_F(GradingWindowsTest, GroupGradingFillsWeighsAndUngradesTheUnweighedOnClose) {
  // C9 of group 8 waits with the same grade and date: it is listed too.
  ASSERT_TRUE(gradeAnimal(session, {"C9", may(12), "A2", num("28.50"), num("0"), "S1", {}, 0, 0}).posting);
  session.access<FLS10>().record = salesGroup(session, 7);
  open(makeGradeGroupEditWindow(session, 7, picker(true)));
  EXPECT_EQ(window->windowTitle().toStdString(), "Group grading");
  EXPECT_EQ(field("?LOC:SALESGROUP"), "7");
  EXPECT_EQ(field("?LOC:GRADEDATE"), dateText(may(10)));
  EXPECT_TRUE(column(0).empty());

  // A date before the out date refuses the fill.
  typeInto(*window, "?LOC:GRADEDATE", dateText(may(9)));
  typeInto(*window, "?LOC:GRADECODE", "a2");
  QTest::keyClick(window->findChild<QLineEdit*>("?LOC:GRADECODE"), Qt::Key_Return);
  EXPECT_EQ(messages(), (std::vector<std::string>{kFillDateBeforeOutText}));
  EXPECT_TRUE(animal(session, "B1").GradeCode.blank());
  // A date or a grade left empty is told, naming the field, which gets the focus.
  auto* date = window->findChild<QLineEdit*>("?LOC:GRADEDATE");
  date->clear();
  port.shown.clear();
  window->findChild<QPushButton*>("?FILL")->click();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Date: type a date."}));
  EXPECT_EQ(window->focusWidget(), date);
  typeInto(*window, "?LOC:GRADEDATE", dateText(may(12)));
  window->findChild<QLineEdit*>("?LOC:GRADECODE")->clear();
  port.shown.clear();
  window->findChild<QPushButton*>("?FILL")->click();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Grade: it cannot be blank."}));
  EXPECT_EQ(window->focusWidget(), window->findChild<QLineEdit*>("?LOC:GRADECODE"));
  EXPECT_TRUE(animal(session, "B1").GradeCode.blank());
  typeInto(*window, "?LOC:GRADECODE", "a2");

  typeInto(*window, "?LOC:GRADEDATE", dateText(may(12)));
  window->findChild<QPushButton*>("?FILL")->click();
  EXPECT_EQ(field("?G01:SALESUNITPRICE"), "28.50");
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2", "C9"}));
  EXPECT_FALSE(window->findChild<QLineEdit*>("?LOC:GRADECODE")->isEnabled());

  // Only the slaughter mass is edited; C9's line goes under its own group with this account.
  window->selectRow(2);
  window->changeRecord();
  EXPECT_EQ(editColumn(), 3);
  type("300", Qt::Key_Return);
  window->selectRow(0);
  window->changeRecord();
  type("250.40", Qt::Key_Return);
  picture(*window, "grade_group_edit.png");
  EXPECT_EQ(animal(session, "B1").SlaughterIncome.value(), num("7136.40"));
  FLA01 c9 = animal(session, "C9");
  EXPECT_EQ(c9.SlaughterIncome.value(), num("8550.00"));
  auto lines = linesOf(session, "C9");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].SalesGroup, 8);
  EXPECT_EQ(lines[0].AccountCode.str(), "S1");

  // A mass of 0 is refused, naming it; the row stays as typed until Esc.
  port.shown.clear();
  window->selectRow(1);
  window->changeRecord();
  type("0", Qt::Key_Return);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Slaughter: the row is not saved without it."}));
  ASSERT_TRUE(window->editing());
  QTest::keyClick(editor(), Qt::Key_Escape);

  window->findChild<QPushButton*>("?Close")->click();
  EXPECT_EQ(animal(session, "B1").GradeCode.str(), "A2");
  FLA01 b2 = animal(session, "B2");
  EXPECT_TRUE(b2.GradeCode.blank());
  EXPECT_EQ(b2.GradeDate, 0);
  EXPECT_TRUE(b2.SalesUnitPrice.value().isZero());
}

// However the grade is given (typed and left, typed and filled at once, or chosen from the grades
// list for a code not on file), "Fill list" gives the animals that grade's price per kilogram,
// and a slaughter mass then books price x mass on the animal and its slaughter line.
TEST_F(GradingWindowsTest, GroupGradingBooksTheGradesPriceHoweverTheGradeIsGiven) {
  addGradeRecord(session, "B3", "Choice", "48.00");
  struct Case {
    const char* how;
    const char* typed;
    bool tabOut; // leaves the grade with Tab before the date is typed
  };
  const Case cases[] = {{"typed, then Tab", "b3", true},
                        {"typed last, then Fill list", "b3", false},
                        {"not on file, chosen from the list", "X", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    for (const char* code : {"B1", "B2"})
      ASSERT_TRUE(clearGrading(session, code, false));
    picked = 0;
    choice = "B3";
    session.access<FLS10>().record = salesGroup(session, 7);
    // As the grading window hands it over: no grade in the buffer.
    session.access<FLG01>().record.clear();
    open(makeGradeGroupEditWindow(session, 7, picker(true)));
    auto* grade = window->findChild<QLineEdit*>("?LOC:GRADECODE");
    if (c.tabOut) {
      typeInto(*window, "?LOC:GRADECODE", c.typed);
      QTest::keyClick(grade, Qt::Key_Tab);
      EXPECT_EQ(field("?G01:SALESUNITPRICE"), "48.00") << "shown once the grade is left";
      typeInto(*window, "?LOC:GRADEDATE", dateText(may(12)));
    } else {
      typeInto(*window, "?LOC:GRADEDATE", dateText(may(12)));
      typeInto(*window, "?LOC:GRADECODE", c.typed);
    }
    window->findChild<QPushButton*>("?FILL")->click();
    EXPECT_EQ(picked, std::string(c.typed) == "X" ? 1 : 0);
    EXPECT_EQ(field("?LOC:GRADECODE"), "B3");
    EXPECT_EQ(field("?G01:SALESUNITPRICE"), "48.00");
    ASSERT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"48.00", "48.00"}));
    EXPECT_EQ(animal(session, "B2").SalesUnitPrice.value(), num("48.00"));

    window->selectRow(0);
    window->changeRecord();
    type("195", Qt::Key_Return);
    picture(*window, "grade_group_edit_typed_grade.png");
    FLA01 b1 = animal(session, "B1");
    EXPECT_EQ(b1.GradeCode.str(), "B3");
    EXPECT_EQ(b1.GradeDate, may(12));
    EXPECT_EQ(b1.SalesUnitPrice.value(), num("48.00"));
    EXPECT_EQ(b1.SlaughterIncome.value(), num("9360.00"));
    EXPECT_EQ(b1.AnimalIncome.value(), num("9360.00"));
    auto lines = linesOf(session, "B1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Credit.value(), num("9360.00"));
    EXPECT_EQ(lines[0].Date, may(12));
    window->findChild<QPushButton*>("?Close")->click();
    window.reset();
  }
}

// A grade not on file, the grades list closed without a choice: nothing is filled, the grade
// shows no price and keeps the focus.
TEST_F(GradingWindowsTest, GroupGradingFillsNothingForAGradeNotOnFile) {
  open(makeGradeGroupEditWindow(session, 7, picker(false)));
  auto* grade = window->findChild<QLineEdit*>("?LOC:GRADECODE");
  typeInto(*window, "?LOC:GRADECODE", "a2");
  QTest::keyClick(grade, Qt::Key_Tab);
  EXPECT_EQ(field("?G01:SALESUNITPRICE"), "28.50");
  // Changed to a code not on file after the look-up: the old grade's price is not used.
  typeInto(*window, "?LOC:GRADECODE", "ZZ");
  window->findChild<QPushButton*>("?FILL")->click();
  EXPECT_EQ(picked, 1);
  EXPECT_TRUE(column(0).empty());
  EXPECT_TRUE(grade->isEnabled());
  EXPECT_TRUE(grade->hasFocus());
  EXPECT_EQ(field("?G01:SALESUNITPRICE"), "0.00");
  for (const char* code : {"B1", "B2"}) {
    FLA01 a = animal(session, code);
    EXPECT_TRUE(a.GradeCode.blank()) << code;
    EXPECT_TRUE(a.SalesUnitPrice.value().isZero()) << code;
  }
}

TEST_F(GradingWindowsTest, ClearRecordKeepsTheFillAndClearListUndoesIt) {
  open(makeGradeGroupEditWindow(session, 7, picker(true)));
  // An unknown grade goes to the grades list, whose choice fills the list.
  typeInto(*window, "?LOC:GRADECODE", "X");
  QTest::keyClick(window->findChild<QLineEdit*>("?LOC:GRADECODE"), Qt::Key_Return);
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
  window->changeRecord();
  type("250.40", Qt::Key_Return);
  EXPECT_TRUE(enabled("?CLRECORD"));

  port.answerButton(ButtonYes);
  window->findChild<QPushButton*>("?CLRECORD")->click();
  FLA01 b1 = animal(session, "B1");
  EXPECT_TRUE(b1.SlaughterIncome.value().isZero());
  EXPECT_EQ(b1.GradeCode.str(), "A2");
  EXPECT_TRUE(linesOf(session, "B1").empty());
  EXPECT_EQ(column(0).size(), 2u);

  window->findChild<QPushButton*>("?CLLIST")->click();
  EXPECT_TRUE(column(0).empty());
  EXPECT_TRUE(animal(session, "B1").GradeCode.blank());
  EXPECT_TRUE(window->findChild<QLineEdit*>("?LOC:GRADECODE")->isEnabled());
  EXPECT_EQ(field("?LOC:GRADEDATE"), dateText(may(10)));
}

} // namespace

TEST_F(GradingWindowsTest, ACharacterTypedInTheGroupsStepsToTheFirstGroupFromIt) {
  open(makeGradingWindow(session, picker(true)));
  QTableView* list = groups();
  ASSERT_NE(list, nullptr);
  auto current = [list] {
    return list->model()->data(list->currentIndex().siblingAtColumn(0)).toString();
  };
  QTest::keyClick(list, Qt::Key_8);
  EXPECT_EQ(current(), "8");
  EXPECT_EQ(column(0), std::vector<std::string>{"C9"}) << "the lower list follows";
  QTest::keyClick(list, Qt::Key_1);
  EXPECT_EQ(current(), "7");
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
}

// Backspace takes the typed character back, as in every list: the groups go back to the first
// one, whose animals show.
TEST_F(GradingWindowsTest, BackspaceInTheGroupsTakesTheTypedCharacterBack) {
  open(makeGradingWindow(session, picker(true)));
  QTableView* list = groups();
  ASSERT_NE(list, nullptr);
  auto current = [list] {
    return list->model()->data(list->currentIndex().siblingAtColumn(0)).toString();
  };
  QTest::keyClick(list, Qt::Key_8);
  ASSERT_EQ(current(), "8");
  ASSERT_EQ(column(0), std::vector<std::string>{"C9"});
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(current(), "7");
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
}

// The groups in either tab and sorted by a heading: the first group of each order shows its
// animals; sorted by a heading they locate on its column, and a second click on it gives the
// tab's order back.
TEST_F(GradingWindowsTest, TheGroupsInEachOrderShowTheAnimalsOfTheGroupHighlighted) {
  // Graded last, out first.
  addSlaughteredGroup(session, 9, may(3), "S1", 3);
  addSlaughtered(session, "D1", 9);
  open(makeGradingWindow(session, picker(true)));
  QTableView* list = groups();
  ASSERT_NE(list, nullptr);
  auto current = [list] {
    return list->model()->data(list->currentIndex().siblingAtColumn(0)).toString().toStdString();
  };
  auto* tabs = window->findChild<QTabBar*>("?GroupTab");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(groupColumn(0), (std::vector<std::string>{"7", "8", "9"}));

  tabs->setCurrentIndex(1);
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"9", "7", "8"})) << "by out date";
  EXPECT_EQ(current(), "9");
  EXPECT_EQ(column(0), std::vector<std::string>{"D1"});

  emit list->horizontalHeader()->sectionClicked(2); // by count
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"8", "7", "9"}));
  EXPECT_EQ(current(), "8");
  EXPECT_EQ(column(0), std::vector<std::string>{"C9"});
  QTest::keyClick(list, Qt::Key_2);
  EXPECT_EQ(current(), "7") << "located by its count";
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));

  emit list->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"9", "7", "8"}));
  EXPECT_EQ(current(), "9");
  EXPECT_EQ(column(0), std::vector<std::string>{"D1"});
  tabs->setCurrentIndex(0);
  EXPECT_EQ(current(), "7");
  EXPECT_EQ(column(0), (std::vector<std::string>{"B1", "B2"}));
}

// Another user adds a slaughtered group and changes the one the user is on: the groups show both
// once the change is told, the same group stays current and its animals keep the row the user is
// on.
TEST_F(GradingWindowsTest, TheGroupsFollowAnotherUsersWritesKeepingTheGroupAndAnimal) {
  addSlaughtered(session, "C8", 8);
  open(makeGradingWindow(session, picker(true)));
  QTableView* list = groups();
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(list->model()->index(1, 0));
  ASSERT_EQ(column(0), (std::vector<std::string>{"C8", "C9"}));
  window->selectRow(1);

  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  addSlaughteredGroup(other, 4, may(3), "S1", 1);
  auto& g = other.access<FLS10>();
  g.record.SalesGroup = 8;
  ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
  g.record.NumberAnimals = 2;
  ASSERT_EQ(g.update(), Level::Benign);

  ASSERT_TRUE(waitUntil([&] { return groupColumn(0).size() == 3; }));
  EXPECT_EQ(groupColumn(0), (std::vector<std::string>{"4", "7", "8"}));
  EXPECT_EQ(groupColumn(2)[2], "2");
  EXPECT_EQ(list->model()->data(list->currentIndex().siblingAtColumn(0)).toString(), "8");
  EXPECT_EQ(column(0), (std::vector<std::string>{"C8", "C9"}));
  EXPECT_EQ(window->currentRow(), 1);
}

// Grading row by row in a group of more animals than the list reads a page at a time: after each
// write the list keeps its place, on every page; each row's values go to the animal the row shows
// and the group counts every animal graded.
TEST_F(GradingWindowsTest, GradingRowByRowKeepsItsPlaceOnEveryPage) {
  constexpr int kAnimals = 75;
  auto code = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "G%05d", i + 1);
    return std::string(text);
  };
  addSlaughteredGroup(session, 9, may(3), "S1", kAnimals);
  for (int i = 0; i < kAnimals; ++i)
    addSlaughtered(session, code(i).c_str(), 9);
  open(makeGradingWindow(session, picker(true)));
  QTableView* list = groups();
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(list->model()->index(2, 0));
  ASSERT_EQ(groupColumn(0)[2], "9");
  auto* animals = window->findChild<QTableView*>("?List");
  ASSERT_NE(animals, nullptr);
  window->selectRow(0);
  const std::string date = dateText(may(3));
  for (int i = 0; i < kAnimals; ++i) {
    SCOPED_TRACE(code(i));
    ASSERT_EQ(window->model()->text(window->currentRow(), 0), code(i));
    window->changeRecord();
    ASSERT_EQ(editColumn(), 2);
    const std::string mass = std::to_string(200 + i);
    typeRow({date.c_str(), "A2", "28.50", mass.c_str()}, Qt::Key_Down);
    ASSERT_FALSE(window->editing());
    ASSERT_EQ(window->model()->text(window->currentRow(), 0), code(i))
        << "the row written stays highlighted";
    QTest::keyClick(animals, Qt::Key_Down);
  }
  for (int i = 0; i < kAnimals; ++i)
    EXPECT_EQ(animal(session, code(i).c_str()).SlaughterMass.value(), Number(200 + i)) << code(i);
  EXPECT_EQ(salesGroup(session, 9).AnimOutCount, kAnimals);
  EXPECT_EQ(groupColumn(3)[2], std::to_string(kAnimals));
}

// A row the grading refuses keeps the user in the cell the message names, not in the one Enter
// was pressed in.
TEST_F(GradingWindowsTest, ARefusedRowPutsTheUserInTheCellTheMessageNames) {
  open(makeGradingWindow(session, picker(true)));
  window->selectRow(0);
  window->changeRecord();
  ASSERT_EQ(editColumn(), 2);
  typeRow({dateText(may(10)).c_str(), "A2", "-5", "250"}, Qt::Key_Return);
  ASSERT_EQ(messages(), (std::vector<std::string>{"Price/kg: -5 cannot be below 0."}));
  ASSERT_TRUE(window->editing());
  EXPECT_EQ(editColumn(), 4) << "the price's cell";
  type("28.50", Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(animal(session, "B1").SlaughterIncome.value(), num("7125.00"));
}
