/*
 * Finds every message text the sources ask for and holds it against the built-in English–Afrikaans
 * pairs. messageGaps reads the pairs from messageTexts(), then calls messagesAsked, which walks
 * the tree and hands each file's bytes to usesIn. usesIn is a small scanner that knows comments,
 * string and character literals, and the three call names. Its result, a literal's text with its
 * file and line, is matched against the pairs, which yields one report line per gap.
 */
#include "lang/message_check.h"

#include "platform/base/message_texts.h"
#include "platform/base/store_files.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

namespace ptl {

namespace {

namespace fs = std::filesystem;

// The texts the code hands userText() or textIn(), or marks with messageEnglish(): the text of
// each call, a string literal or literals side by side. A userText() call handed a marked constant
// says so on its line ("// the texts: messageEnglish").
void usesIn(const std::string& s, const std::string& shown, std::vector<MessageUse>& out) {
  // Shared by every lambda below; each step that passes a newline must add to it, or later calls
  // get the wrong line.
  int line = 1;
  // Passes spaces and comments and stops at the first other character; a block comment with no end
  // runs to the end of the text.
  auto skipSpace = [&](std::size_t& i) {
    while (i < s.size()) {
      if (s[i] == '\n') {
        ++line;
        ++i;
      } else if (std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
      } else if (s.compare(i, 2, "//") == 0) {
        i = std::min(s.find('\n', i), s.size());
      } else if (s.compare(i, 2, "/*") == 0) {
        const std::size_t end = std::min(s.find("*/", i + 2), s.size());
        for (std::size_t k = i; k < end; ++k)
          line += s[k] == '\n';
        // Kept within the text, because `end` is s.size() when the comment never closes.
        i = std::min(end + 2, s.size());
      } else {
        return;
      }
    }
  };
  // A literal from its opening quote; `i` ends past its closing quote.
  auto literal = [&](std::size_t& i) {
    std::string text;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      // An escape is kept as its character, so \" adds a quote without ending the literal: "a\"b"
      // gives a"b.
      if (s[i] == '\\' && i + 1 < s.size()) {
        const char e = s[++i];
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        line += s[i] == '\n';
        text += s[i];
      }
    }
    // Steps past the closing quote, or one past the end when there is none.
    ++i;
    return text;
  };
  // A name matches only as a whole word: "myuserText(" and "userTexts" do not count, and neither
  // does a name at the very end of the text.
  auto called = [&](std::size_t i, std::string_view name) {
    return s.compare(i, name.size(), name) == 0 &&
           (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_')) &&
           i + name.size() < s.size() &&
           !(std::isalnum(static_cast<unsigned char>(s[i + name.size()])) ||
             s[i + name.size()] == '_');
  };
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (s.compare(i, 2, "//") == 0 || s.compare(i, 2, "/*") == 0) {
      skipSpace(i);
    } else if (c == '"') {
      literal(i);
    } else if (c == '\'' && i + 2 < s.size()) {
      // A character literal is skipped so that '"' does not open a string; for an escape such as
      // '\'' the search for the closing quote starts one character later.
      i = std::min(s.find('\'', i + (s[i + 1] == '\\' ? 3 : 2)), s.size()) + 1;
    } else if (called(i, "userText") || called(i, "messageEnglish") || called(i, "textIn")) {
      // With no newline before the call, rfind gives npos and adding one wraps to 0.
      const std::size_t lineStart = i == 0 ? 0 : s.rfind('\n', i - 1) + 1;
      const std::string whole = s.substr(lineStart, s.find('\n', i) - lineStart);
      const bool withLanguage = called(i, "textIn");
      i += called(i, "userText") ? std::string_view("userText").size()
           : withLanguage        ? std::string_view("textIn").size()
                                 : std::string_view("messageEnglish").size();
      const int at = line;
      skipSpace(i);
      if (i >= s.size() || s[i] != '(')
        continue;
      ++i;
      // textIn's text comes after the language.
      if (withLanguage) {
        // Depth counts parentheses, so a comma inside a nested call in the language argument is
        // not taken as the separator; a ')' at depth 0 ends the call and nothing is recorded.
        int depth = 0;
        for (; i < s.size() && !(depth == 0 && s[i] == ','); ++i) {
          depth += s[i] == '(' ? 1 : s[i] == ')' ? -1 : 0;
          line += s[i] == '\n';
          if (depth < 0)
            break;
        }
        if (i >= s.size() || s[i] != ',')
          continue;
        ++i;
      }
      skipSpace(i);
      MessageUse use{shown + ":" + std::to_string(at), {}, false};
      // Literals side by side join as the compiler joins them, so "ab" "cd" gives abcd.
      while (i < s.size() && s[i] == '"') {
        use.english += literal(i);
        use.literal = true;
        skipSpace(i);
      }
      // A literal call is always kept; a call without one is dropped only when its line carries
      // the marker.
      if (use.literal || whole.find("// the texts: messageEnglish") == std::string::npos)
        out.push_back(std::move(use));
    } else {
      ++i;
    }
  }
}

// The values of a text, "%1" ... "%9".
std::multiset<char> placeholders(const std::string& text) {
  std::multiset<char> out;
  // A multiset, so counts matter: "%1 of %2 %1" gives {1, 1, 2}.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
      out.insert(text[i + 1]);
  return out;
}

} // namespace

std::vector<MessageUse> messagesAsked(const std::string& root) {
  std::vector<MessageUse> out;
  std::error_code ec;
  // A directory that cannot be read ends the walk without an error, and only what was found so far
  // is returned.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "tests" || name == "testing" || name.starts_with(".") ||
                               name.starts_with("build"))) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
      continue;
    const std::string shown = fs::relative(it->path(), root).generic_string();
    // Its own definition and this check hand no text.
    if (shown.starts_with("platform/base/message_texts.") ||
        shown.starts_with("lang/message_check."))
      continue;
    // A file that cannot be read adds nothing.
    const GatedRead read = readThroughGate(it->path().string());
    if (read.bytes)
      usesIn(*read.bytes, shown, out);
  }
  return out;
}

std::vector<std::string> messageGaps(const std::string& root) {
  std::vector<std::string> gaps;
  std::map<std::string, std::string> afrikaans;
  for (const EnglishAfrikaans& pair : messageTexts()) {
    const std::string where = "lang/messages.txt:" + std::to_string(pair.line) + ": ";
    // The first Afrikaans kept for an English wins; a later, different one is only reported.
    const auto [it, added] = afrikaans.emplace(pair.english, pair.afrikaans);
    if (!added && it->second != pair.afrikaans)
      gaps.push_back(where + "one English, two Afrikaans: " + pair.english);
    if (pair.afrikaans.empty())
      gaps.push_back(where + "no Afrikaans: " + pair.english);
    if (placeholders(pair.english) != placeholders(pair.afrikaans))
      gaps.push_back(where + "the values differ between the languages: " + pair.english);
  }
  const std::vector<MessageUse> uses = messagesAsked(root);
  // No message at all points to a wrong root rather than to clean sources.
  if (uses.empty())
    gaps.push_back(root + ": no message found in the sources");
  std::set<std::string> used;
  for (const MessageUse& use : uses) {
    // Such a use is reported but never marks any text as used.
    if (!use.literal) {
      gaps.push_back(use.where + ": a message is asked for by its English, written out there");
      continue;
    }
    used.insert(use.english);
    if (!afrikaans.contains(use.english))
      gaps.push_back(use.where + ": no Afrikaans in lang/messages.txt for: " + use.english);
  }
  // A text nobody asks for any more is one whose English changed without its Afrikaans.
  for (const auto& [english, af] : afrikaans)
    if (!used.contains(english))
      gaps.push_back("lang/messages.txt: asked for by no code: " + english);
  // The order is: problems in the pairs, then uses in walk order, then unused texts sorted by
  // their English.
  return gaps;
}

} // namespace ptl
