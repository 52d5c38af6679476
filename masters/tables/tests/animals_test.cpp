#include "data/dictionary.h"

#include "data/library_frame.h"
#include "masters/tables/animals.h"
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

namespace {

int32_t day(const char* ddmmyyyy) {
  return *parseDate(Picture::parse("@d6"), ddmmyyyy);
}

class AnimalsTest : public test::DataSetTest {
protected:
  AnimalsTest() : DataSetTest("ptl-animals") {}

  void SetUp() override {
    DataSetTest::SetUp();

    auto& c = session.access<FLC10>();
    c.record.clear();
    c.record.CampCode = "K1";
    c.record.CampDesc = "North camp";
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
    b.record.PurchaseGroup = 12;
    ASSERT_EQ(b.insert(), Level::Benign);
    auto& sg = session.access<FLS10>();
    sg.record.clear();
    sg.record.SalesGroup = 34;
    ASSERT_EQ(sg.insert(), Level::Benign);
  }
  void TearDown() override {
    window.reset();
    DataSetTest::TearDown();
  }

  void addAnimal(const char* code, const char* camp = "", ULONG group = 0) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.CampCode = camp;
    a.record.PurchaseGroup = group;
    a.record.PurchaseDate = day("01/02/2023");
    a.record.PurchaseMass = *Number::parse("212.50");
    a.record.PurchasePrice = *Number::parse("4100.00");
    ASSERT_EQ(a.insert(), Level::Benign);
  }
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
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  // Runs `act` on the form once it shows.
  void whenFormShown(std::function<void(UpdateForm&)> act) {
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
  static void typeInto(QWidget& form, const char* control, const char* text) {
    auto* e = form.findChild<QLineEdit*>(control);
    ASSERT_TRUE(e) << control;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
  }
  static QString shown(QWidget& form, const char* control) {
    auto* l = form.findChild<QLabel*>(control);
    return l ? l->text() : QString("<missing>");
  }
  void picture(QWidget& w, const char* name) {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? out : (dir / "artifacts").string();
    std::filesystem::create_directories(folder);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string())));
  }

  std::unique_ptr<BrowseWindow> window;
};

} // namespace

TEST_F(AnimalsTest, CodesMustBeBlankOrFoundInTheirFiles) {
  auto& a = session.access<FLA01>();
  const FileDesc& d = FLA01::desc();
  struct Case {
    const char* field;
    std::function<void(FLA01&)> set;
    bool passes;
  } cases[] = {
      {"CampCode", [](FLA01& r) { r.CampCode = "K1"; }, true},
      {"CampCode", [](FLA01& r) { r.CampCode = "k1"; }, true},
      {"CampCode", [](FLA01& r) { r.CampCode = ""; }, true},
      {"CampCode", [](FLA01& r) { r.CampCode = "ZZ"; }, false},
      {"GradeCode", [](FLA01& r) { r.GradeCode = "A2"; }, true},
      {"GradeCode", [](FLA01& r) { r.GradeCode = "B9"; }, false},
      {"OutCode", [](FLA01& r) { r.OutCode = "SL"; }, true},
      {"OutCode", [](FLA01& r) { r.OutCode = "XX"; }, false},
      {"SaleSiteCode", [](FLA01& r) { r.SaleSiteCode = "BFN"; }, true},
      {"SaleSiteCode", [](FLA01& r) { r.SaleSiteCode = "JHB"; }, false},
      {"PurchaseGroup", [](FLA01& r) { r.PurchaseGroup = 12; }, true},
      {"PurchaseGroup", [](FLA01& r) { r.PurchaseGroup = 0; }, true},
      {"PurchaseGroup", [](FLA01& r) { r.PurchaseGroup = 13; }, false},
      {"SalesGroup", [](FLA01& r) { r.SalesGroup = 34; }, true},
      {"SalesGroup", [](FLA01& r) { r.SalesGroup = 0; }, true},
      {"SalesGroup", [](FLA01& r) { r.SalesGroup = 35; }, false},
      // Other fields are not looked up.
      {"Breedcode", [](FLA01& r) { r.Breedcode = "ZZZ"; }, true},
  };
  for (const Case& c : cases) {
    a.record.clear();
    c.set(a.record);
    port.shown.clear();
    Level l = checkAnimalField(a, d.fieldIndex(c.field) + 1);
    EXPECT_EQ(l == Level::Benign, c.passes) << c.field;
    EXPECT_EQ(port.shown.empty(), c.passes) << c.field;
    if (!c.passes && !port.shown.empty()) {
      EXPECT_EQ(port.shown.back().caption, "Field contents error") << c.field;
    }
    EXPECT_EQ(checkAnimalField(a, d.fieldIndex(c.field) + 1, false) == Level::Benign, c.passes);
  }
  port.shown.clear();
  a.record.clear();
  a.record.CampCode = "ZZ";
  checkAnimalField(a, d.fieldIndex("CampCode") + 1);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown.back().text, "The value of Camp must be found in the FLC10 file.");
}

TEST_F(AnimalsTest, TheListShowsEveryAnimalInCodeOrder) {
  addAnimal("LONGCODE", "K1", 12);
  addAnimal("AB01");
  open(makeAnimalsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Animals");
  ASSERT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(window->model()->text(0, 0), "AB01");
  EXPECT_EQ(window->model()->text(1, 0), "LONGCO") << "the list shows 6 characters of a code";
  EXPECT_EQ(window->model()->text(1, 2), "213") << "rounded to whole kilograms";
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
  EXPECT_FALSE(window->findChild<QPushButton*>("?Select")->isVisible());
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
    typeInto(f, "?A01:AnimalCode", "ABCDEFGH");
    typeInto(f, "?A01:CampCode", "K1");
    typeInto(f, "?A01:GradeCode", "A2");
    typeInto(f, "?A01:OutCode", "SL");
    typeInto(f, "?A01:SaleSiteCode", "BFN");
    typeInto(f, "?A01:PurchaseGroup", "12");
    typeInto(f, "?A01:SalesGroup", "34");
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
    EXPECT_EQ(session.access<FLA01>().records(), 0);
    picture(f, "editanimals.png");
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
  window->selectRow(1);
  window->deleteRecord();
  EXPECT_FALSE(animal("B2"));
}
