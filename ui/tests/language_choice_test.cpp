/*
 * Checks LanguageChoice on a table of English and Afrikaans. A row of -1 or one past the list
 * changes nothing. Highlighting a row moves the language buffer but chooses nothing, and choose
 * makes that row's language current. showHelp builds its message from the caption and button texts
 * it is given.
 */
#include "ui/language_choice.h"

#include "ui/tests/translator_fixture.h"

#include <gtest/gtest.h>

namespace ptl {
namespace {

using LanguageChoiceRules = test::TranslatorFixture;

TEST_F(LanguageChoiceRules, HighlightingTakesTheRowAndChoosingMakesItsLanguageCurrent) {
  addEnglishAndAfrikaans();
  startProgram(1, 1);
  LanguageChoice choice;
  ASSERT_EQ(choice.rows().size(), 2u);
  EXPECT_EQ(choice.openingRow(), 0);
  EXPECT_TRUE(choice.opensInRowLanguage());

  // No row, or one past the list, leaves the buffer and the language alone.
  for (int none : {-1, 2}) {
    // Both -1 and 2 fall outside the two rows, so highlight returns null and choose must leave
    // language 1 current.
    EXPECT_EQ(choice.highlight(none), nullptr) << none;
    choice.choose(none);
  }
  EXPECT_EQ(LanguageFile::instance().languageRow().TAALNO, 1);
  EXPECT_EQ(translator.GETTAALNO(), 1);

  const PRO100* afrikaans = choice.highlight(1);
  ASSERT_TRUE(afrikaans);
  EXPECT_EQ(afrikaans->KIESTAALBYSKRIF.str(), "Kies Taal");
  // Row 1 is the second language added, number 2. The buffer row's TAALNO therefore reads 2 as
  // soon as that row is highlighted.
  EXPECT_EQ(LanguageFile::instance().languageRow().TAALNO, 2) << "the buffer follows the highlight";
  EXPECT_EQ(translator.GETTAALNO(), 1) << "a highlight chooses nothing";
  choice.choose(1);
  EXPECT_EQ(translator.GETTAALNO(), 2);

  // The caption is used as given and the button text appears without its ampersand, while the rest
  // of the sentence stays in English.
  LanguageChoice::showHelp("&Kies", "Hulp");
  EXPECT_EQ(shown(),
            std::vector<std::string>{"Hulp: Choose a language in the list and press Kies."});
}

} // namespace
} // namespace ptl
