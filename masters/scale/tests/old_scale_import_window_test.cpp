/*
 * Drives the old scale import's windows through Qt. OldScaleImportWindow asks for a file through
 * its chooseFile hook, lists the file, and imports it at the weigh date typed. It then hands the
 * session to its validate hook, where the imported-masses browse shows this import's rows, posts
 * them with Update, and tells which remain in the user's language. The browse helper sets up that
 * state directly: it imports the lines and records the run's mark in the session's
 * kOldScaleImportMarkSlot before opening the browse.
 */
#include "masters/scale/old_scale_import_window.h"

#include "masters/scale/tests/old_scale_import_fixture.h"
#include "platform/base/user_language.h"
#include "platform/windows/testing/event_waits.h"

#include <QListWidget>

namespace ptl::test {
namespace {

using namespace old_scale;

class OldScaleImportWindowTest : public OldScaleImportTest {
protected:
  // The cases change the user language, so it is reset before the fixture's own teardown.
  void TearDown() override {
    tellUserLanguage(0);
    OldScaleImportTest::TearDown();
  }
  // Imports the lines as this session's import and opens the validation browse on them.
  std::unique_ptr<BrowseWindow> browse(const std::vector<std::string>& lines,
                                       std::unique_ptr<OldScaleImport>& run) {
    scaleFile(lines);
    run = std::make_unique<OldScaleImport>(session);
    // Every line given to browse must give a row.
    EXPECT_EQ(run->importLines(kLayout, kBought + 10).rows, static_cast<int>(lines.size()));
    setRunningImportMark(session, kOldScaleImportMarkSlot, run->mark());
    auto w = makeImportedMassesWindow(session);
    openModeless(*w);
    return w;
  }
  // Column 0 holds the row's client code, as the expected lists of codes show.
  std::vector<std::string> codesShown(BrowseWindow& w) {
    std::vector<std::string> out;
    for (int r = 0; r < w.model()->rowCount(); ++r)
      out.push_back(w.model()->text(r, 0));
    return out;
  }
  static void press(QWidget& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(name);
    // A missing button fails the test rather than clicking nothing.
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

TEST_F(OldScaleImportWindowTest, ImportShowsTheFileValidatesItsRowsAndCleansUpOnlyThem) {
  addForeignRow("A1");
  scaleFile({"A1     0250", "ZZ9    0300"});
  const std::string path = (dir / "scale.txt").string();
  // The scale program in the session's buffer gives code columns 1 to 6, mass columns 8 to 11, and
  // the TXT extension that the file filter uses.
  auto& program = session.buffer<FLW90>();
  program.IdStart = 1;
  program.IDLength = 6;
  program.MassStart = 8;
  program.MassLength = 4;
  program.FileExt = "TXT";

  OldScaleImportWindow w(session);
  std::string askedTitle, askedFilter;
  // The file look-up is replaced, so the test can record its title and filter and answer with the
  // scale file.
  w.chooseFile = [&](const std::string& title, const std::string& filter) {
    askedTitle = title;
    askedFilter = filter;
    return path;
  };
  std::vector<std::string> validated;
  // The validation hook opens the browse on the session, records the codes it shows, presses
  // Update, and then adds the count of rows left. "1" here means ZZ9's row, which is no animal.
  w.validate = [&](Session& s) {
    auto b = makeImportedMassesWindow(s);
    openModeless(*b);
    EXPECT_EQ(b->windowTitle().toStdString(), "Validate Imported Masses");
    validated = codesShown(*b);
    picture(*b, "old-scale-validate.png");
    press(*b, "?Update");
    // The list follows the posted rows once they are told.
    test::letTimersDueWithin(0);
    validated.push_back(std::to_string(b->model()->rowCount()));
    b->closeWindow();
  };
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  // The window opens the file look-up by itself once events are processed, before any button is
  // pressed.
  QApplication::processEvents(); // the file look-up comes up by itself
  EXPECT_EQ(askedTitle, "Select the Mass File please ...");
  EXPECT_EQ(askedFilter, "TXT Files (*.TXT)");
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:FILENAME")->text().toStdString(), path);
  EXPECT_EQ(w.findChild<QListWidget*>("?List")->count(), 2);
  EXPECT_EQ(w.windowTitle().toStdString(), "Import Scale Weighing Data");
  // The weigh date is typed in the @d17 picture as kBought + 10, which becomes the date of A1's
  // weighing.
  typeInto(w, "?LOC:WEIGHDATE", formatDate("@d17", kBought + 10));
  picture(w, "old-scale-import.png");

  // OK imports the file, runs the validation hook, and closes the window.
  press(w, "?OK");
  // Only this import's rows were shown, and ZZ9 stayed after Update with the warning.
  EXPECT_EQ(validated, (std::vector<std::string>{"A1", "ZZ9", "1"}));
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Warning!");
  EXPECT_EQ(port.shown.back().text, "The animals remaining could not be updated");
  ASSERT_EQ(weighings("A1").size(), 1u);
  EXPECT_EQ(weighings("A1")[0].WeighDate, kBought + 10);
  // Closing the browse removed what was left of the import, and nothing else.
  std::vector<FLW01> rows = workRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Description, std::string_view("Feed report"));
  EXPECT_FALSE(w.isVisible());
}

TEST_F(OldScaleImportWindowTest, AFileThatGivesNothingLeavesTheWindowOpenForAnother) {
  scaleFile({"Weigh list", "", "A1     abc"});
  const std::string path = (dir / "scale.txt").string();
  session.buffer<FLW90>() = FLW90{};
  session.buffer<FLW90>().IdStart = 1;
  session.buffer<FLW90>().IDLength = 6;
  session.buffer<FLW90>().MassStart = 8;
  session.buffer<FLW90>().MassLength = 4;
  OldScaleImportWindow w(session);
  w.chooseFile = [&](const std::string&, const std::string&) { return path; };
  bool validated = false;
  w.validate = [&](Session&) { validated = true; };
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  QApplication::processEvents(); // the file look-up comes up by itself
  press(w, "?OK");
  // The validation is never called, the window stays open for another file, and the refusal is
  // shown once.
  EXPECT_FALSE(validated);
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text,
            "The scale file scale.txt gave nothing to import.|2 lines were ignored:"
            "|line 1: Weigh mass \"ist\" is not a positive number, ignored!"
            "|line 3: A1 mass \"abc\" is not a positive number, ignored!");
  EXPECT_EQ(workRows().size(), 0u);
  // Closes the window the test left open.
  w.finish(RequestCancelled);
}

TEST_F(OldScaleImportWindowTest, TheLookUpOffersEveryFileWithoutAnExtension) {
  FLW90 program{};
  // An empty file extension offers every file.
  EXPECT_EQ(OldScaleImportWindow::fileFilter(program), "Txt Files (*.*)");
}

TEST_F(OldScaleImportWindowTest, UpdateWarnsInTheUsersLanguageOnlyWhenRowsRemain) {
  struct Case {
    SHORT language;
    std::vector<std::string> lines;
    bool firstGivenNoMass; // as the user may in the row's form
    const char* caption;   // "" for no warning
    const char* text;
    std::vector<std::string> left;
  } cases[] = {
      {1, {"A1     0250", "B22    0260"}, false, "", "", {}},
      {1,
       {"A1     0250", "NOPE   0260"},
       false,
       "Warning!",
       "The animals remaining could not be updated",
       {"NOPE"}},
      {2,
       {"NOPE   0260"},
       false,
       "Waarskuwing!",
       "Die diere wat oor is kon nie gekry word nie",
       {"NOPE"}},
      {1,
       {"A1     0250", "NOPE   0260"},
       true,
       "Warning!",
       "The animals remaining could not be updated|1 of them have no mass: a mass must be more "
       "than 0 kg.",
       {"A1", "NOPE"}},
      {2,
       {"A1     0250"},
       true,
       "Waarskuwing!",
       "Die diere wat oor is kon nie gekry word nie|1 daarvan het geen massa nie: 'n massa moet "
       "meer as 0 kg wees.",
       {"A1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tellUserLanguage(c.language);
    port.shown.clear();
    std::unique_ptr<OldScaleImport> run;
    auto w = browse(c.lines, run);
    // The first A1 row by ClientsCode is the import's, since this case adds no foreign row. It is
    // given SoldMass 0 before Update.
    if (c.firstGivenNoMass) {
      auto& rows = session.access<FLW01>();
      rows.record.clear();
      rows.record.ClientsCode = "A1";
      rows.setAt(FLW01::ClientsCodeKey);
      ASSERT_EQ(rows.tryNext(), Level::Benign);
      ASSERT_TRUE(run->owns(rows.record));
      rows.record.SoldMass = 0;
      ASSERT_EQ(rows.update(), Level::Benign);
    }
    press(*w, "?Update");
    test::letTimersDueWithin(0);
    // An empty caption means no warning is expected and the browse must be empty after Update.
    if (*c.caption == '\0') {
      EXPECT_TRUE(port.shown.empty());
      EXPECT_EQ(w->model()->rowCount(), 0);
    } else {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, c.caption);
      EXPECT_EQ(port.shown[0].text, c.text);
      EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
      EXPECT_EQ(codesShown(*w), c.left);
    }
    w->closeWindow();
    // Whatever the case left unposted is discarded, so the next case counts only its own rows.
    run->discard();
  }
}

TEST_F(OldScaleImportWindowTest, InsertIsRefusedAndARowIsMendedThroughItsForm) {
  std::unique_ptr<OldScaleImport> run;
  auto w = browse({"B2     0260"}, run);
  // The browse refuses insert with a message and writes no row.
  w->insertRecord();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Invalid Request");
  EXPECT_EQ(port.shown[0].text, "This form cannot be used to insert a record");
  EXPECT_EQ(run->rowCount(), 1);

  // When the form named OldEditImportedMasses appears, B22 is typed over the code B2, which is no
  // animal.
  whenShown("OldEditImportedMasses", [&](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Edit Imported Masses");
    typeInto(f, "?W01:ClientsCode", "B22");
    picture(f, "old-scale-edit.png");
    f.completeForm();
  });
  w->selectRow(0);
  w->changeRecord();
  EXPECT_EQ(codesShown(*w), std::vector<std::string>{"B22"});
  // The form's save keeps the import's mark on the row it changes.
  EXPECT_EQ(run->rowCount(), 1) << "the mended row is still the import's";
  press(*w, "?Update");
  test::letTimersDueWithin(0);
  // The mended row now names a known animal, so Update posts it and the browse empties.
  EXPECT_EQ(w->model()->rowCount(), 0);
  ASSERT_EQ(weighings("B22").size(), 1u);
  EXPECT_EQ(weighings("B22")[0].Mass, 260);
  w->closeWindow();
}

} // namespace
} // namespace ptl::test
