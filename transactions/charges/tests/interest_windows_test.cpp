/*
 * Tests drive the interest browse window and form through their widgets, found by object name,
 * against the fixture's session and message port. A form opened by a click is handled in a
 * callback registered beforehand, which runs while that click is being handled. The tests check
 * validation messages and focus, the posted amounts, the effect of a delete on the animal, and
 * permission checks. They also check how a form opened for a sales group differs from one opened
 * from the list.
 */
#include "transactions/charges/interest_windows.h"

#include "platform/windows/testing/event_waits.h"
#include "transactions/charges/tests/interest_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace ptl;
using namespace ptl::test::interest;

namespace {

TEST_F(InterestTest, TheBrowseInsertsThroughTheFormAndDeletesADocument) {
  addAnimal("A1", "10000.00");
  InterestWindow& w = open(std::make_unique<InterestWindow>(session));
  EXPECT_EQ(w.windowTitle(), "Interest transactions");
  EXPECT_FALSE(shown(w, "?Change"));
  auto* remove = w.findChild<QPushButton*>("?Delete");
  EXPECT_FALSE(remove->isEnabled()); // nothing listed

  bool formShown = false;
  whenShown<InterestForm>("InterestForm", [&](InterestForm& f) {
    formShown = true;
    EXPECT_EQ(f.windowTitle(), "Transaction number : 1");
    EXPECT_TRUE(f.findChild<QCheckBox*>("?LOC:CHECK")->isChecked());
    EXPECT_FALSE(f.findChild<QPushButton*>("?BUTTON2")->isEnabled());
    // A date or a percentage left empty or 0, or no number: told once, naming the field, which
    // gets the focus; nothing is posted.
    struct Case {
      std::string date;
      const char* rate;
      const char* field;
      const char* told;
    };
    const std::string date = formatDate("@d17", day(2, 1));
    for (const Case& c :
         {Case{"", "10", "?LOC:DATE", "Date: type a date."},
          Case{date, "0", "?T01:PERCENTAGE", "Percentage: type a value above 0."},
          Case{date, "12x5", "?T01:PERCENTAGE", "Percentage: \"12x5\" is not a number."},
          Case{date, "2,5", "?T01:PERCENTAGE",
               "Percentage: \"2,5\" is not a number.|The decimal point is \".\": type 2.5."}}) {
      SCOPED_TRACE(c.told);
      f.findChild<QLineEdit*>("?LOC:DATE")->setText(QString::fromStdString(c.date));
      f.findChild<QLineEdit*>("?T01:PERCENTAGE")->setText(c.rate);
      // Cleared before each click, so the size counts only the messages of this case.
      port.shown.clear();
      f.findChild<QPushButton*>("?OK")->click();
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(port.shown.size(), 1u) << "told once";
      if (!port.shown.empty()) {
        // Only the start of the shown text is compared, so anything that follows the expected
        // words does not fail the case.
        EXPECT_EQ(port.shown[0].text.substr(0, std::string(c.told).size()), c.told)
            << port.shown[0].text;
      }
      EXPECT_EQ(f.focusWidget(), f.findChild<QWidget*>(c.field));
      QApplication::processEvents();
    }
    // None of the refused attempts posted anything to the animal.
    EXPECT_TRUE(animal("A1").AnimalInterest.isZero());
    f.findChild<QLineEdit*>("?LOC:DATE")->clear();
    f.findChild<QLineEdit*>("?T01:PERCENTAGE")->clear();
    // No animal tagged: the form says so and stays open.
    f.findChild<QCheckBox*>("?LOC:CHECK")->setChecked(false);
    EXPECT_TRUE(f.findChild<QPushButton*>("?BUTTON2")->isEnabled());
    typeInto(f, "?LOC:DATE", formatDate("@d17", day(2, 1)));
    typeInto(f, "?T01:PERCENTAGE", "10");
    typeInto(f, "?S90:ACCCODE", "RENT");
    f.lookUpAccount();
    EXPECT_EQ(f.findChild<QLabel*>("?A10:DESCRIPTION")->text(), "Interest charged");
    f.findChild<QPushButton*>("?OK")->click();
    EXPECT_EQ(port.shown.back().text, kNoAnimalsChargedText);
    EXPECT_TRUE(f.isVisible());
    f.findChild<QCheckBox*>("?LOC:CHECK")->setChecked(true);
    picture(f, "interest_form.png");
    f.findChild<QPushButton*>("?OK")->click();
  });
  w.findChild<QPushButton*>("?Insert")->click();
  ASSERT_TRUE(formShown);
  // The list follows the posted document once it is told.
  test::letTimersDueWithin(0);
  ASSERT_EQ(w.model()->rowCount(), 1);
  w.selectRow(0);
  EXPECT_EQ(column(5)[0], "Interest charged");
  EXPECT_EQ(column(6)[0], "85.28");
  EXPECT_TRUE(remove->isEnabled());
  picture(w, "interest_browse.png");

  // The first delete is answered No and keeps the row; the second click goes through.
  port.answerButton(ButtonNo);
  remove->click();
  EXPECT_EQ(port.shown.back().caption, "Confirm delete");
  EXPECT_EQ(w.model()->rowCount(), 1);
  remove->click();
  test::letTimersDueWithin(0);
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(animal("A1").AnimalInterest.isZero());
  // Deleting takes the interest off the animal and returns its last interest date to the one it
  // had before.
  EXPECT_EQ(animal("A1").LastInterestDate, day(1, 1));
}

// The list's Insert opens the interest form only for a user who may run it: denied, the user is
// told so.
TEST_F(InterestTest, TheBrowsesInsertOpensTheFormOnlyForAUserWhoMayRunIt) {
  InterestWindow& w = open(std::make_unique<InterestWindow>(session));
  auto insert = [&] {
    // Gives the names of the windows opened during the click.
    return windowsOpenedBy([&] { w.findChild<QPushButton*>("?Insert")->click(); });
  };
  deny("InterestForm");
  EXPECT_EQ(insert(), std::vector<std::string>{});
  EXPECT_EQ(refusals, 1);
  // With "Interest" denied instead, Insert opens the form and no further refusal is counted.
  deny("Interest");
  EXPECT_EQ(insert(), std::vector<std::string>{"InterestForm"});
  EXPECT_EQ(refusals, 1);
}

TEST_F(InterestTest, TheFormOpenedForASalesGroupTakesItsDateAndLocksTheHerdChoice) {
  addAnimal("A1", "1000.00", 0, kOutOfHerd, 7);
  // Only A1, in the outgroup of sales group 7, gets a line; A2 is not in that group.
  addAnimal("A2", "1000.00"); // in the herd, not tagged
  bool formShown = false;
  whenShown<InterestForm>("InterestForm", [&](InterestForm& f) {
    formShown = true;
    EXPECT_EQ(f.windowTitle(), "Interest on Outgroup 7");
    for (const char* control : {"?LOC:CHECK", "?BUTTON2", "?LOC:DATE", "?BUTTON3"})
      EXPECT_FALSE(f.findChild<QWidget*>(control)->isEnabled()) << control;
    EXPECT_FALSE(f.findChild<QCheckBox*>("?LOC:CHECK")->isChecked());
    typeInto(f, "?T01:PERCENTAGE", "10");
    typeInto(f, "?S90:ACCCODE", "RENT");
    picture(f, "interest_form_sales_group.png");
    f.findChild<QPushButton*>("?OK")->click();
  });
  // Opens the form for group 7 on that date; the callback above runs inside this call.
  INTERESTFORM(session, 7, day(2, 1));
  ASSERT_TRUE(formShown);
  std::vector<FLT10> lines = interestLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].AnimalCode.str(), "A1");
  EXPECT_EQ(lines[0].SalesGroup, 7);
  // 1000 x 0.0085280653 = 8.5280653, which rounds to 8.53.
  EXPECT_EQ(lines[0].Debit.value(), num("8.53")); // 1000 x 0.0085280653
}

} // namespace
