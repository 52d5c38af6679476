#include "masters/scale/old_scale_import.h"
#include "masters/scale/old_scale_import_window.h"

#include "masters/tests/masters_test.h"
#include "transactions/posting/tests/books_check.h"

#include <QListWidget>

#include <algorithm>
#include <fstream>

namespace ptl::test {
namespace {

TEST(ScaleLine, TakesCodeAndMassFromTheirColumns) {
  const ScaleLayout layout{3, 8, 12, 5};
  struct Case {
    const char* line;
    ScaleLayout layout;
    const char* code;
    std::optional<ULONG> mass; // none: no positive number, no row
    const char* massText;
  } cases[] = {
      {"01  AB12   0345 x", layout, "AB12", 345, "0345"},
      {"01ABCDEFGH 12345", layout, "ABCDEF", 12345, "12345"}, // a long code is cut to 6
      {"01  AB12   0345.9", layout, "AB12", 345, "0345."},    // cut, not rounded
      {"01  AB12   +250 ", layout, "AB12", 250, "+250"},
      {"01  AB12   kg   ", layout, "AB12", std::nullopt, "kg"}, // no number
      {"01  AB12   abc  ", layout, "AB12", std::nullopt, "abc"},
      {"01  AB12   -250 ", layout, "AB12", std::nullopt, "-250"}, // no negative mass
      {"01  AB12   0000 ", layout, "AB12", std::nullopt, "0000"}, // no mass of 0
      {"01  AB12   0.6  ", layout, "AB12", std::nullopt, "0.6"},  // cut to 0
      {"01  AB12   77999", layout, "AB12", 77999, "77999"}, // larger than a weighing holds: kept
      {"01  AB12", layout, "AB12", std::nullopt, ""},       // the line ends before the mass
      {"anything at all 123", ScaleLayout{}, "", std::nullopt, ""}, // a blank specification
      {"", layout, "", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ScaleReading r = readScaleLine(c.line, c.layout);
    EXPECT_EQ(r.code, c.code) << c.line;
    EXPECT_EQ(r.mass, c.mass) << c.line;
    EXPECT_EQ(r.massText, c.massText) << c.line;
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

TEST(ScaleGain, DividesByTheDaysAndGuardsASameDayWeighing) {
  EXPECT_FLOAT_EQ(dailyGain(Number(250), 1010, *Number::parse("200.00"), 1000), 5.0f);
  EXPECT_FLOAT_EQ(dailyGain(Number(190), 1020, Number(200), 1000), -0.5f);
  EXPECT_FLOAT_EQ(dailyGain(Number(250), 1000, Number(200), 1000), 0.0f);
}

constexpr LONG kBought = 80000;

class OldScaleImportTest : public DataSetTest {
protected:
  OldScaleImportTest() : DataSetTest("old_scale_import") {}

  void TearDown() override {
    ptl::test::expectBooksAgreeUnder(dir.path());
    DataSetTest::TearDown();
  }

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
    std::string path = (dir / "scale.txt").string();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines)
      out << l << "\r\n";
    session.access<FLW02>().setDiskNameSource([path] { return path; });
  }
  static constexpr ScaleLayout kLayout{1, 6, 8, 4};

  std::vector<FLW01> workRows() {
    std::vector<FLW01> rows;
    auto& w = session.access<FLW01>();
    w.set(FLW01::ClientsCodeKey);
    while (w.tryNext() == Level::Benign)
      rows.push_back(w.record);
    return rows;
  }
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
  EXPECT_EQ(run.importLines(kLayout, kBought + 10), 2);
  EXPECT_EQ(run.rowCount(), 2);
  // The heading line has no mass: it gives no row, and is told.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The scale file scale.txt was imported, but 1 line was "
                                "ignored:|line 1: ID mass \"ASS\" is not a positive number, "
                                "ignored!");
  std::vector<FLW01> rows = workRows();
  ASSERT_EQ(rows.size(), 3u);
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
  EXPECT_EQ(rows[0].ClientsCode, std::string_view("A1"));

  // A second import keeps apart from the first.
  OldScaleImport other(session);
  EXPECT_NE(other.mark(), run.mark());
  EXPECT_EQ(other.rowCount(), 0);

  ASSERT_TRUE(run.discard());
  rows = workRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Description, std::string_view("Feed report"));
}

// No weighing is made of a mass that is no positive number: not "abc", not "-250", not 0 kg.
TEST_F(OldScaleImportTest, AMassThatIsNoPositiveNumberIsNeverPosted) {
  scaleFile({"A1     abc", "A1     -250", "B22    0", "B22    0260", ""});
  OldScaleImport run(session);
  ASSERT_EQ(run.importLines(kLayout, kBought + 10), 1);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The scale file scale.txt was imported, but 3 lines were ignored:"
                                "|line 1: A1 mass \"abc\" is not a positive number, ignored!"
                                "|line 2: A1 mass \"-250\" is not a positive number, ignored!"
                                "|line 3: B22 mass \"0\" is not a positive number, ignored!");

  // A row given 0 kg in the validation stays unposted, and the animal keeps its mass.
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.LastMass = *Number::parse("230");
  a.record.LastMassDate = kBought + 5;
  ASSERT_EQ(a.update(), Level::Benign);
  scaleFile({"A1     0250"});
  OldScaleImport edited(session);
  ASSERT_EQ(edited.importLines(kLayout, kBought + 10), 1);
  auto& w = session.access<FLW01>();
  w.set(FLW01::ClientsCodeKey);
  while (w.tryNext() == Level::Benign)
    if (edited.owns(w.record)) {
      w.record.SoldMass = 0;
      ASSERT_EQ(w.update(), Level::Benign);
    }
  PostResult r = edited.post();
  EXPECT_EQ(r.posted, 0);
  EXPECT_EQ(r.remaining, 1);
  EXPECT_EQ(r.massless, 1);
  EXPECT_TRUE(weighings("A1").empty());
  EXPECT_EQ(Number(animal("A1").LastMass), Number(230));
  EXPECT_EQ(animal("A1").LastMassDate, kBought + 5);
  EXPECT_EQ(run.post().posted, 1);
  EXPECT_EQ(Number(animal("B22").LastMass), Number(260));
}

// A file of garbage writes nothing and is refused with one message, however many lines it has.
TEST_F(OldScaleImportTest, AFileOfGarbageIsRefusedWithOneMessage) {
  addForeignRow("A1");
  std::vector<std::string> lines;
  for (int n = 0; n < 2000; ++n)
    lines.push_back(std::string("\x01#") + std::to_string(n % 97) + "?!~~ \xff" + "@^&*");
  scaleFile(lines);
  OldScaleImport run(session);
  EXPECT_EQ(run.importLines(kLayout, kBought), 0);
  EXPECT_EQ(run.rowCount(), 0);
  ASSERT_EQ(port.shown.size(), 1u);
  const std::string& told = port.shown[0].text;
  EXPECT_EQ(told.rfind("The scale file scale.txt gave nothing to import.|2000 lines were ignored:"
                       "|line 1: ?#0?!~ mass \"?@^\" is not a positive number, ignored!|line 2: ",
                       0),
            0u)
      << told;
  EXPECT_NE(told.find("|line 10: "), std::string::npos) << told;
  EXPECT_EQ(told.substr(told.rfind('|')), "|and 1990 more");
  EXPECT_EQ(std::count(told.begin(), told.end(), '|'), 12) << "the first ten lines, then a count";
  ASSERT_EQ(workRows().size(), 1u) << "only the other window's row";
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
    ASSERT_EQ(run.post().posted, 1);
  }
  std::vector<FLA02> w = weighings("B22");
  ASSERT_EQ(w.size(), 2u);
  // Purchase 180.40 kg: the average gain uses it whole, the period gain from it cut to 180.
  EXPECT_FLOAT_EQ(w[0].ADG, static_cast<float>((230 - 180.40) / 10));
  EXPECT_FLOAT_EQ(w[0].PDG, 5.0f);
  EXPECT_FLOAT_EQ(w[1].ADG, static_cast<float>((280 - 180.40) / 20));
  EXPECT_FLOAT_EQ(w[1].PDG, 5.0f);
  FLA01 b = animal("B22");
  EXPECT_EQ(Number(b.LastMass), Number(280));
  EXPECT_EQ(b.LastMassDate, kBought + 20);
}

TEST_F(OldScaleImportTest, WeighingsWithoutDaysBetweenThemHaveNoGain) {
  // One on the purchase date, then a second on the same date.
  scaleFile({"A1     0210", "A1     0215"});
  OldScaleImport run(session);
  ASSERT_EQ(run.importLines(kLayout, kBought), 2);
  PostResult r = run.post();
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
    globals().update([](Globals& g) { g.LANGUAGENO = 0; });
    OldScaleImportTest::TearDown();
  }
  // Imports the lines as this session's import and opens the validation browse on them.
  std::unique_ptr<BrowseWindow> browse(const std::vector<std::string>& lines,
                                       std::unique_ptr<OldScaleImport>& run) {
    scaleFile(lines);
    run = std::make_unique<OldScaleImport>(session);
    EXPECT_EQ(run->importLines(kLayout, kBought + 10), static_cast<int>(lines.size()));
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
  program.IdStart = 1;
  program.IDLength = 6;
  program.MassStart = 8;
  program.MassLength = 4;
  program.FileExt = "TXT";

  OldScaleImportWindow w(session);
  std::string askedTitle, askedFilter;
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
  EXPECT_FALSE(validated);
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text,
            "The scale file scale.txt gave nothing to import.|2 lines were ignored:"
            "|line 1: Weigh mass \"ist\" is not a positive number, ignored!"
            "|line 3: A1 mass \"abc\" is not a positive number, ignored!");
  EXPECT_EQ(workRows().size(), 0u);
  w.finish(RequestCancelled);
}

TEST_F(OldScaleImportWindowTest, TheLookUpOffersEveryFileWithoutAnExtension) {
  FLW90 program{};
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
    globals().update([&](Globals& g) { g.LANGUAGENO = c.language; });
    port.shown.clear();
    std::unique_ptr<OldScaleImport> run;
    auto w = browse(c.lines, run);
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
    run->discard();
  }
}

TEST_F(OldScaleImportWindowTest, InsertIsRefusedAndARowIsMendedThroughItsForm) {
  std::unique_ptr<OldScaleImport> run;
  auto w = browse({"B2     0260"}, run);
  w->insertRecord();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Invalid Request");
  EXPECT_EQ(port.shown[0].text, "This form cannot be used to insert a record");
  EXPECT_EQ(run->rowCount(), 1);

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
  EXPECT_EQ(w->model()->rowCount(), 0);
  ASSERT_EQ(weighings("B22").size(), 1u);
  EXPECT_EQ(weighings("B22")[0].Mass, 260);
  w->closeWindow();
}

} // namespace
} // namespace ptl::test
