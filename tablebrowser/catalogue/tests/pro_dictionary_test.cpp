/*
 * Tests how PRODICTIONARYCLASS describes files and fields, and tests its column picker. The first
 * tests show the order the object needs: SETFILEDEFQ, then ADDFILE, then ADDFIELD for that file,
 * with a message through the user port when a step is missing. The picker tests replace the picker
 * window with a function that drives a SelectFieldForm. They check the text each mode produces and
 * the file and column rows remembered between picks, which are shared across threads.
 */
#include "platform/framework/scripted_user_port.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace ptl;

TEST(ProDictionary, DescriptionNeedsItsFileListAndAFileBeforeFields) {
  ScriptedUserPort port;
  PRODICTIONARYCLASS dict(&port);
  EXPECT_EQ(dict.ADDFILE("FLA01", "The animals file", "A01", "TOPSPEED"), 0);
  EXPECT_EQ(dict.ADDFIELD("AnimalCode", "", "STRING", "@s8"), 0);
  // Both calls fail and each shows a message; the first message is from ADDFILE.
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "FileDefQ not defined|Do SetFileDefQ first");
  EXPECT_EQ(port.shown[0].caption, "Error");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);

  FileDefQueue files;
  dict.SETFILEDEFQ(files);
  // With a file list but no file added yet, a field has nowhere to go.
  EXPECT_EQ(dict.ADDFIELD("AnimalCode", "", "STRING", "@s8"), 0);
  EXPECT_EQ(port.shown.back().text, "FieldDefQ not defined");
  EXPECT_TRUE(files.entries.empty());
}

TEST(ProDictionary, FieldsGoToTheFileAddedLast) {
  FileDefQueue files;
  PRODICTIONARYCLASS dict;
  dict.SETFILEDEFQ(files);
  ASSERT_EQ(dict.ADDFILE("FLA01", "The animals file", "A01", "TOPSPEED"), 1);
  ASSERT_EQ(dict.ADDFIELD("AnimalCode", "The animal code", "STRING", "@s8"), 1);
  ASSERT_EQ(dict.ADDFILE("FLW02", "The Import Ascii file", "W02", "ASCII"), 1);
  ASSERT_EQ(dict.ADDFIELD("TxtLine", "", "STRING", "@s250"), 1);
  ASSERT_EQ(files.entries.size(), 2u);
  EXPECT_EQ(files.entries[0].FIELDQ->size(), 1u);
  EXPECT_EQ(files.entries[1].FIELDQ->front().FIELDNAME, "TxtLine");
  // A field added without an external name has an empty one.
  EXPECT_EQ(files.entries[1].FIELDQ->front().EXTERNALNAME, "");

  EXPECT_EQ(dict.SETTOFIELDQ("fla01"), 0) << "labels match exactly";
  EXPECT_EQ(dict.SETTOFIELDQ("FLA01"), 1);
  EXPECT_EQ(files.buffer.FIELDQ->front().FIELDNAME, "AnimalCode");

  // A new list given to the object frees the old one.
  FileDefQueue other;
  dict.SETFILEDEFQ(other);
  // Giving the object another queue empties the one it had before.
  EXPECT_TRUE(files.entries.empty());
}

namespace {

// Two small files for the column picker: the animals with three columns, the camps with two.
class SelectFieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    dict.SETFILEDEFQ(files);
    dict.ADDFILE("FLA01", "The animals file", "A01", "TOPSPEED");
    for (const char* f : {"AnimalCode", "CampCode", "LastMass"})
      dict.ADDFIELD(f, "", "STRING", "@s8");
    dict.ADDFILE("FLC10", "The camps file", "C10", "TOPSPEED");
    for (const char* f : {"CampCode", "CampDesc"})
      dict.ADDFIELD(f, "", "STRING", "@s8");
    // The remembered rows are shared, so they are cleared before and after each test to keep the
    // tests apart.
    setSelectFieldRows({});
  }
  void TearDown() override { setSelectFieldRows({}); }

  // SELECTFIELD with a window that does what `act` does with the form.
  BYTE pick(std::string& result, BYTE withPrefix, std::function<void(SelectFieldForm&)> act) {
    // SELECTFIELD runs act in place of its window and returns 1 when a choice was made.
    dict.RUNSELECTFIELD = std::move(act);
    return dict.SELECTFIELD(files, result, withPrefix);
  }

  FileDefQueue files;
  PRODICTIONARYCLASS dict;
};

} // namespace

TEST_F(SelectFieldTest, EachModeGivesItsText) {
  struct Case {
    const char* name;
    SelectFieldType type;
    int field;
    bool withPrefix, attachTable, onNewLine;
    const char* expected;
  } cases[] = {
      {"one column", SelectFieldType::Column, 1, false, false, false, "CampCode"},
      {"with its prefix", SelectFieldType::Column, 1, true, false, false, "A01:CampCode"},
      {"with the table", SelectFieldType::Column, 1, true, true, false, "FLA01.A01:CampCode"},
      {"the table", SelectFieldType::Table, 1, true, true, false, "FLA01"},
      {"all from the chosen one", SelectFieldType::AllColumns, 1, true, false, false,
       "A01:CampCode, A01:LastMass"},
      {"each on a line", SelectFieldType::AllColumns, 0, false, false, true,
       "AnimalCode, \r\nCampCode, \r\nLastMass"},
      {"all from the last is the last alone", SelectFieldType::AllColumns, 2, false, false, true,
       "LastMass"},
  };
  for (const Case& c : cases) {
    std::string result;
    // Form rows are 0-based, so field 1 of FLA01 is CampCode; AllColumns takes the chosen column
    // through the last, joined with ", " and, with onNewLine, with a CRLF after each comma.
    EXPECT_EQ(pick(result, c.withPrefix ? 1 : 0,
                   [&](SelectFieldForm& form) {
                     form.type = c.type;
                     form.attachTable = c.attachTable;
                     form.onNewLine = c.onNewLine;
                     form.chooseField(c.field);
                     EXPECT_TRUE(form.select());
                   }),
              1)
        << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

TEST_F(SelectFieldTest, ItOpensOnTheNamedColumnOrTheRowsLastChosenAndRemembersTheChoice) {
  std::string result;
  // At first: the first file and its first column.
  pick(result, 1, [](SelectFieldForm& form) {
    EXPECT_EQ(form.fileRow(), 0);
    EXPECT_EQ(form.fieldRow(), 0);
    form.chooseFile(1);
    EXPECT_EQ(form.fields().size(), 2u) << "the camps' columns";
    EXPECT_EQ(form.fieldRow(), 0);
    form.chooseField(1);
    form.select();
  });
  EXPECT_EQ(result, "C10:CampDesc");
  // The remembered rows are 1-based: file row 1 and column row 1 of the form are stored as {2, 2}.
  EXPECT_EQ(selectFieldRows(), (SelectFieldRows{2, 2}));

  // Closed without a choice: the result and the remembered rows stay.
  std::string kept = "C10:CampDesc";
  // Closing without select returns 0 and leaves both the result and the remembered rows unchanged.
  EXPECT_EQ(pick(kept, 1,
                 [](SelectFieldForm& form) {
                   EXPECT_EQ(form.fileRow(), 1);
                   EXPECT_EQ(form.fieldRow(), 1);
                   form.chooseFile(0);
                 }),
            0);
  EXPECT_EQ(kept, "C10:CampDesc");
  EXPECT_EQ(selectFieldRows(), (SelectFieldRows{2, 2}));

  // A result naming a column opens on it; one naming only a file opens on that file.
  std::string named = "A01:LastMass";
  pick(named, 1, [](SelectFieldForm& form) {
    EXPECT_EQ(form.fileRow(), 0);
    // The prefix A01 finds FLA01, and LastMass is its third column, which is form row 2.
    EXPECT_EQ(form.fieldRow(), 2);
  });
  std::string fileOnly = "A01:";
  // The file comes from the prefix, while the column row comes from the remembered {2, 2}, which
  // is form row 1.
  pick(fileOnly, 1, [](SelectFieldForm& form) {
    EXPECT_EQ(form.fileRow(), 0);
    EXPECT_EQ(form.fieldRow(), 1) << "the column row last chosen";
  });

  // Column mode with no column chosen gives nothing and the window stays.
  pick(result, 1, [](SelectFieldForm& form) {
    // -1 means no column, so in Column mode select refuses and the form stays unchosen.
    form.chooseField(-1);
    EXPECT_FALSE(form.select());
    EXPECT_FALSE(form.chosen());
  });
}

TEST_F(SelectFieldTest, TheRememberedRowsAreSharedByPickersOnEveryThread) {
  std::vector<std::thread> threads;
  // Eight threads each write {t, t} and read it back; a read that mixed two writes would break
  // file == field.
  for (LONG t = 1; t <= 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        setSelectFieldRows({t, t});
        SelectFieldRows r = selectFieldRows();
        // Both rows always come from one choice.
        ASSERT_EQ(r.file, r.field);
      }
    });
  for (std::thread& t : threads)
    t.join();
  // After all threads finish, the rows hold one thread's write, so the file row is at least 1.
  EXPECT_GE(selectFieldRows().file, 1);
}
