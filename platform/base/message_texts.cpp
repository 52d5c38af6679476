/*
 * Reads the built-in English and Afrikaans message pairs from a Qt resource once, parses them into
 * EnglishAfrikaans records, and builds a lookup keyed by the English. Both are held in
 * function-local statics, so the first call does the work and later calls share the result. textIn
 * chooses the Afrikaans only when the language is kAfrikaans and a pair exists, and falls back to
 * the English otherwise. fillValues then puts the values into %1 to %9 in a single left-to-right
 * pass, and userText is textIn with userLanguage().
 */
#include "platform/base/message_texts.h"

#include "platform/base/user_language.h"

#include <QFile>

#include <unordered_map>

// The texts are a resource of this library, which is linked statically.
static void initMessageTexts() {
  // Q_INIT_RESOURCE registers the compiled-in resource of a static library, which QFile needs
  // before it can open ":/ptl/messages.txt".
  Q_INIT_RESOURCE(message_texts);
}

namespace ptl {

namespace {

// Strips spaces, tabs and carriage returns, so lines with CRLF endings parse the same as LF lines;
// a line that is all blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Only "\n" and "\|" are escapes. Any other backslash, and a backslash at the very end, is kept as
// written, so "a\|b" gives "a|b" and "a\tb" stays as it is.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '|')) {
      out += text[i + 1] == 'n' ? '\n' : '|';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Built from messageTexts() on first use. emplace keeps the first Afrikaans met for an English, so
// when the same English appears twice, even in different sections, the later line is ignored.
const std::unordered_map<std::string, std::string>& afrikaansByEnglish() {
  static const std::unordered_map<std::string, std::string> byEnglish = [] {
    std::unordered_map<std::string, std::string> m;
    for (const EnglishAfrikaans& pair : messageTexts())
      m.emplace(pair.english, pair.afrikaans);
    return m;
  }();
  return byEnglish;
}

} // namespace

// Line numbers count every line from 1, including blank, comment and header lines, so they match
// the source file. A pair line is split at its first " | ". A pair seen before any section header,
// or a line without " | ", is dropped.
std::vector<EnglishAfrikaans> parseEnglishAfrikaans(std::string_view source) {
  std::vector<EnglishAfrikaans> out;
  std::string section;
  int number = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    const std::string_view line = trimmed(source.substr(0, end));
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#')
      continue;
    // "[]" gives an empty section, and the pairs after it are dropped until a named header
    // appears.
    if (line.front() == '[' && line.back() == ']') {
      section = std::string(trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    const std::size_t bar = line.find(" | ");
    if (bar == std::string_view::npos || section.empty())
      continue;
    out.push_back(
        {section, unescaped(line.substr(0, bar)), unescaped(line.substr(bar + 3)), number});
  }
  return out;
}

// If the resource cannot be opened, an empty list is cached for the rest of the process, and every
// lookup then falls back to English.
const std::vector<EnglishAfrikaans>& messageTexts() {
  static const std::vector<EnglishAfrikaans> texts = [] {
    initMessageTexts();
    QFile file(QStringLiteral(":/ptl/messages.txt"));
    if (!file.open(QIODevice::ReadOnly))
      return std::vector<EnglishAfrikaans>{};
    return parseEnglishAfrikaans(file.readAll().toStdString());
  }();
  return texts;
}

std::optional<std::string> afrikaansText(std::string_view english) {
  const auto& m = afrikaansByEnglish();
  if (auto it = m.find(std::string(english)); it != m.end())
    return it->second;
  return std::nullopt;
}

std::string fillValues(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // n is the digit after '%' less one, so "%2" gives 1 and picks values[1]. A '%' at the end
    // gets 9, and any character other than 1 to 9 gives 9 or more, so neither matches.
    const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
    if (text[i] == '%' && n < 9 && n < values.size()) {
      out += values[n];
      // Skips the digit. The value put in is never rescanned, which is why a value holding "%2"
      // stays as it is.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string textIn(int language, std::string_view english, const std::vector<std::string>& values) {
  if (language == kAfrikaans)
    if (std::optional<std::string> afrikaans = afrikaansText(english))
      return fillValues(*afrikaans, values);
  return fillValues(english, values);
}

std::string userText(std::string_view english, const std::vector<std::string>& values) {
  return textIn(userLanguage(), english, values);
}

} // namespace ptl
