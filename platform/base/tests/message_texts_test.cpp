// The programs' messages in the user's language: each is looked up by its English in the texts
// built in (lang/messages.txt), its values put in once.
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptl {
namespace {

TEST(MessageTexts, SpeakTheUsersLanguageWithTheirValuesPutInOnce) {
  const struct Case {
    int language;
    const char* english;
    std::vector<std::string> values;
    std::string shown;
  } cases[] = {
      {kEnglish,
       "Every animal of the group must be entered",
       {},
       "Every animal of the group must be entered"},
      {kAfrikaans,
       "Every animal of the group must be entered",
       {},
       "Elke dier van die groep moet ingevoer word"},
      // A value that holds a placeholder is not filled again.
      {kAfrikaans,
       "That number already exists! %1",
       {"%1 AB7"},
       "Daardie nommer bestaan reeds! %1 AB7"},
      // A text the messages do not hold stays English.
      {kAfrikaans, "No such message %1 %2", {"x"}, "No such message x %2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    tellUserLanguage(c.language);
    EXPECT_EQ(userText(c.english, c.values), c.shown);
  }
  tellUserLanguage(kEnglish);
}

} // namespace
} // namespace ptl
