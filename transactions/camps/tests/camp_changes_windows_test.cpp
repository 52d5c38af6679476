/*
 * Drives the camp-change window and the forms it opens, as a scripted user would, against camps
 * and animals that CampFixture writes straight to the files. In each test a handler is registered
 * with whenShown or whenModal before the button that opens the form is clicked, and flags such as
 * formShown prove afterwards that the handler ran. `port` records every message shown and can
 * answer a question. test::letTimersDueWithin(0) gives the lists time to follow a posting or a
 * delete. On teardown the fixture also checks that the books agree.
 */
#include "transactions/camps/camp_changes_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/camps/tests/camp_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace ptl;
using namespace ptl::test::camps;

namespace {

class CampChangesWindowsTest : public CampFixture<test::WindowTest<ChangeCampsWindow>> {
protected:
  CampChangesWindowsTest() : CampFixture("ptl-camps-windows") {}

  // The window is destroyed first, so it no longer uses the session while CampFixture::TearDown
  // checks the books and the base tears down.
  void TearDown() override {
    window.reset();
    CampFixture::TearDown();
  }
};

// A9 is out of the herd, so the list and its count hold only A1 and A2.
TEST_F(CampChangesWindowsTest, TheHerdWindowEditsAndTakesBackAnAnimalsMove) {
  addAnimal("A1", "K1");
  addAnimal("A2", "K2");
  addAnimal("A9", "K1", 0, kOutOfHerd);
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  EXPECT_EQ(w.windowTitle(), "Change Animal Camps");
  EXPECT_EQ(column(0), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(w.findChild<QLabel*>("?Count")->text(), "2");
  auto* edit = w.findChild<QPushButton*>("?Change");
  auto* remove = w.findChild<QPushButton*>("?Delete");
  EXPECT_FALSE(shown(w, "?Insert"));
  EXPECT_TRUE(edit->isEnabled());
  // The Delete button is enabled only for an animal that has a camp change it can take back.
  EXPECT_FALSE(remove->isEnabled()); // A1 has not moved yet

  w.selectRow(0);
  bool formShown = false;
  // The handler runs while edit->click() is in progress, so it has to be set up before the click.
  whenShown<CampChangeForm>("CampChangeForm", [&](CampChangeForm& f) {
    formShown = true;
    EXPECT_EQ(f.windowTitle(), "Camp change for animal: A1");
    EXPECT_EQ(f.campEntry()->text(), "K1");
    typeInto(f, "?LOC:DATE", d6(day(2, 12)));
    typeInto(f, "?LOC:CAMPCODE", "K3");
    // editingFinished makes the form look up the typed camp; the check on the next line expects
    // K3's description.
    f.campEntry()->editingFinished();
    EXPECT_EQ(f.findChild<QLabel*>("?C10:CAMPDESC")->text(), "Feedlot pens");
    picture(f, "camp_change_form.png");
    f.findChild<QPushButton*>("?OK")->click();
  });
  edit->click();
  EXPECT_TRUE(formShown);
  // This reads as moved to K3 from K1 on 12 February 2026, the "date:to<from" shape that the
  // fixture's move() builds.
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 12), "K3", "K1")});
  w.selectRow(0);
  EXPECT_EQ(column(1)[0], "K3");
  EXPECT_TRUE(remove->isEnabled());
  picture(w, "change_camps.png");

  // Only the first delete is answered No; the second click gets the default answer, which
  // confirms.
  port.answerButton(ButtonNo);
  remove->click(); // not confirmed: stays
  EXPECT_EQ(moves("A1").size(), 1u);
  remove->click(); // confirmed (the default answer)
  // The list follows the taken-back move once it is told.
  test::letTimersDueWithin(0);
  EXPECT_EQ(port.shown.back().text, "Are you sure you want to delete the last camp change ?");
  EXPECT_TRUE(moves("A1").empty());
  EXPECT_EQ(animal("A1").CampCode.str(), "K1");
  w.selectRow(0);
  EXPECT_FALSE(remove->isEnabled());
}

// The description beside the camp is always the one of the code in the entry: a code typed over
// the animal's camp that is not on file has none, as it is typed.
TEST_F(CampChangesWindowsTest, TheFormDescribesOnlyTheCampTyped) {
  addAnimal("A1", "K1");
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  w.selectRow(0);
  bool formShown = false;
  whenShown<CampChangeForm>("CampChangeForm", [&](CampChangeForm& f) {
    formShown = true;
    auto* description = f.findChild<QLabel*>("?C10:CAMPDESC");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), "North camp");
    // No editingFinished is sent inside this loop, so the description must follow the entry as
    // each code is typed. A partial code such as "K" has no camp on file.
    for (auto [typed, described] : {std::pair{"ZZ", ""}, std::pair{"K3", "Feedlot pens"},
                                    std::pair{"K", ""}, std::pair{"K2", "River camp"}}) {
      typeInto(f, "?LOC:CAMPCODE", typed);
      EXPECT_EQ(description->text().toStdString(), described) << typed;
    }
    f.findChild<QPushButton*>("?Cancel")->click();
  });
  w.findChild<QPushButton*>("?Change")->click();
  EXPECT_TRUE(formShown);
  EXPECT_TRUE(moves("A1").empty());
}

TEST_F(CampChangesWindowsTest, TheFormSaysItReadsTheDayFirstAndRefusesADateOfAnotherOrder) {
  addAnimal("A1", "K1");
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  w.selectRow(0);
  bool formShown = false;
  whenShown<CampChangeForm>("CampChangeForm", [&](CampChangeForm& f) {
    formShown = true;
    auto* order = f.findChild<QLabel*>("?LOC:DATE:Order");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->text(), "DD/MM/YYYY, day first");
    // The twelfth of February, month first as other forms may read it: no 12th month's 2nd day
    // is meant, and 2/30 is no date at all.
    typeInto(f, "?LOC:DATE", "2/30/2026");
    typeInto(f, "?LOC:CAMPCODE", "K3");
    f.campEntry()->editingFinished();
    // The list is cleared so that exactly one message, the refusal from OK, is counted.
    port.shown.clear();
    f.findChild<QPushButton*>("?OK")->click();
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_TRUE(port.shown[0].text.starts_with(
        "Date: \"2/30/2026\" is not a date.|Type the date as DD/MM/YYYY, day first (for example "))
        << port.shown[0].text;
    EXPECT_TRUE(f.isVisible());
    picture(f, "camp_change_form_date_order.png");
    // Read day first, 12/2/2026 is 12 February, which is the date of the move checked after the
    // form closes.
    typeInto(f, "?LOC:DATE", "12/2/2026");
    f.findChild<QPushButton*>("?OK")->click();
  });
  w.findChild<QPushButton*>("?Change")->click();
  EXPECT_TRUE(formShown);
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 12), "K3", "K1")});
}

// An animal the form passes over keeps the form open, told once, with the focus on the field to
// change: the camp it is in already, or the date its later lines follow.
TEST_F(CampChangesWindowsTest, TheFormStaysOpenOnTheFieldThatPassedTheAnimalOver) {
  addAnimal("A1", "K1");
  // A weighing on 20 February means that a camp change dated before it is passed over.
  addLine("A1", day(2, 20), kTrWeighing);
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  w.selectRow(0);
  bool formShown = false;
  whenShown<CampChangeForm>("CampChangeForm", [&](CampChangeForm& f) {
    formShown = true;
    struct Case {
      int32_t date;
      const char* camp;
      const char* focused;
      std::string told;
    };
    // The first case is refused because A1 is already in K1, so the focus goes to the camp. The
    // second is refused because it is dated before the 20 February weighing, so the focus goes to
    // the date.
    const Case cases[] = {
        {day(2, 25), "K1", "?LOC:CAMPCODE", "Animal : A1 already in that camp. No transaction."},
        {day(2, 12), "K3", "?LOC:DATE",
         "Transactions on/after " + d6(day(2, 20)) + " on animal | No camp change for: A1"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.told);
      typeInto(f, "?LOC:DATE", d6(c.date));
      typeInto(f, "?LOC:CAMPCODE", c.camp);
      f.campEntry()->editingFinished();
      port.shown.clear();
      f.findChild<QPushButton*>("?OK")->click();
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, c.told);
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(f.focusWidget(), f.findChild<QLineEdit*>(c.focused));
    }
    // 25 February, after the weighing, and a camp other than K1: the form posts and closes.
    typeInto(f, "?LOC:DATE", d6(day(2, 25)));
    typeInto(f, "?LOC:CAMPCODE", "K3");
    f.campEntry()->editingFinished();
    f.findChild<QPushButton*>("?OK")->click();
    EXPECT_FALSE(f.isVisible());
  });
  w.findChild<QPushButton*>("?Change")->click();
  EXPECT_TRUE(formShown);
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 25), "K3", "K1")});
}

TEST_F(CampChangesWindowsTest, TheLinesWindowRunsTheGroupFormAndTakesBackALine) {
  addAnimal("A1", "K1");
  addAnimal("A2", "K1");
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  bool linesShown = false;
  whenModal([&](BrowseWindow& lines) {
    linesShown = true;
    EXPECT_EQ(lines.windowTitle(), "Camp change transactions");
    EXPECT_FALSE(shown(lines, "?Change"));
    bool formShown = false;
    whenShown<GroupCampChangeForm>("GroupCampChange", [&](GroupCampChangeForm& f) {
      formShown = true;
      EXPECT_EQ(f.windowTitle(), "Camp change");
      EXPECT_EQ(f.dateEntry()->text(), "");
      // The group form's date is typed in the @d17 picture, not in the @d6 one used by the
      // single-animal form.
      typeInto(f, "?LOC:DATE", formatDate("@d17", day(2, 20)));
      typeInto(f, "?LOC:CAMPCODE", "K2");
      f.campEntry()->editingFinished();
      picture(f, "group_camp_change.png");
      // Nothing tagged: the form tells so and stays open.
      f.findChild<QPushButton*>("?OK")->click();
      EXPECT_EQ(port.shown.back().text, kNothingMovedText);
      EXPECT_TRUE(f.isVisible());
      // The user tags every animal in the form's tag list: the form moves those.
      ScopedProcedure tagList(services.procedures(), "SELECTANIMALS", [&](Session&) {
        auto& a = session.access<FLA01>();
        Cursor c(a.table(), -1);
        FLA01 r;
        while (c.next(&r)) {
          r.Checked = 1;
          ASSERT_TRUE(a.table().update(c.position(), &r));
        }
      });
      f.findChild<QPushButton*>("?SelectAnimals")->click();
      f.findChild<QPushButton*>("?OK")->click();
    });
    lines.findChild<QPushButton*>("?Insert")->click();
    // The lines follow the posted moves once they are told.
    test::letTimersDueWithin(0);
    EXPECT_TRUE(formShown);
    // The form does not close without a word.
    EXPECT_EQ(port.shown.back().text, "Camp change posted for 2 animals.");
    EXPECT_EQ(port.shown.back().icon, Icon::Information);
    // The posting wrote one line for each of the two animals. Row 1, deleted below, is A2's, as
    // the checks after the window closes show: A2 has no moves and is back in K1.
    EXPECT_EQ(lines.model()->rowCount(), 2);
    lines.selectRow(1);
    picture(lines, "camp_change_lines.png");
    lines.findChild<QPushButton*>("?Delete")->click();
    test::letTimersDueWithin(0);
    EXPECT_EQ(port.shown.back().text, "Are you sure you want to delete the record?");
    EXPECT_EQ(lines.model()->rowCount(), 1);
    lines.closeWindow();
  });
  w.findChild<QPushButton*>("?GroupChange")->click();
  test::letTimersDueWithin(0);
  EXPECT_TRUE(linesShown);
  EXPECT_EQ(moves("A1"), std::vector<std::string>{move(day(2, 20), "K2", "K1")});
  EXPECT_TRUE(moves("A2").empty());
  EXPECT_EQ(animal("A2").CampCode.str(), "K1");
  // Column 1 of the main window shows each animal's current camp, so A1's posted move and A2's
  // taken-back one are both visible here.
  EXPECT_EQ(column(1), (std::vector<std::string>{"K2", "K1"}));
}

// The group change's lines, and from them the group form, open only for a user who may run them:
// denied, the user is told so.
TEST_F(CampChangesWindowsTest, TheGroupChangeAndItsFormOpenOnlyForAUserWhoMayRunThem) {
  addAnimal("A1", "K1");
  ChangeCampsWindow& w = open(std::make_unique<ChangeCampsWindow>(session));
  auto groupChange = [&] {
    return windowsOpenedBy([&] { w.findChild<QPushButton*>("?GroupChange")->click(); });
  };
  // With the lines window refused, nothing opens and the user is told once.
  deny("GroupCmpChgTrans");
  EXPECT_EQ(groupChange(), std::vector<std::string>{});
  EXPECT_EQ(refusals, 1);

  // The lines window opens again after this call, so each deny names the one procedure refused
  // from then on. Here only the group form from Insert is refused.
  deny("GroupCampChange");
  // "not opened" is overwritten only if the lines window really opened, so an empty list proves it
  // opened and then refused the form.
  std::vector<std::string> fromTheLines = {"not opened"};
  whenModal([&](BrowseWindow& lines) {
    fromTheLines = windowsOpenedBy([&] { lines.findChild<QPushButton*>("?Insert")->click(); });
    lines.closeWindow();
  });
  w.findChild<QPushButton*>("?GroupChange")->click();
  EXPECT_EQ(fromTheLines, std::vector<std::string>{});
  EXPECT_EQ(refusals, 2);

  // Denying the window that is already open leaves its group change free, so the lines open with
  // no new refusal.
  deny("ChangeCamps");
  EXPECT_EQ(groupChange(), std::vector<std::string>{"GroupCmpChgTrans"});
  EXPECT_EQ(refusals, 2);
}

TEST_F(CampChangesWindowsTest, ProceduresAreKnownByName) {
  ProcedureRegistry r;
  // One registration call gives both the camp names and the interest names, seven in all.
  registerCampInterestProcedures(r);
  for (const char* name : {"CHANGECAMPS", "CAMPCHANGEFORM", "GROUPCMPCHGTRANS", "GROUPCAMPCHANGE",
                           "INTEREST", "INTERESTFORM", "RECALCULATEINTEREST"})
    EXPECT_TRUE(r.has(name)) << name;
}

} // namespace
