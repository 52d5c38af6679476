/*
 * Tests how PRODICTIONARYCLASS builds a file's key list and how it handles text tokens. The key
 * test builds FLA01's keys with both flags set and checks each key's label, sort order, display
 * components and flags. It then rebuilds the same queue for other files. The token tests cover
 * replacing a token, inserting one at a caret and filling tokens from field values.
 */
#include "data/dictionary.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

const KEYQTYPE& keyNamed(const KeyQueue& keys, const FileDesc& d, const char* name) {
  // Looks a key up by its index in the description, so the test relies on the queue keeping the
  // description's key order.
  return keys.at(static_cast<std::size_t>(d.keyIndex(name)));
}

TEST(BrowseKeyList, KeyOrderAndComponentsOfEachKey) {
  PRODICTIONARYCLASS dict;
  KeyQueue keys;
  const FileDesc& d = FLA01::desc();
  dict.BUILDKEYQ(d, keys, 1, 1);
  ASSERT_EQ(keys.size(), d.keys.size());

  struct Case {
    const char* key;
    const char* label;
    const char* order;
    const char* components;
    BYTE dup, nocase, primary;
  };
  const Case cases[] = {
      // A case-insensitive key orders its text components upper-cased; the display list does not.
      {"AnimalCodeKey", "animalcodekey", "+UPPER(A01:AnimalCode)", "+animalcode", 0, 1, 1},
      {"CampCodeKey", "campcodekey", "+UPPER(A01:CampCode), +UPPER(A01:AnimalCode)",
       "+campcode, +animalcode", 1, 1, 0},
      // A number stays as it is, in a case-insensitive key too.
      {"CheckedKey", "checkedkey", "+A01:Checked", "+checked", 1, 1, 0},
      {"BreedcodeKey", "breedcodekey", "+A01:Breedcode", "+breedcode", 1, 0, 0},
      {"AnimStatusKey", "animstatuskey", "+UPPER(A01:AnimalCode), +A01:Status",
       "+animalcode, +status", 1, 1, 0},
  };
  for (const Case& c : cases) {
    const KEYQTYPE& k = keyNamed(keys, d, c.key);
    EXPECT_EQ(k.KEYLABEL, c.label) << c.key;
    EXPECT_EQ(k.KEYORDER, c.order) << c.key;
    EXPECT_EQ(k.KEYCOMPONENTS, c.components) << c.key;
    EXPECT_EQ(k.DUP, c.dup) << c.key;
    EXPECT_EQ(k.NOCASE, c.nocase) << c.key;
    EXPECT_EQ(k.PRIMARY, c.primary) << c.key;
  }
  const KEYQTYPE& status = keyNamed(keys, d, "AnimStatusKey");
  ASSERT_EQ(status.KEYCOMPONENTQ->size(), 2u);
  EXPECT_EQ(status.KEYCOMPONENTQ->at(0).ISSTRING, 1);
  EXPECT_EQ(status.KEYCOMPONENTQ->at(1).ISSTRING, 0);
  // FIELDNO is 1-based: the field's 0-based index plus one.
  EXPECT_EQ(status.KEYCOMPONENTQ->at(1).FIELDNO, d.fieldIndex("Status") + 1);

  // Without the two flags the labels are kept as declared.
  dict.BUILDKEYQ(FLA10A::desc(), keys, 0, 0);
  EXPECT_EQ(keys.at(0).KEYLABEL, "A10A:AccCodeKey");
  EXPECT_EQ(keys.at(0).KEYCOMPONENTS, "+A10A:AccCode");
  dict.BUILDKEYQ(FLA10A::desc(), keys, 1, 1);
  EXPECT_EQ(keys.at(0).KEYCOMPONENTS, "+acccode");

  // A file without keys gives an empty list.
  dict.BUILDKEYQ(FLW02::desc(), keys, 1, 1);
  EXPECT_TRUE(keys.empty());
}

TEST(BrowseTokens, ReplacementIsNotSearchedAgain) {
  std::string text = "x<A>y";
  // The inserted text is not scanned again, so replacing <A> with <A><A> adds exactly one copy and
  // stops.
  PRODICTIONARYCLASS::REPLACETOKEN(text, "<A>", "<A><A>");
  EXPECT_EQ(text, "x<A><A>y");
  text = "<A> and <A>";
  PRODICTIONARYCLASS::REPLACETOKEN(text, "<A>", "1");
  EXPECT_EQ(text, "1 and 1");
  // What does not fit ends the text where the building stopped.
  text = "ab<A>cd<A>";
  PRODICTIONARYCLASS::REPLACETOKEN(text, "<A>", "123456", 10);
  EXPECT_EQ(text, "ab123456");
}

TEST(BrowseTokens, ATokenGoesInAtTheCaretWithBlanksAroundIt) {
  PRODICTIONARYCLASS dict;
  struct Case {
    std::size_t caret;
    const char* result;
    std::size_t caretAfter;
  };
  // The caret is 1-based: 4 is past the end of "abc" and 1 is its start; a blank is added only on
  // a side that has text, and each returned caret is compared as listed.
  const Case cases[] = {{4, "abc <t>", 8}, {3, "ab <t> c", 7}, {1, "<t> abc", 8}};
  for (const Case& c : cases) {
    std::string text = "abc";
    EXPECT_EQ(dict.INSERTTOKENINTOTEXT("t", text, c.caret), c.caretAfter) << c.caret;
    EXPECT_EQ(text, c.result) << c.caret;
  }
}

TEST(BrowseTokens, TokensTakeTheValuesOfTheirFields) {
  PRODICTIONARYCLASS dict;
  dict.ADDTOKEN("AnimalCode", "A01:AnimalCode");
  dict.ADDTOKEN("CampCode", "A01:CampCode");
  std::string text = "<AnimalCode> in <CampCode>, <Other>";
  // The resolver gets each token's field expression; nullopt leaves <Other>, which was never added
  // with ADDTOKEN, as it is written.
  dict.APPLYTOKENS(text, [](const std::string& e) -> std::optional<std::string> {
    if (e == "A01:AnimalCode")
      return "K100";
    if (e == "A01:CampCode")
      return "C1";
    return std::nullopt;
  });
  EXPECT_EQ(text, "K100 in C1, <Other>");
}

} // namespace
