/*
 * Checks the order PRODICTIONARYCLASS needs: a file list set with SETFILEDEFQ before ADDFILE, and
 * a file before ADDFIELD. It then checks that fields attach to the latest file, that labels match
 * case by case, and that a new list empties the old one.
 */
#include "platform/framework/scripted_user_port.h"
#include "tablebrowser/pro_dictionary.h"

#include <gtest/gtest.h>

using namespace ptl;

TEST(ProDictionary, DescriptionNeedsItsFileListAndAFileBeforeFields) {
  // The scripted port records each message, with its caption and icon, for the checks.
  ScriptedUserPort port;
  PRODICTIONARYCLASS dict(&port);
  EXPECT_EQ(dict.ADDFILE("FLA01", "The animals file", "A01", "TOPSPEED"), 0);
  EXPECT_EQ(dict.ADDFIELD("AnimalCode", "", "STRING", "@s8"), 0);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "FileDefQ not defined|Do SetFileDefQ first");
  EXPECT_EQ(port.shown[0].caption, "Error");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);

  FileDefQueue files;
  dict.SETFILEDEFQ(files);
  // With a list but no file, a field still fails, and nothing is added to the list.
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
  EXPECT_EQ(files.entries[1].FIELDQ->front().EXTERNALNAME, "");

  // SETTOFIELDQ loads the file's entry into files.buffer, and returns 0 when no label matches.
  EXPECT_EQ(dict.SETTOFIELDQ("fla01"), 0) << "labels match exactly";
  EXPECT_EQ(dict.SETTOFIELDQ("FLA01"), 1);
  EXPECT_EQ(files.buffer.FIELDQ->front().FIELDNAME, "AnimalCode");

  // A new list given to the object frees the old one.
  FileDefQueue other;
  dict.SETFILEDEFQ(other);
  EXPECT_TRUE(files.entries.empty());
}
