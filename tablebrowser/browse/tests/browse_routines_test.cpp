/*
 * Unit tests of the browse routines that need no window. They cover which column pictures get a
 * format and the format text built for a column. They also cover names and extensions derived from
 * file names, the information rows and summary for a table, and the column layout taken from the
 * dictionary with its round trip through a settings file. The last test checks the key order used
 * when another key is chosen. Each test calls the routines directly, on plain values or on the
 * dictionary loaded by LoadDictionaryDescription.
 */
#include "data/dictionary.h"
#include "platform/base/testing/temp_dir.h"
#include "tablebrowser/browse/browse_routines.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_browse.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

TEST(BrowseRoutines, FormattedColumnsAndFormatTexts) {
  // The first four pictures must give false from formatCol and the last four true; each picture is
  // streamed with a failure so the failing entry is named.
  const std::pair<const char*, bool> pictures[] = {
      {"@n-15.2", false}, {"@N7.2B", false}, {"@n_10", false}, {"@s20", false},
      {"@n$10.2", true},  {"@d17", true},    {"@T4", true},    {"@p<<#p", true}};
  for (const auto& [p, formatted] : pictures)
    EXPECT_EQ(formatCol(p), formatted) << p;

  // Read together, the three cases show this: a nonzero third value follows the alignment letter
  // in parentheses, and a fourth value of 1 adds F after the bar while a fifth adds _. A header is
  // wrapped in tildes, a picture in at signs, and M appears in all three.
  ColumnFormat amount{73, 'R', 2, 0, 1, "Amount", "n-15.2"};
  EXPECT_EQ(columnFormatText(amount), "73R(2)|_M~Amount~@n-15.2@");
  ColumnFormat plain{40, 'L', 0, 0, 0, "Name", ""};
  EXPECT_EQ(columnFormatText(plain), "40L|M~Name~");
  ColumnFormat fixed{40, 'C', 0, 1, 0, "", "d17"};
  EXPECT_EQ(columnFormatText(fixed), "40C|FM@d17@");

  // The brackets and the comma of an array field name become underscores and the closing bracket
  // is dropped, so NAME[2,3] gives NAME_2_3.
  EXPECT_EQ(exportFieldName("NAME[2,3]"), "NAME_2_3");
  EXPECT_EQ(exportFieldName("NAME[1]"), "NAME_1");

  std::string name = "a.b.csv";
  cutExtension(name);
  EXPECT_EQ(name, "a.b");
  // A name whose only dot is its first character has no extension: cutExtension leaves it whole
  // and extension gives an empty string, while EXPORT.CSV yields its extension in small letters.
  name = ".profile";
  cutExtension(name);
  EXPECT_EQ(name, ".profile");
  EXPECT_EQ(extension("EXPORT.CSV"), "csv");
  EXPECT_EQ(extension(".profile"), "");

  // A name without an extension is returned as it is; a full path keeps its folder and loses only
  // the extension.
  EXPECT_EQ(settingsBaseName("FLA01"), "FLA01");
  EXPECT_EQ(settingsBaseName("/data/set/Ovsy01.tps"), "/data/set/Ovsy01");
}

TEST(BrowseRoutines, InformationListShowsUnknownCountsAndItsSummary) {
  InfoInputs in;
  in.fileName = "FLT10";
  in.driver = "SQLite";
  in.prefix = "T10";
  in.recordLength = 120;
  in.columns = 20;
  in.listSeparator = ",";
  std::string summary;
  std::vector<InfoRow> rows = infoList(in, &summary);
  // The lambda captures rows by reference, so after rows is reassigned below it searches the new
  // list; a row that is absent reads as (none).
  auto value = [&](const std::string& n) {
    for (const auto& r : rows)
      if (r.name == n)
        return r.value;
    return std::string("(none)");
  };
  // With countsKnown unset, the record count and byte size show as ?, and there is no Hidden
  // columns row while nothing is hidden.
  EXPECT_EQ(value("Number of records"), "?");
  EXPECT_EQ(value("Size in bytes"), "?");
  EXPECT_EQ(value("Browse type"), "Page loaded");
  EXPECT_EQ(value("Hidden columns"), "(none)");
  EXPECT_EQ(summary, "Driver: SQLite  Prefix: T10  Size in bytes: ?  Number of records: ?  "
                     "Record length: 120  Number of columns: 20");
  in.countsKnown = true;
  in.records = 1234567;
  in.hiddenColumns = 2;
  in.fileLoaded = true;
  // Without the summary pointer only the rows are built; the record count is grouped with the list
  // separator, so 1234567 becomes 1,234,567.
  rows = infoList(in);
  EXPECT_EQ(value("Number of records"), "1,234,567");
  EXPECT_EQ(value("Hidden columns"), "2");
  EXPECT_EQ(value("Browse type"), "File loaded");
}

TEST(BrowseRoutines, ColumnsComeFromTheDictionaryAndKeepTheirSettings) {
  FileDefQueue files;
  PRODICTIONARYCLASS dict;
  dict.SETFILEDEFQ(files);
  LoadDictionaryDescription(dict);
  ASSERT_EQ(dict.SETTOFIELDQ("FLC10"), 1);
  PROBROWSECLASS b;
  b.FILE = &FLC10::desc();
  b.FIELDDEFQ = files.buffer.FIELDQ.get();
  b.FILEPREFIX = "C10";
  b.COLUMNWIDTH = 60;
  // Each character measures 4, so every width in this test is four times a text length.
  WidthMeasure measure{[](const std::string& t) { return static_cast<int>(t.size()) * 4; }};

  std::vector<ColumnNameQType> columns = layoutColumns(b, {}, measure);
  const FileDesc& d = FLC10::desc();
  ASSERT_EQ(columns.size(), d.fields.size());
  EXPECT_EQ(columns[0].QUEUECOLNAME, "F0001");
  EXPECT_EQ(columns[0].RECORDCOLNAME, "C10:CampCode");
  EXPECT_EQ(columns[0].RECORDFIELDNAME, "CampCode");
  EXPECT_EQ(columns[0].FIELDPICTURE, d.fields[0].picture);
  // "@s3": three X at 4 each against the header "CampCode" at 32, plus the margin.
  EXPECT_EQ(columns[0].DEFAULTWIDTH, 32 + kColumnWidthMargin);
  EXPECT_EQ(columns[0].WIDTH, columns[0].DEFAULTWIDTH);
  EXPECT_EQ(sortColumnName(columns, "C10", "F0001"), "C10:CampCode");

  // Widths and find settings survive a close and an open; a width of 0 is a hidden column.
  test::TempDir dir;
  std::string path = (dir / "FLC10_browse.xml").string();
  columns[0].WIDTH = 77;
  columns[0].FINDSTRING = "K&<1>";
  columns[1].HIDECOL = 1;
  ASSERT_TRUE(writeBrowseSettings(path, columns, 10, 20, 640, 480, true));
  std::vector<BROWSESETTINGQ> settings = readBrowseSettings(path);
  // There are five entries beyond the columns, and browsePlace reads the window's placement and
  // maximized flag back from them.
  ASSERT_EQ(settings.size(), columns.size() + 5);
  BrowsePlace place = browsePlace(settings);
  EXPECT_EQ(place.x, 10);
  EXPECT_EQ(place.height, 480);
  EXPECT_TRUE(place.maximized);
  std::vector<ColumnNameQType> again = layoutColumns(b, settings, measure);
  EXPECT_EQ(again[0].WIDTH, 77);
  EXPECT_EQ(again[0].FINDSTRING, "K&<1>");
  EXPECT_EQ(again[1].HIDECOL, 1);
  // The hidden column comes back with a WIDTH of 0 but keeps the DEFAULTWIDTH computed from the
  // dictionary.
  EXPECT_EQ(again[1].WIDTH, 0);
  EXPECT_EQ(again[1].DEFAULTWIDTH, columns[1].DEFAULTWIDTH);
  // A missing file is no settings at all.
  EXPECT_TRUE(readBrowseSettings((dir / "none_browse.xml").string()).empty());
}

TEST(BrowseRoutines, AnotherKeyIsTieBrokenByTheBrowsersOwnKey) {
  const FileDesc& d = FLT10::desc();
  PROBROWSECLASS b;
  b.FILE = &d;
  b.BROWSEKEY = d.keyIndex("AnimDateKey");
  const int camp = d.keyIndex("CampKey");
  // Another key is followed by the browser's key, but the browser's own key and AnimKey, which
  // shares the animal code, get nothing appended.
  EXPECT_TRUE(appendsKeyOrder(b, camp));
  EXPECT_FALSE(appendsKeyOrder(b, b.BROWSEKEY));
  EXPECT_FALSE(appendsKeyOrder(b, d.keyIndex("AnimKey"))) << "shares the animal code";
  // The expected order is every CampKey component followed by every AnimDateKey component, with no
  // field removed or merged.
  std::vector<int> order = browseOrderFields(d, camp, b.BROWSEKEY, true);
  std::vector<int> want = d.keys[camp].components;
  for (int c : d.keys[b.BROWSEKEY].components)
    want.push_back(c);
  EXPECT_EQ(order, want);
}

} // namespace
