/*
 * Tests the settings model below the windows: packing and splitting edit-in-place codes, and
 * reading the browse settings with defaults for values that are no setting. They also cover what
 * GlobalSettingsEdit::save stores and reports, the blank-separator fallback, recovery from a
 * damaged settings file, and the text of the related-tables menu. Each fixture test uses its own
 * temporary directory and a scripted port whose shown list collects the messages.
 */
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "tablebrowser/catalogue/related_tables.h"
#include "tablebrowser/catalogue/table_chooser.h"
#include "tablebrowser/settings/global_settings.h"
#include "ui/attribute_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace ptl;

namespace {

// Reads the whole file as text, so a test can search the written XML for a stored value.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// SetUp binds the store, through initBrowseSettings, to the temporary directory, where it keeps
// setting_browse.xml.
class GlobalSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { initBrowseSettings(store, dir.path().string()); }

  std::filesystem::path file() const { return dir.path() / "setting_browse.xml"; }

  test::TempDir dir{"ptl-settings"};
  ScriptedUserPort port;
  PROATTRIBUTECLASS store{&port};
};

} // namespace

// Each case must pack to its value and split back to the same three parts. The insert codes are
// checked as literals because they are the numbers written to the file, for example EIPInsert 9
// for Before.
TEST(EipActionValues, PackAndSplitSaveCodeRemainAndRetainColumn) {
  struct Case {
    EipActionParts parts;
    int value;
  };
  const Case cases[] = {
      {{EipAlways, true, true}, 25},   {{EipDefault, true, true}, 24}, // the default arrow action
      {{EipDefault, false, false}, 0}, {{EipPrompted, true, false}, 12},
      {{EipNever, false, true}, 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packEipAction(c.parts), c.value);
    EipActionParts back = splitEipAction(c.value);
    EXPECT_EQ(back.save, c.parts.save) << c.value;
    EXPECT_EQ(back.remain, c.parts.remain) << c.value;
    EXPECT_EQ(back.retainColumn, c.parts.retainColumn) << c.value;
  }
  EXPECT_EQ(EipInsertBefore, 9);
  EXPECT_EQ(EipInsertAfter, 0);
  EXPECT_EQ(EipInsertAppend, 10);
}

TEST_F(GlobalSettingsTest, ValuesThatAreNoSettingReadAsTheDefaults) {
  GlobalSettings fresh = readGlobalSettings(store);
  EXPECT_EQ(fresh.filterMethod, 1);
  EXPECT_EQ(fresh.askProcedure, 1);
  EXPECT_EQ(fresh.actions, EipActions{});
  EXPECT_EQ(fresh.actions.arrow, 24);

  struct Case {
    const char* name;
    const char* value;
  };
  // Each value is no setting for its name: it is out of range (FilterMethod 7, FocusLossAction 8),
  // not wholly a number ("yes", "5x") or not a valid action code. All of them must read as the
  // defaults.
  const Case junk[] = {{"FilterMethod", "7"}, {"AskProcedure", "yes"}, {"ArrowAction", "3"},
                       {"TabAction", "16"},   {"EnterAction", "-1"},   {"FocusLossAction", "8"},
                       {"DeleteAction", "0"}, {"EIPInsert", "5x"}};
  for (const Case& c : junk)
    store.SET(c.name, c.value);
  GlobalSettings read = readGlobalSettings(store);
  EXPECT_EQ(read.filterMethod, 1);
  EXPECT_EQ(read.askProcedure, 1);
  EXPECT_EQ(read.actions, EipActions{});

  // Valid values are taken as stored, including AskProcedure 0, which the window shows as
  // Edit-In-Place.
  store.SET("ArrowAction", "25");
  store.SET("TabAction", "12");
  store.SET("DeleteAction", "4");
  store.SET("EIPInsert", "10");
  store.SET("AskProcedure", "0");
  read = readGlobalSettings(store);
  EXPECT_EQ(read.actions.arrow, 25);
  EXPECT_EQ(read.actions.tab, 12);
  EXPECT_EQ(read.actions.deleteAction, 4);
  EXPECT_EQ(read.actions.insert, 10);
  EXPECT_EQ(read.askProcedure, 0);
}

TEST_F(GlobalSettingsTest, SaveStoresWhatChangedAndAlwaysTheSixEditInPlaceValues) {
  // The window state that the Saved change flags are measured against.
  BrowseSettingsState window{",", 1, 1, {}};
  {
    // Only the edit-in-place values changed: they are stored and the file is written.
    GlobalSettingsEdit edit(store, window);
    edit.actions.arrow = 25;
    edit.actions.insert = EipInsertBefore;
    // The argument is the separator that a blank entry stands for. The entry here is not blank, so
    // saved.separator stays ",".
    GlobalSettingsEdit::Saved saved = edit.save(",", &port);
    EXPECT_FALSE(saved.separatorChanged || saved.columnsChanged || saved.filterMethodChanged ||
                 saved.editModeChanged);
    EXPECT_EQ(saved.separator, ",");
    EXPECT_NE(readFile(file()).find("<value>25</value>"), std::string::npos);
    EXPECT_EQ(store.VALUE("EIPInsert"), "9");
  }
  // A second store reading the same directory proves that the value reached the file and not only
  // the first store's memory.
  PROATTRIBUTECLASS reread;
  reread.INIT("browse", dir.path().string());
  EXPECT_EQ(readGlobalSettings(reread).actions.arrow, 25);

  GlobalSettingsEdit edit(store, window);
  edit.separator = ";";
  edit.wildcards = "Code*|Date*";
  edit.filterMethod = 2;
  edit.askProcedure = 0;
  GlobalSettingsEdit::Saved saved = edit.save(",", &port);
  EXPECT_TRUE(saved.separatorChanged && saved.columnsChanged && saved.filterMethodChanged &&
              saved.editModeChanged);
  EXPECT_EQ(saved.separator, ";");
  // LOAD rereads the file into the existing store, picking up the second save.
  reread.LOAD();
  GlobalSettings s = readGlobalSettings(reread);
  EXPECT_EQ(s.csvSeparator, ";");
  EXPECT_EQ(s.disableColumns, "Code*|Date*");
  EXPECT_EQ(s.filterMethod, 2);
  EXPECT_EQ(s.askProcedure, 0);
  // Neither save showed a message.
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(GlobalSettingsTest, ABlankSeparatorMeansTheSystemsAndFallsBackToAComma) {
  store.SET("CSVSeparator", ";");
  BrowseSettingsState window{";", 1, 1, {}};
  {
    GlobalSettingsEdit edit(store, window);
    // A blank entry is stored as empty, and the save reports the separator passed in, here ":",
    // without a message.
    edit.separator = "";
    GlobalSettingsEdit::Saved saved = edit.save(":", &port);
    EXPECT_EQ(saved.separator, ":");
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(store.VALUE("CSVSeparator"), "");
  }
  store.SET("CSVSeparator", ";");
  GlobalSettingsEdit edit(store, window);
  // An entry of only blanks also counts as blank. With no system separator either, the save falls
  // back to "," and warns once.
  edit.separator = "   ";
  GlobalSettingsEdit::Saved saved = edit.save("", &port);
  EXPECT_EQ(saved.separator, ",");
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Blank SELF.CSVSeparator");
  EXPECT_EQ(port.shown[0].caption, "Global Settings");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
}

TEST_F(GlobalSettingsTest, ACorruptSettingsFileIsReportedAndReplacedByTheDefaults) {
  // Three kinds of damage: text that is not XML, control bytes before a fragment, and a
  // well-formed start cut off in the middle of an entry. Each must be reported when the store is
  // initialised.
  const std::string junk[] = {"<<<this is no settings file", "\x01\x02garbage\n<value>",
                              "<?xml version=\"1.0\"?>\n<browse>\n<Entry>\n"};
  for (const std::string& text : junk) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    port.shown.clear();
    PROATTRIBUTECLASS again(&port);
    initBrowseSettings(again, dir.path().string());
    EXPECT_FALSE(port.shown.empty()) << "not reported: " << text;
    GlobalSettings s = readGlobalSettings(again);
    EXPECT_EQ(s.filterMethod, 1);
    EXPECT_EQ(s.askProcedure, 1);
    EXPECT_EQ(s.actions, EipActions{});
    // The file holds the defaults again and reads back without a complaint.
    port.shown.clear();
    // A fresh store proves that the rewritten file loads without a message and holds the default
    // arrow code 24.
    PROATTRIBUTECLASS reread(&port);
    reread.INIT("browse", dir.path().string());
    EXPECT_TRUE(port.shown.empty()) << text;
    EXPECT_EQ(reread.VALUE("ArrowAction"), "24") << text;
  }
}

// Rows of type 1:MANY come first with the "<-->>" mark, then a "-" item, then MANY:1 rows with
// "<<-->". With only one kind there is no separator, and relatedMenuItems splits the text at each
// |.
TEST(RelatedTablesMenu, ChildrenThenASeparatorThenParents) {
  auto row = [](const char* label, const char* type) {
    RELATEDBROWSERQTYPE r;
    r.RELATEDFILENAME = label;
    r.FILERELATIONTYPE = type;
    return r;
  };
  EXPECT_EQ(relatedMenuText({row("FLA02", "1:MANY"), row("FLT01", "1:MANY"), row("FLB10", "MANY:1"),
                             row("FLC10", "MANY:1")}),
            "<-->>  FLA02|<-->>  FLT01|-|<<-->  FLB10|<<-->  FLC10");
  EXPECT_EQ(relatedMenuText({row("FLC10", "MANY:1")}), "<<-->  FLC10");
  EXPECT_EQ(relatedMenuText({row("FLA01", "1:MANY")}), "<-->>  FLA01");
  EXPECT_EQ(relatedMenuItems("<-->>  FLA02|-|<<-->  FLB10"),
            (std::vector<std::string>{"<-->>  FLA02", "-", "<<-->  FLB10"}));
}
