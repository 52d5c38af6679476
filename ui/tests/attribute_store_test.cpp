/*
 * Tests PROATTRIBUTECLASS, the per-group settings store: how INIT builds the save folder and file
 * name, how pairs are ordered, escaped and round-tripped through the XML file, when SAVE really
 * writes, and what a faulty file leaves behind. Most tests use the fixture's store, whose messages
 * go to a ScriptedUserPort and can be checked in port.shown.
 */
#include "ui/attribute_store.h"

#include "ui/tests/attribute_store_fixture.h"
#include "ui/tests/window_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ptl;
using test::AttributeStoreTest;
using test::readAll;
using test::writeAll;

TEST_F(AttributeStoreTest, TheFolderAndTheFileName) {
  struct Case {
    std::string folder;
    std::string savePath;
  };
  // The program's own folder, read through /proc/self/exe, is the expected folder when none is
  // given or the given one is blank.
  const std::string program =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  // A trailing slash is added once, trailing spaces are trimmed, and an empty or all-space folder
  // falls back to the program's folder.
  const Case cases[] = {
      {"/srv/yard/data", "/srv/yard/data/"},
      {"/srv/yard/data/", "/srv/yard/data/"},
      {"data  ", "data/"},
      {"", program},
      {"   ", program},
  };
  for (const Case& c : cases) {
    PROATTRIBUTECLASS s;
    s.INIT("browse", c.folder);
    EXPECT_EQ(s.SAVEPATH, c.savePath) << c.folder;
    EXPECT_EQ(s.FILENAME(), c.savePath + "setting_browse.xml");
    // After INIT the pair queue exists even when no file was found.
    EXPECT_TRUE(s.ATTRIBUTEQ) << "INIT loads, which makes the pairs";
  }
  // A group named after a window is made usable as a file name; the name is cut to 40.
  store.INIT("font:Build/Keys*", "/srv");
  // The colon, slashes and asterisk each become an underscore.
  EXPECT_EQ(store.FILENAME(), "/srv/setting_font_Build_Keys_.xml");
  store.INIT(std::string(50, 'g'), "/srv");
  EXPECT_EQ(store.NAME.str(), std::string(40, 'g'));
}

TEST_F(AttributeStoreTest, PairsAreKeptInNameOrderAndRoundTripThroughTheFile) {
  store.INIT("browse", folder());
  EXPECT_FALSE(std::filesystem::exists(file("browse"))) << "a missing file is no error";
  // The names are sorted case-sensitively, so "Zeta" comes before "alpha". A second ADD of "Zeta"
  // leaves the first value.
  store.ADD("Zeta", "1");
  store.ADD("alpha", "lower");
  store.ADD("Alpha", "upper");
  store.ADD("Blank");
  store.ADD("Zeta", "ignored");
  store.SET("Amp", "a<b & \"c\"");
  // The 35-character name is stored cut to 30, so a lookup whose first 30 characters match finds
  // it.
  store.ADD(std::string(35, 'n'), "long");
  EXPECT_EQ(store.VALUE("Zeta"), "1") << "ADD keeps an existing pair's value";
  EXPECT_EQ(store.VALUE(std::string(30, 'n') + "xyz"), "long") << "names count over 30";
  store.SAVE();
  // Lines end in CRLF, the characters <, & and " are escaped, and a pair with no value writes no
  // value element.
  EXPECT_EQ(readAll(file("browse")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<browse>\r\n"
            "<Entry>\r\n<attribute>Alpha</attribute>\r\n<value>upper</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Amp</attribute>\r\n"
            "<value>a&lt;b &amp; &quot;c&quot;</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Blank</attribute>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Zeta</attribute>\r\n<value>1</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>alpha</attribute>\r\n<value>lower</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>" +
                std::string(30, 'n') +
                "</attribute>\r\n<value>long</value>\r\n</Entry>\r\n"
                "</browse>\r\n");

  PROATTRIBUTECLASS other(&port);
  other.INIT("browse", folder());
  // The six records are Alpha, Amp, Blank, Zeta, alpha and the long name.
  EXPECT_EQ(other.ATTRIBUTEQ->records(), 6);
  EXPECT_EQ(other.VALUE("alpha"), "lower");
  EXPECT_EQ(other.VALUE("Alpha"), "upper");
  EXPECT_EQ(other.VALUE("Amp"), "a<b & \"c\"");
  EXPECT_EQ(other.VALUE("Blank"), "");
  EXPECT_EQ(other.VALUE("Missing"), "");
  // Loading a well-formed file shows no message.
  EXPECT_TRUE(port.shown.empty());

  // KILL drops the queue; VALUE then gives an empty string, and SET makes a fresh queue.
  other.KILL();
  EXPECT_FALSE(other.ATTRIBUTEQ);
  EXPECT_EQ(other.VALUE("Alpha"), "");
  other.SET("New", "1");
  EXPECT_EQ(other.ATTRIBUTEQ->records(), 1) << "after KILL a new, empty queue";
}

TEST_F(AttributeStoreTest, TheFileIsWrittenOnlyWhenAValueChanged) {
  const auto path = file("font_buildkeys");
  store.INIT("font_buildkeys", folder());
  store.SAVE();
  EXPECT_FALSE(std::filesystem::exists(path)) << "no pairs, nothing to write";
  store.ADD("Size", "8");
  store.ADD("Face", "Sans");
  store.SAVE();
  ASSERT_TRUE(std::filesystem::exists(path)) << "the defaults are written the first time";

  // Saving again without a change leaves the file alone.
  std::filesystem::remove(path);
  // The change test compares stamps, not the file: a deleted file is not rewritten while the pairs
  // are unchanged.
  store.SAVE();
  EXPECT_FALSE(std::filesystem::exists(path));
  store.SET("Size", "8");
  store.SAVE();
  EXPECT_FALSE(std::filesystem::exists(path)) << "the same value is no change";
  store.SET("Size", "10");
  store.SAVE();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(readAll(path).find("<value>10</value>"), std::string::npos);

  // Loading, then declaring the known defaults, writes nothing; a real change writes.
  PROATTRIBUTECLASS later(&port);
  later.INIT("font_buildkeys", folder());
  // The file's text is replaced after loading, so any later write would show.
  writeAll(path, "untouched");
  later.ADD("Size", "8");
  later.ADD("Face", "Sans");
  later.SET("Face", "Sans");
  later.SAVE();
  EXPECT_EQ(readAll(path), "untouched");
  // ADD does not override the value loaded from the file.
  EXPECT_EQ(later.VALUE("Size"), "10");
  later.ADD("Bold", "1");
  later.SAVE();
  EXPECT_NE(readAll(path).find("<attribute>Bold</attribute>"), std::string::npos);

  // The change test can be shown: the stamps are equal now.
  later.DEBUGON = 1;
  later.SAVE();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "");
  const std::string stamp = std::to_string(later.QUEUEHASH);
  // The message is the two stamps joined by "|".
  EXPECT_EQ(port.shown[0].text, stamp + "|" + stamp);

  // Pointed at a group without a file, an object writes nothing until a pair is added.
  later.INIT("other", folder());
  later.SAVE();
  EXPECT_FALSE(std::filesystem::exists(file("other")));
}

TEST_F(AttributeStoreTest, AFaultyFileKeepsThePairsReadBeforeTheFault) {
  // One good Entry is followed by a line that is not XML.
  writeAll(file("browse"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                           "<browse>\r\n<Entry>\r\n<attribute>Rows</attribute>\r\n"
                           "<value>20</value>\r\n</Entry>\r\nnot xml\r\n</browse>\r\n");
  store.INIT("browse", folder());
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown[0].text, "not xml");
  EXPECT_EQ(store.VALUE("Rows"), "20");
  store.SAVE();
  // The faulty line survives, so SAVE did not rewrite the file: the pairs read before the fault
  // match the stamp taken at load.
  EXPECT_NE(readAll(file("browse")).find("not xml"), std::string::npos)
      << "what was read is what the stamp holds";
}
