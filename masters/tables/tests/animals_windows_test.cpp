/*
 * Drives the animals list and the EditAnimals form as a user would on the AnimalsTest data set.
 * The tests cover the list's order, columns and buttons, and adding and changing an animal whose
 * codes are checked against their files. They also cover a rename that moves the animal's FLT10
 * line, and refusals for deleting a used animal or inserting a duplicate code.
 */
#include "data/dictionary.h"

#include "masters/tables/animals_windows.h"
#include "masters/tables/tests/animals_fixture.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace ptl;
using namespace ptl::test;

TEST_F(AnimalsTest, TheListShowsEveryAnimalInCodeOrder) {
  // LONGCODE is added first yet listed second, so rows follow code order, not the order of
  // insertion.
  addAnimal("LONGCODE", "K1", 12);
  addAnimal("AB01");
  open(makeAnimalsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Animals");
  ASSERT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(window->model()->text(0, 0), "AB01");
  EXPECT_EQ(window->model()->text(1, 0), "LONGCODE") << "the list shows the whole code";
  EXPECT_EQ(window->model()->text(1, 2), "213") << "rounded to whole kilograms";
  // The price 4100.00 shows with a thousands separator.
  EXPECT_EQ(window->model()->text(1, 3), "4,100.00");
  EXPECT_EQ(window->model()->text(1, 4), "12");
  struct Button {
    const char* name;
    const char* text;
    const char* tip;
  } buttons[] = {{"?Insert", "&Insert", "Add a new record"},
                 {"?Change", "&Edit", "Edit the highlighted record"},
                 {"?Delete", "&Delete", "Delete the highlighted record"},
                 {"?Close", "Close", "Close this window"}};
  for (const Button& b : buttons) {
    auto* p = window->findChild<QPushButton*>(b.name);
    ASSERT_TRUE(p) << b.name;
    EXPECT_EQ(p->text(), b.text);
    EXPECT_EQ(p->toolTip(), b.tip);
  }
  // The Select button exists but is hidden when the list is opened as a plain window.
  EXPECT_FALSE(window->findChild<QPushButton*>("?Select")->isVisible());
  // "l" locates LONGCODE, which is row 1.
  window->locate("l");
  EXPECT_EQ(window->currentRow(), 1);
  picture(*window, "animals.png");

  ProcedureRegistry registry;
  registerAnimalsProcedures(registry);
  for (const char* name : {"ANIMALS", "EDITANIMALS"})
    EXPECT_TRUE(registry.has(name)) << name;
}

TEST_F(AnimalsTest, AnAnimalIsAddedThroughTheFormOnlyWithKnownCodes) {
  open(makeAnimalsWindow(session));
  whenFormShown([this](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle(), "Edit Herd Animals");
    // Each typeInto ends with Tab, so the field is taken and the description labels beside the
    // codes are refreshed before they are read.
    typeInto(f, "?A01:AnimalCode", "ABCDEFGH");
    typeInto(f, "?A01:CampCode", "K1");
    typeInto(f, "?A01:GradeCode", "A2");
    typeInto(f, "?A01:OutCode", "SL");
    typeInto(f, "?A01:SaleSiteCode", "BFN");
    typeInto(f, "?A01:PurchaseGroup", "12");
    typeInto(f, "?A01:SalesGroup", "34");
    // The out date is entered and stored as a day number, 45000 in both.
    typeInto(f, "?A01:OutDate", "45000");
    typeInto(f, "?A01:PurchaseMass", "230.5");
    EXPECT_EQ(shown(f, "?C10:CampDesc"), "North camp");
    EXPECT_EQ(shown(f, "?G01:Description"), "Prime");
    EXPECT_EQ(shown(f, "?O01:Description"), "Slaughtered");
    EXPECT_EQ(shown(f, "?S01:Description"), "Bloemfontein");
    // A camp without a record shows a blank description and is refused at OK.
    typeInto(f, "?A01:CampCode", "Q9");
    EXPECT_EQ(shown(f, "?C10:CampDesc"), "");
    port.shown.clear();
    f.completeForm();
    EXPECT_TRUE(f.isVisible()) << "the form stays for a correction";
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown.back().caption, "Field contents error");
    // Still no FLA01 record, so the refused OK wrote nothing.
    EXPECT_EQ(session.access<FLA01>().records(), 0);
    picture(f, "editanimals.png");
    // With the camp corrected, OK stores the animal and closes the form.
    typeInto(f, "?A01:CampCode", "K1");
    f.completeForm();
  });
  window->insertRecord();
  std::optional<FLA01> a = animal("ABCDEFGH");
  ASSERT_TRUE(a) << "the whole 8-character code is kept";
  EXPECT_EQ(a->CampCode, "K1");
  EXPECT_EQ(a->GradeCode, "A2");
  EXPECT_EQ(a->PurchaseGroup, 12u);
  EXPECT_EQ(a->SalesGroup, 34u);
  EXPECT_EQ(a->OutDate, 45000);
  EXPECT_EQ(a->PurchaseMass.toString(), "230.50");

  // Change: an out date of 0 leaves it empty; a blank grade passes.
  whenFormShown([](UpdateForm& f) {
    EXPECT_EQ(f.findChild<QLineEdit*>("?A01:AnimalCode")->text(), "ABCDEFGH");
    EXPECT_EQ(shown(f, "?G01:Description"), "Prime");
    typeInto(f, "?A01:OutDate", "0");
    typeInto(f, "?A01:GradeCode", "");
    f.completeForm();
  });
  // Row 0 is the only animal, ABCDEFGH.
  window->selectRow(0);
  window->changeRecord();
  a = animal("ABCDEFGH");
  EXPECT_EQ(a->OutDate, 0);
  EXPECT_EQ(a->GradeCode, "");
}

TEST_F(AnimalsTest, ARenameReachesTheLinesAndUsedAnimalsAreNotDeleted) {
  addAnimal("A1");
  addAnimal("B2");
  auto& lines = session.access<FLT10>();
  // A single FLT10 line naming A1 is enough to make A1 used.
  lines.record.clear();
  lines.record.AnimalCode = "A1";
  lines.record.DocumentNumber = 1;
  ASSERT_EQ(lines.insert(), Level::Benign);
  open(makeAnimalsWindow(session));

  window->selectRow(0);
  window->deleteRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_TRUE(animal("A1"));

  whenFormShown([](UpdateForm& f) {
    typeInto(f, "?A01:AnimalCode", "A9");
    f.completeForm();
  });
  window->selectRow(0);
  window->changeRecord();
  EXPECT_FALSE(animal("A1"));
  EXPECT_TRUE(animal("A9"));
  lines.record.clear();
  lines.record.AnimalCode = "A9";
  EXPECT_EQ(lines.tryFetch(FLT10::AnimKey), Level::Benign) << "the line moved with the animal";

  // A duplicate code is refused by the file's unique key.
  port.shown.clear();
  whenFormShown([](UpdateForm& f) {
    // B2 already exists, so inserting with this code clashes with it.
    typeInto(f, "?A01:AnimalCode", "B2");
    f.completeForm();
    EXPECT_TRUE(f.isVisible());
    f.cancelForm();
  });
  window->insertRecord();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Duplicate Key Error");

  // An animal without lines goes after the confirmation.
  port.shown.clear();
  // After the rename the rows are A9 and B2, so row 1 is B2, which no line names.
  window->selectRow(1);
  window->deleteRecord();
  EXPECT_FALSE(animal("B2"));
}
