#pragma once
// The texts of the programs' messages (a refusal, a failure, a question) in the user's language.
// The code writes each message in English, whole, with its values standing as %1, %2 ... %9; its
// Afrikaans is kept in lang/messages.txt (a section per library, "English | Afrikaans" a line),
// built into the programs and looked up by the English. Windows and reports keep their texts in
// the language files (lang/<library>.lang) instead; a message shown before or without them, as
// by a posting or a check below every window, comes from here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// `english` in the user's language (userLanguage()), its values put in for %1, %2 ... in one
// pass, so that a value holding "%2" stays as it is. A text that has no Afrikaans stays English.
std::string userText(std::string_view english, const std::vector<std::string>& values = {});

// The same in the language numbered `language` (1 English, 2 Afrikaans), for a program that is
// handed the language it speaks rather than told the user's.
std::string textIn(int language, std::string_view english,
                   const std::vector<std::string>& values = {});

// Marks the English of a message kept in a constant (for a test to compare, or for a caller to
// hand userText() later): the check of the texts reads it as it reads a userText() call's. A
// userText() call handed such a constant says so on its line: "// the texts: messageEnglish".
constexpr const char* messageEnglish(const char* english) {
  return english;
}

// The Afrikaans of a message's English, when the texts hold it.
std::optional<std::string> afrikaansText(std::string_view english);

// `text` with values[0] for %1, values[1] for %2 ... (a %n without its value stays).
std::string fillValues(std::string_view text, const std::vector<std::string>& values);

// One line of a source of English | Afrikaans pairs: "[section]" lines name what follows, "#"
// starts a comment, "\n" in a text stands for a new line and "\|" for a "|" that would else part
// the languages (" | ").
struct EnglishAfrikaans {
  std::string section;
  std::string english;
  std::string afrikaans;
  int line = 0;
};
std::vector<EnglishAfrikaans> parseEnglishAfrikaans(std::string_view source);

// Every pair of lang/messages.txt as built in.
const std::vector<EnglishAfrikaans>& messageTexts();

} // namespace ptl
