#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "tablebrowser/catalogue/table_chooser.h"
#include "ui/attribute_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace ptl;

namespace {

FIELDDEFQTYPE field(LONG d1 = 0, LONG d2 = 0, LONG d3 = 0, LONG d4 = 0) {
  FIELDDEFQTYPE f;
  f.DIM1 = d1;
  f.DIM2 = d2;
  f.DIM3 = d3;
  f.DIM4 = d4;
  return f;
}

} // namespace

TEST(TableChooser, ColumnsMultiplyArraysOut) {
  struct Case {
    FieldDefQueue fields;
    LONG columns;
  };
  const Case cases[] = {
      {{}, 0},
      {{field(), field()}, 2},
      {{field(3, 4), field(), field()}, 14},
      {{field(5)}, 5},
      {{field(2, 3, 4)}, 24},
      {{field(2, 3, 4, 5), field(2, 0, 7)}, 122}, // dimensions after a 0 do not count
  };
  for (const Case& c : cases)
    EXPECT_EQ(columnCount(c.fields), c.columns);
}

TEST(TableChooser, ListsTheDictionarysFilesThatHaveKeys) {
  const std::vector<FILEQROW> rows = dictionaryChooserRows();
  ASSERT_EQ(rows.size(), 37u);
  EXPECT_EQ(rows.front().FILENAME, "FLA01");
  EXPECT_EQ(rows.front().NO, 1);
  EXPECT_EQ(rows.front().FILEPREFIX, "A01");
  EXPECT_EQ(rows.front().FILEDRIVER, "TOPSPEED");
  EXPECT_EQ(rows.front().COLUMNS, 36);
  EXPECT_FALSE(rows.front().FILEDESCRIPTION.empty());
  std::vector<LONG> numbers;
  for (const FILEQROW& r : rows) {
    EXPECT_NE(r.FILENAME, "FLW02");
    EXPECT_NE(r.FILENAME, "Ovsy01");
    numbers.push_back(r.NO);
  }
  // The two files without keys leave gaps in the numbers: 39 files in all, in order.
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(numbers.back(), 38) << "the last file described (Ovsy01, 39) is not listed";
  EXPECT_NE(rowOfLabel(rows, "FLA10A"), 0) << "the accounts file's second name is listed";
}

TEST(TableChooser, LabelsAreFoundInAnyCase) {
  std::vector<FILEQROW> rows(3);
  rows[0].FILENAME = "FLA01";
  rows[1].FILENAME = "FLA10";
  rows[2].FILENAME = "FLA10A";
  const std::pair<const char*, int> cases[] = {{"FLA01", 1},   {"fla01", 1}, {"fla10a ", 3},
                                               {" fla10a", 0}, {"FLA1", 0},  {"XYZ", 0},
                                               {"", 0},        {"  ", 0}};
  for (const auto& [label, row] : cases)
    EXPECT_EQ(rowOfLabel(rows, label), row) << "'" << label << "'";
}

TEST(TableChooser, TheLastTableIsRememberedInTheIniFile) {
  test::TempDir dir("ptl-chooser");
  IniManager ini((dir / "PTLAPP.INI").string());
  EXPECT_EQ(previousTable(ini), "");
  rememberTable(ini, "FLT01 ");
  EXPECT_EQ(ini.fetch("PreviousBrowseTable", "PTL01_BrowseAnyTable"), "FLT01");
  EXPECT_EQ(previousTable(ini), "FLT01");
  rememberTable(ini, "  ");
  EXPECT_EQ(previousTable(ini), "FLT01") << "a blank label is not written";
}

TEST(TableChooser, TheSharedSettingsGetTheirDefaultsOnce) {
  test::TempDir dir("ptl-chooser");
  {
    PROATTRIBUTECLASS settings;
    initBrowseSettings(settings, dir.str() + "/");
    ASSERT_TRUE(std::filesystem::exists(dir / "setting_browse.xml"));
    EXPECT_EQ(settings.VALUE("FilterMethod"), "1");
    EXPECT_EQ(settings.VALUE("ArrowAction"), "24");
    EXPECT_EQ(settings.VALUE("CSVSeparator"), "");
    settings.SET("FilterMethod", "2");
    settings.SAVE();
  }
  PROATTRIBUTECLASS settings;
  initBrowseSettings(settings, dir.str() + "/");
  EXPECT_EQ(settings.VALUE("FilterMethod"), "2") << "a value in the file is kept";
  EXPECT_EQ(settings.VALUE("DeleteAction"), "1");
  EXPECT_EQ(settings.VALUE("EIPInsert"), "0");
}

TEST(TableChooser, TypeAheadSearchesFromTheCurrentRowAndWraps) {
  TypeAhead search({"FLA01", "FLC10", "FLT01", "FLT10", "FLT11", "FLW90", "OVS90"});
  enum Key { Type, Back, F3, CtrlHome };
  struct Step {
    Key key;
    char c;
    int row;          // the row selected afterwards
    const char* text; // the search text afterwards
  };
  const Step steps[] = {
      {Type, 'T', 3, "t"},   // the first label holding "t" from row 1
      {Type, '1', 4, "t1"},  // FLT01 holds no "t1": on to the next that does
      {F3, 0, 5, "t1"},      // the next row holds it too
      {F3, 0, 4, "t1"},      // none below: wraps to the top
      {Type, 'z', 4, "t1z"}, // no match: the selection stays
      {Back, 0, 4, "t1"},    //
      {Back, 0, 4, "t"},     // still matches where it stands
      {Back, 0, 4, ""},      //
      {Back, 0, 4, ""},      // nothing to take back
      {F3, 0, 5, ""},        // without a search text F3 steps one row
      {Type, '-', 5, ""},    // only digits and letters are typed
      {Type, '9', 6, "9"},   //
      {F3, 0, 7, "9"},       //
      {F3, 0, 6, "9"},       // from the last row F3 starts again at row 1
      {CtrlHome, 0, 1, ""},  // Ctrl+Home empties the search
      {Type, 'o', 7, "o"},   //
  };
  int row = 1;
  for (const Step& s : steps) {
    switch (s.key) {
    case Type:
      row = search.type(s.c, row);
      break;
    case Back:
      row = search.backspace(row);
      break;
    case F3:
      row = search.next(row);
      break;
    case CtrlHome:
      search.clear();
      row = 1;
      break;
    }
    EXPECT_EQ(row, s.row) << "after '" << s.text << "'";
    EXPECT_EQ(search.text(), s.text);
    EXPECT_EQ(search.active(), *s.text != '\0');
  }
}

TEST(TableChooser, TheSearchTextHoldsEightyCharacters) {
  TypeAhead search({"FLA01"});
  for (int i = 0; i < 100; ++i)
    search.type('a', 1);
  EXPECT_EQ(search.length(), TypeAhead::kMaxLength);
  EXPECT_EQ(search.next(1), 1) << "one row: F3 stays on it";
}
