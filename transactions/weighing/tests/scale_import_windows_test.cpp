/*
 * Drives the scale import's windows through their own buttons and checks what they post, what they
 * tell and in which language. The import window asks for a file through `chooseFile` and hands
 * over to the validation list through `validate`. Both hooks are replaced here so no real dialog
 * or nested window blocks the test. The validation list and the row form find this import's rows
 * through the mark kept in `kScaleImportMarkSlot`, so a test sets that mark before it opens them
 * and clears it afterwards. Each message the user sees lands in `port.shown`, which the tests
 * clear before the step they check.
 */
#include "transactions/weighing/scale_import_windows.h"

#include "platform/base/user_language.h"
#include "platform/base/picture.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/record_list.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/weighing/tests/scale_import_fixture.h"

#include <QListWidget>

#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test::scale_import;

namespace {

// The language the user speaks, as the Language menu sets it.
void speak(int language) {
  // 1 gives English and 2 gives Afrikaans in these tests; each test sets 1 again before it ends so
  // the tests after it read English.
  tellUserLanguage(language);
}

// One code is on file and one is not, so the Update both posts and passes over. R1 belongs to no
// import and must outlive the run.
TEST_F(ScaleImportTest, TheImportWindowReadsTheFileRunsTheValidationAndLeavesNoRowsBehind) {
  addAnimal("AB00123", "200");
  addForeignRow("R1");
  const std::string path = writeFile("scale.csv", "AB123,260\nQQ1,100\n");
  // The program buffer tells the window how to read the file: fields 1 and 2 of a comma line, and
  // the extension that becomes the dialog's filter checked at the end.
  FLW90& program = session.buffer<FLW90>();
  program.clear();
  program.FileExt = "csv";
  program.ImportType = 1;
  program.IDFieldNo = 1;
  program.MassFieldNo = 2;

  ScaleImportWindow w(session);
  std::string askedFilter;
  // Stands in for the file dialog, returning the written file and recording the filter it was
  // asked with.
  w.chooseFile = [&](const std::string& title, const std::string& filter) {
    EXPECT_EQ(title, "Select the Mass File please ...");
    askedFilter = filter;
    return path;
  };
  std::vector<std::string> validated;
  w.validate = [&](Session& s) {
    auto view = makeValidateMassesWindow(s);
    BrowseWindow* raw = view.get();
    // Queued so the checks run inside the list's own event loop, which `view->run()` starts below.
    QTimer::singleShot(0, raw, [&, raw] {
      for (int r = 0; r < raw->model()->rowCount(); ++r)
        validated.push_back(raw->model()->text(r, 0));
      picture(*raw, "validate_imported_masses.png");
      port.shown.clear();
      raw->findChild<QPushButton*>("?Update")->click();
      EXPECT_EQ(shownTexts(), std::vector<std::string>{"Weighings posted for 1 animal.|No animal "
                                                       "with this code - 1 animal: QQ00001."});
      // The list follows the posted rows once they are told.
      test::letTimersDueWithin(0);
      EXPECT_EQ(raw->model()->rowCount(), 1); // QQ00001 is not on file
      // The row's form, as "&Edit" opens it.
      whenShown("EditImportedMasses", [&](UpdateForm& f) {
        EXPECT_EQ(f.windowTitle(), "Changing an Imported Mass");
        picture(f, "edit_imported_masses.png");
        f.cancelForm();
      });
      raw->changeRecord();
      raw->closeWindow();
    });
    view->run();
  };
  auto work = [&] {
    // The file dialog came up by itself as the window opened; the list shows the chosen file.
    EXPECT_EQ(w.findChild<QListWidget*>("?LIST")->count(), 2);
    typeInto(w, "?LOC:WEIGHDATE", formatDate("@d17", kWeighed));
    picture(w, "import_scale.png");
    w.findChild<QPushButton*>("?UPDATEMASS")->click();
  };
  // After the window's own first event, the dialog.
  QTimer::singleShot(0, &w, [&] { QTimer::singleShot(0, &w, work); });
  w.run();

  EXPECT_EQ(askedFilter, "csv Files (*.csv)");
  EXPECT_EQ(validated, (std::vector<std::string>{"AB00123", "QQ00001"}));
  ASSERT_EQ(weighings("AB00123").size(), 1u);
  EXPECT_EQ(weighings("AB00123")[0].Weight, num("260"));
  EXPECT_EQ(weighings("AB00123")[0].Date, kWeighed);
  // An import marked "nobody" owns no rows, so `workRows` lists every row left: only the foreign
  // R1, showing the window removed all of its own.
  ScaleImport none(session, "nobody");
  EXPECT_EQ(workRows(none), std::vector<std::string>{"R1=0 (other)"});
}

TEST_F(ScaleImportTest, TheImportWindowStaysOpenForAnotherFileWhenOneGivesNothing) {
  const std::string path = writeFile("empty.csv", "\n---,\n\n");
  session.buffer<FLW90>().clear();
  session.buffer<FLW90>().ImportType = 1;
  session.buffer<FLW90>().IDFieldNo = 1;
  session.buffer<FLW90>().MassFieldNo = 2;
  ScaleImportWindow w(session);
  w.chooseFile = [&](const std::string&, const std::string&) { return path; };
  bool validated = false;
  w.validate = [&](Session&) { validated = true; };
  w.open(nullptr);
  // Keeps the window alive once it closes, so `isVisible` can still be asked and the object on the
  // stack is not deleted twice.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  QApplication::processEvents(); // the file look-up comes up by itself
  w.findChild<QPushButton*>("?UPDATEMASS")->click();
  EXPECT_FALSE(validated);
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The scale file empty.csv gave nothing to import.|1 line was "
                                "ignored:|line 2: no animal code and no mass, ignored!");
  // Closes the window, which stayed open for another file.
  w.finish(RequestCancelled);
}

// In Afrikaans the import tells what the file gave, and asks for the file, in Afrikaans.
TEST_F(ScaleImportTest, TheImportWindowSpeaksAfrikaans) {
  const std::string path = writeFile("leeg.csv", "\n---,\nAB1,x\n");
  FLW90& program = session.buffer<FLW90>();
  program.clear();
  program.FileExt = "csv";
  program.ImportType = 1;
  program.IDFieldNo = 1;
  program.MassFieldNo = 2;
  speak(2);
  ScaleImportWindow w(session);
  std::string title, filter;
  w.chooseFile = [&](const std::string& t, const std::string& f) {
    title = t;
    filter = f;
    return path;
  };
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  QApplication::processEvents(); // the file look-up comes up by itself
  w.findChild<QPushButton*>("?UPDATEMASS")->click();
  EXPECT_EQ(title, "Kies asseblief die massalêer ...");
  EXPECT_EQ(filter, "csv-lêers (*.csv)");
  EXPECT_EQ(shownTexts(),
            std::vector<std::string>{
                "Die skaallêer leeg.csv het niks gegee om in te voer nie.|2 reëls is "
                "oorgeslaan:|reël 2: geen dierkode en geen massa nie, oorgeslaan!|reël 3: AB1 "
                "massa inkonsekwent, oorgeslaan!"});
  port.shown.clear();
  ScaleImport run(session);
  // The refusal for a file that cannot be opened names the full path, while the "gave nothing"
  // message above names only the file.
  EXPECT_EQ(run.readFile((dir / "geen.csv").string(), commaSpec(0, 1, 2), kWeighed).posting.message,
            "Die skaallêer " + (dir / "geen.csv").string() + " kon nie oopgemaak word nie.");
  speak(1);
  w.finish(RequestCancelled);
}

// The row's form refuses a row without an animal code, a date or a mass of more than 0 kg, naming
// the field, with the focus there; given them, the row posts.
TEST_F(ScaleImportTest, TheRowFormRefusesABlankCodeDateOrMassAndTheRowGivenThemPosts) {
  addAnimal("AB00124", "300");
  ScaleImport run(session);
  // A mass of 0 still gives a row, but the first Update leaves it for the form to correct.
  ASSERT_EQ(run.readFile(writeFile("s.csv", "AB124,0\n"), commaSpec(0, 1, 2), kWeighed).rows, 1);
  const std::string before = booksOf("AB00124");
  // Points the validation list at this import's rows; cleared again once the list has closed.
  setRunningImportMark(session, kScaleImportMarkSlot, run.mark());
  std::vector<std::string> refusals;
  bool formShown = false;
  runModal(makeValidateMassesWindow(session), NoRequest, [&](BrowseWindow& view) {
    view.findChild<QPushButton*>("?Update")->click();
    EXPECT_EQ(view.model()->rowCount(), 1);
    whenShown("EditImportedMasses", [&](UpdateForm& f) {
      formShown = true;
      const std::string date = formatDate("@d17", kWeighed);
      struct Case {
        const char* field;
        const char* typed;
        std::string told;
        int language = 1;
      } cases[] = {
          {"?W01:AnimalCode", "", "Animal Code: it cannot be blank."},
          {"?W01:AnimalCode", "", "Animal Code: dit mag nie leeg wees nie.", 2},
          {"?W01:TrDate", "",
           notADateMessage("", Picture::parse("@d17"), false, "Weigh date")},
          {"?W01:SoldMass", "0", "A mass must be more than 0 kg."},
          {"?W01:SoldMass", "", "A mass must be more than 0 kg."},
          {"?W01:SoldMass", "0", "'n Massa moet meer as 0 kg wees.", 2},
          // The field holds no sign: told as well, not only refused.
          {"?W01:SoldMass", "-5",
           "Mass: \"-5\" does not fit the field.|Type a number from 0 to 99,999."},
          // No weighing carries a mass of 100,000 kg.
          {"?W01:SoldMass", "100000",
           "Mass: \"100000\" does not fit the field.|Type a number from 0 to 99,999."},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        // Each case starts from a valid form, so only the field under test is wrong.
        typeInto(f, "?W01:AnimalCode", "AB00124");
        typeInto(f, "?W01:TrDate", date);
        typeInto(f, "?W01:SoldMass", "310");
        // Lets any refusal still queued from the last case show before the messages are cleared.
        test::letTimersDueWithin(0); // the last refusal has been handled
        port.shown.clear();
        typeInto(f, c.field, c.typed);
        if (!*c.typed) // emptied as the user empties it
          QTest::keyClick(f.findChild<QLineEdit*>(c.field), Qt::Key_Delete);
        // Focus is moved away first, so the check below proves the refusal put it back in the
        // named field.
        f.findChild<QPushButton*>("?Cancel")->setFocus();
        // The language changes only around the OK click, so the refusal comes in that language
        // while the form itself stays English.
        speak(c.language);
        f.okButton()->click();
        speak(1);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(shownTexts(), std::vector<std::string>{c.told});
        if (!port.shown.empty())
          refusals.push_back(port.shown[0].caption);
        EXPECT_EQ(f.focusWidget(), f.findChild<QLineEdit*>(c.field));
      }
      typeInto(f, "?W01:AnimalCode", "AB00124");
      typeInto(f, "?W01:TrDate", date);
      picture(f, "edit_imported_masses_refused.png");
      typeInto(f, "?W01:SoldMass", "310");
      f.okButton()->click();
      EXPECT_FALSE(f.isVisible());
    });
    view.changeRecord();
    port.shown.clear();
    // The corrected row now has mass 310, so this Update posts it and the list empties.
    view.findChild<QPushButton*>("?Update")->click();
    test::letTimersDueWithin(0);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Weighings posted for 1 animal."});
    EXPECT_EQ(view.model()->rowCount(), 0);
    view.closeWindow();
  });
  setRunningImportMark(session, kScaleImportMarkSlot, "");
  EXPECT_TRUE(formShown);
  // One caption per case, in order; the second and sixth cases, the Afrikaans ones, carry the
  // other caption.
  EXPECT_EQ(refusals, (std::vector<std::string>{"Pastrel", "Velmoraan", "Pastrel", "Pastrel",
                                                "Pastrel", "Velmoraan", "Pastrel", "Pastrel"}));
  // The books changed only through the form's corrected row, since the mass-0 row was never
  // posted.
  EXPECT_NE(booksOf("AB00124"), before);
  ASSERT_EQ(weighings("AB00124").size(), 1u);
  EXPECT_EQ(weighings("AB00124")[0].Weight, num("310"));
  EXPECT_EQ(animal("AB00124").LastMass, num("310"));
  EXPECT_EQ(animal("AB00124").LastMassDate, kWeighed);
  EXPECT_EQ(run.rowCount(), 0);
}

// A row's form opens from the validation list only for a user who may run it: denied, the user is
// told so.
TEST_F(ScaleImportTest, TheRowFormOpensOnlyForAUserWhoMayRunIt) {
  addAnimal("AB00124", "300");
  ScaleImport run(session);
  ASSERT_EQ(run.readFile(writeFile("s.csv", "AB124,0\n"), commaSpec(0, 1, 2), kWeighed).rows, 1);
  // The row has mass 0, so it stays in the list after Update and there is a row to select.
  setRunningImportMark(session, kScaleImportMarkSlot, run.mark());
  std::vector<std::string> denied = {"not asked"}, allowed;
  runModal(makeValidateMassesWindow(session), NoRequest, [&](BrowseWindow& view) {
    view.findChild<QPushButton*>("?Update")->click();
    view.selectRow(0);
    // With the edit form denied, `changeRecord` is expected to open no window at all.
    deny("EditImportedMasses");
    denied = windowsOpenedBy([&] { view.changeRecord(); });
    // After this deny, the test expects the edit form to open.
    deny("ViewImportedMasses");
    allowed = windowsOpenedBy([&] { view.changeRecord(); });
    view.closeWindow();
  });
  setRunningImportMark(session, kScaleImportMarkSlot, "");
  EXPECT_EQ(denied, std::vector<std::string>{});
  EXPECT_EQ(allowed, std::vector<std::string>{"EditImportedMasses"});
  EXPECT_EQ(refusals, 1);
}

// A mass of thousands shows whole in the list, grouped, not as a column too narrow for it.
TEST_F(ScaleImportTest, TheListShowsAMassOfThousandsWhole) {
  ScaleImport run(session);
  ASSERT_EQ(run.readFile(writeFile("t.csv", "QQ1,1500\nQQ2,99999\n"), commaSpec(0, 1, 2), kWeighed)
                .rows,
            2);
  setRunningImportMark(session, kScaleImportMarkSlot, run.mark());
  runModal(makeValidateMassesWindow(session), NoRequest, [&](BrowseWindow& view) {
    ASSERT_EQ(view.model()->rowCount(), 2);
    // Column 2 holds the mass; `trimmed` strips the column's padding. 99,999 is the largest mass
    // the row form accepts, so it must show whole.
    EXPECT_EQ(trimmed(view.model()->text(0, 2)), "1,500");
    EXPECT_EQ(trimmed(view.model()->text(1, 2)), "99,999");
    view.closeWindow();
  });
  setRunningImportMark(session, kScaleImportMarkSlot, "");
}

TEST_F(ScaleImportTest, TheRowFormRefusesToInsert) {
  // An insert request makes the form tell the user and set the response to cancelled instead of
  // opening.
  session.GLOBALREQUEST = InsertRecord;
  EDITIMPORTEDMASSES(session);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "This form cannot be used to insert a record");
}

} // namespace
