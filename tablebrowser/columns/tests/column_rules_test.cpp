/*
 * Checks the column rules without a screen. It covers wildcard matching of DisableColumns
 * patterns, the splitting of the setting at each bar, and the spreading of hide ticks over whole
 * array fields, together with the refusal to hide every column.
 */
#include "tablebrowser/columns/column_rules.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

TEST(ColumnRules, PatternsFitNamesWithWildcardsIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool fits;
  };
  // Matching covers the whole name, so a pattern without a leading "*" must fit from the first
  // letter. "?" takes exactly one character, and square brackets are plain characters.
  const Case cases[] = {
      {"Code*", "CodeNumber", true},
      {"code*", "CODENUMBER", true},
      {"Code*", "Code", true},
      {"Code*", "AnimalCode", false},
      {"*Code", "AnimalCode", true},
      {"*mal*", "AnimalCode", true},
      {"Date?", "Date1", true},
      {"Date?", "Date", false},
      {"Date?", "Date12", false},
      {"D?te*", "DateIn", true},
      {"*", "Anything", true},
      {"A*C*e", "AnimalCode", true},
      {"A*C*e", "AnimalCodes", false},
      {"CampCode", "campcode", true},
      {"CampCode ", "CampCode", true}, // trailing blanks carry no meaning
      {"CampCode", "CampCodes", false},
      {"", "CampCode", false}, // an empty piece of the setting disables nothing
      {"   ", "CampCode", false},
      {"Name[2]", "Name[2]", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.fits) << c.pattern << " / " << c.name;
}

TEST(ColumnRules, TheSettingIsSplitAtEachBarAndAnyPatternMakesAColumnReadOnly) {
  EXPECT_EQ(disableColumnPatterns("Code*|Date*"), (std::vector<std::string>{"Code*", "Date*"}));
  // Empty pieces, including the one after a trailing bar, are kept as blank patterns; an empty
  // setting yields none.
  EXPECT_EQ(disableColumnPatterns("Code*||Date*|"),
            (std::vector<std::string>{"Code*", "", "Date*", ""}));
  EXPECT_TRUE(disableColumnPatterns("").empty());

  const auto patterns = disableColumnPatterns("Code*|Date*");
  EXPECT_TRUE(columnDisabled("CodeNumber", patterns));
  EXPECT_TRUE(columnDisabled("dateIn", patterns));
  EXPECT_FALSE(columnDisabled("AnimalCode", patterns));
  // A lone bar gives two blank patterns, and neither of them disables anything.
  EXPECT_FALSE(columnDisabled("AnimalCode", disableColumnPatterns("|")));
}

// Gives each column the same text as both its column name and its field name; repeated texts stand
// for the elements of one array field.
std::vector<ColumnNameQType> columns(std::initializer_list<const char*> fields) {
  std::vector<ColumnNameQType> out;
  for (const char* f : fields) {
    ColumnNameQType c;
    c.RECORDCOLNAME = f;
    c.RECORDFIELDNAME = f;
    out.push_back(c);
  }
  return out;
}

TEST(ColumnRules, AnArrayFieldIsHiddenAsAWholeAndHidingEveryColumnIsRefused) {
  // NAME has three elements, one column each, sharing the field's label.
  const auto cols = columns({"X:CODE", "X:NAME", "X:NAME", "X:NAME", "X:DATE"});
  std::vector<bool> ticks{false, false, true, false, false};
  tickWholeFields(cols, ticks);
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, true, true, false}));
  EXPECT_FALSE(ticksEveryColumn(ticks));

  // All but one: accepted; with the last one too, refused.
  ticks = {true, false, true, false, true};
  tickWholeFields(cols, ticks);
  EXPECT_EQ(ticks, (std::vector<bool>{true, true, true, true, true}));
  EXPECT_TRUE(ticksEveryColumn(ticks));
  // CODE stays unticked, so one column remains visible after NAME is spread and the set is
  // allowed.
  ticks = {false, true, false, false, true};
  tickWholeFields(cols, ticks);
  EXPECT_FALSE(ticksEveryColumn(ticks));

  // Untagging one element alone does not show the others: a tick anywhere hides them all.
  ticks = {false, true, false, true, false};
  tickWholeFields(cols, ticks);
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, true, true, false}));
}

} // namespace
