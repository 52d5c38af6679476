/*
 * Tests for the store of scale programs held as FLW90 records. They cover seeding the two built-in
 * rows, which rows are protected or may run, clearing fields when the import type changes, running
 * an external program in the data-set folder with failures told in the user's language, and
 * handing the chosen record to the IMPORTRUDDSCALE procedure. Each test's session keeps its data
 * in a temporary folder. Errors go to a scripted port, so shown messages can be read back from
 * port.shown.
 */
#include "app/scale_programs.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

class ScaleProgramsTest : public ::testing::Test {
protected:
  // The error handler gets the port before the session is pointed at it, so any message raised
  // through the session lands in port.shown.
  void SetUp() override {
    resetForTests();
    loadLibrary();
    errors.setUserPort(&port);
    session.errors = &errors;
    session.dataDir = dir.str();
  }
  void TearDown() override { resetForTests(); }

  // Returns every row in ProgNumberKey order. It opens and closes the file itself, so it does not
  // depend on whether the session already has the file open.
  std::vector<FLW90> stored() {
    std::vector<FLW90> rows;
    auto& file = session.access<FLW90>();
    EXPECT_EQ(file.open(), Level::Benign);
    FLW90 row;
    Cursor c(file.table(), FLW90::ProgNumberKey);
    while (c.next(&row))
      rows.push_back(row);
    file.close();
    return rows;
  }
  // Inserts a fixed-column row (ImportType 0) with positions 1, 8, 10 and 5. It returns the record
  // as it stands after insert, so the caller sees the number assigned, which is 3 after the two
  // seeded rows.
  FLW90 addProgram(const char* description, const std::string& path) {
    auto& file = session.access<FLW90>();
    EXPECT_EQ(file.primeRecord(), Level::Benign);
    file.record.ProgDescription = description;
    file.record.ProgName = path;
    file.record.ImportType = 0;
    file.record.IdStart = 1;
    file.record.IDLength = 8;
    file.record.MassStart = 10;
    file.record.MassLength = 5;
    EXPECT_EQ(file.insert(), Level::Benign);
    return file.record;
  }
  // Writes a shell script and gives the owner read, write and execute permission, so it can be
  // started directly. The name may contain a space, as "good scale" does.
  std::string script(const char* name, const std::string& body) {
    fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }

  test::TempDir dir{"ptl-scales"};
  ScriptedUserPort port;
  ErrorHandler errors;
  Session session{&port};
};

} // namespace

// A backup made before the scale programs were first listed keeps its count of the lines in a
// record of no program (one made by an earlier version numbered it 1): the built-in programs are
// seeded all the same, the first taking the record over with its count.
TEST_F(ScaleProgramsTest, ARecordHoldingOnlyABackupsCountBecomesTheFirstSeededProgram) {
  // Each number gets its own session and folder, so seeding starts from exactly one record that
  // holds only a number and LastTransaction.
  for (USHORT number : {USHORT(0), USHORT(1)}) {
    SCOPED_TRACE(number);
    Session own{&port};
    own.dataDir = (dir / ("counted" + std::to_string(number))).string();
    fs::create_directories(own.dataDir);
    auto& file = own.access<FLW90>();
    ASSERT_EQ(file.primeRecord(), Level::Benign);
    file.record.ProgNumber = number;
    file.record.LastTransaction = 1234;
    ASSERT_EQ(file.insert(), Level::Benign);
    EXPECT_TRUE(holdsNoScaleProgram(file.record));
    file.close();

    // Seeding reports 2 rows. The existing record becomes number 1 and keeps its count of 1234,
    // and a second seeding adds nothing.
    EXPECT_EQ(seedScalePrograms(own), 2);
    std::vector<FLW90> rows;
    ASSERT_EQ(file.open(), Level::Benign);
    Cursor c(file.table(), -1);
    FLW90 r;
    while (c.next(&r))
      rows.push_back(r);
    file.close();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ProgNumber, 1);
    EXPECT_EQ(rows[0].ProgDescription.str(), "AXXON / TRU-TEST");
    EXPECT_EQ(rows[0].LastTransaction, 1234) << "the count stays in the first record";
    EXPECT_EQ(rows[1].ProgNumber, 2);
    EXPECT_EQ(seedScalePrograms(own), 0);
  }
  EXPECT_TRUE(port.shown.empty());
}

// The two rows are seeded as comma-separated imports: ImportType 1, field numbers 1 and 2, no
// program name and cleared positions. They differ only in description, extension and first line.
TEST_F(ScaleProgramsTest, AnEmptyFileGetsTheTwoCommonScalesOnceAndAFileInUseGetsNone) {
  EXPECT_EQ(seedScalePrograms(session), 2);
  std::vector<FLW90> rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  struct Expected {
    int number;
    const char* description;
    const char* extension;
    int lineStart;
  } expected[] = {{1, "AXXON / TRU-TEST", "csv", 6},
                  {2, "LMI - Libra measuring equipment", "dat", 2}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].ProgNumber, expected[i].number);
    EXPECT_EQ(rows[i].ProgDescription.str(), expected[i].description);
    EXPECT_EQ(rows[i].FileExt.str(), expected[i].extension);
    EXPECT_EQ(rows[i].LineStart, expected[i].lineStart);
    EXPECT_EQ(rows[i].ImportType, 1);
    EXPECT_EQ(rows[i].IDFieldNo, 1);
    EXPECT_EQ(rows[i].MassFieldNo, 2);
    EXPECT_TRUE(rows[i].ProgName.blank());
    EXPECT_EQ(rows[i].IdStart + rows[i].IDLength + rows[i].MassStart + rows[i].MassLength, 0);
    EXPECT_TRUE(isProtectedScaleProgram(rows[i]));
    EXPECT_FALSE(mayRunScaleProgram(rows[i])) << "a comma-separated import has nothing to run";
  }
  EXPECT_EQ(seedScalePrograms(session), 0);
  EXPECT_EQ(stored().size(), 2u);

  // A file whose seeded rows were deleted keeps the user's own rows alone.
  Session other{&port};
  other.dataDir = (dir / "other").string();
  fs::create_directories(other.dataDir);
  auto& file = other.access<FLW90>();
  ASSERT_EQ(file.primeRecord(), Level::Benign);
  file.record.ProgDescription = "Own scale";
  ASSERT_EQ(file.insert(), Level::Benign);
  EXPECT_EQ(seedScalePrograms(other), 0);
  EXPECT_EQ(file.records(), 1);
  EXPECT_TRUE(port.shown.empty());
}

// Numbers 0, 1 and 2 are protected whatever their type, while 3 and 400 are not. Only ImportType 0
// may run; types 1 and 2 may not.
TEST_F(ScaleProgramsTest, OnlyTheSeededNumbersAreProtectedAndOnlyFixedColumnProgramsRun) {
  struct Case {
    int number;
    int importType;
    bool protectedRow;
    bool runs;
  } cases[] = {{0, 0, true, true},  {1, 1, true, false},  {2, 0, true, true},
               {3, 0, false, true}, {3, 1, false, false}, {400, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    FLW90 scale;
    scale.clear();
    scale.ProgNumber = static_cast<USHORT>(c.number);
    scale.ImportType = static_cast<BYTE>(c.importType);
    EXPECT_EQ(isProtectedScaleProgram(scale), c.protectedRow);
    EXPECT_EQ(mayRunScaleProgram(scale), c.runs);
  }
}

// Switching to comma-separated blanks the program name and positions but keeps field numbers 4 and
// 6. Switching back to fixed columns clears the field numbers and does not restore the name.
TEST_F(ScaleProgramsTest, SwitchingTheImportTypeClearsWhatTheOtherKindUsesForGood) {
  FLW90 scale;
  scale.clear();
  scale.ProgName = "/opt/scale/download";
  scale.IdStart = 3;
  scale.IDLength = 8;
  scale.MassStart = 12;
  scale.MassLength = 5;
  scale.IDFieldNo = 4;
  scale.MassFieldNo = 6;
  scale.FileExt = "txt";
  scale.LineStart = 3;

  ScaleFormState comma = switchImportType(scale, true);
  EXPECT_TRUE(scale.ProgName.blank());
  EXPECT_EQ(scale.IdStart + scale.IDLength + scale.MassStart + scale.MassLength, 0);
  EXPECT_EQ(scale.IDFieldNo, 4);
  EXPECT_EQ(scale.MassFieldNo, 6);
  EXPECT_FALSE(comma.programEnabled);
  EXPECT_FALSE(comma.positionsEnabled);
  EXPECT_TRUE(comma.fieldNumbersEnabled);

  ScaleFormState fixed = switchImportType(scale, false);
  EXPECT_TRUE(scale.ProgName.blank()) << "clearing the box again brings nothing back";
  EXPECT_EQ(scale.IdStart, 0);
  EXPECT_EQ(scale.IDFieldNo, 0);
  EXPECT_EQ(scale.MassFieldNo, 0);
  EXPECT_TRUE(fixed.programEnabled);
  EXPECT_TRUE(fixed.positionsEnabled);
  EXPECT_FALSE(fixed.fieldNumbersEnabled);
  // Used by both kinds of import.
  EXPECT_EQ(scale.FileExt.str(), "txt");
  EXPECT_EQ(scale.LineStart, 3);
}

// A failure is told in the user's language; the system's own reason stays as it gives it.
TEST_F(ScaleProgramsTest, AScaleProgramRunsInTheDataSetFolderAndAFailureIsReported) {
  fs::path data = dir / "data set";
  fs::create_directories(data);
  struct Case {
    const char* name;
    std::string program;
    bool ok;
    const char* reported;
    const char* afrikaans;
  } cases[] = {
      {"ends well", script("good scale", "pwd > ran.txt; exit 0"), true, "", ""},
      {"fails", script("bad", "pwd > ran.txt; exit 3"), false, "ended with the error code 3",
       "het met die foutkode 3 geëindig"},
      {"missing", (dir / "no such program").string(), false, "could not be started",
       "kon nie begin word nie"},
      {"not executable", (dir / "plain.txt").string(), false, "could not be started",
       "kon nie begin word nie"},
      {"unnamed", "", false, "The scale program could not be started:|no program is named",
       "Die skaalprogram kon nie begin word nie:|geen program word in hierdie"},
  };
  // plain.txt exists but has no execute permission, so starting it fails like the missing program.
  std::ofstream(dir / "plain.txt") << "text";
  for (const Case& c : cases)
    for (const int language : {kEnglish, kAfrikaans}) {
      SCOPED_TRACE(std::string(c.name) + (language == kAfrikaans ? ", in Afrikaans" : ""));
      tellUserLanguage(language);
      port.shown.clear();
      fs::remove(data / "ran.txt");
      FLW90 scale;
      scale.clear();
      scale.ProgName = c.program;
      EXPECT_EQ(runScaleProgram(scale, data.string(), &port), c.ok);
      tellUserLanguage(kEnglish);
      if (c.ok) {
        EXPECT_TRUE(port.shown.empty());
        std::ifstream ran(data / "ran.txt");
        std::string where;
        std::getline(ran, where);
        // The script writes its working folder, so this equality proves the program ran in the
        // data-set folder, space in the name included.
        EXPECT_EQ(fs::path(where), data) << "the export file lands in the data set's folder";
      } else {
        ASSERT_EQ(port.shown.size(), 1u);
        // Each expected text is a substring of the shown message; the "unnamed" case checks two
        // parts joined by "|".
        const char* reported = language == kAfrikaans ? c.afrikaans : c.reported;
        EXPECT_NE(port.shown[0].text.find(reported), std::string::npos) << port.shown[0].text;
        EXPECT_EQ(port.shown[0].caption,
                  language == kAfrikaans ? "Skaalinvoere" : "Scale imports");
      }
    }
}

TEST_F(ScaleProgramsTest, ReadHandsTheChosenSpecificationToTheImportOrSaysItIsMissing) {
  seedScalePrograms(session);
  FLW90 own = addProgram("Own scale", "/opt/own");
  ASSERT_EQ(own.ProgNumber, 3);
  // The session's buffer holds another row, as after the list read the file.
  session.buffer<FLW90>().ProgNumber = 1;

  ProcedureRegistry registry;
  int seen = -1;
  std::string seenPath;
  registry.add("IMPORTRUDDSCALE", [&](Session& s) {
    seen = s.buffer<FLW90>().ProgNumber;
    seenPath = s.buffer<FLW90>().ProgName.str();
  });
  EXPECT_TRUE(readScaleFile(session, own, registry, &errors));
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(seenPath, "/opt/own");

  // A registry without IMPORTRUDDSCALE makes the read return false and show a message that names
  // the procedure.
  ProcedureRegistry empty;
  EXPECT_FALSE(readScaleFile(session, own, empty, &errors));
  ASSERT_FALSE(port.shown.empty());
  EXPECT_NE(port.shown.back().text.find("IMPORTRUDDSCALE"), std::string::npos)
      << port.shown.back().text;
}

// A specification saved before the form checked its numbers, or written into the store by another
// program, is refused up front when a file is read with it, naming the scale program and the field
// with the form's words; the import is never started.
TEST_F(ScaleProgramsTest, ReadingWithAStoredSpecificationTheImportCannotUseIsRefusedNamingTheField) {
  seedScalePrograms(session);
  auto& file = session.access<FLW90>();
  ASSERT_EQ(file.primeRecord(), Level::Benign);
  file.record.ProgDescription = "Crush scale";
  file.record.ProgName = "/opt/crush";
  file.record.ImportType = 0;
  file.record.IDLength = 8;
  file.record.MassStart = 10;
  file.record.MassLength = 5;
  ASSERT_EQ(file.insert(), Level::Benign);
  FLW90 bad;
  bad.ProgNumber = file.record.ProgNumber;
  ASSERT_EQ(file.open(), Level::Benign);
  file.record = bad;
  ASSERT_EQ(file.fetch(FLW90::ProgNumberKey), Level::Benign);
  bad = file.record;
  file.close();
  ASSERT_EQ(bad.IdStart, 0);

  ProcedureRegistry registry;
  int imports = 0;
  registry.add("IMPORTRUDDSCALE", [&](Session&) { ++imports; });
  struct Case {
    int language;
    const char* told;
  } cases[] = {
      {kEnglish, "The scale file was not read: the scale program Crush scale holds a number the "
                 "import cannot use.|ID Start Position: 0 cannot be used by the import.|Type a "
                 "number from 1 to 999."},
      {kAfrikaans, "Die skaallêer is nie gelees nie: die skaalprogram Crush scale hou 'n getal wat "
                   "die invoer nie kan gebruik nie.|ID-beginposisie: 0 kan nie vir die invoer "
                   "gebruik word nie.|Tik 'n getal van 1 tot 999."},
  };
  for (const Case& c : cases) {
    tellUserLanguage(c.language);
    port.shown.clear();
    EXPECT_FALSE(readScaleFile(session, bad, registry, &errors));
    ASSERT_EQ(port.shown.size(), 1u);
    // The full text is compared: the refusal naming the scale program, the field's form label with
    // its value, and the range hint, joined by "|".
    EXPECT_EQ(port.shown[0].text, c.told);
  }
  tellUserLanguage(kEnglish);
  // Neither refusal reached the procedure.
  EXPECT_EQ(imports, 0);

  // A comma-separated specification does not read the positions: its cleared 0s are no fault.
  std::vector<FLW90> rows = stored();
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(readScaleFile(session, rows[0], registry, &errors));
  EXPECT_EQ(imports, 1);
}
