/*
 * Drives the scale programs list window and its modal edit form, named "EditExternal", through the
 * user's own clicks and keys. Each test opens the window over a freshly loaded library whose
 * program file starts with two seeded rows. The tests then read the outcome from several places:
 * the list model, the enabled state of the buttons, the messages collected by the scripted user
 * port, and the record as stored in the file. A procedure registry lets the Read button's
 * procedure be swapped for one that records what it was given.
 */
#include "app/scale_programs.h"
#include "app/scale_programs_window.h"
#include "app_test_support.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ptl;
using ptl::test::click;
using ptl::test::screenshot;
using ptl::test::typeInto;
using ptl::test::whenModal;
namespace fs = std::filesystem;

namespace {

// Each test gets an empty temporary data folder and a freshly reset library. Messages raised
// through the session go to the scripted port, so a test can read them from `port.shown`.
class ScaleProgramsWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    loadLibrary();
    errors.setUserPort(&port);
    session.errors = &errors;
    session.dataDir = dir.str();
  }
  // The window is destroyed first, while the library it was built on is still set up, and only
  // then is the library reset.
  void TearDown() override {
    window.reset();
    resetForTests();
  }

  // The registry must be set before open, because the Read button runs its procedure through it.
  ScaleProgramsWindow& open() {
    window = makeScaleProgramsWindow(session);
    window->setRegistry(&registry);
    window->open(nullptr);
    // With delete-on-close off, closing the window never deletes the object that `window` still
    // owns.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  // Finds a button by its object name. A missing button fails the test and counts as disabled.
  bool enabled(const char* button) {
    auto* b = window->findChild<QPushButton*>(button);
    EXPECT_NE(b, nullptr) << button;
    return b && b->isEnabled();
  }
  // Counts every record in the program file, so the seeded two plus any the test saved.
  std::int64_t records() { return session.access<FLW90>().records(); }

  test::TempDir dir{"ptl-scales-ui"};
  ScriptedUserPort port;
  ErrorHandler errors;
  Session session{&port};
  ProcedureRegistry registry;
  std::unique_ptr<ScaleProgramsWindow> window;
};

} // namespace

// The two rows the library is seeded with can only be read. Only Read and Insert stay enabled, and
// neither keys nor direct calls can change or remove them.
TEST_F(ScaleProgramsWindowTest, TheSeededRowsAppearAndCannotBeEditedDeletedOrRun) {
  ScaleProgramsWindow& w = open();
  ASSERT_EQ(w.model()->rowCount(), 2);
  EXPECT_EQ(w.model()->text(0, 1), "AXXON / TRU-TEST");
  EXPECT_EQ(w.model()->text(1, 1), "LMI - Libra measuring equipment");
  screenshot(&w, "app_scale_programs");
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    w.selectRow(row);
    EXPECT_FALSE(enabled("?Run"));
    EXPECT_FALSE(enabled("?Change"));
    EXPECT_FALSE(enabled("?Delete"));
    EXPECT_TRUE(enabled("?Read"));
    EXPECT_TRUE(enabled("?Insert"));
    // Neither the keys nor the actions behind the buttons get past the protection.
    QTest::keyClick(w.list(), Qt::Key_Delete);
    w.deleteRecord();
    // Stays false unless Return or `changeRecord` manages to open the edit form on a seeded row.
    bool formOpened = false;
    auto form = whenModal("EditExternal", [&](QWidget* f) {
      formOpened = true;
      click(f, "?Cancel");
    });
    QTest::keyClick(w.list(), Qt::Key_Return);
    w.changeRecord();
    EXPECT_FALSE(formOpened);
    EXPECT_EQ(records(), 2);
  }
}

// A program with the box unticked uses fixed start positions and lengths, so the field number
// entries stay disabled. Saving it adds row 3, which then runs the program and hands its own
// number to the import.
TEST_F(ScaleProgramsWindowTest, ANewProgramWithFixedColumnsRunsAndReadsItsOwnSpecification) {
  ScaleProgramsWindow& w = open();
  fs::path program = dir / "download";
  // The script always exits with 4. Giving the owner all permissions lets the window execute it.
  std::ofstream(program) << "#!/bin/sh\nexit 4\n";
  fs::permissions(program, fs::perms::owner_all);

  QString description;
  bool fieldNumbersOff = false;
  auto form = whenModal("EditExternal", [&](QWidget* f) {
    auto* box = f->findChild<QCheckBox*>("?W90:ImportType");
    EXPECT_FALSE(box->isChecked());
    fieldNumbersOff = !f->findChild<QLineEdit*>("?W90:IDFieldNo")->isEnabled() &&
                      !f->findChild<QLabel*>("?W90:MassFieldNo:Prompt")->isEnabled();
    typeInto(f, "?W90:ProgDescription", "Weighbridge at the loading ramp, north");
    description = f->findChild<QLineEdit*>("?W90:ProgDescription")->text();
    typeInto(f, "?W90:ProgName", QString::fromStdString(program.string()));
    typeInto(f, "?W90:FileExt", "txt");
    typeInto(f, "?W90:IdStart", "1");
    typeInto(f, "?W90:IDLength", "8");
    typeInto(f, "?W90:MassStart", "10");
    typeInto(f, "?W90:MassLength", "5");
    screenshot(f, "app_edit_external");
    click(f, "?OK");
  });
  click(&w, "?Insert");
  EXPECT_TRUE(fieldNumbersOff);
  EXPECT_EQ(description.size(), 25) << "25 of the 40 characters can be typed";
  ASSERT_EQ(w.model()->rowCount(), 3);
  // The saved record takes number 3 after the two seeded ones and becomes the selected row.
  EXPECT_EQ(w.currentRow(), 2);
  EXPECT_EQ(w.model()->text(2, 0), "3");
  EXPECT_TRUE(enabled("?Run"));
  EXPECT_TRUE(enabled("?Change"));
  EXPECT_TRUE(enabled("?Delete"));

  // The scale program fails: the user hears of it and the list goes on.
  click(&w, "?Run");
  ASSERT_FALSE(port.shown.empty());
  EXPECT_NE(port.shown.back().text.find("ended with the error code 4"), std::string::npos);
  EXPECT_TRUE(w.isEnabled());

  int seen = -1;
  // The procedure reads `ProgNumber` from the session buffer when it is called. Seeing 3 and then
  // 1 shows that Read loads the selected row's record into the buffer before running the
  // procedure.
  registry.add("IMPORTRUDDSCALE", [&](Session& s) { seen = s.buffer<FLW90>().ProgNumber; });
  click(&w, "?Read");
  EXPECT_EQ(seen, 3);
  w.selectRow(0);
  click(&w, "?Read");
  EXPECT_EQ(seen, 1);
}

TEST_F(ScaleProgramsWindowTest, TickingTheBoxClearsTheProgramAndPositionsForGood) {
  ScaleProgramsWindow& w = open();
  {
    // The record goes straight into the file with `IdStart` 2 and `MassStart` 12. `refresh` then
    // makes it show as row 2.
    auto& file = session.access<FLW90>();
    ASSERT_EQ(file.primeRecord(), Level::Benign);
    file.record.ProgDescription = "Fixed columns";
    file.record.ProgName = "/opt/scale/download";
    file.record.IdStart = 2;
    file.record.MassStart = 12;
    file.record.MassLength = 5;
    ASSERT_EQ(file.insert(), Level::Benign);
    w.refresh();
  }
  w.selectRow(2);
  auto form = whenModal("EditExternal", [&](QWidget* f) {
    auto* box = f->findChild<QCheckBox*>("?W90:ImportType");
    auto* path = f->findChild<QLineEdit*>("?W90:ProgName");
    auto* idField = f->findChild<QLineEdit*>("?W90:IDFieldNo");
    EXPECT_EQ(path->text(), "/opt/scale/download");
    EXPECT_FALSE(idField->isEnabled());
    // The click lands 8 pixels from the box's left edge, at its vertical middle.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(path->text(), "");
    EXPECT_FALSE(path->isEnabled());
    EXPECT_FALSE(f->findChild<QPushButton*>("?LookupFile")->isEnabled());
    EXPECT_FALSE(f->findChild<QLineEdit*>("?W90:MassStart")->isEnabled());
    EXPECT_EQ(f->findChild<QLineEdit*>("?W90:MassStart")->text().trimmed(), "0");
    EXPECT_TRUE(idField->isEnabled());
    EXPECT_TRUE(f->findChild<QLineEdit*>("?W90:FileExt")->isEnabled());
    EXPECT_TRUE(f->findChild<QLineEdit*>("?W90:LineStart")->isEnabled());
    screenshot(f, "app_edit_external_ascii");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(path->text(), "") << "clearing the box brings nothing back";
    EXPECT_TRUE(path->isEnabled());
    EXPECT_EQ(f->findChild<QLineEdit*>("?W90:MassStart")->text().trimmed(), "0");
    // The import cannot read with positions of 0: new ones are typed.
    typeInto(f, "?W90:IdStart", "1");
    typeInto(f, "?W90:IDLength", "8");
    typeInto(f, "?W90:MassStart", "20");
    typeInto(f, "?W90:MassLength", "5");
    click(f, "?OK");
  });
  click(&w, "?Change");
  // The record is fetched again by key `ProgNumber` 3, so the checks below see what was saved
  // rather than what the form shows.
  FLW90& stored = session.buffer<FLW90>();
  stored.ProgNumber = 3;
  ASSERT_EQ(session.access<FLW90>().fetch(FLW90::ProgNumberKey), Level::Benign);
  EXPECT_TRUE(stored.ProgName.blank());
  EXPECT_EQ(stored.MassStart, 20) << "the positions cleared by the box stay cleared";
  EXPECT_EQ(stored.ImportType, 0);
}

// A number the import cannot read with is refused on OK, naming the field and the numbers it
// takes, in the user's language; the form stays open as typed and nothing is saved. A field of
// the other kind of import, cleared to 0, is not asked about.
TEST_F(ScaleProgramsWindowTest, ANumberTheImportCannotUseIsRefusedOnOkNamingWhatItTakes) {
  ScaleProgramsWindow& w = open();
  // `comma` ticks the box and fills the field number entries. Otherwise the positions import is
  // filled. Each case then overtypes `control` with `typed` in `language` and expects the message
  // `told`, whose parts are split by "|".
  struct Case {
    bool comma;
    const char* control;
    const char* typed;
    int language;
    std::string told;
  } cases[] = {
      {true, "?W90:IDFieldNo", "0", kEnglish,
       "ID Field No: 0 cannot be used by the import.|Type a number from 1 to 99."},
      {true, "?W90:MassFieldNo", "999", kEnglish,
       "Mass Field No: 999 cannot be used by the import.|Type a number from 1 to 99."},
      {true, "?W90:LineStart", "65535", kEnglish,
       "Data start line no: 65535 cannot be used by the import.|Type a number from 0 to 999."},
      {false, "?W90:IdStart", "0", kEnglish,
       "ID Start Position: 0 cannot be used by the import.|Type a number from 1 to 999."},
      {false, "?W90:MassLength", "0", kEnglish,
       "Length of the Mass Field: 0 cannot be used by the import.|Type a number from 1 to 99."},
      {true, "?W90:IDFieldNo", "0", kAfrikaans,
       "ID Field No: 0 kan nie vir die invoer gebruik word nie.|Tik 'n getal van 1 tot 99."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.typed);
    tellUserLanguage(c.language);
    port.shown.clear();
    bool stayed = false;
    QString kept;
    auto form = whenModal("EditExternal", [&](QWidget* f) {
      typeInto(f, "?W90:ProgDescription", "Crush scale");
      auto* box = f->findChild<QCheckBox*>("?W90:ImportType");
      if (c.comma) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        typeInto(f, "?W90:IDFieldNo", "1");
        typeInto(f, "?W90:MassFieldNo", "2");
      } else {
        typeInto(f, "?W90:ProgName", "/opt/scale/download");
        typeInto(f, "?W90:IdStart", "1");
        typeInto(f, "?W90:IDLength", "8");
        typeInto(f, "?W90:MassStart", "10");
        typeInto(f, "?W90:MassLength", "5");
      }
      typeInto(f, c.control, c.typed);
      click(f, "?OK");
      stayed = f->isVisible();
      // Commas are removed so that a grouped display of the number, such as 65,535, still compares
      // equal to what was typed.
      kept = f->findChild<QLineEdit*>(c.control)->text().trimmed().remove(QChar(','));
      click(f, "?Cancel");
    });
    click(&w, "?Insert");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, c.typed);
    // Exactly one message is expected for each refused OK. The port is cleared before every case.
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.told);
    EXPECT_EQ(records(), 2) << "nothing saved";
  }
  // The language goes back to English so later tests see English texts.
  tellUserLanguage(kEnglish);
}

// Cancel closes the form without a check of what was typed, and changes nothing.
TEST_F(ScaleProgramsWindowTest, CancelWithLettersInANumberClosesWithoutAWord) {
  ScaleProgramsWindow& w = open();
  // The same form is left once by its Cancel button and once by Esc in the entry holding letters.
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Esc" : "Cancel");
    port.shown.clear();
    auto form = whenModal("EditExternal", [&](QWidget* f) {
      typeInto(f, "?W90:ProgDescription", "Crush scale");
      auto* start = f->findChild<QLineEdit*>("?W90:LineStart");
      start->setFocus();
      typeInto(f, "?W90:LineStart", "abc");
      if (byKey)
        QTest::keyClick(start, Qt::Key_Escape);
      else
        click(f, "?Cancel");
    });
    click(&w, "?Insert");
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
    EXPECT_EQ(records(), 2);
  }
}
