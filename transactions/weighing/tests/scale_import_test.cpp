#include "transactions/weighing/scale_import.h"

#include "masters/scale/scale_file_reading.h"
#include "masters/scale/scale_file_window.h"
#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/windows/progress_window.h"
#include "platform/windows/qt_user_port.h"
#include "transactions/posting/camp_question_window.h"
#include "transactions/weighing/tests/scale_import_fixture.h"

#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>

using namespace ptl;
using namespace ptl::test::scale_import;

namespace {

TEST(ScaleAnimalCode, IsTheLeadingLettersAndTheDigitsPaddedToFive) {
  struct Case {
    const char* identifier;
    const char* code;
  } cases[] = {
      {"AB123", "AB00123"},
      {"7", "00007"},
      {"XYZW12", "XYZ00012"},
      {"1234567", ""},
      {"ABC", "ABC"},
      {"12345", "12345"},
      {"AB123\"", "AB00123"},
      {"A1B2", "A00012"},
      {"", ""},
      {"ABCDE12345", "ABC12345"},
      {"AB 12", "AB00012"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scaleAnimalCode(c.identifier), c.code) << c.identifier;
}

TEST(ScaleFileLine, GivesTheIdentifierAndTheMassOfBothKindsOfFile) {
  struct Case {
    const char* line;
    ScaleFileSpec spec;
    const char* identifier;
    std::optional<ULONG> mass;
  } cases[] = {
      {"AB123,456", commaSpec(6, 1, 2), "AB123", 456},
      {"\"AB123\",\"456\"", commaSpec(0, 1, 2), "AB123\"", 456},
      {"x,AB123,,456.5", commaSpec(0, 2, 4), "AB123", 457}, // a fraction rounds
      {"AB123,456", commaSpec(0, 1, 1), "AB123", 0},        // one field: the identifier only
      {"AB123", commaSpec(0, 1, 3), "AB123   ", 0}, // the line's padding; no such field: no mass
      {"LONGIDENTIFIER9,12", commaSpec(0, 1, 2), "LONGIDEN", 12},
      {"AB123,-5", commaSpec(0, 1, 2), "AB123", std::nullopt},
      {"AB123,12kg", commaSpec(0, 1, 2), "AB123", std::nullopt},
      {"  AB123   456", fixedSpec(1, 8, 11, 4), "AB123 ", 456},
      {"XY7       0380", fixedSpec(1, 10, 11, 4), "XY7     ", 380},
      {"AB1", fixedSpec(1, 3, 300, 4), "AB1", 0}, // columns beyond the line's 255
  };
  for (const Case& c : cases) {
    ScaleLine got = readScaleFileLine(c.line, c.spec);
    EXPECT_EQ(got.identifier, c.identifier) << c.line;
    EXPECT_EQ(got.mass, c.mass) << c.line;
  }
  // A mass the program reads but the line leaves blank is told apart from a mass of 0.
  EXPECT_TRUE(readScaleFileLine("AB123,", commaSpec(0, 1, 2)).massBlank);
  EXPECT_TRUE(readScaleFileLine("AB1", fixedSpec(1, 3, 5, 4)).massBlank);
  EXPECT_FALSE(readScaleFileLine("AB123,0", commaSpec(0, 1, 2)).massBlank);
  EXPECT_FALSE(readScaleFileLine("AB123,456", commaSpec(0, 1, 1)).massBlank) << "reads no mass";
}
// Both kinds of file become rows of this import; what cannot be read is skipped and told once.
TEST_F(ScaleImportTest, AFileOfEitherKindBecomesThisImportsRows) {
  struct Case {
    const char* name;
    const char* text;
    ScaleFileSpec spec;
    std::vector<std::string> rows;
    std::vector<std::string> told;
  } cases[] = {
      {"comma.csv",
       "Scale export\nsession 4\n\nid,mass\n----\nAB123,456\n\"AB124\",300\r\nAB125,x7\n",
       commaSpec(6, 1, 2),
       {"AB00123=456", "AB00124=300"},
       {"The scale file comma.csv was imported, but 1 line was ignored:|line 8: AB125 mass "
        "inconsistent, ignored!"}},
      {"fixed.txt",
       "  AB123 0456\nCD,12   0300\n      7 1200\n1234567 0010\n",
       fixedSpec(1, 7, 9, 4),
       {"=10", "00007=1200", "AB00123=456"},
       {"The scale file fixed.txt was imported, but 1 line was ignored:|line 2: CD,12   id "
        "inconsistent, ignored!"}},
      // Blank lines give nothing; a line with neither an animal code nor a mass gives no row, nor
      // does an animal the scale gave no mass for (no weighing of 0 kg).
      {"sparse.csv",
       "AB123,456\n\n   \n-- ,  \n,0\nAB124,\n,300\nAB125,0\n",
       commaSpec(0, 1, 2),
       {"=300", "AB00123=456", "AB00125=0"},
       {"The scale file sparse.csv was imported, but 3 lines were ignored:|line 4: no animal code "
        "and no mass, ignored!|line 5: no animal code and no mass, ignored!|line 6: AB124 no "
        "mass, ignored!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.shown.clear();
    const std::string path = writeFile(c.name, c.text);
    ScaleImport run(session);
    ScaleReadResult r = run.readFile(path, c.spec, kWeighed);
    EXPECT_TRUE(r.posting.isPosted());
    EXPECT_EQ(r.rows, static_cast<int>(c.rows.size()));
    EXPECT_EQ(workRows(run), c.rows);
    EXPECT_TRUE(port.shown.empty()) << "the window tells what the file gave";
    EXPECT_TRUE(run.discard());

    // The window tells it once and goes on to the rows' validation.
    const WindowImport imported = importThroughWindow(path, c.spec);
    EXPECT_EQ(shownTexts(), c.told);
    EXPECT_TRUE(imported.validated);
    EXPECT_EQ(imported.rows, c.rows);
    EXPECT_FALSE(imported.stayedOpen);
  }
}

// A file of garbage writes nothing and is refused with one message, however many lines it has.
TEST_F(ScaleImportTest, AFileOfGarbageIsRefusedWithOneMessage) {
  addForeignRow("R1");
  std::mt19937 random(15);
  const std::string junk = "!#$%&*+-/:;<=>?@[]^_`{}~\x01\x02\x7f\x80\xfe\xff\t ,.\"";
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    for (int n = 0; n < 40; ++n)
      text += junk[random() % junk.size()];
    text += line % 7 == 0 ? "\r\n" : "\n";
  }
  const std::string path = writeFile("garbage.bin", text);
  for (ScaleFileSpec spec : {commaSpec(0, 1, 2), fixedSpec(1, 8, 10, 5)}) {
    port.shown.clear();
    ScaleImport run(session);
    ScaleReadResult r = run.readFile(path, spec, kWeighed);
    EXPECT_EQ(r.rows, 0);
    EXPECT_GT(r.skipped, 2900);
    EXPECT_EQ(run.rowCount(), 0);
    EXPECT_EQ(workRows(run), std::vector<std::string>{"R1=0 (other)"});
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_TRUE(port.shown.empty());

    // The window tells it and stays for another file.
    const WindowImport imported = importThroughWindow(path, spec);
    EXPECT_FALSE(imported.validated);
    EXPECT_TRUE(imported.stayedOpen);
    EXPECT_EQ(workRows(run), std::vector<std::string>{"R1=0 (other)"});
    ASSERT_EQ(port.shown.size(), 1u);
    const std::string& told = port.shown[0].text;
    EXPECT_EQ(told.rfind("The scale file garbage.bin gave nothing to import.|", 0), 0u) << told;
    EXPECT_NE(told.find(std::to_string(r.skipped) + " lines were ignored:|line 1: "),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("|and " + std::to_string(r.skipped - 10) + " more"), std::string::npos)
        << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '|'), 12) << "the first ten lines, then a count";
    EXPECT_EQ(port.shown[0].caption, "Pastrel");
    QMessageBox box(QMessageBox::Warning, "Pastrel", messageText(told));
    picture(box, "scale_file_refused.png");
  }
}

TEST_F(ScaleImportTest, AFileThatCannotBeReadIsToldAndGivesNoRows) {
  addForeignRow("R1");
  ScaleImport run(session);
  ScaleReadResult r = run.readFile((dir / "missing.csv").string(), commaSpec(0, 1, 2), kWeighed);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(r.rows, 0);
  EXPECT_EQ(run.rowCount(), 0);
  EXPECT_TRUE(port.shown.empty());
  const WindowImport imported =
      importThroughWindow((dir / "missing.csv").string(), commaSpec(0, 1, 2));
  EXPECT_FALSE(imported.validated);
  EXPECT_TRUE(imported.stayedOpen);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("could not be opened"), std::string::npos);
  EXPECT_EQ(workRows(run), std::vector<std::string>{"R1=0 (other)"});
}

// "&Update" posts the rows of known animals and leaves the rest, and only this import's rows.
TEST_F(ScaleImportTest, UpdatePostsKnownAnimalsAndLeavesTheRestForCorrection) {
  addAnimal("AB00123", "200");
  addAnimal("AB00124", "300");
  addForeignRow("AB00123"); // a report's row of the same animal: never posted, never deleted
  ScaleImport run(session);
  ScaleImport other(session); // another import running at the same time
  ASSERT_EQ(run.readFile(writeFile("s.csv", "AB123,240\nAB124,310\nAB123,250\nZZ9,100\n"),
                         commaSpec(0, 1, 2), kWeighed)
                .rows,
            4);
  ASSERT_EQ(other.readFile(writeFile("o.csv", "AB124,999\n"), commaSpec(0, 1, 2), kWeighed).rows,
            1);

  port.shown.clear();
  ScaleUpdateResult r = run.update();
  EXPECT_TRUE(r.posting.isPosted());
  EXPECT_EQ(r.posted, 3);
  EXPECT_EQ(r.remaining, 1);
  EXPECT_TRUE(port.shown.empty());
  showPostingResult(session.userPort(), r.passedOver, r.posting);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"Weighings posted for 2 animals.|No animal with "
                                                   "this code - 1 animal: ZZ00009."});

  // Two rows of one animal and date are two weighings, walked as the weighings list walks them.
  std::vector<FLT10> a = weighings("AB00123");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].ADG, num("2.00"));
  EXPECT_EQ(a[1].ADG, num("2.50"));
  FLA01 first = animal("AB00123");
  EXPECT_EQ(first.LastMassDate, kWeighed);
  EXPECT_EQ(first.LastADG, num("2.50"));
  ASSERT_EQ(weighings("AB00124").size(), 1u);
  EXPECT_EQ(animal("AB00124").LastMass, num("310"));

  EXPECT_EQ(workRows(run),
            (std::vector<std::string>{"AB00123=0 (other)", "AB00124=999 (other)", "ZZ00009=100"}));
  // The row corrected and posted again goes; the other import's row stays for it.
  auto& w = session.access<FLW01>();
  Cursor c(w.table(), FLW01::AnimCodeTrDateKey);
  FLW01 row;
  while (c.next(&row))
    if (run.owns(row)) {
      row.AnimalCode = "AB00124";
      ASSERT_TRUE(w.table().update(c.position(), &row));
    }
  EXPECT_EQ(run.update().posted, 1);
  EXPECT_EQ(run.rowCount(), 0);
  EXPECT_EQ(other.rowCount(), 1);
  EXPECT_TRUE(other.discard());
  EXPECT_EQ(workRows(run), std::vector<std::string>{"AB00123=0 (other)"});
}

// An update dated in a closed-off year posts nothing and says why, naming the rows: the rows stay
// for the user to date again.
TEST_F(ScaleImportTest, AnUpdateInAClosedOffYearNamesTheRowsAndTheReason) {
  addAnimal("AB00123", "200");
  addAnimal("AB00124", "300");
  auto& h = session.access<FLH01>();
  h.record.clear();
  h.record.YearEndNumber = 1;
  h.record.StartDate = dateFromYmd(2025, 1, 1);
  h.record.EndDate = dateFromYmd(2025, 12, 31);
  h.record.ClosedOff = 1;
  ASSERT_EQ(h.insert(), Level::Benign);
  const std::string before = booksOf("AB00123");
  ScaleImport run(session);
  ASSERT_EQ(
      run.readFile(writeFile("s.csv", "AB123,240\nAB124,310\n"), commaSpec(0, 1, 2), kWeighed)
          .rows,
      2);
  port.shown.clear();
  ScaleUpdateResult r = run.update();
  EXPECT_EQ(r.posted, 0);
  EXPECT_EQ(r.remaining, 2);
  showPostingResult(session.userPort(), r.passedOver, r.posting);
  EXPECT_EQ(shownTexts(),
            std::vector<std::string>{
                "Weighings posted for 0 animals.|Date: the year 2025 is closed off (01/01/2025 - "
                "31/12/2025) - 2 animals: AB00123, AB00124."});
  EXPECT_EQ(booksOf("AB00123"), before);
  EXPECT_EQ(run.rowCount(), 2);
}

// Each row is posted as a weighing typed in the weighings list is: a date before the purchase and
// an animal out of the herd are passed over and their rows stay, the line carries the animal's
// camp (or, for a date before its last camp change, the camp the user chooses, asked once), and
// one message tells what was posted and what was passed over.
TEST_F(ScaleImportTest, UpdatePostsEachRowByTheWeighingsOwnRules) {
  addAnimal("AB00001", "200", "K1");
  addAnimal("AB00002", "200", "K1", kOutOfHerd);
  addAnimal("AB00003", "200", "NEW", kInHerd, kBought + 15);
  addCampChange("AB00003", kBought + 15, "OLD");
  addAnimal("AB00004", "200", "NEW", kInHerd, kBought + 15);
  addCampChange("AB00004", kBought + 15, "OLD");
  auto ask = [this](const CampQuestion& q) { return askCampForAll(&port, q); };

  // A file read for a date a month before the purchase posts nothing and asks nothing.
  ScaleImport early(session);
  ASSERT_EQ(
      early.readFile(writeFile("early.csv", "AB1,240\nAB2,250\n"), commaSpec(0, 1, 2), kBought - 30)
          .rows,
      2);
  port.shown.clear();
  ScaleUpdateResult r = early.update(ask);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(r.posted, 0);
  EXPECT_EQ(r.remaining, 2);
  EXPECT_TRUE(r.posting.nothingPosted);
  showPostingResult(session.userPort(), r.passedOver, r.posting);
  EXPECT_EQ(shownTexts(),
            std::vector<std::string>{"Weighings posted for 0 animals.|Transaction before animal "
                                     "purchase date - 1 animal: AB00001.|No longer in the herd - "
                                     "1 animal: AB00002."});
  EXPECT_TRUE(weighings("AB00001").empty());
  EXPECT_TRUE(weighings("AB00002").empty());
  EXPECT_EQ(workRows(early), (std::vector<std::string>{"AB00001=240", "AB00002=250"}));
  EXPECT_TRUE(early.discard());

  // Before the last camp change of two animals: one question for both, answered "&Yes".
  ScaleImport run(session);
  ASSERT_EQ(run.readFile(writeFile("s.csv", "AB1,240\nAB3,230\nAB2,250\nAB4,260\n"),
                         commaSpec(0, 1, 2), kBought + 10)
                .rows,
            4);
  port.shown.clear();
  port.answerChoice(1);
  r = run.update(ask);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "choose");
  EXPECT_NE(port.shown[0].text.find("AB00004"), std::string::npos);
  EXPECT_EQ(r.posted, 3);
  EXPECT_EQ(r.remaining, 1);
  EXPECT_EQ(r.posting.message, "Weighings posted for 3 animals.");
  EXPECT_EQ(r.passedOver.text(), "No longer in the herd - 1 animal: AB00002.");
  ASSERT_EQ(weighings("AB00001").size(), 1u);
  EXPECT_EQ(weighings("AB00001")[0].CampCode.str(), "K1");
  EXPECT_EQ(animal("AB00001").LastADG, num("4.00"));
  ASSERT_EQ(weighings("AB00003").size(), 1u);
  EXPECT_EQ(weighings("AB00003")[0].CampCode.str(), "OLD");
  EXPECT_EQ(animal("AB00003").CampCode.str(), "NEW");
  ASSERT_EQ(weighings("AB00004").size(), 1u);
  EXPECT_EQ(weighings("AB00004")[0].CampCode.str(), "OLD");
  EXPECT_EQ(workRows(run), std::vector<std::string>{"AB00002=250"});

  // In Afrikaans.
  tellUserLanguage(2);
  r = run.update(ask);
  EXPECT_EQ(r.posting.message, "Wegings gepos vir 0 diere.");
  EXPECT_EQ(r.passedOver.text(), "Nie meer in die kudde nie - 1 dier: AB00002.");
  tellUserLanguage(1);
}

// A row whose mass is not more than 0 kg stays for the user to give it a mass: a weighing of 0 kg
// would become the animal's last mass and spoil its gains.
TEST_F(ScaleImportTest, ARowWithoutAMassIsNotPostedAndTheAnimalKeepsItsMass) {
  addAnimal("AB00124", "300");
  ScaleImport earlier(session);
  ASSERT_EQ(
      earlier.readFile(writeFile("w.csv", "AB124,320\n"), commaSpec(0, 1, 2), kBought + 10).rows,
      1);
  ASSERT_EQ(earlier.update().posted, 1);
  const std::string before = booksOf("AB00124");
  const char* const english =
      "Weighings posted for 0 animals.|Mass: type a value above 0 - 1 animal: AB00124.";
  const char* const afrikaans =
      "Wegings gepos vir 0 diere.|Massa: tik 'n waarde groter as 0 - 1 dier: AB00124.";
  struct Case {
    const char* name;
    const char* text;
    ScaleFileSpec spec;
    SHORT language;
    const char* told;
  } cases[] = {
      // A blank mass gives no row at all (a line told as bad when the file is read).
      {"zero.csv", "AB124,0\n", commaSpec(0, 1, 2), 1, english},
      {"tiny.csv", "AB124,0.4\n", commaSpec(0, 1, 2), 1, english}, // rounds to 0
      {"zero.txt", "AB124  0000\n", fixedSpec(1, 6, 8, 4), 2, afrikaans},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tellUserLanguage(c.language);
    ScaleImport run(session);
    ASSERT_EQ(run.readFile(writeFile(c.name, c.text), c.spec, kWeighed).rows, 1);
    port.shown.clear();
    ScaleUpdateResult r = run.update();
    EXPECT_TRUE(r.posting.isPosted());
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(r.remaining, 1);
    EXPECT_TRUE(port.shown.empty());
    showPostingResult(session.userPort(), r.passedOver, r.posting);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{c.told});
    EXPECT_EQ(booksOf("AB00124"), before);
    // Still in the validation list, for the user to give it a mass.
    EXPECT_EQ(workRows(run), std::vector<std::string>{"AB00124=0"});
    EXPECT_TRUE(run.discard());
  }
  tellUserLanguage(1);
  QMessageBox box(QMessageBox::Warning, "Pastrel", messageText(english));
  picture(box, "scale_rows_remaining.png");
}

// A file far beyond any yard's is refused before it is read, saying its size; one within the
// limit is read. (The limit is the import's; the test gives a small one.)
TEST_F(ScaleImportTest, AFileLargerThanTheLimitIsRefusedWithItsSize) {
  std::string text;
  for (int i = 1; i <= 400; ++i)
    text += "AB" + std::to_string(i) + ",300\n";
  const std::string path = writeFile("huge.csv", text); // 3,892 bytes
  struct Case {
    std::uintmax_t largest;
    SHORT language;
    const char* refusal; // nothing: read
  } cases[] = {
      {2048, 1,
       "The scale file huge.csv is 4 kB: a scale's export file is never larger than 2 kB."
       "|It was not read."},
      {2048, 2,
       "Die skaallêer huge.csv is 4 kB: 'n skaal se uitvoerlêer is nooit groter as 2 kB "
       "nie.|Dit is nie gelees nie."},
      {std::uintmax_t{3} << 20, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    tellUserLanguage(c.language);
    ScaleImport run(session);
    int told = 0;
    ScaleReadResult r = run.readFile(
        path, commaSpec(0, 1, 2), kWeighed, [&](int) { return ++told, true; }, c.largest);
    if (c.refusal) {
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message, c.refusal);
      EXPECT_EQ(told, 0) << "refused before it is read";
      EXPECT_EQ(run.rowCount(), 0);
    } else {
      EXPECT_TRUE(r.posting.isPosted());
      EXPECT_EQ(r.rows, 400);
      EXPECT_GT(told, 2);
      EXPECT_TRUE(run.discard());
    }
  }
  tellUserLanguage(1);
  EXPECT_EQ(scaleFileTooLargeText("/x/big.csv", 52'428'800u + 314'573u, kLargestScaleFile),
            "The scale file big.csv is 50.3 MB: a scale's export file is never larger than 8 MB."
            "|It was not read.");
}

// A long read tells how far it has come; cancelled while the lines are taken apart or while the
// rows are written, it writes nothing.
TEST_F(ScaleImportTest, AReadTheUserCancelsWritesNothing) {
  std::string text;
  for (int i = 1; i <= 3000; ++i)
    text += "AB" + std::to_string(i) + "," + std::to_string(200 + i % 100) + "\n";
  const std::string path = writeFile("long.csv", text);
  // Stopped while reading the file, and while writing its rows; then read whole.
  const struct {
    int stopAt;
    SHORT language;
    const char* told;
  } cases[] = {
      {20, 1, "Reading the scale file was cancelled. Nothing was written."},
      {75, 2, "Die lees van die skaallêer is gekanselleer. Niks is geskryf nie."},
      {-1, 1, ""},
  };
  for (const auto& c : cases) {
    const int stopAt = c.stopAt;
    SCOPED_TRACE(stopAt);
    tellUserLanguage(c.language);
    ScaleImport run(session);
    std::vector<int> told;
    ScaleReadResult r = run.readFile(path, commaSpec(0, 1, 2), kWeighed, [&](int percent) {
      told.push_back(percent);
      return stopAt < 0 || percent < stopAt;
    });
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end()) << "each percent once";
    if (stopAt < 0) {
      EXPECT_TRUE(r.posting.isPosted());
      EXPECT_EQ(told.back(), 100);
      EXPECT_EQ(run.rowCount(), 3000);
      EXPECT_TRUE(run.discard());
    } else {
      // Told once, as the feeding's Cancel is: nothing was written.
      EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(r.posting.message, c.told);
      EXPECT_EQ(told.back(), stopAt);
      EXPECT_EQ(r.rows, 0);
      EXPECT_EQ(run.rowCount(), 0);
    }
  }
  tellUserLanguage(1);
}

// The rows of a large file go in one statement, other windows' rows stay, and the store gives
// the room they took back.
TEST_F(ScaleImportTest, DiscardingALargeFilesRowsGivesTheStoreItsSizeBack) {
  addForeignRow("R1");
  ScaleImport other(session);
  ASSERT_EQ(other.readFile(writeFile("o.csv", "AB1,300\n"), commaSpec(0, 1, 2), kWeighed).rows, 1);
  const std::filesystem::path store = dir / "data" / "pastrel.db";
  const bool fileStore = std::filesystem::exists(store);
  auto& w = session.access<FLW01>();
  ASSERT_EQ(w.useFile(), Level::Benign);
  ASSERT_TRUE(w.database().giveBackSpace());
  const std::uintmax_t before = fileStore ? std::filesystem::file_size(store) : 0;

  std::string text;
  for (int i = 0; i < 60000; ++i)
    text += "AB" + std::to_string(i % 99999) + "," + std::to_string(100 + i % 700) + "\n";
  ScaleImport run(session);
  ASSERT_EQ(run.readFile(writeFile("big.csv", text), commaSpec(0, 1, 2), kWeighed).rows, 60000);
  ASSERT_TRUE(w.database().giveBackSpace());
  if (fileStore) {
    EXPECT_GT(std::filesystem::file_size(store), before + (std::uintmax_t{2} << 20));
  }

  ASSERT_TRUE(run.discard());
  EXPECT_EQ(run.rowCount(), 0);
  EXPECT_EQ(other.rowCount(), 1);
  EXPECT_EQ(workRows(run), (std::vector<std::string>{"AB00001=300 (other)", "R1=0 (other)"}));
  if (fileStore) {
    EXPECT_LT(std::filesystem::file_size(store), before + (std::uintmax_t{256} << 10));
  }
}

// Through the window a large file is read in a window that shows how far it has come; its Cancel
// stops the read, nothing is written, the user is told so once and the import window stays for
// another file.
TEST_F(ScaleImportTest, TheWindowReadsALargeFileWithProgressAndCancel) {
  std::string text;
  for (int i = 1; i <= 20000; ++i)
    text += "AB" + std::to_string(i) + "," + std::to_string(200 + i % 100) + "\n";
  const std::string path = writeFile("large.csv", text);
  FLW90& program = session.buffer<FLW90>();
  program.clear();
  program.ImportType = 1;
  program.IDFieldNo = 1;
  program.MassFieldNo = 2;
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    port.shown.clear();
    ScaleImportWindow w(session);
    w.progressFrom = 1024;
    w.chooseFile = [&](const std::string&, const std::string&) { return path; };
    bool validated = false;
    int rows = 0;
    w.validate = [&](Session& s) {
      validated = true;
      rows = ScaleImport(s, runningImportMark(s, kScaleImportMarkSlot)).rowCount();
    };
    w.open(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents();
    typeInto(w, "?LOC:WEIGHDATE", formatDate("@d17", kWeighed));
    bool progressShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ProgressWindow*>(top); p && p->isVisible()) {
          progressShown = true;
          if (auto* c = p->findChild<QPushButton*>("?PROGRESS:CANCEL"); c && cancel)
            c->click();
        }
    });
    watch.start(0);
    w.findChild<QPushButton*>("?UPDATEMASS")->click();
    watch.stop();
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(validated, !cancel);
    EXPECT_EQ(rows, cancel ? 0 : 20000);
    if (cancel) {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, "Reading the scale file was cancelled. Nothing was written.");
    } else {
      EXPECT_TRUE(port.shown.empty()) << (port.shown.empty() ? "" : port.shown[0].text);
    }
    EXPECT_EQ(w.isVisible(), cancel);
    if (w.isVisible())
      w.finish(RequestCancelled);
    EXPECT_TRUE(workRows(ScaleImport(session)).empty());
  }
}

TEST_F(ScaleImportTest, AFailedWriteWhilePostingLeavesEveryFileAsItWas) {
  addAnimal("AB00123", "200");
  addAnimal("AB00124", "300");
  ScaleImport run(session);
  ASSERT_EQ(
      run.readFile(writeFile("s.csv", "AB123,240\nAB124,330\n"), commaSpec(0, 1, 2), kWeighed).rows,
      2);
  auto& a01 = session.access<FLA01>();
  ASSERT_EQ(a01.useFile(), Level::Benign);
  test::FailWrites failSecond(a01.table(), {.write = test::Write::Update,
                                            .field = "AnimalCode",
                                            .value = "AB00124",
                                            .text = "disk is full"});
  ScaleUpdateResult r = run.update();
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(r.remaining, 2);
  EXPECT_EQ(r.posted, 0);
  EXPECT_TRUE(weighings("AB00123").empty());
  EXPECT_EQ(animal("AB00123").LastMass, num("200"));
  EXPECT_EQ(run.rowCount(), 2);
}

} // namespace
