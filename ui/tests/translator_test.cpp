/*
 * Tests the translation of window texts through a language file. It covers the packing of a
 * window's control texts into a fixed-size definition buffer, and PROTAALCLASS recording a
 * window's design texts in mode 2 and applying a stored language's texts in mode 1. A fake
 * WindowControls keeps each control's type, text, message, tip and list format in a map, so the
 * tests read back what the translator set. The fixture's tool managers read and write the language
 * tables directly, and its port, halt and viewer hooks record what the user would be told.
 */
#include "platform/base/user_language.h"
#include "ui/tests/translator_fixture.h"

#include "platform/records/store.h"
#include "ui/proutil_class.h"
#include "ui/translator_definition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <thread>

namespace ptl {
namespace {

using test::TranslatorFixture;
namespace T = ControlType;

// Reads two bytes as a little-endian 16-bit value and sign-extends it, so stored negative control
// numbers come back negative.
std::int32_t readShort(const std::string& b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[at]) |
                                   (static_cast<std::uint8_t>(b[at + 1]) << 8));
}
// Reads a little-endian unsigned 32-bit value, building it from the byte at at + 3 down to the
// byte at at.
std::uint32_t readLong(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// ---- the packed definition ----

TEST(TranslatorDefinition, OneEntryIsLaidOutAfterItsIndexWithItsChecksum) {
  // The head is 10 bytes: the count at 0, the bytes used at 2 and the checksum at 6. After it come
  // 4 index bytes per entry, then the entries, each 7 fixed bytes (number, type, three lengths)
  // followed by its texts: 10 + 4 + 19 = 33.
  std::string buf = packDefinition({{0, 25, "Camps", "Pick", "Tip"}});
  ASSERT_EQ(buf.size(), kDefinitionSize);
  EXPECT_EQ(readShort(buf, 0), 1);
  EXPECT_EQ(readLong(buf, 2), 21u + 5 + 4 + 3); // bytes used
  EXPECT_EQ(readShort(buf, 10), 15);            // the entry's position, 1-based
  EXPECT_EQ(readShort(buf, 12), 7 + 12);        // its length
  EXPECT_EQ(readShort(buf, 14), 0);
  EXPECT_EQ(readShort(buf, 16), 25);
  EXPECT_EQ(buf[18], 5);
  EXPECT_EQ(buf[19], 4);
  EXPECT_EQ(buf[20], 3);
  EXPECT_EQ(buf.substr(21, 12), "CampsPickTip");
  // The rest of the fixed-size buffer is filled with spaces.
  EXPECT_EQ(buf.find_first_not_of(' ', 33), std::string::npos);
  std::string withoutCrc = buf;
  // The checksum is CRC32 of the whole buffer with its own four bytes read as spaces.
  withoutCrc.replace(6, 4, "    ");
  EXPECT_EQ(static_cast<std::int32_t>(readLong(buf, 6)), PROUTILCLASS::CRC32STR(withoutCrc));
}

TEST(TranslatorDefinition, EntriesComeBackAsStoredWithSignedNumbers) {
  // Negative numbers, as a frame's menus have, and an entry with every text empty both survive the
  // round trip.
  ControlList list = {{0, 24, "Pastrel", "", ""},
                      {-1, 19, "&File", "File tasks", ""},
                      {-2, 20, "", "", ""},
                      {-3, 20, "E&xit", "", "Leave the program"},
                      {-4, 34, "~Code~Mass~", "", ""}};
  EXPECT_EQ(unpackDefinition(packDefinition(list)), list);
  // Trailing spaces are not stored.
  EXPECT_EQ(unpackDefinition(packDefinition({{3, 9, "OK   ", " ", "tip  "}})),
            (ControlList{{3, 9, "OK", "", "tip"}}));
  // An empty list packs to a buffer that unpacks to no entries.
  EXPECT_TRUE(unpackDefinition(packDefinition({})).empty());
}

TEST(TranslatorDefinition, TooLongPartsAreStoredCutAndReported) {
  struct Case {
    std::size_t text, message, tip;
    std::size_t storedText, storedMessage, storedTip;
  } cases[] = {
      {300, 0, 0, 255, 0, 0},
      {200, 100, 200, 200, 100, 84},
      {255, 255, 10, 255, 129, 0},
      {255, 129, 0, 255, 129, 0}, // exactly 384: nothing to report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + c.message + c.tip);
    std::vector<Notice> notices;
    // The text is cut to 255, and then the three parts together to 384, taken in the order text,
    // message, tip. Text 200 plus message 100 leaves 84 for the tip; text 255 leaves 129 for the
    // message and nothing for the tip.
    std::string buf = packDefinition(
        {{0, 25, "W", "", ""},
         {1, 2, std::string(c.text, 't'), std::string(c.message, 'm'), std::string(c.tip, 'p')}},
        &notices);
    ControlList back = unpackDefinition(buf);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].TEKS, std::string(c.storedText, 't'));
    EXPECT_EQ(back[1].BDS, std::string(c.storedMessage, 'm'));
    EXPECT_EQ(back[1].TIP, std::string(c.storedTip, 'p'));
    const bool cut = c.storedText + c.storedMessage + c.storedTip != c.text + c.message + c.tip;
    ASSERT_EQ(notices.size(), cut ? 1u : 0u);
    if (cut) {
      // A cut entry gives one notice; its text begins "1: 2|" and then the text's length before
      // cutting.
      EXPECT_EQ(notices[0].caption, "Veld te lank: 2");
      EXPECT_EQ(notices[0].text.rfind("1: 2|" + std::to_string(c.text) + ": ", 0), 0u);
    }
  }
}

TEST(TranslatorDefinition, AFullBufferKeepsTheEntriesThatFit) {
  ControlList list;
  for (LONG i = 0; i < 60; ++i)
    list.push_back({i, 2, std::string(255, 'a'), std::string(129, 'b'), ""});
  std::vector<Notice> notices;
  std::string buf = packDefinition(list, &notices);
  // Each entry needs 7 + 255 + 129 = 391 bytes, and the head and the index for all 60 entries come
  // first. Only fit entries follow, and the rest are dropped.
  const std::size_t fit = (kDefinitionSize - 10 - 4 * 60) / (7 + 384);
  ControlList back = unpackDefinition(buf);
  ASSERT_EQ(back.size(), fit);
  EXPECT_EQ(back.back().NO, static_cast<LONG>(fit) - 1);
  EXPECT_EQ(static_cast<std::size_t>(readShort(buf, 0)), fit);
  // The count says fit, yet the bytes used still include all 60 index slots.
  EXPECT_EQ(readLong(buf, 2), 10 + 4 * 60 + fit * (7 + 384));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].caption, "Buffer >16384");
  // The notice gives the 1-based first and last byte that the first dropped entry would have
  // taken, 391 bytes from pos to pos + 390.
  const std::size_t pos = 10 + 4 * 60 + fit * 391 + 1;
  EXPECT_EQ(notices[0].text, "Pos: " + std::to_string(pos) + " : " + std::to_string(pos + 390));
}

TEST(TranslatorDefinition, ColumnHeadersTravelInTheText) {
  struct Case {
    const char* format;
    std::size_t width;
    const char* list;
  } cases[] = {
      {"~Code~~Mass~", 1024, "~Code~Mass~"},
      {"40L(2)|M~Code~@s3@80R(2)|M~Mass~@n9.2@", 1024, "~Code~Mass~"},
      {"", 1024, "~"},
      {"~Code~~Mass~", 9, "~Code~"}, // the second header would not fit
      {"~Code~~Mass~", 5, "~Code"},  // no room left for the end mark
  };
  // headerList joins the ~header~ parts of a list format with single tildes and stays within
  // width. At 9, "~Code~Mass~" (11 characters) is too long, so only the first header and its end
  // mark remain; at 5 the end mark goes too. A format without headers gives "~".
  for (const Case& c : cases)
    EXPECT_EQ(headerList(c.format, c.width), c.list) << c.format << " " << c.width;

  EXPECT_EQ(splitHeaders("~Kode~Massa~"), (std::vector<std::string>{"Kode", "Massa"}));
  EXPECT_TRUE(splitHeaders("~").empty());
  // Each header is cut to kHeaderWidth.
  EXPECT_EQ(splitHeaders("~" + std::string(90, 'x') + "~").at(0).size(), kHeaderWidth);
}

TEST(TranslatorDefinition, AFormatGetsOnlyAsManyHeadersAsAreStored) {
  const std::string live = "40L(2)|M~Code~@s3@80R(2)|M~Mass~@n9.2@  ";
  // Headers are replaced in order: with fewer given, the rest of the live format stays, and extra
  // ones are ignored. Trailing spaces of the format and of each header are dropped, and a format
  // without headers comes back unchanged.
  EXPECT_EQ(rebuildFormat(live, {"Kode"}), "40L(2)|M~Kode~@s3@80R(2)|M~Mass~@n9.2@");
  EXPECT_EQ(rebuildFormat(live, {"Kode  ", "Massa", "Extra"}),
            "40L(2)|M~Kode~@s3@80R(2)|M~Massa~@n9.2@");
  EXPECT_EQ(rebuildFormat("~Code~~Mass~", {"Kode", "Massa"}), "~Kode~~Massa~");
  EXPECT_EQ(rebuildFormat("@s20@", {"Kode"}), "@s20@");
}

TEST(TranslatorDefinition, ASingleTextKeepsItsLengthAndTwoHundredFiftyFiveCharacters) {
  std::string buf = packSingleText("Language   ");
  // The first byte holds the length after trailing spaces are cut: 8 for "Language   ".
  EXPECT_EQ(buf[0], 8);
  EXPECT_EQ(buf.substr(1, 8), "Language");
  // Reading back pads the text to 255 characters.
  EXPECT_EQ(singleTextOf(buf), fixedText("Language", 255));
  // A longer text is cut to 255, the most one length byte holds.
  EXPECT_EQ(static_cast<unsigned char>(packSingleText(std::string(300, 'x'))[0]), 255);
}

// ---- a window without a screen ----

struct FakeControl {
  // A control as the fake window keeps it; a number that is not in the window reads as type 0 with
  // empty texts.
  FakeControl(LONG t = 0, std::string x = {}, std::string m = {}, std::string p = {},
              std::string f = {})
      : type(t), text(std::move(x)), message(std::move(m)), tip(std::move(p)),
        format(std::move(f)) {}
  LONG type;
  std::string text, message, tip, format;
};

class FakeWindow : public WindowControls {
public:
  std::map<LONG, FakeControl> controls;
  // The last control number passed to VERTAALSTRUKTUUR: 6 for the camps window, and -4 for the
  // frame, whose menus have negative numbers.
  LONG last = 0;

  LONG type(LONG c) const override { return at(c).type; }
  std::string text(LONG c) const override { return at(c).text; }
  void setText(LONG c, const std::string& v) override { set(c, &FakeControl::text, v); }
  std::string message(LONG c) const override { return at(c).message; }
  void setMessage(LONG c, const std::string& v) override { set(c, &FakeControl::message, v); }
  std::string tip(LONG c) const override { return at(c).tip; }
  void setTip(LONG c, const std::string& v) override { set(c, &FakeControl::tip, v); }
  std::string format(LONG c) const override { return at(c).format; }
  void setFormat(LONG c, const std::string& v) override { set(c, &FakeControl::format, v); }

private:
  // A number not in the map reads as the static default, so the translator may ask for any number
  // without the fake throwing.
  const FakeControl& at(LONG c) const {
    static const FakeControl none;
    auto it = controls.find(c);
    return it == controls.end() ? none : it->second;
  }
  // Writes go through a member pointer to the chosen text field; a number not in the map is
  // ignored.
  void set(LONG c, std::string FakeControl::*field, const std::string& v) {
    auto it = controls.find(c);
    if (it != controls.end())
      it->second.*field = v;
  }
};

// The camps window as designed: a prompt, an entry, a list, a spin box and two buttons.
FakeWindow campsWindow() {
  // Controls 0 to 6; the list's format carries the column headers Code and Description.
  FakeWindow w;
  w.controls = {
      {0, {T::Window, "Camps", "", ""}},
      {1, {T::Prompt, "&Camp code:", "", ""}},
      {2, {T::Entry, "", "Enter the camp code", "The code of the camp"}},
      {3, {T::List, "", "Pick a camp", "", "40L(2)|M~Code~@s3@80L(2)|M~Description~@s30@"}},
      {4, {T::Spin, "10", "How many", ""}},
      {5, {T::Button, "&OK", "", "Accept"}},
      {6, {T::Button, "Cancel", "", ""}},
  };
  w.last = 6;
  return w;
}

// The Afrikaans entries of the camps window as a translator would enter them.
ControlList campsInAfrikaans() {
  // The list entry stores one header only, so only Code is replaced; the spin box's stored "20" is
  // not applied when shown.
  return {{0, T::Window, "Kampe", "", ""},           {1, T::Prompt, "&Kampkode:", "", ""},
          {2, T::Entry, "", "Tik die kampkode", ""}, {3, T::List, "~Kode~", "Kies 'n kamp", ""},
          {4, T::Spin, "20", "Hoeveel", ""},         {5, T::Button, "&Reg", "", "Aanvaar"},
          {6, T::Button, "Kanselleer", "", ""}};
}

class TranslatorTest : public TranslatorFixture {
protected:
  // Fills the language and control-type tables before INIT, so the start finds both languages.
  void startWithLanguages(BYTE mode = 1, SHORT language = 1) {
    addEnglishAndAfrikaans();
    addControlTypes();
    startProgram(mode, language);
  }
  // Mode 2 records the window's design texts under the given names and leaves the window as it is.
  void record(FakeWindow& w, const char* proc = "Camps") {
    translator.SETTAALMODE(2);
    translator.VERTAALSTRUKTUUR(w, "QuickWindow", proc, "PTL05", w.last);
  }
  // Mode 1 applies the stored texts of the given language to the window, where 0 means the current
  // one.
  void show(FakeWindow& w, SHORT language, const char* proc = "Camps") {
    translator.SETTAALMODE(1);
    translator.VERTAALSTRUKTUUR(w, "QuickWindow", proc, "PTL05", w.last, language);
  }
};

// ---- setting the state up ----

TEST_F(TranslatorTest, ALibraryJoiningFirstFindsNothingSetUp) {
  // Before the program's start, INIT with empty arguments returns an empty name and leaves mode 0;
  // the window is then neither changed nor reported.
  EXPECT_EQ(translator.INIT("", "", 0, 0, 0, 0), "");
  EXPECT_EQ(translator.GETTAALMODE(), 0);
  FakeWindow w = campsWindow();
  translator.VERTAALSTRUKTUUR(w, "QuickWindow", "Camps", "PTL05", w.last);
  EXPECT_EQ(w.controls[1].text, "&Camp code:");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "pastrel.db"));
}

TEST_F(TranslatorTest, AFirstStartCreatesTheSixTablesAndHasNoLanguage) {
  // With no languages in pro100, the number is 0 and the name is asterisks.
  const std::string name = startProgram();
  EXPECT_EQ(name, (dir / "PTLlan.tps!pro100").string());
  EXPECT_EQ(translator.GETTAALNO(), 0);
  EXPECT_EQ(translator.GETTAALNAAM(), "**********");
  auto db = tools->database(dir.str());
  ASSERT_TRUE(db);
  const std::vector<std::string> tables = db->tableNames();
  for (const char* t : kLanguageTableNames)
    EXPECT_NE(std::find(tables.begin(), tables.end(), std::string("PTLlan.tps!") + t), tables.end())
        << t;
  // A library joining afterwards gets the name and changes nothing.
  EXPECT_EQ(translator.INIT("", "", 0, 0, 0, 0), name);
  // The later INIT's mode 0 does not replace the program's mode 1.
  EXPECT_EQ(translator.GETTAALMODE(), 1);
}

TEST_F(TranslatorTest, ThePathNamesTheFolderOfTheLanguageFile) {
  auto other = dir / "elsewhere";
  std::filesystem::create_directories(other);
  struct Case {
    std::string path;
    std::filesystem::path folder;
  } cases[] = {{"Program Path", dir.path()},
               {"pROGRAM pATH   ", dir.path()},
               {other.string(), other},
               {other.string() + "/", other}};
  // "Program Path", in any letter case and with trailing spaces, names the program file's folder;
  // any other path names a folder, with or without a final slash.
  for (const Case& c : cases) {
    translator.KILL();
    // KILL first, so each case starts from nothing set up.
    EXPECT_EQ(translator.INIT(c.path, "PTL", 1, 1, 0, 0), (c.folder / "PTLlan.tps!pro100").string())
        << c.path;
  }
  // A prefix is made usable in a file name before it becomes one.
  translator.KILL();
  // Both / and : become _.
  EXPECT_EQ(translator.INIT(other.string(), "P/T:", 1, 1, 0, 0),
            (other / "P_T_lan.tps!pro100").string());
}

TEST_F(TranslatorTest, TheModeDecidesWhichLanguageBecomesCurrent) {
  addEnglishAndAfrikaans();
  struct Case {
    BYTE mode;
    SHORT language;
    SHORT current;
  } cases[] = {{0, 2, 1}, {1, 2, 2}, {2, 2, 2}, {1, 7, 0}};
  // Mode 0 keeps language 1 whatever is asked, and modes 1 and 2 take the asked language; a number
  // the file lacks leaves 0.
  for (const Case& c : cases) {
    translator.KILL();
    startProgram(c.mode, c.language);
    EXPECT_EQ(translator.GETTAALNO(), c.current) << int(c.mode) << " " << c.language;
    EXPECT_EQ(translator.GETTAALMODE(), c.mode);
  }
  // A later set-up keeps the open file and picks the language again.
  startProgram(1, 2);
  EXPECT_EQ(translator.GETTAALNO(), 2);
  // KILL resets both the language and the mode to 0.
  translator.KILL();
  EXPECT_EQ(translator.GETTAALNO(), 0);
  EXPECT_EQ(translator.GETTAALMODE(), 0);
}

TEST_F(TranslatorTest, ALanguageTableThatCannotBeOpenedHaltsTheProgram) {
  // A table under pro100's name with another layout.
  auto& wrong = tool<PRO103>("pro100");
  wrong.record.clear();
  wrong.record.WOORDNO = 1;
  ASSERT_EQ(wrong.insert(), Level::Benign);
  tools.reset();
  EXPECT_EQ(startProgram(), "");
  // The open error is shown once: it starts with the table name and a bar, and more detail
  // follows. Then the halt hook runs and INIT returns an empty name.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text.rfind("Open " + tableName("pro100") + "|", 0), 0u);
  EXPECT_GT(port.shown[0].text.size(), ("Open " + tableName("pro100") + "|").size());
  EXPECT_EQ(halts, std::vector<std::string>{"Cannot open language files"});
  EXPECT_EQ(translator.GETTAALNO(), 0);
}

// ---- languages ----

TEST_F(TranslatorTest, LanguagesAreChosenNamedAndListed) {
  startProgram();
  // GETTAALLYS clears the list first; with no languages it stays empty.
  std::vector<std::string> list{"left over"};
  translator.GETTAALLYS(list);
  EXPECT_TRUE(list.empty());
  translator.KILL();

  addEnglishAndAfrikaans();
  startProgram(1, 1);
  translator.GETTAALLYS(list);
  // Each row is the two-digit number, a dash and the name padded with spaces.
  EXPECT_EQ(list, (std::vector<std::string>{"01-English                  ",
                                            "02-Afrikaans                "}));
  EXPECT_EQ(translator.GETTAALNAAM(), "English");
  translator.STELTAAL(2);
  EXPECT_EQ(translator.GETTAALNO(), 2);
  EXPECT_EQ(translator.GETTAALNAAM(), "Afrikaans");
  // A number the file does not hold is refused, and the buffer keeps the current row.
  translator.STELTAAL(9);
  EXPECT_EQ(translator.GETTAALNO(), 2);
  EXPECT_EQ(LanguageFile::instance().languageRow().TAALBESKRYF.str(), "Afrikaans");
  // Listing leaves the current language's row in the buffer.
  translator.GETTAALLYS(list);
  EXPECT_EQ(LanguageFile::instance().languageRow().TAALNO, 2);
}

// ---- windows ----

TEST_F(TranslatorTest, ARecordedWindowIsShownInAnotherLanguage) {
  startWithLanguages(2, 1);
  FakeWindow design = campsWindow();
  record(design);
  PRO101 row;
  ASSERT_TRUE(structureRow("PTL05", "Camps", "QuickWindow", row));
  // The first recorded structure gets number 1 and takes its type from control 0.
  EXPECT_EQ(row.STRUKTUURNO, 1);
  EXPECT_EQ(row.TIPE, T::Window);
  const ControlList stored = unpackDefinition(definition(1, 1));
  ASSERT_EQ(stored.size(), 7u);
  // A list's stored text is the set of headers taken from its format.
  EXPECT_EQ(stored[3].TEKS, "~Code~Description~");
  EXPECT_EQ(stored[2],
            (ControlEntry{2, T::Entry, "", "Enter the camp code", "The code of the camp"}));
  EXPECT_EQ(design.controls[1].text, "&Camp code:"); // recording changes nothing on the window

  // Written the way a translator would write it, under structure 1 in language 2.
  putDefinition(1, 2, packDefinition(campsInAfrikaans()));
  FakeWindow w = campsWindow();
  show(w, 2);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(w.controls[0].text, "Kampe");
  EXPECT_EQ(w.controls[1].text, "&Kampkode:");
  // Blank stored parts keep the design's.
  EXPECT_EQ(w.controls[2].message, "Tik die kampkode");
  EXPECT_EQ(w.controls[2].tip, "The code of the camp");
  // A list's headers change, its text never; only the stored headers are replaced.
  EXPECT_EQ(w.controls[3].format, "40L(2)|M~Kode~@s3@80L(2)|M~Description~@s30@");
  EXPECT_EQ(w.controls[3].message, "Kies 'n kamp");
  // A spin box's text is not translated by its type.
  EXPECT_EQ(w.controls[4].text, "10");
  EXPECT_EQ(w.controls[4].message, "Hoeveel");
  EXPECT_EQ(w.controls[5].text, "&Reg");
  EXPECT_EQ(w.controls[5].tip, "Aanvaar");
  EXPECT_EQ(w.controls[6].text, "Kanselleer");
}

TEST_F(TranslatorTest, TheCurrentLanguageOneNeedsNoLookUpButAnExplicitOneDoes) {
  startWithLanguages(1, 1);
  FakeWindow w = campsWindow();
  // Language 0 means the current language, 1 here, which needs no lookup, so even an unrecorded
  // window gives no message.
  show(w, 0, "NeverRecorded");
  EXPECT_TRUE(port.shown.empty());

  // Language 1 given by number is looked up, and the missing structure is reported.
  show(w, 1, "NeverRecorded");
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "Not translated: App: PTL05|Proc: NeverRecorded|Window: QuickWindow"}));

  // An explicit language 1 puts the recorded design texts back.
  FakeWindow design = campsWindow();
  record(design);
  putDefinition(1, 2, packDefinition(campsInAfrikaans()));
  show(w, 2);
  EXPECT_EQ(w.controls[0].text, "Kampe");
  // Language 1 by number applies the recorded design, which also puts the list's headers back.
  show(w, 1);
  EXPECT_EQ(w.controls[0].text, "Camps");
  EXPECT_EQ(w.controls[3].format, "40L(2)|M~Code~@s3@80L(2)|M~Description~@s30@");
}

TEST_F(TranslatorTest, MissingTextsAreReportedAsTheWarningsAsk) {
  addEnglishAndAfrikaans();
  addControlTypes();
  // Record mode with Afrikaans current and both warnings on (the last two arguments).
  translator.INIT("Program Path", "PTL", 2, 2, 1, 1);
  FakeWindow design = campsWindow();
  record(design);
  FakeWindow w = campsWindow();
  // Only language 1 is recorded, so the current Afrikaans has no definition and is reported with
  // an exclamation icon.
  show(w, 0);
  // The caption holds the language's name at its full width.
  EXPECT_EQ(shown(), (std::vector<std::string>{"Not " + fixedText("Afrikaans", 25) +
                                               ": App: PTL05|Proc: Camps|Window: QuickWindow"}));
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);

  port.shown.clear();
  translator.KILL();
  // With both warnings off, neither a missing translation nor an unrecorded window is reported,
  // and the window keeps its design texts.
  translator.INIT("Program Path", "PTL", 1, 2, 0, 0);
  show(w, 0);
  show(w, 0, "NeverRecorded");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(w.controls[0].text, "Camps");
}

TEST_F(TranslatorTest, AnOutdatedDefinitionIsShownAndNotApplied) {
  startWithLanguages(2, 2);
  FakeWindow design = campsWindow();
  record(design);
  putDefinition(1, 2, packDefinition(campsInAfrikaans()));
  FakeWindow grown = campsWindow();
  // An eighth control makes the live window differ from the seven stored entries.
  grown.controls[7] = {T::Check, "Active", "", ""};
  grown.last = 7;
  show(grown, 0);
  // Nothing is applied; both lists go to the viewer, the live one (8 entries) as VeldQ and the
  // stored one (7) as NuweVeldQ.
  EXPECT_EQ(shown(), std::vector<std::string>{"Error 1: Definition in Afrikaans outdated"});
  ASSERT_EQ(viewed.size(), 2u);
  EXPECT_EQ(viewed[0].title, "VeldQ");
  EXPECT_EQ(viewed[0].list.size(), 8u);
  EXPECT_EQ(viewed[1].title, "NuweVeldQ");
  EXPECT_EQ(viewed[1].list.size(), 7u);
  EXPECT_EQ(grown.controls[0].text, "Camps");
}

// A definition damaged in its file (its checksum does not hold) is told as damaged, in the user's
// language, not as outdated: recording the window again would not mend it. The window keeps its
// design texts.
TEST_F(TranslatorTest, ADamagedDefinitionIsToldAsDamagedAndNotApplied) {
  startWithLanguages(2, 2);
  FakeWindow design = campsWindow();
  record(design);
  std::string damaged = packDefinition(campsInAfrikaans());
  const std::size_t at = damaged.find("Hoeveel");
  ASSERT_NE(at, std::string::npos);
  // Changing one byte after packing makes the stored checksum fail.
  damaged[at] = 'X';
  putDefinition(1, 2, damaged);
  struct Case {
    int language;
    const char* told;
  } cases[] = {
      {kEnglish,
       "Error 1: The definition in Afrikaans is damaged: the window shows its English texts."},
      {kAfrikaans,
       "Fout 1: Die definisie in Afrikaans is beskadig: die venster wys sy Engelse tekste."}};
  for (const Case& c : cases) {
    port.shown.clear();
    // The user's language is set only around the show and then put back to English, so every case
    // starts alike.
    tellUserLanguage(c.language);
    FakeWindow w = campsWindow();
    show(w, 0);
    tellUserLanguage(kEnglish);
    EXPECT_EQ(shown(), std::vector<std::string>{c.told});
    // A damaged definition is not handed to the viewer.
    EXPECT_TRUE(viewed.empty());
    EXPECT_EQ(w.controls[0].text, "Camps");
  }
}

TEST_F(TranslatorTest, ADifferingControlStopsTheWalkThere) {
  startWithLanguages(2, 2);
  FakeWindow design = campsWindow();
  record(design);
  putDefinition(1, 2, packDefinition(campsInAfrikaans()));
  FakeWindow changed = campsWindow();
  // Control 5 changes from a button to a check box, so its stored type no longer matches.
  changed.controls[5].type = T::Check;
  // Told in the user's language.
  tellUserLanguage(kAfrikaans);
  show(changed, 0);
  tellUserLanguage(kEnglish);
  EXPECT_EQ(shown(),
            std::vector<std::string>{"Fout 1: Definisie verskil veld 5|Veldno: 5/5|Tipe  : 9/12"});
  port.shown.clear();
  FakeWindow again = campsWindow();
  again.controls[5].type = T::Check;
  show(again, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{
                         "Error 1: Definition differs at control 5|Control: 5/5|Type   : 9/12"});
  // Control 4, before the difference, is translated; control 5 and those after it keep their
  // design texts.
  EXPECT_EQ(changed.controls[4].message, "Hoeveel");
  EXPECT_EQ(changed.controls[5].text, "&OK");
  EXPECT_EQ(changed.controls[6].text, "Cancel");
}

TEST_F(TranslatorTest, AFrameIsWalkedDownThroughItsMenus) {
  startWithLanguages(2, 2);
  FakeWindow frame;
  // The application is at 0, and menus and items have negative numbers down to last, -4.
  frame.controls = {{0, {T::Application, "Pastrel", "", ""}},
                    {-1, {T::Menu, "&File", "File tasks", ""}},
                    {-2, {T::Item, "", "Separator message", "Separator tip"}},
                    {-3, {T::Item, "E&xit", "Leave", ""}},
                    {-4, {T::Menu, "&Help", "", ""}}};
  frame.last = -4;
  // The mode is 2 from the start, so this records the frame.
  translator.VERTAALSTRUKTUUR(frame, "AppFrame", "Main", "PTLAPP", frame.last);
  PRO101 row;
  ASSERT_TRUE(structureRow("PTLAPP", "Main", "AppFrame", row));
  EXPECT_EQ(row.TIPE, T::Application);
  const ControlList stored = unpackDefinition(definition(row.STRUKTUURNO, 1));
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[2], (ControlEntry{-2, T::Item, "", "", ""})); // a separator keeps nothing

  // The stored texts hold no entry where the live frame has its Help menu.
  putDefinition(row.STRUKTUURNO, 2,
                packDefinition({{0, T::Application, "Pastrel", "", ""},
                                {-1, T::Menu, "&Lêer", "Lêertake", ""},
                                {-2, T::Item, "", "", ""},
                                {-3, T::Item, "&Verlaat", "", ""},
                                {-4, 0, "", "", ""}}));
  translator.SETTAALMODE(1);
  // Language 2 given by number, in mode 1.
  translator.VERTAALSTRUKTUUR(frame, "AppFrame", "Main", "PTLAPP", frame.last, 2);
  // The stored type-0 entry at -4 raises no message and leaves Help as designed; the blank stored
  // message of -3 keeps Leave.
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(frame.controls[-1].text, "&Lêer");
  EXPECT_EQ(frame.controls[-1].message, "Lêertake");
  EXPECT_EQ(frame.controls[-3].text, "&Verlaat");
  EXPECT_EQ(frame.controls[-3].message, "Leave");
  EXPECT_EQ(frame.controls[-4].text, "&Help");
}

TEST_F(TranslatorTest, RecordingAnUnchangedWindowChangesNothing) {
  startWithLanguages(2, 1);
  FakeWindow w = campsWindow();
  record(w);
  const std::string first = definition(1, 1);
  putDefinition(1, 2, packDefinition(campsInAfrikaans()));
  // Recording the same design again leaves language 1's buffer and the Afrikaans definition
  // unchanged, and GEWYSIG stays 0.
  record(w);
  EXPECT_EQ(definition(1, 1), first);
  EXPECT_EQ(unpackDefinition(definition(1, 2)), campsInAfrikaans());
  PRO101 row;
  ASSERT_TRUE(structureRow("PTL05", "Camps", "QuickWindow", row));
  EXPECT_EQ(row.GEWYSIG, 0);
  EXPECT_EQ(structureCount(), 1);
  // The structure is found by its names in any letter case; another window gets the next number.
  FakeWindow again = campsWindow();
  translator.VERTAALSTRUKTUUR(again, "quickwindow", "CAMPS", "ptl05", again.last);
  FakeWindow other = campsWindow();
  record(other, "Grades");
  EXPECT_EQ(structureCount(), 2);
  ASSERT_TRUE(structureRow("PTL05", "Grades", "QuickWindow", row));
  EXPECT_EQ(row.STRUKTUURNO, 2);
}

TEST_F(TranslatorTest, ADesignChangeCarriesTheTranslationsToTheirControls) {
  startWithLanguages(2, 1);
  FakeWindow v1 = campsWindow();
  record(v1);
  putDefinition(1, 2, packDefinition(campsInAfrikaans()));

  // A check box goes in before the buttons, and Cancel gets a tip.
  FakeWindow v2 = campsWindow();
  // The check box takes number 5, so OK moves to 6 and Cancel to 7.
  v2.controls[5] = {T::Check, "Active", "", ""};
  v2.controls[6] = {T::Button, "&OK", "", "Accept"};
  v2.controls[7] = {T::Button, "Cancel", "", "Stop"};
  v2.last = 7;
  // Recording the changed design sets GEWYSIG to 1 and carries each stored translation to the
  // control whose design matches its old one.
  record(v2);
  PRO101 row;
  ASSERT_TRUE(structureRow("PTL05", "Camps", "QuickWindow", row));
  EXPECT_EQ(row.GEWYSIG, 1);

  FakeWindow w = campsWindow();
  w.controls = v2.controls;
  w.last = 7;
  show(w, 2);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(w.controls[1].text, "&Kampkode:");
  EXPECT_EQ(w.controls[5].text, "Active"); // new: the design texts in every language
  EXPECT_EQ(w.controls[6].text, "&Reg");
  EXPECT_EQ(w.controls[6].tip, "Aanvaar");
  EXPECT_EQ(w.controls[7].text, "Kanselleer");
  // The entry is matched by its message (it has no text), the spin box by its message too.
  EXPECT_EQ(w.controls[2].message, "Tik die kampkode");
  EXPECT_EQ(w.controls[4].message, "Hoeveel");
}

TEST_F(TranslatorTest, ControlsWithTheSameDesignTextShareATranslation) {
  ControlList oldDesign = {{0, T::Window, "W", "", ""}, {1, T::Button, "Close", "", ""}};
  ControlList oldAfr = {{0, T::Window, "V", "", ""}, {1, T::Button, "Sluit", "", ""}};
  ControlList newDesign = {{0, T::Window, "W", "", ""},
                           {1, T::Button, "Close", "", ""},
                           {2, T::Prompt, "Close", "", ""},
                           {3, T::Button, "Close", "", "Closes"}};
  // remapLanguage matches new design entries to old ones by type and design text, and takes the
  // old translated entry whole.
  ControlList result = remapLanguage(oldDesign, newDesign, oldAfr, qtControlTypes());
  EXPECT_EQ(result[1].TEKS, "Sluit");
  EXPECT_EQ(result[2].TEKS, "Close"); // another type is another control
  EXPECT_EQ(result[3].TEKS, "Sluit");
  EXPECT_EQ(result[3].TIP, ""); // the whole translated entry is taken
  // A type the list does not know keeps its design texts.
  result = remapLanguage(oldDesign, newDesign, oldAfr, {});
  EXPECT_EQ(result[1].TEKS, "Close");
}

// ---- single texts ----

TEST_F(TranslatorTest, ASingleTextIsRecordedAndTranslated) {
  startWithLanguages(2, 1);
  // In mode 2 the text is recorded as a single-text structure and returned as given, unpadded.
  EXPECT_EQ(translator.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTLAPP"), "Language");
  PRO101 row;
  ASSERT_TRUE(structureRow("PTLAPP", "Main", "LanguageMenu", row));
  EXPECT_EQ(row.TIPE, kTypeSingleText);
  EXPECT_EQ(definition(row.STRUKTUURNO, 1), packSingleText("Language"));

  putDefinition(row.STRUKTUURNO, 2, packSingleText("&Taal"));
  translator.SETTAALMODE(1);
  // Translated single texts come back padded to 255 characters.
  EXPECT_EQ(translator.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTLAPP", 2),
            fixedText("&Taal", 255));
  // The current language 1, or an explicit 1, answers without the file.
  EXPECT_EQ(translator.VERTAALSTRING("Language", "Nowhere", "Main", "PTLAPP", 0),
            fixedText("Language", 255));
  EXPECT_EQ(translator.VERTAALSTRING("Language", "Nowhere", "Main", "PTLAPP", 1),
            fixedText("Language", 255));
  EXPECT_TRUE(port.shown.empty());
  // A language given by number with no record is reported, and the design text is returned.
  EXPECT_EQ(translator.VERTAALSTRING("Language", "Nowhere", "Main", "PTLAPP", 2),
            fixedText("Language", 255));
  EXPECT_EQ(shown(),
            (std::vector<std::string>{"Not translated: App: PTLAPP|Proc: Main|Window: Nowhere"}));
  translator.SETTAALMODE(0);
  // Mode 0 returns the text as given, unpadded, without looking anything up.
  EXPECT_EQ(translator.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTLAPP", 2), "Language");
}

TEST_F(TranslatorTest, AChangedSingleTextIsMarkedButItsTranslationsStay) {
  startWithLanguages(2, 1);
  translator.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTLAPP");
  putDefinition(1, 2, packSingleText("&Taal"));
  // A different text under the same names replaces the language 1 definition and sets GEWYSIG to
  // 1; language 2 is left as it was.
  translator.VERTAALSTRING("Languages", "LanguageMenu", "Main", "PTLAPP");
  PRO101 row;
  ASSERT_TRUE(structureRow("PTLAPP", "Main", "LanguageMenu", row));
  EXPECT_EQ(row.GEWYSIG, 1);
  EXPECT_EQ(definition(1, 1), packSingleText("Languages"));
  EXPECT_EQ(definition(1, 2), packSingleText("&Taal"));
}

TEST_F(TranslatorTest, ThreadsShareTheStateSafely) {
  startWithLanguages(2, 1);
  translator.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTLAPP");
  putDefinition(1, 2, packSingleText("Taal"));
  translator.SETTAALMODE(1);
  translator.STELTAAL(2);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; ++n)
    threads.emplace_back([&] {
      // Each thread has its own PROTAALCLASS, but STELTAAL and GETTAALNAAM work on the one
      // LanguageFile state that all of them share.
      PROTAALCLASS mine;
      for (int i = 0; i < 100; ++i) {
        // The result is compared after clipped, since translated single texts come padded to 255
        // characters.
        if (clipped(mine.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTLAPP")) != "Taal")
          ++wrong;
        mine.STELTAAL(2); // every thread also writes the shared language buffer
        if (mine.GETTAALNAAM() != "Afrikaans")
          ++wrong;
      }
    });
  for (auto& th : threads)
    th.join();
  // Four threads each check both the text and the name 100 times; any other answer counts as
  // wrong.
  EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace ptl
