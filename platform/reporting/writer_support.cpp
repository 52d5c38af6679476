/*
 * Wraps a ReplacingFile so that each failed step returns notWritten's sentence naming the target,
 * with create, write and commit called in that order. Also turns a page's items into printed
 * lines: text items sharing a line number form one line, unnumbered texts form one line per
 * height, and rules (when asked for) go among them by height. Other helpers make text valid UTF-8
 * and escape it for XML, trim blanks, and read a number picture's places.
 */
#include "platform/reporting/writer_support.h"

#include "platform/base/picture.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_map>

namespace ptl::reporting::detail {

std::string notWritten(const std::string& path, const std::string& why) {
  // Drops one trailing dot so the sentence does not end in two: "Disk full." gives "...: Disk
  // full.".
  std::string_view reason = why;
  if (reason.ends_with('.'))
    reason.remove_suffix(1);
  return "The document " + path + " could not be written: " + std::string(reason) + ".";
}

Attempt OutputFile::create() {
  const Attempt done = m_file.create();
  // The gate's refusal names the file and what to do already.
  return done || done.refusal ? done : failed(done.failure);
}

Attempt OutputFile::write(std::string_view bytes) {
  const Attempt done = m_file.write(bytes);
  return done ? done : failed(done.failure);
}

Attempt OutputFile::failed(const std::string& why, int systemError) const {
  // When systemError is nonzero, the system's message replaces `why` entirely.
  return failed(systemError != 0 ? std::generic_category().message(systemError) : why);
}

Attempt OutputFile::commit() {
  const Attempt done = m_file.commit();
  return done ? done : failed(done.failure);
}

std::vector<PrintedLine> printedLines(const Page& page, int p, bool rules) {
  std::vector<PrintedLine> lines;
  struct Row {
    int line = -1;
    Mils top = 0;
    std::vector<const Item*> items;
    const Item* rule = nullptr;
  };
  std::vector<Row> numbered;
  // Maps a line number to its index in `numbered`. Indices are kept rather than pointers because
  // push_back may move the rows.
  std::unordered_map<int, std::size_t> byLine;
  // A multimap keeps a row's address stable as more rows are added, so `row` stays valid while
  // items are appended.
  std::multimap<Mils, Row> unnumbered; // by their place down the page
  for (const Item& item : page.items) {
    if (item.kind == Item::Kind::Line) {
      // A rule across: a line with no height drawn, that runs some way.
      if (rules && item.rect.height == 0 && item.rect.width > 0 && item.lineWidth >= 0)
        unnumbered.emplace(item.rect.y, Row{-1, item.rect.y, {}, &item});
      continue;
    }
    if (item.kind != Item::Kind::Text)
      continue;
    const bool holdsValue = std::holds_alternative<Number>(item.value) ||
                            std::holds_alternative<DateValue>(item.value);
    if (!holdsValue && trimmedView(item.text).empty())
      continue;
    Row* row = nullptr;
    if (item.line >= 0) {
      auto [at, added] = byLine.try_emplace(item.line, numbered.size());
      if (added)
        numbered.push_back({item.line, item.rect.y, {}, nullptr});
      row = &numbered[at->second];
    } else {
      // Unnumbered texts at one height share a row.
      auto found = unnumbered.find(item.rect.y);
      // Skips the rule rows at this height, so a text never joins a rule's row. A rule and texts
      // at one y therefore stay separate lines.
      while (found != unnumbered.end() && found->first == item.rect.y && found->second.rule)
        ++found;
      if (found == unnumbered.end() || found->first != item.rect.y)
        found = unnumbered.emplace(item.rect.y, Row{-1, item.rect.y, {}, nullptr});
      row = &found->second;
    }
    // For a numbered line, top ends as the highest y among its items. For example, items at 760
    // and 740 give 740.
    row->top = std::min(row->top, item.rect.y);
    row->items.push_back(&item);
  }
  std::sort(numbered.begin(), numbered.end(),
            [](const Row& a, const Row& b) { return a.line < b.line; });
  // Lines without a number go before the first numbered line that starts below them.
  auto loose = unnumbered.begin();
  const auto emit = [&lines, p](Row& row) {
    // Stable, so items at the same x keep their order on the page.
    std::stable_sort(row.items.begin(), row.items.end(),
                     [](const Item* a, const Item* b) { return a->rect.x < b->rect.x; });
    lines.push_back({p, std::move(row.items), row.rule});
  };
  for (Row& row : numbered) {
    // Strictly above: an unnumbered row at 900 comes out between numbered lines whose tops are 500
    // and 1000. One at exactly 1000 comes out after the second.
    for (; loose != unnumbered.end() && loose->first < row.top; ++loose)
      emit(loose->second);
    emit(row);
  }
  for (; loose != unnumbered.end(); ++loose)
    emit(loose->second);
  return lines;
}

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
  const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  unsigned minimum = 0;
  unsigned code = 0;
  // C0 and C1 are left out because they could only start overlong two-byte forms. Leads above F4
  // would exceed U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, minimum = 0x80, code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, minimum = 0x800, code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, minimum = 0x10000, code = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size())
    return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, which is below 0x800), surrogates, and anything
  // past the last code point.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return n;
}

void appendLatin1(std::string& out, unsigned char c) {
  // A lone byte becomes its Latin-1 character in two bytes: 0xE9 gives C3 A9.
  out += static_cast<char>(0xC0 | (c >> 6));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

} // namespace

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += text[i++];
    } else if (const std::size_t n = utf8Sequence(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      appendLatin1(out, c);
      ++i;
    }
  }
  return out;
}

void appendXmlEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 allows no control characters other than tab and line ends. Those are also turned
        // into spaces, as is DEL.
        out += c < 0x20 || c == 0x7F ? ' ' : ch;
        break;
      }
      ++i;
    } else if (const std::size_t n = utf8Sequence(text, i)) {
      // U+FFFE and U+FFFF are not XML characters either.
      if (n == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
          static_cast<unsigned char>(text[i + 2]) >= 0xBE)
        out += ' ';
      else
        out.append(text.substr(i, n));
      i += n;
    } else {
      appendLatin1(out, c);
      ++i;
    }
  }
}

std::string_view trimmedView(std::string_view text) {
  // Only spaces are trimmed; tabs and other blanks are kept.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int picturePlaces(const std::string& format) {
  // An empty format is not parsed and has no places.
  if (format.empty())
    return 0;
  const Picture picture = Picture::parse(format);
  return picture.kind == Picture::Kind::Number ? picture.places : 0;
}

} // namespace ptl::reporting::detail
