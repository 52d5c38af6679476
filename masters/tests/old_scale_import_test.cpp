/*
 * Tests reading a scale's text file into the shared work file FLW01 and posting its rows as
 * weighings (FLA02) and as last masses on the animals (FLA01). Plain tests cut the code and mass
 * out of a line by a column layout, take that layout from FLW90 and compute the daily gain.
 * Fixture tests import into a fresh data set holding two bought animals. They check that each
 * import's mark keeps its rows apart from another window's rows, and they check posting and
 * discarding. Window tests drive the import window and the validation browse through a scripted
 * user.
 */
#include "masters/old_scale_import.h"
#include "masters/old_scale_import_window.h"

#include "masters/tests/masters_test.h"

#include <QListWidget>

#include <fstream>

namespace ptl::test {
namespace {

TEST(ScaleLine, TakesCodeAndMassFromTheirColumns) {
  // The code runs from column 3 for 8 characters and the mass from column 12 for 5, counted from
  // 1. In "01  AB12   0345 x" these are "  AB12  " and "0345 ", read as AB12 and 345, and the
  // trailing x lies outside both.
  const ScaleLayout layout{3, 8, 12, 5};
  struct Case {
    const char* line;
    ScaleLayout layout;
    const char* code;
    ULONG mass;
  } cases[] = {
      {"01  AB12   0345 x", layout, "AB12", 345},
      {"01ABCDEFGH 12345", layout, "ABCDEF", 12345}, // a long code is cut to 6
      {"01  AB12   0345.9", layout, "AB12", 345},    // cut, not rounded
      {"01  AB12   kg   ", layout, "AB12", 0},       // no number
      {"01  AB12   -12  ", layout, "AB12", 0},       // no negative mass
      {"01  AB12   77999", layout, "AB12", 77999},   // larger than a weighing holds: kept
      {"01  AB12", layout, "AB12", 0},               // the line ends before the mass
      {"anything at all 123", ScaleLayout{}, "", 0}, // a blank specification
      {"", layout, "", 0},
  };
  for (const Case& c : cases) {
    ScaleReading r = readScaleLine(c.line, c.layout);
    EXPECT_EQ(r.code, c.code) << c.line;
    EXPECT_EQ(r.mass, c.mass) << c.line;
  }
}

TEST(ScaleLine, LayoutComesFromTheScaleProgram) {
  FLW90 program{};
  program.IdStart = 2;
  program.IDLength = 6;
  program.MassStart = 9;
  program.MassLength = 4;
  ScaleLayout l = scaleLayoutOf(program);
  EXPECT_EQ(l.idStart, 2);
  EXPECT_EQ(l.idLength, 6);
  EXPECT_EQ(l.massStart, 9);
  EXPECT_EQ(l.massLength, 4);
}

// Read from the results, dailyGain takes the new mass and date, then the earlier mass and date:
// (250 - 200) / (1010 - 1000) = 5, a loss of (190 - 200) / 20 = -0.5 stays negative, and two
// weighings on one day give 0.
TEST(ScaleGain, DividesByTheDaysAndGuardsASameDayWeighing) {
  EXPECT_FLOAT_EQ(dailyGain(Number(250), 1010, *Number::parse("200.00"), 1000), 5.0f);
  EXPECT_FLOAT_EQ(dailyGain(Number(190), 1020, Number(200), 1000), -0.5f);
  EXPECT_FLOAT_EQ(dailyGain(Number(250), 1000, Number(200), 1000), 0.0f);
}

// Purchase date of both animals; weigh dates are given as days after it, so each gain divides by a
// known count of days.
constexpr LONG kBought = 80000;

class OldScaleImportTest : public DataSetTest {
protected:
  OldScaleImportTest() : DataSetTest("old_scale_import") {}

  // Every test starts with A1 at 200.00 kg and B22 at 180.40 kg, both bought on kBought with a
  // last average gain of 1.25.
  void SetUp() override {
    DataSetTest::SetUp();
    addAnimal("A1", "200.00", kBought);
    addAnimal("B22", "180.40", kBought);
  }

  void addAnimal(const char* code, const char* mass, LONG bought) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseMass = *Number::parse(mass);
    a.record.PurchaseDate = bought;
    a.record.LastADG = *Number::parse("1.25");
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // A row another window wrote into the shared work file.
  void addForeignRow(const char* code) {
    auto& w = session.access<FLW01>();
    w.record.clear();
    w.record.ClientsCode = code;
    w.record.TrDate = kBought + 5;
    w.record.SoldMass = 999;
    w.record.Description = "Feed report";
    ASSERT_EQ(w.insert(), Level::Benign);
  }
  // Writes the scale file and points FLW02 at it. Code in columns 1-6, mass in 8-11.
  void scaleFile(const std::vector<std::string>& lines) {
    // Lines end in CR LF and the stream is binary, so nothing rewrites those endings; the source
    // makes FLW02 open this path.
    std::string path = (dir / "scale.txt").string();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines)
      out << l << "\r\n";
    session.access<FLW02>().setDiskNameSource([path] { return path; });
  }
  // Code in columns 1-6 and mass in 8-11: "    A1 0250" gives A1 and 250.
  static constexpr ScaleLayout kLayout{1, 6, 8, 4};

  std::vector<FLW01> workRows() {
    std::vector<FLW01> rows;
    auto& w = session.access<FLW01>();
    w.set(FLW01::ClientsCodeKey);
    while (w.tryNext() == Level::Benign)
      rows.push_back(w.record);
    return rows;
  }
  // Scans all weighings in AnimalDateKey order and keeps those of `code`; the gain test relies on
  // this order putting the earlier date first.
  std::vector<FLA02> weighings(const char* code) {
    std::vector<FLA02> out;
    auto& a = session.access<FLA02>();
    a.set(FLA02::AnimalDateKey);
    while (a.tryNext() == Level::Benign)
      if (a.record.AnimalCode == std::string_view(code))
        out.push_back(a.record);
    return out;
  }
  FLA01 animal(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
    return a.record;
  }
};

TEST_F(OldScaleImportTest, ImportAddsOneMarkedRowPerLineAndLeavesOtherRowsAlone) {
  addForeignRow("A1");
  scaleFile({"ID    MASS", "    A1 0250", "B22    0301"});
  OldScaleImport run(session);
  // Three lines give three rows, the heading line included: its code field reads ID and its mass
  // field holds no number.
  EXPECT_EQ(run.importLines(kLayout, kBought + 10), 3);
  EXPECT_EQ(run.rowCount(), 3); // the heading line gives a row too
  std::vector<FLW01> rows = workRows();
  ASSERT_EQ(rows.size(), 4u);
  int foreign = 0;
  for (const FLW01& r : rows) {
    if (!run.owns(r)) {
      ++foreign;
      EXPECT_EQ(r.Description, std::string_view("Feed report"));
      continue;
    }
    EXPECT_EQ(r.TrDate, kBought + 10);
  }
  EXPECT_EQ(foreign, 1);
  // Rows come in ClientsCodeKey order, so an A1 row, either the foreign one or the imported one,
  // leads.
  EXPECT_EQ(rows[0].ClientsCode, std::string_view("A1"));

  // A second import keeps apart from the first.
  OldScaleImport other(session);
  // Each import takes its own mark, which owns() tests rows by; a new import starts with no rows.
  EXPECT_NE(other.mark(), run.mark());
  EXPECT_EQ(other.rowCount(), 0);

  // Discarding deletes only the rows this import marked, leaving the foreign row alone.
  ASSERT_TRUE(run.discard());
  rows = workRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Description, std::string_view("Feed report"));
}

TEST_F(OldScaleImportTest, AMissingFileGivesNoRows) {
  session.access<FLW02>().setDiskNameSource([this] { return (dir / "no such file.txt").string(); });
  OldScaleImport run(session);
  EXPECT_EQ(run.importLines(kLayout, kBought), 0);
  EXPECT_TRUE(workRows().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "no such file.txt"));
}

TEST_F(OldScaleImportTest, UpdatePostsKnownAnimalsAndKeepsTheRest) {
  addForeignRow("A1");
  scaleFile({"A1     0250", "ZZ9    0300", "B22    99999"});
  OldScaleImport run(session);
  // Mass is read from columns 8-12 here, so B22's 99999 is taken whole and posting then keeps that
  // row back.
  ASSERT_EQ(run.importLines(ScaleLayout{1, 6, 8, 5}, kBought + 10), 3);
  PostResult r = run.post();
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.posted, 1);
  EXPECT_EQ(r.remaining, 2); // an unknown code, and a mass no weighing holds
  EXPECT_EQ(run.rowCount(), 2);

  std::vector<FLA02> w = weighings("A1");
  ASSERT_EQ(w.size(), 1u); // the other window's row for A1 was not posted
  EXPECT_EQ(w[0].Mass, 250);
  EXPECT_EQ(w[0].WeighDate, kBought + 10);
  // Both gains start from purchase: (250 - 200.00) / 10 days = 5.
  EXPECT_FLOAT_EQ(w[0].ADG, 5.0f);
  EXPECT_FLOAT_EQ(w[0].PDG, 5.0f);
  FLA01 a1 = animal("A1");
  EXPECT_EQ(Number(a1.LastMass), Number(250));
  EXPECT_EQ(a1.LastMassDate, kBought + 10);
  EXPECT_EQ(Number(a1.LastADG), *Number::parse("1.25")); // the last gains stay
  EXPECT_TRUE(weighings("B22").empty());

  int foreign = 0;
  for (const FLW01& row : workRows())
    foreign += run.owns(row) ? 0 : 1;
  EXPECT_EQ(foreign, 1);
}

TEST_F(OldScaleImportTest, ALaterWeighingRecomputesTheGainsOfAll) {
  struct Step {
    LONG date;
    const char* line;
  } steps[] = {{kBought + 20, "B22    0280"}, {kBought + 10, "B22    0230"}};
  for (const Step& s : steps) {
    scaleFile({s.line});
    OldScaleImport run(session);
    ASSERT_EQ(run.importLines(kLayout, s.date), 1);
    // The later date is posted first, so the second run inserts a weighing before an existing one.
    ASSERT_EQ(run.post().posted, 1);
  }
  std::vector<FLA02> w = weighings("B22");
  ASSERT_EQ(w.size(), 2u);
  // Purchase 180.40 kg: the average gain uses it whole, the period gain from it cut to 180.
  EXPECT_FLOAT_EQ(w[0].ADG, static_cast<float>((230 - 180.40) / 10));
  EXPECT_FLOAT_EQ(w[0].PDG, 5.0f);
  // The average gain uses the whole purchase mass, (280 - 180.40) / 20 = 4.98. The period gain is
  // 5 whether taken from the earlier weighing, (280 - 230) / 10, or from the cut purchase mass,
  // (280 - 180) / 20.
  EXPECT_FLOAT_EQ(w[1].ADG, static_cast<float>((280 - 180.40) / 20));
  EXPECT_FLOAT_EQ(w[1].PDG, 5.0f);
  FLA01 b = animal("B22");
  // The last mass stays the later weighing's, although the earlier date was posted last.
  EXPECT_EQ(Number(b.LastMass), Number(280));
  EXPECT_EQ(b.LastMassDate, kBought + 20);
}

TEST_F(OldScaleImportTest, WeighingsWithoutDaysBetweenThemHaveNoGain) {
  // One on the purchase date, then a second on the same date.
  scaleFile({"A1     0210", "A1     0215"});
  OldScaleImport run(session);
  ASSERT_EQ(run.importLines(kLayout, kBought), 2);
  PostResult r = run.post();
  // Both rows post even with no days between them; each gain is 0 instead of a division by zero.
  EXPECT_EQ(r.posted, 2);
  EXPECT_EQ(r.remaining, 0);
  std::vector<FLA02> w = weighings("A1");
  ASSERT_EQ(w.size(), 2u);
  for (const FLA02& one : w) {
    EXPECT_FLOAT_EQ(one.ADG, 0.0f);
    EXPECT_FLOAT_EQ(one.PDG, 0.0f);
  }
  EXPECT_EQ(animal("A1").LastMassDate, kBought);
}

// ---- the windows ----

class OldScaleImportWindowTest : public OldScaleImportTest {
protected:
  void TearDown() override {
    // The window tests set the shared language number; putting it back to 0 keeps it from reaching
    // later tests.
    globals().update([](Globals& g) { g.LANGUAGENO = 0; });
    OldScaleImportTest::TearDown();
  }
  // Imports the lines as this session's import and opens the validation browse on them.
  std::unique_ptr<BrowseWindow> browse(const std::vector<std::string>& lines,
                                       std::unique_ptr<OldScaleImport>& run) {
    scaleFile(lines);
    run = std::make_unique<OldScaleImport>(session);
    EXPECT_EQ(run->importLines(kLayout, kBought + 10), static_cast<int>(lines.size()));
    // Points the session at this import's mark, so the browse lists only its rows.
    setCurrentScaleImportMark(session, run->mark());
    auto w = makeImportedMassesWindow(session);
    openModeless(*w);
    return w;
  }
  std::vector<std::string> codesShown(BrowseWindow& w) {
    std::vector<std::string> out;
    for (int r = 0; r < w.model()->rowCount(); ++r)
      out.push_back(w.model()->text(r, 0));
    return out;
  }
  static void press(QWidget& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

TEST_F(OldScaleImportWindowTest, ImportShowsTheFileValidatesItsRowsAndCleansUpOnlyThem) {
  addForeignRow("A1");
  scaleFile({"A1     0250", "ZZ9    0300"});
  const std::string path = (dir / "scale.txt").string();
  auto& program = session.buffer<FLW90>();
  // The scale program in the session's buffer gives the window its layout and the TXT extension
  // for the file filter.
  program.IdStart = 1;
  program.IDLength = 6;
  program.MassStart = 8;
  program.MassLength = 4;
  program.FileExt = "TXT";

  OldScaleImportWindow w(session);
  std::string askedTitle, askedFilter;
  // Both the file dialog and the validation step are replaced, so the test answers the first and
  // works the browse in the second.
  w.chooseFile = [&](const std::string& title, const std::string& filter) {
    askedTitle = title;
    askedFilter = filter;
    return path;
  };
  std::vector<std::string> validated;
  w.validate = [&](Session& s) {
    auto b = makeImportedMassesWindow(s);
    openModeless(*b);
    EXPECT_EQ(b->windowTitle().toStdString(), "Validate Imported Masses");
    validated = codesShown(*b);
    picture(*b, "old-scale-validate.png");
    press(*b, "?Update");
    validated.push_back(std::to_string(b->model()->rowCount()));
    b->closeWindow();
  };
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  QApplication::processEvents(); // the file look-up comes up by itself
  EXPECT_EQ(askedTitle, "Select the Mass File please ...");
  EXPECT_EQ(askedFilter, "TXT Files (*.TXT)");
  EXPECT_EQ(w.findChild<QLineEdit*>("?LOC:FILENAME")->text().toStdString(), path);
  EXPECT_EQ(w.findChild<QListWidget*>("?List")->count(), 2);
  EXPECT_EQ(w.windowTitle().toStdString(), "Import Ruddweigh Scale Weighing Data");
  typeInto(w, "?LOC:WEIGHDATE", formatDate("@d17", kBought + 10));
  picture(w, "old-scale-import.png");

  // OK imports with the typed date and then runs validate, whose codes and remaining row count
  // land in `validated`.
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

TEST_F(OldScaleImportWindowTest, TheLookUpOffersEveryFileWithoutAnExtension) {
  FLW90 program{};
  EXPECT_EQ(OldScaleImportWindow::fileFilter(program), "Txt Files (*.*)");
}

TEST_F(OldScaleImportWindowTest, UpdateWarnsInTheUsersLanguageOnlyWhenRowsRemain) {
  struct Case {
    SHORT language;
    std::vector<std::string> lines;
    const char* caption; // "" for no warning
    const char* text;
  } cases[] = {
      {1, {"A1     0250", "B22    0260"}, "", ""},
      {1, {"A1     0250", "NOPE   0260"}, "Warning!", "The animals remaining could not be updated"},
      {2, {"NOPE   0260"}, "Waarskuwing!", "Die diere wat oor is kon nie gekry word nie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    globals().update([&](Globals& g) { g.LANGUAGENO = c.language; });
    port.shown.clear();
    std::unique_ptr<OldScaleImport> run;
    auto w = browse(c.lines, run);
    press(*w, "?Update");
    // An empty caption marks a case where every row posts: no message is shown, and the browse
    // empties.
    if (*c.caption == '\0') {
      EXPECT_TRUE(port.shown.empty());
      EXPECT_EQ(w->model()->rowCount(), 0);
    } else {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, c.caption);
      EXPECT_EQ(port.shown[0].text, c.text);
      EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
      EXPECT_EQ(codesShown(*w), std::vector<std::string>{"NOPE"});
    }
    w->closeWindow();
    // Deletes what this case's import left in the work file before the next case imports again.
    run->discard();
  }
}

TEST_F(OldScaleImportWindowTest, InsertIsRefusedAndARowIsMendedThroughItsForm) {
  std::unique_ptr<OldScaleImport> run;
  auto w = browse({"B2     0260"}, run);
  // Inserting is refused with a message and adds no row.
  w->insertRecord();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Invalid Request");
  EXPECT_EQ(port.shown[0].text, "This form cannot be used to insert a record");
  EXPECT_EQ(run->rowCount(), 1);

  // Set up before changeRecord opens the form: it types a known code over the unknown B2 and
  // completes the form.
  whenShown("OldEditImportedMasses", [&](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Edit Imported Masses");
    typeInto(f, "?W01:ClientsCode", "B22");
    picture(f, "old-scale-edit.png");
    f.completeForm();
  });
  w->selectRow(0);
  w->changeRecord();
  EXPECT_EQ(codesShown(*w), std::vector<std::string>{"B22"});
  EXPECT_EQ(run->rowCount(), 1) << "the mended row is still the import's";
  press(*w, "?Update");
  // Once mended to B22 the row posts, so Update leaves the browse empty and B22 gets its 260 kg
  // weighing.
  EXPECT_EQ(w->model()->rowCount(), 0);
  ASSERT_EQ(weighings("B22").size(), 1u);
  EXPECT_EQ(weighings("B22")[0].Mass, 260);
  w->closeWindow();
}

} // namespace
} // namespace ptl::test
