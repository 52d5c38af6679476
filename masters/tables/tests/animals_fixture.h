/*
 * Declares AnimalsTest, a DataSetTest on its own data set. Its SetUp fills the files an animal's
 * codes refer to, so a test starts with one known value per lookup. The helpers write and read
 * FLA01 records by code and drive the EditAnimals form. A test keeps its list through open(),
 * registers whenFormShown before the action that opens the form, and uses typeInto and shown
 * inside the callback. TearDown drops the window before the base class tears down.
 */
#pragma once
// The animals tests' data set: one record of each file an animal's codes name and animals written
// straight to the file; the list and the form worked as the user would.

#include "data/dictionary.h"
#include "masters/tests/masters_test.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace ptl::test {

class AnimalsTest : public test::DataSetTest {
protected:
  AnimalsTest() : DataSetTest("ptl-animals") {}

  void SetUp() override {
    DataSetTest::SetUp();

    auto& c = session.access<FLC10>();
    c.record.clear();
    c.record.CampCode = "K1";
    c.record.CampDesc = "North camp";
    // Each insert must come back Benign; the ASSERT stops SetUp at the first one that does not.
    ASSERT_EQ(c.insert(), Level::Benign);
    auto& g = session.access<FLG01>();
    g.record.clear();
    g.record.GradeCode = "A2";
    g.record.Description = "Prime";
    ASSERT_EQ(g.insert(), Level::Benign);
    auto& o = session.access<FLO01>();
    o.record.clear();
    o.record.OutCode = "SL";
    o.record.Description = "Slaughtered";
    ASSERT_EQ(o.insert(), Level::Benign);
    auto& s = session.access<FLS01>();
    s.record.clear();
    s.record.SaleSiteCode = "BFN";
    s.record.Description = "Bloemfontein";
    ASSERT_EQ(s.insert(), Level::Benign);
    auto& b = session.access<FLB10>();
    b.record.clear();
    // PurchaseGroup 12 and SalesGroup 34 are the only group numbers on file, so other numbers such
    // as 13 or 35 fail lookup.
    b.record.PurchaseGroup = 12;
    ASSERT_EQ(b.insert(), Level::Benign);
    auto& sg = session.access<FLS10>();
    sg.record.clear();
    sg.record.SalesGroup = 34;
    ASSERT_EQ(sg.insert(), Level::Benign);
  }
  void TearDown() override {
    // The window is destroyed before anything the base TearDown takes down.
    window.reset();
    DataSetTest::TearDown();
  }

  void addAnimal(const char* code, const char* camp = "", ULONG group = 0) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.CampCode = camp;
    a.record.PurchaseGroup = group;
    // Every animal gets the same date, a mass of 212.50 and a price of 4100.00, whatever its code.
    a.record.PurchaseDate = day("01/02/2023");
    a.record.PurchaseMass = *Number::parse("212.50");
    a.record.PurchasePrice = *Number::parse("4100.00");
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // Looks the code up by AnimalCodeKey in the shared FLA01 buffer, overwriting it, and returns a
  // copy of the fetched record, or nullopt when tryFetch is not Benign.
  std::optional<FLA01> animal(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    if (a.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
      return std::nullopt;
    return a.record;
  }

  BrowseWindow& open(std::unique_ptr<BrowseWindow> w) {
    window = std::move(w);
    openModeless(*window);
    return *window;
  }
  // Runs `act` on the form once it shows.
  void whenFormShown(std::function<void(UpdateForm&)> act) {
    // A zero-delay timer fires only once the event loop runs, which is inside the form the next
    // action opens. If no visible EditAnimals form exists by then, the test fails.
    QTimer::singleShot(0, [act] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "EditAnimals" && w->isVisible())
          if (auto* f = qobject_cast<UpdateForm*>(w)) {
            // Fields are taken as focus leaves them, which needs an active window.
            QApplication::setActiveWindow(f);
            act(*f);
            return;
          }
      ADD_FAILURE() << "the form did not show";
    });
  }
  // Types as a user would: focus, select all, Backspace to clear, the text keystroke by keystroke,
  // then Tab so focus leaves and the field is taken. A failed ASSERT returns only from this
  // helper.
  static void typeInto(QWidget& form, const char* control, const char* text) {
    auto* e = form.findChild<QLineEdit*>(control);
    ASSERT_TRUE(e) << control;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
  }
  // Gives "<missing>" rather than crashing when there is no such label, so the comparison that
  // follows names the absent control.
  static QString shown(QWidget& form, const char* control) {
    auto* l = form.findChild<QLabel*>(control);
    return l ? l->text() : QString("<missing>");
  }

  std::unique_ptr<BrowseWindow> window;
};

} // namespace ptl::test
