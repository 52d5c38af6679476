/*
 * Loads the full dictionary description and checks its size, along with a few files in detail: 39
 * files in label order with 425 fields in all, FLA01's first field, FLHT01 where only the last
 * field has a description, FLA10A's three fields, and FLW02 as the only ASCII file. SETTOFIELDQ
 * makes files.buffer describe a file before that file's fields are read.
 */
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <gtest/gtest.h>

using namespace ptl;

TEST(DictionaryDescription, ListsEveryFileAndFieldInLabelOrder) {
  FileDefQueue files;
  PRODICTIONARYCLASS dict;
  dict.SETFILEDEFQ(files);
  LoadDictionaryDescription(dict);
  ASSERT_EQ(files.entries.size(), 39u);
  EXPECT_EQ(files.entries.front().FILENAME, "FLA01");
  EXPECT_EQ(files.entries.back().FILENAME, "Ovsy01");

  std::size_t fields = 0;
  for (const auto& e : files.entries)
    fields += e.FIELDQ->size();
  EXPECT_EQ(fields, 425u);

  ASSERT_EQ(dict.SETTOFIELDQ("FLA01"), 1);
  const auto& a01 = *files.buffer.FIELDQ;
  ASSERT_EQ(a01.size(), 36u);
  EXPECT_EQ(a01[0].FIELDNAME, "AnimalCode");
  EXPECT_EQ(a01[0].FIELDDESCRIPTION, "The animal code");
  EXPECT_EQ(a01[0].FIELDTYPE, "STRING");
  EXPECT_EQ(a01[0].FIELDPICTURE, "@s8");
  EXPECT_EQ(files.buffer.FILEDRIVER, "TOPSPEED");

  ASSERT_EQ(dict.SETTOFIELDQ("FLHT01"), 1);
  const auto& ht01 = *files.buffer.FIELDQ;
  ASSERT_EQ(ht01.size(), 25u);
  // The loop stops before the last field, which is checked on its own below.
  for (std::size_t i = 0; i + 1 < ht01.size(); ++i)
    EXPECT_TRUE(ht01[i].FIELDDESCRIPTION.blank()) << ht01[i].FIELDNAME.str();
  EXPECT_EQ(ht01.back().FIELDNAME, "YearEndNumber");
  EXPECT_FALSE(ht01.back().FIELDDESCRIPTION.blank());

  ASSERT_EQ(dict.SETTOFIELDQ("FLA10A"), 1);
  EXPECT_EQ(files.buffer.FIELDQ->size(), 3u);

  int ascii = 0;
  for (const auto& e : files.entries)
    ascii += e.FILEDRIVER == "ASCII";
  EXPECT_EQ(ascii, 1);
  ASSERT_EQ(dict.SETTOFIELDQ("FLW02"), 1);
  EXPECT_EQ(files.buffer.FILEDRIVER, "ASCII");
  ASSERT_EQ(files.buffer.FIELDQ->size(), 1u);
  EXPECT_EQ(files.buffer.FIELDQ->front().FIELDNAME, "TxtLine");
  EXPECT_EQ(files.buffer.FIELDQ->front().FIELDPICTURE, "@s250");
}
