#include "transactions/weighing/group_weighing_windows.h"

#include "platform/records/cursor.h"
#include "platform/windows/record_list.h"
#include "transactions/weighing/tests/group_weighing_fixture.h"
#include "ui/tests/window_test_support.h"

#include <QCheckBox>
#include <QTableView>

#include <functional>
#include <map>

using namespace ptl;
using namespace ptl::test::group_weighing;

namespace {

TEST_F(GroupWeighingTest, TheWindowFillsTheDateTakesTypedMassesAndWalksOnFinished) {
  addAnimal({.code = "A1", .purchaseMass = "200", .lastMass = "210"});
  addAnimal({.code = "A2", .purchaseMass = "300", .lastMass = "320"});
  addAnimal({.code = "OUT", .status = kOutOfHerd});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session));
  EXPECT_EQ(w.windowTitle(), "Group weighing");
  EXPECT_FALSE(shown(w, "?Insert"));
  EXPECT_FALSE(shown(w, "?Delete"));
  auto* select = w.findChild<QPushButton*>("?SELANIMALS");
  auto* split = w.findChild<QCheckBox*>("?LOC:SPLIT");
  ASSERT_TRUE(select && split);
  EXPECT_FALSE(select->isEnabled());
  EXPECT_FALSE(split->isEnabled());

  // "Fill list" without a date asks for one and fills nothing.
  port.shown.clear();
  w.fillList();
  EXPECT_FALSE(w.filled());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text.rfind("Date: type the date as DD/MM/YYYY, day first", 0), 0u)
      << port.shown[0].text;
  typeInto(w, "?LOC:DATE", formatDate("@d17", kWeighed));
  w.fillList();
  ASSERT_TRUE(w.filled());
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(w.totalMass(), num("530"));
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:TOTALMASS")->text(), "530.00");
  EXPECT_TRUE(split->isEnabled());
  EXPECT_FALSE(w.findChild<QLineEdit*>("?LOC:DATE")->isEnabled());

  // The weight is typed in the list.
  w.selectRow(0);
  w.changeRecord();
  type("245", Qt::Key_Return);
  EXPECT_EQ(w.model()->text(0, 2).find("245.00") != std::string::npos, true);
  picture(w, "group_weighing.png");

  // "Finished" closes and walks: A2's weighing of mass 0 goes, A1's counts.
  w.closeWindow();
  window.reset();
  EXPECT_EQ(animal("A1").LastMass, num("245"));
  EXPECT_EQ(animal("A1").LastMassDate, kWeighed);
  EXPECT_EQ(animal("A1").LastADG, num("1.50"));
  EXPECT_TRUE(weighings("A2").empty());
  EXPECT_EQ(animal("A2").LastMass, num("300"));
}

TEST_F(GroupWeighingTest, OpenedWithADateItWeighsTheTaggedAnimalsAtOnceAndKeepsTheChoice) {
  addAnimal({.code = "T1", .lastMass = "300", .checked = 1});
  addAnimal({.code = "U1", .lastMass = "500"});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session, kWeighed));
  QApplication::processEvents();
  ASSERT_TRUE(w.filled());
  EXPECT_EQ(column(0), std::vector<std::string>{"T1"});
  for (const char* name :
       {"?LOC:CHECK", "?SELANIMALS", "?LOC:DATE", "?BUTTON8", "?FILL", "?CLLIST"})
    EXPECT_FALSE(w.findChild<QWidget*>(name)->isEnabled()) << name;

  // The split asks first; Yes writes the shares.
  w.findChild<QCheckBox*>("?LOC:SPLIT")->setChecked(true);
  typeInto(w, "?LOC:SPLITTOTAL", "310");
  port.answerButton(ButtonYes);
  w.split();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text, kSplitQuestion);
  EXPECT_EQ(port.shown.back().caption, productTitle());
  EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"T1", "310.00"}}));
  // Under the weights, their total: the total split; the last masses' total stays under theirs.
  QApplication::processEvents();
  EXPECT_EQ(w.totalWeight(), num("310"));
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:TOTALWEIGHT")->text(), "310.00");
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:TOTALMASS")->text(), "300.00");
  picture(w, "group_weighing_dated.png");
}

TEST_F(GroupWeighingTest, AnsweringNoToTheSplitClearsBackToTheDateChoice) {
  addAnimal({.code = "A1", .lastMass = "300"});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session));
  typeInto(w, "?LOC:DATE", formatDate("@d17", kWeighed));
  w.fillList();
  ASSERT_TRUE(w.filled());
  w.findChild<QCheckBox*>("?LOC:SPLIT")->setChecked(true);
  typeInto(w, "?LOC:SPLITTOTAL", "400");
  port.answerButton(ButtonNo);
  w.split();
  EXPECT_FALSE(w.filled());
  EXPECT_EQ(w.date(), 0);
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(w.findChild<QLineEdit*>("?LOC:DATE")->isEnabled());
  // The line written so far stays until the window closes.
  EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"A1", "0.00"}}));
}

// "Zero list" asks first, then zeroes the masses of the window's own list: animals tagged since
// the list was filled (here or on another computer) are no rows of it, and are neither zeroed nor
// named.
TEST_F(GroupWeighingTest, ZeroListZeroesTheMassesOfItsOwnList) {
  addAnimal({.code = "T1", .lastMass = "300", .checked = 1});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session, kWeighed));
  QApplication::processEvents(); // the tagged animals are weighed at once
  w.selectRow(0);
  w.changeRecord();
  type("245", Qt::Key_Return);
  ASSERT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"T1", "245.00"}}));
  // Tagged since the list was filled: not weighed on the date.
  addAnimal({.code = "LATE1", .checked = 1});
  addAnimal({.code = "LATE2", .checked = 1});

  port.shown.clear();
  port.answerButton(ButtonYes);
  w.zeroList();
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kZeroQuestion}));
  EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"T1", "0.00"}}));
}

// A weight below 0 typed in the list, and a total the split cannot take, are told naming the
// field; nothing changes. (A total of 0 or no number used to only put the cursor back.)
TEST_F(GroupWeighingTest, TheWindowTellsAWeightBelowZeroAndATotalItCannotSplit) {
  addAnimal({.code = "A1", .lastMass = "300"});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session));
  typeInto(w, "?LOC:DATE", formatDate("@d17", kWeighed));
  w.fillList();
  ASSERT_TRUE(w.filled());

  port.shown.clear();
  w.selectRow(0);
  w.changeRecord();
  type("-5", Qt::Key_Return);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"Weight: -5 cannot be below 0."});
  EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"A1", "0.00"}}));
  // The weight stays as typed, the user in it to put it right; Esc puts it back.
  ASSERT_TRUE(w.editing());
  EXPECT_EQ(editor()->text().trimmed().toStdString(), "-5.00");
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(w.model()->text(0, 2), "");

  w.findChild<QCheckBox*>("?LOC:SPLIT")->setChecked(true);
  struct Case {
    const char* typed;
    const char* told;
  } cases[] = {
      {"-400", "Total: -400 cannot be below 0."},
      {"0", "Total: type a value above 0."},
      {"abc", "Total: \"abc\" is not a number."},
  };
  for (const Case& c : cases) {
    typeInto(w, "?LOC:SPLITTOTAL", c.typed);
    port.shown.clear();
    port.answerButton(ButtonYes);
    w.split();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{c.told});
    EXPECT_EQ(w.focusWidget(), w.findChild<QLineEdit*>("?LOC:SPLITTOTAL"));
    EXPECT_TRUE(w.filled());
    EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"A1", "0.00"}}));
  }
}

// The calendar beside the date fills the list only with a date the user chose in it. Cancelled,
// the date stays as typed, and no line is written and no animal tagged (a group camp change would
// otherwise move the animals those tags named).
TEST_F(GroupWeighingTest, TheCalendarCancelledFillsWritesAndTagsNothing) {
  addAnimal({.code = "A1", .lastMass = "300"});
  addAnimal({.code = "A2", .lastMass = "320"});
  const std::string typed = trimmed(formatDate("@d17", kWeighed));
  auto press = [](const char* name) {
    return [name](QWidget* calendar) {
      QTest::mouseClick(calendar->findChild<QPushButton*>(name), Qt::LeftButton);
    };
  };
  const struct {
    const char* what;
    std::function<void(QWidget*)> end;
    std::map<std::string, std::string> written;
  } cases[] = {
      {"Cancel", press("?CANCEL"), {}},
      {"Esc", [](QWidget* calendar) { QTest::keyClick(calendar, Qt::Key_Escape); }, {}},
      // The date chosen, the same as typed, fills the list: last, as it tags every animal.
      {"Select", press("?SELECT"), {{"A1", "0.00"}, {"A2", "0.00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GroupWeighingWindow& w = open(makeGroupWeighingWindow(session));
    w.findChild<QLineEdit*>("?LOC:DATE")->setText(QString::fromStdString(typed));
    bool calendarShown = false;
    test::onModal([&](QWidget* calendar) {
      calendarShown = calendar && calendar->findChild<QPushButton*>("?CANCEL");
      if (calendarShown)
        c.end(calendar);
    });
    QTest::mouseClick(w.findChild<QPushButton*>("?BUTTON8"), Qt::LeftButton);
    ASSERT_TRUE(calendarShown);
    EXPECT_EQ(w.filled(), !c.written.empty());
    EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:DATE")->text().toStdString(), typed);
    EXPECT_EQ(massesOn(kWeighed), c.written);
    for (const char* code : {"A1", "A2"})
      EXPECT_EQ(animal(code).Checked, c.written.empty() ? 0 : 1) << code;
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
    window.reset();
  }
}

// A weight the cell cannot take ("2,5") is told once, and the row stays in editing in the weight
// with what was typed, however the cell is left; the line keeps its mass.
TEST_F(GroupWeighingTest, AWeightRefusedInTheListKeepsTheRowInEditing) {
  addAnimal({.code = "A1", .lastMass = "300"});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session));
  typeInto(w, "?LOC:DATE", formatDate("@d17", kWeighed));
  w.fillList();
  ASSERT_TRUE(w.filled());
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
    QApplication::processEvents(); // a keystroke of its own, as the user's next one is
    port.shown.clear();
    w.selectRow(0);
    w.changeRecord();
    type("2,5", key);
    ASSERT_TRUE(w.editing());
    EXPECT_EQ(editColumn(), 2);
    EXPECT_EQ(editor()->text().toStdString(), "2,5");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find("\"2,5\""), std::string::npos) << port.shown[0].text;
    EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"A1", "0.00"}}));
    QTest::keyClick(editor(), Qt::Key_Escape);
  }
}

// Two computers on one group weighing's row: this one is typing A1's weight when the other saves
// a weight over its line; this one's Enter writes nothing, says so and shows the other's. Typed
// again while the other deletes the line, Enter says so and the row goes.
TEST_F(GroupWeighingTest, ARowAnotherUserSavedOrDeletedMeanwhileIsToldAndShowsWhatIsStored) {
  addAnimal({.code = "A1", .lastMass = "300"});
  GroupWeighingWindow& w = open(makeGroupWeighingWindow(session));
  typeInto(w, "?LOC:DATE", formatDate("@d17", kWeighed));
  w.fillList();
  ASSERT_TRUE(w.filled());
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  // The other computer's write to A1's weighing on the date: its new weight, or its delete.
  auto meanwhile = [&](const char* weight) {
    auto& t = other.access<FLT10>();
    ASSERT_EQ(t.useFile(), Level::Benign);
    Cursor c(t.table(), -1);
    FLT10 line;
    std::int64_t at = 0;
    while (c.next(&line))
      if (line.TrCode == kTrWeighing && line.Date == kWeighed)
        at = c.position();
    ASSERT_NE(at, 0);
    ASSERT_TRUE(t.table().read(at, &line));
    if (weight) {
      line.Weight = num(weight);
      ASSERT_TRUE(t.table().update(at, &line));
    } else {
      ASSERT_TRUE(t.table().remove(at));
    }
  };
  const std::string told =
      "This record was changed by another window or user since it was read, so your changes "
      "were not saved.|The values now on file are shown: make your changes again.";

  w.selectRow(0);
  w.changeRecord();
  meanwhile("250");
  port.shown.clear();
  type("245", Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.front().text, told);
  EXPECT_FALSE(w.editing());
  EXPECT_EQ(massesOn(kWeighed), (std::map<std::string, std::string>{{"A1", "250.00"}}));
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_NE(w.model()->text(0, 2).find("250.00"), std::string::npos) << w.model()->text(0, 2);

  QApplication::processEvents();
  w.selectRow(0);
  w.changeRecord();
  meanwhile(nullptr);
  port.shown.clear();
  type("260", Qt::Key_Return);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.front().text, told);
  EXPECT_FALSE(w.editing());
  EXPECT_TRUE(massesOn(kWeighed).empty());
  EXPECT_EQ(w.model()->rowCount(), 0);
}

} // namespace
