/*
 * Tests the old scale import from one line of a scale file to the animals' weighings.
 * readScaleLine and scaleLayoutOf turn a line and the scale program's columns into a code and a
 * mass, and unroundedDailyGain gives a daily gain. The fixture cases run importLines, rowCount,
 * post and discard against the shared work file FLW01, starting from animals A1 and B22 bought on
 * kBought. Most cases first add another window's row, so that each check also shows the import
 * leaving that row alone. In each fixture case importLines runs before any post or discard.
 */
#include "masters/scale/old_scale_import.h"

#include "masters/scale/tests/old_scale_import_fixture.h"
#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"

#include <algorithm>

namespace ptl::test {
namespace {

using namespace old_scale;

TEST(ScaleLine, TakesCodeAndMassFromTheirColumns) {
  // Columns count from 1. With this layout, "01  AB12   0345 x" gives columns 3 to 10, "  AB12  ",
  // trimmed to AB12, and columns 12 to 16, "0345 ", read as 345. The second case shows a code is
  // still cut to 6 characters although the layout allows 8.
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
  // massText is the trimmed mass field even when no mass comes of it; the warnings quote it as it
  // stands.
  for (const Case& c : cases) {
    ScaleReading r = readScaleLine(c.line, c.layout);
    EXPECT_EQ(r.code, c.code) << c.line;
    EXPECT_EQ(r.mass, c.mass) << c.line;
    EXPECT_EQ(r.massText, c.massText) << c.line;
  }
}

// Each of FLW90's four column fields goes one to one into the layout.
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

// The arguments are the mass, its date, the earlier mass and its date: (250 - 200) / (1010 - 1000)
// = 5 and (190 - 200) / (1020 - 1000) = -0.5. On the same date the gain is 0 rather than a
// division by zero days.
TEST(ScaleGain, DividesByTheDaysAndGuardsASameDayWeighing) {
  EXPECT_FLOAT_EQ(unroundedDailyGain(Number(250), 1010, *Number::parse("200.00"), 1000), 5.0f);
  EXPECT_FLOAT_EQ(unroundedDailyGain(Number(190), 1020, Number(200), 1000), -0.5f);
  EXPECT_FLOAT_EQ(unroundedDailyGain(Number(250), 1000, Number(200), 1000), 0.0f);
}

TEST_F(OldScaleImportTest, ImportAddsOneMarkedRowPerLineAndLeavesOtherRowsAlone) {
  addForeignRow("A1");
  scaleFile({"ID    MASS", "    A1 0250", "B22    0301"});
  OldScaleImport run(session);
  // With kLayout, the heading "ID    MASS" gives code ID from columns 1 to 6 and "ASS" from
  // columns 8 to 11, which is no number. So two of the three lines give rows, each dated kBought +
  // 10.
  const ScaleReadResult read = run.importLines(kLayout, kBought + 10);
  EXPECT_TRUE(read.posting.isPosted());
  EXPECT_EQ(read.rows, 2);
  EXPECT_EQ(run.rowCount(), 2);
  // The heading line has no mass: it gives no row, and is told.
  EXPECT_EQ(read.warning, "The scale file scale.txt was imported, but 1 line was "
                          "ignored:|line 1: ID mass \"ASS\" is not a positive number, "
                          "ignored!");
  // importLines shows nothing itself; it hands the warning back in the result for the window to
  // tell.
  EXPECT_TRUE(port.shown.empty()) << "the window tells what the file gave";
  std::vector<FLW01> rows = workRows();
  ASSERT_EQ(rows.size(), 3u);
  int foreign = 0;
  for (const FLW01& r : rows) {
    // A row without this run's mark can only be the foreign one here; every marked row carries the
    // weigh date given to importLines.
    if (!run.owns(r)) {
      ++foreign;
      EXPECT_EQ(r.Description, std::string_view("Feed report"));
      continue;
    }
    EXPECT_EQ(r.TrDate, kBought + 10);
  }
  EXPECT_EQ(foreign, 1);
  // workRows reads in ClientsCode order, so an A1 row comes first.
  EXPECT_EQ(rows[0].ClientsCode, std::string_view("A1"));

  // A second import keeps apart from the first.
  OldScaleImport other(session);
  // Each OldScaleImport draws its own mark, so a second import on the same session counts none of
  // the first's rows.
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
  const ScaleReadResult read = run.importLines(kLayout, kBought + 10);
  ASSERT_EQ(read.rows, 1);
  EXPECT_EQ(read.warning, "The scale file scale.txt was imported, but 3 lines were ignored:"
                          "|line 1: A1 mass \"abc\" is not a positive number, ignored!"
                          "|line 2: A1 mass \"-250\" is not a positive number, ignored!"
                          "|line 3: B22 mass \"0\" is not a positive number, ignored!");

  // A row given 0 kg in the validation stays unposted, and the animal keeps its mass.
  auto& a = session.access<FLA01>();
  // A1's last mass is set to 230 at kBought + 5, so the checks after post can show it unchanged.
  a.record.clear();
  a.record.AnimalCode = "A1";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.LastMass = *Number::parse("230");
  a.record.LastMassDate = kBought + 5;
  ASSERT_EQ(a.update(), Level::Benign);
  scaleFile({"A1     0250"});
  OldScaleImport edited(session);
  ASSERT_EQ(edited.importLines(kLayout, kBought + 10).rows, 1);
  auto& w = session.access<FLW01>();
  w.set(FLW01::ClientsCodeKey);
  // The edited import's A1 row gets SoldMass 0, as a user could give it in the validation browse.
  while (w.tryNext() == Level::Benign)
    if (edited.owns(w.record)) {
      w.record.SoldMass = 0;
      ASSERT_EQ(w.update(), Level::Benign);
    }
  // A massless row is neither posted nor deleted: it counts as remaining and as massless, and no
  // weighing is written.
  PostResult r = edited.post();
  EXPECT_EQ(r.posted, 0);
  EXPECT_EQ(r.remaining, 1);
  EXPECT_EQ(r.massless, 1);
  EXPECT_TRUE(weighings("A1").empty());
  EXPECT_EQ(Number(animal("A1").LastMass), Number(230));
  EXPECT_EQ(animal("A1").LastMassDate, kBought + 5);
  // The first run's B22 row was left in the work file through the second import, and posting it
  // now sets B22's last mass to 260.
  EXPECT_EQ(run.post().posted, 1);
  EXPECT_EQ(Number(animal("B22").LastMass), Number(260));
}

// A file of garbage writes nothing and is refused with one message, however many lines it has.
TEST_F(OldScaleImportTest, AFileOfGarbageIsRefusedWithOneMessage) {
  addForeignRow("A1");
  std::vector<std::string> lines;
  // 2000 lines, none of which gives a code with a positive mass in kLayout's columns.
  for (int n = 0; n < 2000; ++n)
    lines.push_back(std::string("\x01#") + std::to_string(n % 97) + "?!~~ \xff" + "@^&*");
  scaleFile(lines);
  OldScaleImport run(session);
  // When no line gives a row, the listing goes into the refusal's message and the warning stays
  // empty.
  const ScaleReadResult read = run.importLines(kLayout, kBought);
  EXPECT_EQ(read.rows, 0);
  EXPECT_EQ(run.rowCount(), 0);
  EXPECT_EQ(read.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(read.warning, "");
  const std::string& told = read.posting.message;
  // The message opens with the "gave nothing to import" sentence and the count of 2000, then lists
  // lines one by one.
  EXPECT_EQ(told.rfind("The scale file scale.txt gave nothing to import.|2000 lines were ignored:"
                       "|line 1: ?#0?!~ mass \"?@^\" is not a positive number, ignored!|line 2: ",
                       0),
            0u)
      << told;
  EXPECT_NE(told.find("|line 10: "), std::string::npos) << told;
  // Ten lines are listed and the rest counted: 2000 - 10 = 1990.
  EXPECT_EQ(told.substr(told.rfind('|')), "|and 1990 more");
  // Twelve separators: one before the count, one before each of the ten listed lines, and one
  // before "and 1990 more".
  EXPECT_EQ(std::count(told.begin(), told.end(), '|'), 12) << "the first ten lines, then a count";
  ASSERT_EQ(workRows().size(), 1u) << "only the other window's row";
}

// A long read tells how far it has come; cancelled, it writes nothing and says so once, in the
// user's language, as the weighing's scale import does.
TEST_F(OldScaleImportTest, AReadTheUserCancelsWritesNothing) {
  addForeignRow("A1");
  std::vector<std::string> lines;
  for (int i = 1; i <= 2000; ++i) {
    std::string code = "B" + std::to_string(i);
    // Each code is padded to 7 characters, so the mass 0301 sits in columns 8 to 11, as kLayout
    // reads it.
    lines.push_back(code + std::string(7 - code.size(), ' ') + "0301");
  }
  scaleFile(lines);
  const struct {
    int stopAt;
    SHORT language;
    const char* told;
  } cases[] = {
      {30, 1, "Reading the scale file was cancelled. Nothing was written."},
      {60, 2, "Die lees van die skaallêer is gekanselleer. Niks is geskryf nie."},
      {-1, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopAt);
    tellUserLanguage(c.language);
    OldScaleImport run(session);
    std::vector<int> told;
    // The callback gets the percent read so far, and returning false cancels the read. stopAt -1
    // never cancels. Otherwise the read stops at the first percent of stopAt or more, and the last
    // percent told equals stopAt.
    const ScaleReadResult read = run.importLines(kLayout, kBought + 10, [&](int percent) {
      told.push_back(percent);
      return c.stopAt < 0 || percent < c.stopAt;
    });
    // The percents told never go back.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    if (c.stopAt < 0) {
      EXPECT_TRUE(read.posting.isPosted());
      EXPECT_EQ(read.rows, 2000);
      EXPECT_GT(told.size(), 50u);
      // Discarding the complete read leaves the next case with only the foreign row.
      EXPECT_TRUE(run.discard());
    } else {
      EXPECT_EQ(read.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(read.posting.message, c.told);
      EXPECT_EQ(told.back(), c.stopAt);
      EXPECT_EQ(run.rowCount(), 0);
    }
    EXPECT_EQ(workRows().size(), 1u) << "only the other window's row";
  }
  // Later tests expect the first language.
  tellUserLanguage(1);
}

TEST_F(OldScaleImportTest, AMissingFileGivesNoRows) {
  session.access<FLW02>().setDiskNameSource([this] { return (dir / "no such file.txt").string(); });
  OldScaleImport run(session);
  ScaleReadResult missing = run.importLines(kLayout, kBought);
  // A file that cannot be opened ends as Failed, not Refused, and writes no row.
  EXPECT_EQ(missing.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(missing.rows, 0);
  EXPECT_TRUE(workRows().empty());
  // Reading the file does not create it.
  EXPECT_FALSE(std::filesystem::exists(dir / "no such file.txt"));
}

TEST_F(OldScaleImportTest, UpdatePostsKnownAnimalsAndKeepsTheRest) {
  addForeignRow("A1");
  scaleFile({"A1     0250", "ZZ9    0300", "B22    99999"});
  OldScaleImport run(session);
  // A mass length of 5 reads 99999 whole. ZZ9 is no animal and 99999 is more than a weighing
  // holds, so both rows stay.
  ASSERT_EQ(run.importLines(ScaleLayout{1, 6, 8, 5}, kBought + 10).rows, 3);
  PostResult r = run.post();
  EXPECT_TRUE(r.posting) << r.posting.message;
  EXPECT_EQ(r.posted, 1);
  EXPECT_EQ(r.remaining, 2); // an unknown code, and a mass no weighing holds
  EXPECT_EQ(run.rowCount(), 2);

  std::vector<FLA02> w = weighings("A1");
  ASSERT_EQ(w.size(), 1u); // the other window's row for A1 was not posted
  EXPECT_EQ(w[0].Mass, 250);
  EXPECT_EQ(w[0].WeighDate, kBought + 10);
  // (250 - 200) / 10 days = 5 kg a day, both as the average gain from purchase and as the gain
  // over the period.
  EXPECT_FLOAT_EQ(w[0].ADG, 5.0f);
  EXPECT_FLOAT_EQ(w[0].PDG, 5.0f);
  FLA01 a1 = animal("A1");
  EXPECT_EQ(Number(a1.LastMass), Number(250));
  EXPECT_EQ(a1.LastMassDate, kBought + 10);
  // Posting sets the last mass and its date but not LastADG.
  EXPECT_EQ(Number(a1.LastADG), *Number::parse("1.25")); // the last gains stay
  EXPECT_TRUE(weighings("B22").empty());

  int foreign = 0;
  for (const FLW01& row : workRows())
    foreign += run.owns(row) ? 0 : 1;
  EXPECT_EQ(foreign, 1);
}

// A write that fails takes back what it belongs to, and no more: a file's rows all or none, an
// update's row with its weighing while the other rows post.
TEST_F(OldScaleImportTest, AFailedWriteUndoesItsFileOrItsRowOnly) {
  addForeignRow("A1");
  scaleFile({"A1     0250", "B22    0260"});
  OldScaleImport refused(session);
  auto& rows = session.access<FLW01>();
  ASSERT_EQ(rows.useFile(), Level::Benign);
  {
    // The import fails as a whole when one of its inserts fails, so no row of the file is left,
    // not even one written before the failing insert.
    FailWrites second(rows.table(), Write::Insert, 1);
    ScaleReadResult failed = refused.importLines(kLayout, kBought + 10);
    EXPECT_EQ(failed.posting.outcome, PostingResult::Outcome::Failed);
    EXPECT_EQ(failed.rows, 0);
  }
  EXPECT_EQ(workRows().size(), 1u) << "only the other window's row";

  OldScaleImport run(session);
  ASSERT_EQ(run.importLines(kLayout, kBought + 10).rows, 2);
  auto& animals = session.access<FLA01>();
  ASSERT_EQ(animals.useFile(), Level::Benign);
  // Only the update of B22's animal record fails. A1 still posts, and B22's row stays with no
  // weighing and no last-mass date.
  FailWrites failB22(
      animals.table(),
      {.write = Write::Update, .field = "AnimalCode", .value = "B22", .text = "disk is full"});
  PostResult r = run.post();
  EXPECT_TRUE(r.posting) << r.posting.message;
  EXPECT_EQ(r.posted, 1);
  EXPECT_EQ(r.remaining, 1);
  EXPECT_EQ(weighings("A1").size(), 1u);
  EXPECT_TRUE(weighings("B22").empty()) << "no weighing without its animal's last mass";
  EXPECT_EQ(animal("B22").LastMassDate, 0);
  EXPECT_EQ(run.rowCount(), 1);
}

TEST_F(OldScaleImportTest, ALaterWeighingRecomputesTheGainsOfAll) {
  struct Step {
    LONG date;
    const char* line;
  } steps[] = {{kBought + 20, "B22    0280"}, {kBought + 10, "B22    0230"}};
  // The later weighing (+20) is posted first and the earlier one (+10) second.
  for (const Step& s : steps) {
    scaleFile({s.line});
    OldScaleImport run(session);
    ASSERT_EQ(run.importLines(kLayout, s.date).rows, 1);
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
  // The last mass is the latest by date, 280 at +20, although it was posted first.
  EXPECT_EQ(b.LastMassDate, kBought + 20);
}

TEST_F(OldScaleImportTest, WeighingsWithoutDaysBetweenThemHaveNoGain) {
  // One on the purchase date, then a second on the same date.
  scaleFile({"A1     0210", "A1     0215"});
  OldScaleImport run(session);
  ASSERT_EQ(run.importLines(kLayout, kBought).rows, 2);
  PostResult r = run.post();
  // Both weighings have kBought as their date, the purchase date, so there are zero days between
  // any two of them and both gains are 0.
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

} // namespace
} // namespace ptl::test
