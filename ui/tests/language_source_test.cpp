/*
 * Covers the text form of the language source and how it is installed. parseLanguageSource reads
 * sections of numbered controls whose parts carry one text per language, split by bars, and
 * formatLanguageSource writes them back. sourceEntries and sourceDefinition turn one language's
 * texts into the control list kept in the language file. mergeSource carries translations from an
 * earlier source into a fresh capture of a window. The LanguageInstall fixture builds a shipped
 * file from a source and installs it into the fixture's folder. Its cases cover a first install,
 * an upgrade that keeps a site's own language and structure, and a failed install that changes
 * nothing.
 */
#include "ui/language_install.h"
#include "ui/language_source.h"
#include "ui/tests/translator_fixture.h"

#include <gtest/gtest.h>

namespace ptl {
namespace {

using test::TranslatorFixture;

// A section header names the procedure, then the structure. Controls are numbered from 0 in order.
// A part written with "=" holds one text per language, while a part written with ":" is live: it
// keeps an example but gives no text in any language. The backslash-n in the tip becomes a real
// line break when parsed.
const char* kAccounts = R"(# The accounts window.

[Accounts QuickWindow]
0 WINDOW Accounts
  text = Accounts | Rekeninge
1 LIST ?List
  text = ~Code~Description~ | ~Kode~Beskrywing~
  message = List of Financial Accounts | Lys van finansiele rekeninge
2 STRING ?Count
  text : 12 accounts
3 BUTTON ?Close
  text = Close | Maak toe
  tip = Close this window\nnow | Maak hierdie venster toe

[Main LanguageMenu]
  single = Language | Taal
)";

TEST(LanguageSource, ReadsAndWritesTheSameText) {
  LanguageSource s = parseLanguageSource(kAccounts, "PTL05");
  ASSERT_TRUE(s.errors.empty()) << s.errors.front();
  ASSERT_EQ(s.structures.size(), 2u);
  const SourceStructure& accounts = s.structures[0];
  EXPECT_EQ(accounts.application, "PTL05");
  EXPECT_EQ(accounts.procedure, "Accounts");
  EXPECT_EQ(accounts.structure, "QuickWindow");
  EXPECT_EQ(accounts.type(), ControlType::Window);
  ASSERT_EQ(accounts.controls.size(), 4u);
  // The tip is parts[2] even though Close has no message. Parts sit in slots by kind, in the order
  // text, message, tip, single.
  EXPECT_EQ(accounts.controls[3].parts[2]->texts,
            (std::vector<std::string>{"Close this window\nnow", "Maak hierdie venster toe"}));
  EXPECT_TRUE(accounts.controls[2].parts[0]->live);
  // The LanguageMenu section has no controls, only a single part, and its type is kTypeSingleText.
  EXPECT_TRUE(s.structures[1].single);
  EXPECT_EQ(s.structures[1].type(), kTypeSingleText);

  // The leading comment lines are passed apart from the structures, and the result must equal the
  // source byte for byte, blank lines included.
  EXPECT_EQ(formatLanguageSource(s.structures, {"The accounts window."}), kAccounts);
}

TEST(LanguageSource, NamesWhatIsWrongByLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"0 WINDOW X\n", "line 1: a line outside any section"},
      {"[Accounts]\n", "line 1: a section names a procedure and a structure"},
      {"[A Window]\n0 WINDOW\n2 BUTTON\n", "line 3: control 2 where 1 was due"},
      {"[A Window]\n0 WINDOW\n  colour = red | rooi\n",
       "line 3: the part \"colour\" is none of text, message, tip, single"},
      {"[A Window]\n0 GADGET\n", "line 2: a control is \"<number> <type> <name>\""},
      {"[A Window]\n0 WINDOW\n[A Window]\n0 WINDOW\n",
       "line 3: the section [A Window] is there twice"},
      {"[A Window]\n", "line 1: the section [A Window] has no controls"},
  };
  // Only the first error is checked. Each names its 1-based line: a skipped control number at the
  // control, a repeated section at its second header, and an empty section at its header.
  for (const Case& c : cases) {
    LanguageSource s = parseLanguageSource(c.text, "PTL05");
    ASSERT_FALSE(s.errors.empty()) << c.text;
    EXPECT_EQ(s.errors.front(), c.error);
  }
  // A frame counts its menus downwards.
  EXPECT_TRUE(parseLanguageSource("[Main AppFrame]\n0 APPLICATION\n-1 MENU\n-2 ITEM\n", "PTLAPP")
                  .errors.empty());
}

TEST(LanguageSource, EachLanguageTakesItsOwnTextsAndLiveTextsStayAsShown) {
  LanguageSource s = parseLanguageSource(kAccounts, "PTL05");
  const SourceStructure& accounts = s.structures[0];
  // Language 2 takes the second text after each bar; English is language 1.
  ControlList afrikaans = sourceEntries(accounts, 2);
  ASSERT_EQ(afrikaans.size(), 4u);
  EXPECT_EQ(afrikaans[0].TEKS, "Rekeninge");
  // A list keeps its tilde-separated column heads as one text, with the list type.
  EXPECT_EQ(afrikaans[1].TEKS, "~Kode~Beskrywing~");
  EXPECT_EQ(afrikaans[1].TIPE, kTypeList);
  // The live count control gives an empty text in both languages.
  EXPECT_EQ(afrikaans[2].TEKS, "");
  EXPECT_EQ(sourceEntries(accounts, 1)[2].TEKS, "");
  EXPECT_EQ(sourceEntries(accounts, 1)[3].TIP, "Close this window\nnow");
  // Unpacking the packed definition gives back exactly the list sourceEntries builds for the same
  // language.
  EXPECT_EQ(unpackDefinition(sourceDefinition(accounts, 2)), afrikaans);
  EXPECT_EQ(clipped(singleTextOf(sourceDefinition(s.structures[1], 2))), "Taal");
  // A language the source does not have leaves the design texts in place.
  EXPECT_EQ(sourceEntries(accounts, 3)[0].TEKS, "");
}

TEST(LanguageSource, ACaptureKeepsTheTranslationsOfUnchangedTexts) {
  LanguageSource earlier = parseLanguageSource(kAccounts, "PTL05");
  // The window gained a Help button before Close, and its list a column.
  ControlList live = {
      {0, ControlType::Window, "Accounts", "", ""},
      {1, kTypeList, "~Code~Description~Type~", "List of Financial Accounts", ""},
      {2, ControlType::String, "3 accounts", "", ""},
      {3, ControlType::Button, "Help", "", ""},
      {4, ControlType::Button, "Close", "", "Close this window\nnow"},
      {5, ControlType::String, "0.00", "", ""},
  };
  // The capture lists the controls as they now stand, with their names, and the earlier source
  // supplies the translations.
  SourceStructure merged =
      mergeSource(capturedStructure("PTL05", "Accounts", "QuickWindow", live,
                                    {"Accounts", "?List", "?Count", "?Help", "?Close", "?Total"}),
                  earlier.structures[0]);
  // The title is unchanged, so its Afrikaans text carries over.
  EXPECT_EQ(merged.controls[0].parts[0]->texts,
            (std::vector<std::string>{"Accounts", "Rekeninge"}));
  // The list heading gained a column, so only the English text stays. Its message, parts[1], is
  // unchanged and keeps both languages.
  EXPECT_EQ(merged.controls[1].parts[0]->texts,
            std::vector<std::string>{"~Code~Description~Type~"});
  EXPECT_EQ(merged.controls[1].parts[1]->texts.size(), 2u);
  EXPECT_TRUE(merged.controls[2].parts[0]->live);
  EXPECT_EQ(merged.controls[3].parts[0]->texts, std::vector<std::string>{"Help"});
  // Close moved from control 3 to control 4, yet keeps its Afrikaans text and its tip's
  // translation.
  EXPECT_EQ(merged.controls[4].parts[0]->texts, (std::vector<std::string>{"Close", "Maak toe"}));
  EXPECT_EQ(merged.controls[4].parts[2]->texts[1], "Maak hierdie venster toe");
  // ?Total, new in the capture with the value 0.00, is marked live like ?Count.
  EXPECT_TRUE(merged.controls[5].parts[0]->live);

  // Each part still lacking a language 2 text is listed with application, section, control number,
  // part and English text. Live controls and translated parts are not listed.
  std::vector<std::string> gaps = untranslatedParts(merged, 2);
  EXPECT_EQ(gaps, (std::vector<std::string>{
                      "PTL05 [Accounts QuickWindow] control 1 text in language 2: "
                      "\"~Code~Description~Type~\"",
                      "PTL05 [Accounts QuickWindow] control 3 text in language 2: \"Help\""}));
}

TEST(LanguageSource, LanguagesAndCodeTables) {
  std::vector<std::string> errors;
  // Each line is the number, then the name and the window captions split by bars. Afrikaans ends
  // with an empty field, which leaves its help caption empty.
  auto languages = parseLanguages("# number = name | ...\n"
                                  "1 = English | Choose a Language | Language | &Choose | Close | "
                                  "Help\n2 = Afrikaans | Kies Taal | Taal | &Kies | Klaar |\n",
                                  &errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[1].name, "Afrikaans");
  EXPECT_EQ(languages[1].close, "Klaar");
  EXPECT_EQ(languages[1].help, "");

  // A table starts at its bracketed name, and each row gives a code and one text per language.
  auto tables = parseCodeTables("[FLT90]\n1 = Purchase | Aankoop\n6 = Feeding | Voeding\n[FLA90]\n"
                                "3 = Feed costs | Voerkoste\n",
                                &errors);
  ASSERT_TRUE(errors.empty());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].name, "FLT90");
  EXPECT_EQ(tables[0].rows[1].code, 6);
  EXPECT_EQ(tables[0].rows[1].texts, (std::vector<std::string>{"Feeding", "Voeding"}));
  parseCodeTables("1 = Purchase\n", &errors);
  EXPECT_EQ(errors, std::vector<std::string>{"line 1: a row outside any table"});
}

// ---- installing into a language file ----

class LanguageInstall : public TranslatorFixture {
protected:
  // Ships two languages with their window captions, the Qt control types, and the structures
  // parsed from text.
  ShippedLanguageFile shipped(const char* text) {
    LanguageSource s = parseLanguageSource(text, "PTL05");
    EXPECT_TRUE(s.errors.empty());
    return shippedLanguageFile(
        {{1, "English", "Choose a Language", "Language", "&Choose", "Close", "Help"},
         {2, "Afrikaans", "Kies Taal", "Taal", "&Kies", "Klaar", "Help"}},
        qtControlTypes(), s.structures);
  }
  InstallResult install(const char* text) {
    // Installs into the fixture's folder under the prefix "PTL".
    return installLanguageFile(dir.str(), "PTL", shipped(text));
  }
  // Finds the structure's row by application, procedure and structure name, then unpacks that
  // language's definition. It gives an empty list when the row is missing.
  ControlList entries(const char* proc, SHORT language) {
    PRO101 row;
    if (!structureRow("PTL05", proc, "QuickWindow", row))
      return {};
    return unpackDefinition(definition(row.STRUKTUURNO, language));
  }
};

TEST_F(LanguageInstall, AFirstInstallationFillsAnEmptyFile) {
  InstallResult r = install(kAccounts);
  ASSERT_TRUE(r.ok) << r.error;
  // Both sections of kAccounts are new, so two structures are added.
  EXPECT_EQ(r.added, 2);
  startProgram(1, 2);
  EXPECT_EQ(translator.GETTAALNO(), 2);
  std::vector<std::string> list;
  translator.GETTAALLYS(list);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(LanguageFile::instance().controlTypes().size(), qtControlTypes().size());
  EXPECT_EQ(entries("Accounts", 2)[0].TEKS, "Rekeninge");
  EXPECT_EQ(entries("Accounts", 1)[0].TEKS, "Accounts");
  // Looks up the single text by text, structure, procedure and application, and gets language 2's
  // text.
  EXPECT_EQ(clipped(translator.VERTAALSTRING("Language", "LanguageMenu", "Main", "PTL05")), "Taal");
  EXPECT_TRUE(shown().empty());
}

TEST_F(LanguageInstall, AnUpgradeReplacesTheShippedTextsAndKeepsTheYardsOwn) {
  ASSERT_TRUE(install(kAccounts).ok);
  PRO101 accounts;
  ASSERT_TRUE(structureRow("PTL05", "Accounts", "QuickWindow", accounts));
  // The yard translated the window into a language of its own and recorded a window of its own.
  addLanguage(3, "Zulu");
  // The site's language 3 starts from the Afrikaans entries, with a new title and Close text, and
  // is stored under the shipped structure number.
  ControlList zulu = entries("Accounts", 2);
  zulu[0].TEKS = "Ama-akhawunti";
  zulu[3].TEKS = "Vala";
  putDefinition(accounts.STRUKTUURNO, 3, packDefinition(zulu));
  // Structure 99 is one the release does not ship; its definition and its row are written here.
  putDefinition(99, 1, packDefinition({{0, ControlType::Window, "Own", "", ""}}));
  {
    auto& f = tool<PRO101>("pro101");
    f.record.clear();
    f.record.STRUKTUURNO = 99;
    f.record.APPNAAM = "PTL05";
    f.record.PROCNAAM = "Own";
    f.record.STRUKTUURNAAM = "QuickWindow";
    ASSERT_EQ(f.insert(), Level::Benign);
  }

  // The new release puts a Help button before Close and words the title anew.
  const char* next = R"([Accounts QuickWindow]
0 WINDOW Accounts
  text = Accounts | Rekeninge
1 LIST ?List
  text = ~Code~Description~ | ~Kode~Beskrywing~
2 STRING ?Count
  text : 12 accounts
3 BUTTON ?Help
  text = Help | Hulp
4 BUTTON ?Close
  text = Close | Sluit
)";
  InstallResult r = install(next);
  ASSERT_TRUE(r.ok) << r.error;
  // The Accounts structure changed, so it is replaced, and nothing new is added.
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(r.replaced, 1);

  ControlList afrikaans = entries("Accounts", 2);
  ASSERT_EQ(afrikaans.size(), 5u);
  EXPECT_EQ(afrikaans[4].TEKS, "Sluit");
  // The site's own language is reshaped to the five new controls. Its title stays, Close keeps its
  // own text at control 4, and the new Help control takes the English text.
  ControlList own = entries("Accounts", 3);
  ASSERT_EQ(own.size(), 5u);
  EXPECT_EQ(own[0].TEKS, "Ama-akhawunti");
  EXPECT_EQ(own[3].TEKS, "Help");
  EXPECT_EQ(own[4].TEKS, "Vala");
  ASSERT_TRUE(structureRow("PTL05", "Accounts", "QuickWindow", accounts));
  // The replaced structure's row is marked with GEWYSIG 1.
  EXPECT_EQ(accounts.GEWYSIG, 1);
  PRO101 ownRow;
  EXPECT_TRUE(structureRow("PTL05", "Own", "QuickWindow", ownRow));
  EXPECT_FALSE(definition(99, 1).empty());

  // The same release again changes nothing further.
  r = install(next);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.replaced, 0);
  EXPECT_EQ(entries("Accounts", 3), own);
}

TEST_F(LanguageInstall, AFailedInstallationChangesNothing) {
  ASSERT_TRUE(install(kAccounts).ok);
  const LONG before = structureCount();
  // A language whose name another number already has breaks the unique name.
  ShippedLanguageFile broken = shipped(R"([Feeds QuickWindow]
0 WINDOW Feeds
  text = Feeds | Voere
)");
  // Renaming language 2 and adding a copy of language 1 as number 7 gives number 7 the name
  // English, which number 1 already holds.
  broken.languages[1].TAALBESKRYF = "Afrikaans (new)";
  broken.languages.push_back(broken.languages[0]);
  broken.languages.back().TAALNO = 7;
  InstallResult r = installLanguageFile(dir.str(), "PTL", broken);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Language 7"), std::string::npos) << r.error;
  // The error names language 7, and the structure count is back to its earlier value.
  EXPECT_EQ(structureCount(), before);
  auto& f = tool<PRO100>("pro100");
  f.record.clear();
  f.record.TAALNO = 2;
  ASSERT_EQ(f.tryFetch(PRO100::TAALNOKEY), Level::Benign);
  // Language 2's rename was undone as well: it is still called Afrikaans.
  EXPECT_EQ(f.record.TAALBESKRYF.str(), "Afrikaans");
}

} // namespace
} // namespace ptl
