/*
 * Tests exportTable and reportExport on real data files in a scratch folder, plus
 * pictureFormatsValue. Each test inserts records through the session's file managers, exports with
 * options built much like the window builds them, and checks the written bytes, the files left in
 * the folder and the result's status and error. Further cases cover a decimal-comma locale, a
 * file-size limit, read-only targets, a posting made by a second session during the export,
 * stopping from the progress callback, and the completed message.
 */
#include "tablebrowser/export/table_export.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"
#include "platform/base/testing/decimal_comma.h"
#include "platform/base/testing/file_size_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ptl::test {
namespace {

namespace fs = std::filesystem;

// Read in binary mode so that the "\r\n" line ends are compared byte for byte.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path expectedData(const std::string& name) {
  // Reference files live in the folder given by the PTL_TABLEBROWSER_TEST_DATA build definition.
  return fs::path(PTL_TABLEBROWSER_TEST_DATA) / name;
}

// The DataFolderTest base supplies the scratch folder `dir`, the recording `port` and newSession.
class TableExportTest : public DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
  }

  // Opens, inserts and closes on each call, so every camp is committed before an export reads it.
  void addCamp(const std::string& code, const std::string& desc, int checked) {
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    c10.record.clear();
    c10.record.CampCode = code;
    c10.record.CampDesc = desc;
    c10.record.Checked = static_cast<BYTE>(checked);
    ASSERT_EQ(c10.insert(), Level::Benign);
    c10.close();
  }

  // All camp fields raw, in CampCodeKey order, written into the scratch folder.
  ExportOptions campOptions(ExportFormat format, const std::string& name) {
    ExportOptions o;
    o.fileName = (dir / name).string();
    o.format = format;
    o.columns = exportColumnsOf(FLC10::desc());
    o.order.key = FLC10::CampCodeKey;
    return o;
  }

  // Files left in the export's folder, temporary ones included.
  std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file())
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<Session> session;
};

// Two camps, in key order: quotes, an apostrophe, angle brackets, an ampersand and an accented
// letter in one description, a blank description and a zero flag in the other.
TEST_F(TableExportTest, CampFileInEachFormatMatchesTheExpectedFileByteForByte) {
  // K2 is inserted before K1, so the expected files, which list K1 first, prove that key order is
  // followed rather than insertion order.
  addCamp("K2", "", 0);
  addCamp("K1", "Tom's \"big\" <pen> & R\xC3\xA9", 1);
  struct Case {
    ExportFormat format;
    const char* file;
  } cases[] = {{ExportFormat::Csv, "camps.csv"},
               {ExportFormat::Xml, "camps.xml"},
               {ExportFormat::Json, "camps.json"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ExportOptions o = campOptions(c.format, c.file);
    ExportResult r = exportTable(*session, FLC10::desc(), o);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.records, 2);
    std::string expected = readFile(expectedData(c.file));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readFile(o.fileName), expected);
  }
  // Three exports leave exactly their three files, with no temporary file.
  EXPECT_EQ(filesIn(dir.path()),
            (std::vector<std::string>{"camps.csv", "camps.json", "camps.xml"}));
}

// Under a desktop's decimal comma a REAL was written "12,75": seven CSV fields under five
// headings, and a comma and a point mixed in one row. The store's read and the export both keep
// the point, on a store file and on a server alike.
TEST_F(TableExportTest, FloatingFieldsKeepTheirPointUnderADecimalCommaLocale) {
  // The macro sets a locale that writes a comma as the decimal mark.
  PTL_UNDER_DECIMAL_COMMA();
  auto& v01 = session->access<FLV01>();
  ASSERT_EQ(v01.open(), Level::Benign);
  v01.record.clear();
  v01.record.TreatmentCode = "DIP";
  v01.record.TreatDesc = "Dip";
  v01.record.Cost = 12.75;
  v01.record.Units = 2.5f;
  v01.record.UnitCost = *Number::parse("5.10");
  ASSERT_EQ(v01.insert(), Level::Benign);
  v01.close();
  struct Case {
    ExportFormat format;
    std::vector<std::string> expected;
  } cases[] = {
      {ExportFormat::Csv, {"\"DIP\",\"Dip\",12.75,2.5,5.10\r\n"}},
      {ExportFormat::Xml,
       {"<Cost>12.75</Cost>", "<Units>2.5</Units>", "<UnitCost>5.10</UnitCost>"}},
      {ExportFormat::Json, {"\"Cost\": \"12.75\"", "\"Units\": \"2.5\"", "\"UnitCost\": \"5.10\""}},
  };
  for (const auto& c : cases) {
    ExportOptions o;
    o.fileName = (dir / "treatments.txt").string();
    o.format = c.format;
    o.columns = exportColumnsOf(FLV01::desc());
    o.order.key = FLV01::TreatmentCodeKey;
    ExportResult r = exportTable(*session, FLV01::desc(), o);
    ASSERT_TRUE(r) << r.error;
    const std::string text = readFile(o.fileName);
    for (const std::string& e : c.expected)
      EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    // No comma as decimal mark may appear anywhere, in any format.
    EXPECT_EQ(text.find("12,75"), std::string::npos) << text;
  }
}

TEST_F(TableExportTest, EscapesEveryCharacterThatWouldBreakTheFormat) {
  // One value holding control characters, a tab, a backslash, a slash, a quote and the CSV
  // separator ";".
  addCamp("Q1",
          "a\x01"
          "b\tc\\d/e\"f;g\x1f",
          0);
  struct Case {
    ExportFormat format;
    std::string separator;
    std::string expected;
  } cases[] = {
      {ExportFormat::Csv, ";",
       "\"Q1\";\"a\x01"
       "b\tc\\d/e\"\"f;g\x1f\";0\r\n"},
      {ExportFormat::Json, ",",
       "{\r\n\"CampCode\": \"Q1\",\r\n\"CampDesc\": "
       "\"a\\u0001b\\tc\\\\d\\/e\\\"f;g\\u001f\"\r\n}\r\n"},
  };
  for (const auto& c : cases) {
    ExportOptions o = campOptions(c.format, "q.txt");
    o.header = false;
    o.separator = c.separator;
    ASSERT_TRUE(exportTable(*session, FLC10::desc(), o));
    std::string text = readFile(o.fileName);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

// Transaction lines read by the browse's key under its filter, a date column formatted through
// its picture, money raw to the cent.
TEST_F(TableExportTest, WritesTheFilteredRecordsInKeyOrderWithFormattedColumns) {
  auto& t10 = session->access<FLT10>();
  ASSERT_EQ(t10.open(), Level::Benign);
  struct Line {
    const char* animal;
    int date;
    int code;
    const char* debit;
  } lines[] = {{"B2", 80000, 2, "12.05"}, {"A1", 80001, 3, "0"}, {"A1", 80002, 2, "-1234.50"}};
  for (const auto& l : lines) {
    t10.record.clear();
    t10.record.AnimalCode = l.animal;
    t10.record.Date = l.date;
    t10.record.TrCode = static_cast<BYTE>(l.code);
    t10.record.Debit = *Number::parse(l.debit);
    ASSERT_EQ(t10.insert(), Level::Benign);
  }
  t10.close();

  const FileDesc& d = FLT10::desc();
  ExportOptions o;
  o.fileName = (dir / "lines.csv").string();
  // Only Date is formatted; Debit keeps its raw text "-1234.50" although it has a picture.
  o.columns = {{d.fieldIndex("AnimalCode"), "Animal", "@s12", false, false},
               {d.fieldIndex("Date"), "Date", "@d6", true, true},
               {d.fieldIndex("Debit"), "Debit", "@N15.2B", false, false}};
  o.order.key = FLT10::AnimDateKey;
  o.filter = [](const void* rec) { return static_cast<const FLT10*>(rec)->TrCode == 2; };
  ExportResult r = exportTable(*session, d, o);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.records, 2);
  // The expected dates come from the same formatting helper, so the test does not fix how @d6
  // shows a date.
  std::string date1 = formatDate("@d6", 80002), date2 = formatDate("@d6", 80000);
  EXPECT_EQ(readFile(o.fileName), "\"Animal\",\"Date\",\"Debit\"\r\n"
                                  "\"A1\",\"" +
                                      date1 +
                                      "\",-1234.50\r\n"
                                      "\"B2\",\"" +
                                      date2 + "\",12.05\r\n");
}

TEST_F(TableExportTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
  addCamp("K1", "One", 1);
  // The folder does not exist; the export must not create it.
  ExportOptions o = campOptions(ExportFormat::Csv, "no-such-folder/camps.csv");
  ExportResult r = exportTable(*session, FLC10::desc(), o);
  EXPECT_EQ(r.status, ExportResult::Status::Failed);
  EXPECT_EQ(r.errorCaption, "Error Creating");
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

  reportExport(port, r, o.fileName);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Error Creating");
  EXPECT_NE(port.shown[0].text.find(o.fileName), std::string::npos);
}

// The operating system refuses the writes (the file-size limit of the process): the export fails
// as a whole, the older file of that name stays as it was, and no temporary file is left.
TEST_F(TableExportTest, AFailedWriteLeavesNoPartialFileAndIsNeverReportedAsCompleted) {
  // Fifty camps in XML come to well over the 200-byte limit set below.
  for (int i = 0; i < 50; ++i)
    addCamp("C" + std::to_string(i), "A camp with a long description", i % 2);
  fs::create_directories(dir / "out");
  ExportOptions o = campOptions(ExportFormat::Xml, "out/camps.xml");
  { std::ofstream(o.fileName, std::ios::binary) << "an older export"; }

  ExportResult r;
  {
    // The limit lasts only for this block, so the checks after it run unrestricted.
    FileSizeLimit limit(200);
    r = exportTable(*session, FLC10::desc(), o);
  }

  EXPECT_EQ(r.status, ExportResult::Status::Failed);
  EXPECT_EQ(r.errorCaption, "WriteExportBuffer");
  // The older export keeps its bytes, and the folder holds only it.
  EXPECT_EQ(readFile(o.fileName), "an older export");
  EXPECT_EQ(filesIn(dir / "out"), std::vector<std::string>{"camps.xml"});

  reportExport(port, r, o.fileName);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].caption, "Export completed");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  // rfind with position 0 tests that the text begins with "Error WriteFile".
  EXPECT_EQ(port.shown[0].text.rfind("Error WriteFile", 0), 0u);
  // Why, in the system's words.
  EXPECT_NE(port.shown[0].text.find("File too large"), std::string::npos) << port.shown[0].text;
}

// A file the user has made read-only is not replaced: the export says so and writes nothing.
TEST_F(TableExportTest, AReadOnlyFileIsNeverReplaced) {
  addCamp("K1", "One", 1);
  fs::create_directories(dir / "out");
  ExportOptions o = campOptions(ExportFormat::Csv, "out/camps.csv");
  { std::ofstream(o.fileName, std::ios::binary) << "kept"; }
  // Read-only for owner and group; the export must leave the content and these permissions alone.
  fs::permissions(o.fileName, fs::perms::owner_read | fs::perms::group_read);
  ExportResult r = exportTable(*session, FLC10::desc(), o);
  EXPECT_EQ(r.status, ExportResult::Status::Failed);
  EXPECT_EQ(r.errorCaption, "Error Creating");
  EXPECT_NE(r.error.find("read-only"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(o.fileName), std::string::npos) << r.error;
  EXPECT_EQ(readFile(o.fileName), "kept");
  EXPECT_EQ(fs::status(o.fileName).permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(filesIn(dir / "out"), std::vector<std::string>{"camps.csv"});

  // A writable one is replaced, and keeps the permissions the user gave it.
  fs::permissions(o.fileName, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(exportTable(*session, FLC10::desc(), o));
  EXPECT_NE(readFile(o.fileName).find("\"K1\""), std::string::npos);
  EXPECT_EQ(fs::status(o.fileName).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A clerk changes two camps in one posting while the export reads: one the export has already
// read, one still to come. The export shows the file of one moment, and the posting does not wait.
TEST_F(TableExportTest, APostingDuringTheExportIsWhollyOutOfIt) {
  // 1500 records, so the export still has records to read after its first 100.
  constexpr int kCamps = 1500; // more than the export reads in one batch
  {
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    Transaction tx(c10.database());
    for (int i = 0; i < kCamps; ++i) {
      c10.record.clear();
      const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      // Three base-36 digits: i = 37 gives "011" and i = 1499 gives "15N", so key order equals
      // insertion order.
      c10.record.CampCode = std::string{digits[i / 1296], digits[i / 36 % 36], digits[i % 36]};
      c10.record.CampDesc = "before";
      ASSERT_EQ(c10.insert(), Level::Benign);
    }
    ASSERT_TRUE(tx.commit());
    c10.close();
  }
  auto clerk = newSession();
  auto& theirs = clerk->access<FLC10>();
  ASSERT_EQ(theirs.open(), Level::Benign);
  // A zero busy timeout makes the clerk's posting fail rather than wait if the export held a lock,
  // which would trip the assertion on `posted`.
  theirs.database().setBusyTimeout(0);
  fs::create_directories(dir / "out");
  ExportOptions o = campOptions(ExportFormat::Csv, "out/camps.csv");
  o.progressStep = 100;
  // Starts as an error, so the test fails if the callback never reaches 100.
  DbResult posted{DbStatus::Error, "not posted", 0};
  ExportResult r = exportTable(*session, FLC10::desc(), o, [&](std::int64_t written) {
    if (written == 100) {
      Table& t = theirs.table();
      Transaction tx(t.db());
      FLC10 camp;
      posted = tx.began();
      // Position 5 has already been written when 100 is told; position kCamps - 5 is still to
      // come. Both change to "after" in one transaction.
      for (std::int64_t position : {5, kCamps - 5}) {
        if (posted)
          posted = t.read(position, &camp);
        camp.CampDesc = "after";
        if (posted)
          posted = t.update(position, &camp);
      }
      if (posted)
        posted = tx.commit();
    }
    return true;
  });
  ASSERT_TRUE(r) << r.error;
  ASSERT_TRUE(posted) << posted.text;
  const std::string text = readFile(o.fileName);
  // Neither change appears, and the count stays at 1500.
  EXPECT_EQ(text.find("after"), std::string::npos) << "the posting is wholly out of the export";
  EXPECT_EQ(r.records, kCamps);
}

TEST_F(TableExportTest, ProgressIsToldEveryStepAndCanStopTheExportLeavingNoFile) {
  for (int i = 0; i < 12; ++i)
    addCamp("C" + std::to_string(i), "", 0);
  fs::create_directories(dir / "out");
  ExportOptions o = campOptions(ExportFormat::Json, "out/camps.json");
  // With twelve records and a step of 5, progress is told at 5 and 10.
  o.progressStep = 5;
  std::vector<std::int64_t> told;
  ExportResult r = exportTable(*session, FLC10::desc(), o, [&](std::int64_t n) {
    told.push_back(n);
    // Returning false at 10 stops the export: the status is Cancelled, no file or temporary file
    // is left, and reportExport shows nothing.
    return n < 10;
  });
  EXPECT_EQ(r.status, ExportResult::Status::Cancelled);
  EXPECT_EQ(told, (std::vector<std::int64_t>{5, 10}));
  EXPECT_TRUE(filesIn(dir / "out").empty());
  reportExport(port, r, o.fileName);
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(TableExportTest, TheCompletedMessageNamesTheFileTheCountAndTheTime) {
  ExportResult r;
  r.records = 1234567;
  // 3,725,990 ms is 3725 s, that is 1 h 2 min 5 s, shown as "01:02:05" with the 990 ms dropped.
  r.elapsed = std::chrono::milliseconds(3'725'990);
  reportExport(port, r, "/data/FLC10.csv");
  ASSERT_EQ(port.shown.size(), 1u);
  // The count is grouped with commas, and "||" separates the three parts of the message.
  EXPECT_EQ(port.shown[0].text,
            "File: /data/FLC10.csv||Number of records exported: 1,234,567||Time taken: 01:02:05");
  EXPECT_EQ(port.shown[0].caption, "Export completed");
  EXPECT_EQ(port.shown[0].icon, Icon::Information);
}

TEST(TableExportPictures, OnlyPicturesThatChangeTheTextAreOfferedForFormatting) {
  struct Case {
    const char* picture;
    bool formats;
  } cases[] = {{"@d17", true},       {"@T4", true},   {"@P<<#/##P", true}, {"@n-15.2", false},
               {"@N15.2B", false},   {"@n3", false},  {"@n$12.2", true},   {"@n12`2", false},
               {"@n-12.2~R~", true}, {"@s20", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(pictureFormatsValue(c.picture), c.formats) << c.picture;
}

} // namespace
} // namespace ptl::test
