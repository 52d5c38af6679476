/*
 * Reads and writes the text sources of a language file: sections of controls with their texts per
 * language, plus language lists and code tables. formatLanguageSource writes lines in the shapes
 * parseLanguageSource reads. capturedStructure builds a structure from a window's live controls,
 * and mergeSource carries earlier translations onto it. sourceEntries and sourceDefinition turn
 * one language of a structure into a packed definition, and untranslatedParts lists the gaps. The
 * parsers record errors with line numbers and go on with the next line.
 */
#include "ui/language_source.h"

#include "platform/base/fixed_string.h"
#include "ui/control_types.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ptl {

namespace {

// A bar is a separator only with a space on each side, so "a|b" stays one text.
constexpr std::string_view kSeparator = " | ";

std::string clip(std::string_view s) {
  return std::string(clipped(s));
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

// Hands `read` each line of the text that is neither blank nor a comment: its number (from 1),
// the line without its carriage return, and the line trimmed.
template <class Read> void eachLine(std::string_view text, Read read) {
  int lineNo = 0;
  std::size_t from = 0;
  // The test is <= so the part after the last newline is still read. A text ending in a newline
  // thus yields one empty last line, which is dropped as blank. Line numbers count blank and
  // comment lines too.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    std::string_view t = trimmed(line);
    if (!t.empty() && t.front() != '#')
      read(lineNo, line, t);
  }
}

// Only a whole decimal number is accepted: from_chars must consume every character, so "12a", "",
// "+5" or a value beyond long give nullopt.
std::optional<long> number(std::string_view s) {
  long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return n;
}

// Backslashes are doubled and newlines become \n so a text stays on one source line. Carriage
// returns are dropped.
std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      continue;
    else
      out += c;
  }
  return out;
}

std::string unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The texts of one line after its "=": split at each " | ". A line whose last text is empty may
// have lost its trailing space.
std::vector<std::string> splitTexts(std::string_view rest) {
  std::string line(rest);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  // partLine strips trailing spaces, so an empty last text comes back as "Save |". The space is
  // put back so the last separator is found, giving ["Save", ""]. A rest of just "|" is read as
  // two empty texts.
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, " |") == 0)
    line += ' ';
  if (line == "|")
    line = " | ";
  std::vector<std::string> texts;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = line.find(kSeparator, from);
    if (at == std::string::npos) {
      // The piece after the last separator is always pushed, so every line gives at least one
      // text; an empty rest gives [""].
      texts.push_back(unescaped(clipped(std::string_view(line).substr(from))));
      break;
    }
    texts.push_back(unescaped(clipped(std::string_view(line).substr(from, at - from))));
    from = at + kSeparator.size();
  }
  return texts;
}

// "<key> = <texts>" or "<key> : <text>": the key, the operator and what follows it (less the one
// space after the operator).
struct KeyLine {
  std::string key;
  char op = 0;
  std::string_view rest;
};
// The key ends at the first space, and the operator must follow it directly. "text = a" parses,
// but "text= a" and "text  = a" do not. Only one space after the operator is dropped; further
// spaces stay in rest.
std::optional<KeyLine> keyLine(std::string_view line) {
  std::string_view s = line;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  std::size_t space = s.find(' ');
  if (space == std::string_view::npos)
    return std::nullopt;
  KeyLine k;
  k.key = std::string(s.substr(0, space));
  s.remove_prefix(space + 1);
  if (s.empty() || (s.front() != '=' && s.front() != ':'))
    return std::nullopt;
  k.op = s.front();
  s.remove_prefix(1);
  if (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  k.rest = s;
  return k;
}

// A live text is written with ":" and only its first text. Otherwise the texts are joined by the
// separator, with one slot when there are none, and trailing spaces are cut: {"Save", ""} becomes
// "  <part> = Save |".
std::string partLine(const char* part, const SourceText& t) {
  std::string line = std::string("  ") + part;
  if (t.live)
    return line + " : " + escaped(t.texts.empty() ? std::string() : t.texts.front());
  line += " =";
  for (std::size_t i = 0; i < std::max<std::size_t>(t.texts.size(), 1); ++i) {
    line += i == 0 ? " " : std::string(kSeparator);
    if (i < t.texts.size())
      line += escaped(t.texts[i]);
  }
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return line;
}

bool blankText(std::string_view s) {
  return clipped(s).empty();
}

// A static empty string lets a reference be returned when there are no texts.
const std::string& designText(const SourceText& t) {
  static const std::string none;
  return t.texts.empty() ? none : t.texts.front();
}

} // namespace

// A structure with neither controls nor a single text has type 0.
BYTE SourceStructure::type() const {
  if (single)
    return kTypeSingleText;
  return controls.empty() ? 0 : static_cast<BYTE>(controls.front().type);
}

std::string controlTypeName(LONG type) {
  for (const ControlTypeEntry& t : qtControlTypes())
    if (t.type == type)
      return t.name;
  return std::to_string(type);
}

// A number is taken as a type without checking the list. A name is matched after upperAscii, so
// its case in the source does not matter.
std::optional<LONG> controlTypeOf(std::string_view name) {
  if (auto n = number(name))
    return static_cast<LONG>(*n);
  const std::string u = upperAscii(name);
  for (const ControlTypeEntry& t : qtControlTypes())
    if (t.name == u)
      return t.type;
  return std::nullopt;
}

LanguageSource parseLanguageSource(std::string_view text, std::string_view application) {
  LanguageSource source;
  SourceStructure* current = nullptr;
  int lineNo = 0;
  auto error = [&](const std::string& what) {
    source.errors.push_back("line " + std::to_string(lineNo) + ": " + what);
  };
  eachLine(text, [&](int at, std::string_view line, std::string_view t) {
    lineNo = at;
    if (t.front() == '[') {
      if (t.back() != ']') {
        error("a section ends with \"]\"");
        // Clearing current makes the lines of a faulty section report as outside any section
        // instead of joining the previous structure.
        current = nullptr;
        return;
      }
      // The procedure is the first word of the section. Everything after it, inner spaces
      // included, is the structure name.
      std::string_view inner = trimmed(t.substr(1, t.size() - 2));
      std::size_t space = inner.find(' ');
      if (space == std::string_view::npos) {
        error("a section names a procedure and a structure");
        current = nullptr;
        return;
      }
      SourceStructure s;
      s.application = std::string(application);
      s.procedure = std::string(trimmed(inner.substr(0, space)));
      s.structure = std::string(trimmed(inner.substr(space + 1)));
      s.line = lineNo;
      // Duplicates are compared ignoring case and reported, but both copies are kept.
      for (const SourceStructure& other : source.structures)
        if (upperAscii(other.procedure) == upperAscii(s.procedure) &&
            upperAscii(other.structure) == upperAscii(s.structure))
          error("the section [" + s.procedure + " " + s.structure + "] is there twice");
      source.structures.push_back(std::move(s));
      current = &source.structures.back();
      return;
    }
    if (!current) {
      error("a line outside any section");
      return;
    }

    // A line starting with a digit, or with a minus and a digit, is a control. Every other line in
    // a section must be a part line.
    const bool control =
        std::isdigit(static_cast<unsigned char>(t.front())) ||
        (t.front() == '-' && t.size() > 1 && std::isdigit(static_cast<unsigned char>(t[1])));
    if (control) {
      std::size_t space = t.find(' ');
      std::string_view num = t.substr(0, space);
      std::string_view rest =
          space == std::string_view::npos ? std::string_view() : t.substr(space);
      rest = trimmed(rest);
      std::size_t typeEnd = rest.find(' ');
      std::string_view typeName = rest.substr(0, typeEnd);
      auto n = number(num);
      auto type = controlTypeOf(typeName);
      if (!n || !type) {
        error("a control is \"<number> <type> <name>\"");
        return;
      }
      if (current->single) {
        error("a single text has no controls");
        return;
      }
      SourceControl c;
      c.number = static_cast<LONG>(*n);
      c.type = *type;
      if (typeEnd != std::string_view::npos)
        c.name = std::string(trimmed(rest.substr(typeEnd)));
      // Controls are walked 0, 1, 2 ... or, in a frame, 0, -1, -2 ...
      LONG expected = 0;
      if (!current->controls.empty()) {
        const LONG last = current->controls.back().number;
        // After control 0 the sign of the next number sets the direction, and each step continues
        // it. A control out of sequence is reported but still added: 0 then 2 reports that 1 was
        // due.
        expected = last == 0 ? (c.number < 0 ? -1 : 1) : last + (last < 0 ? -1 : 1);
      }
      if (c.number != expected)
        error("control " + std::to_string(c.number) + " where " + std::to_string(expected) +
              " was due");
      current->controls.push_back(std::move(c));
      return;
    }

    auto k = keyLine(line);
    if (!k) {
      error("a text is \"<part> = <texts>\" or \"<part> : <text>\"");
      return;
    }
    SourceText st;
    // A ":" line is live and holds one text; an "=" line holds one text per language, in language
    // order.
    if (k->op == ':') {
      st.live = true;
      st.texts = {unescaped(clipped(k->rest))};
    } else {
      st.texts = splitTexts(k->rest);
    }
    // single is refused after a control, and a control is refused after single, so a structure
    // never mixes the two. A second single line replaces the first without an error.
    if (k->key == "single") {
      if (!current->controls.empty()) {
        error("a window has no single text");
        return;
      }
      current->single = true;
      current->singleText = std::move(st);
      return;
    }
    auto part = std::find_if(kSourcePartNames.begin(), kSourcePartNames.end(),
                             [&](const char* p) { return k->key == p; });
    if (part == kSourcePartNames.end()) {
      error("the part \"" + k->key + "\" is none of text, message, tip, single");
      return;
    }
    if (current->controls.empty()) {
      error("a text before the first control");
      return;
    }
    // The part's index in kSourcePartNames picks its slot. A repeated part is reported, and the
    // later line wins.
    auto& slot =
        current->controls.back().parts[static_cast<std::size_t>(part - kSourcePartNames.begin())];
    if (slot)
      error("the control has its " + k->key + " twice");
    slot = std::move(st);
  });
  // Sections are checked only after every line is read, because controls may follow anywhere
  // later. The error points at the section's own line.
  for (const SourceStructure& s : source.structures)
    if (!s.single && s.controls.empty())
      source.errors.push_back("line " + std::to_string(s.line) + ": the section [" + s.procedure +
                              " " + s.structure + "] has no controls");
  return source;
}

std::string formatLanguageSource(const std::vector<SourceStructure>& structures,
                                 const std::vector<std::string>& header) {
  std::string out;
  // Header lines become comments, an empty one a bare "#", so the parser skips them. The
  // application is not written; parseLanguageSource takes it from its argument.
  for (const std::string& h : header)
    out += h.empty() ? "#\n" : "# " + h + "\n";
  for (const SourceStructure& s : structures) {
    out += "\n[" + s.procedure + " " + s.structure + "]\n";
    if (s.single) {
      out += partLine("single", s.singleText) + "\n";
      continue;
    }
    for (const SourceControl& c : s.controls) {
      out += std::to_string(c.number) + " " + controlTypeName(c.type);
      if (!c.name.empty())
        out += " " + c.name;
      out += "\n";
      for (std::size_t p = 0; p < c.parts.size(); ++p)
        if (c.parts[p])
          out += partLine(kSourcePartNames[p], *c.parts[p]) + "\n";
    }
  }
  return out;
}

ControlList sourceEntries(const SourceStructure& structure, SHORT language) {
  // Language N reads texts[N - 1], so language 1 is the design text; 0 or below also reads index
  // 0. A live part, or one with too few texts, gives an empty text.
  const std::size_t index = language > 0 ? static_cast<std::size_t>(language - 1) : 0;
  auto textOf = [&](const std::optional<SourceText>& t) -> std::string {
    if (!t || t->live || index >= t->texts.size())
      return {};
    return t->texts[index];
  };
  ControlList list;
  for (const SourceControl& c : structure.controls) {
    ControlEntry e;
    e.NO = c.number;
    e.TIPE = c.type;
    e.TEKS = textOf(c.parts[0]);
    e.BDS = textOf(c.parts[1]);
    e.TIP = textOf(c.parts[2]);
    list.push_back(std::move(e));
  }
  return list;
}

std::string sourceDefinition(const SourceStructure& structure, SHORT language) {
  // With texts {"Close", ""}, language 2 also gets "Close" because its own text is blank. Controls
  // have no such fallback: sourceEntries leaves a missing text empty.
  if (structure.single) {
    const std::size_t index = language > 0 ? static_cast<std::size_t>(language - 1) : 0;
    const SourceText& t = structure.singleText;
    // A single text missing in a language falls back to the design text, as an untranslated
    // one would.
    std::string text = !t.live && index < t.texts.size() && !blankText(t.texts[index])
                           ? t.texts[index]
                           : designText(t);
    return packSingleText(text);
  }
  return packDefinition(sourceEntries(structure, language));
}

SourceStructure capturedStructure(std::string_view application, std::string_view procedure,
                                  std::string_view structure, const ControlList& live,
                                  const std::vector<std::string>& names) {
  SourceStructure s;
  s.application = std::string(application);
  s.procedure = std::string(procedure);
  s.structure = std::string(structure);
  // Names pair with controls by index, and controls beyond the names list get none. Each captured
  // part holds just its design text.
  for (std::size_t i = 0; i < live.size(); ++i) {
    const ControlEntry& e = live[i];
    SourceControl c;
    c.number = e.NO;
    c.type = e.TIPE;
    if (i < names.size())
      c.name = names[i];
    const std::array<const std::string*, 3> parts = {&e.TEKS, &e.BDS, &e.TIP};
    for (std::size_t p = 0; p < parts.size(); ++p) {
      std::string text = clip(*parts[p]);
      // A list without headers keeps nothing worth translating.
      if (p == 0 && isListType(e.TIPE) && text == "~")
        text.clear();
      // A text without a letter (a number, a date, "...") is the window's own and reads the
      // same in every language.
      const bool letters = std::any_of(text.begin(), text.end(), [](unsigned char ch) {
        // Any byte of 0x80 or above counts as a letter, so non-ASCII text is translated. "12.50"
        // and "..." are marked live; "Name" is not.
        return std::isalpha(ch) || ch >= 0x80;
      });
      // An empty text, including a cleared list header, leaves the part unset.
      if (!text.empty())
        c.parts[p] = SourceText{{text}, !letters};
    }
    s.controls.push_back(std::move(c));
  }
  return s;
}

SourceStructure mergeSource(SourceStructure captured, const SourceStructure& earlier) {
  // Finds the first earlier control with the same number and type.
  auto samePlace = [&](const SourceControl& c) -> const SourceControl* {
    for (const SourceControl& e : earlier.controls)
      if (e.number == c.number && e.type == c.type)
        return &e;
    return nullptr;
  };
  for (SourceControl& c : captured.controls) {
    const SourceControl* place = samePlace(c);
    for (std::size_t p = 0; p < c.parts.size(); ++p) {
      if (!c.parts[p])
        continue;
      const std::string design = designText(*c.parts[p]);
      auto matches = [&](const SourceControl& e) {
        return e.type == c.type && e.parts[p] && !e.parts[p]->live &&
               designText(*e.parts[p]) == design;
      };
      auto liveAt = [&](const SourceControl* e) { return e && e->parts[p] && e->parts[p]->live; };
      const SourceControl* from = nullptr;
      // Preference order: (1) a live part at the same place keeps the capture live. (2) A non-live
      // part at the same place with the same design text. (3) A same-named control that is live or
      // has that design text. (4) Any earlier control of the same type with that design text.
      if (liveAt(place)) {
        c.parts[p]->live = true;
        continue;
      }
      if (place && matches(*place)) {
        from = place;
      } else {
        for (const SourceControl& e : earlier.controls)
          if (!c.name.empty() && e.name == c.name && liveAt(&e)) {
            c.parts[p]->live = true;
            break;
          }
        if (c.parts[p]->live)
          continue;
        for (const SourceControl& e : earlier.controls)
          if (!c.name.empty() && e.name == c.name && matches(e)) {
            from = &e;
            break;
          }
        if (!from)
          for (const SourceControl& e : earlier.controls)
            if (matches(e)) {
              from = &e;
              break;
            }
      }
      // Copying the whole earlier part brings its translations along. Its design text equals the
      // captured one, so nothing captured is lost. With no match, the part keeps only its design
      // text.
      if (from)
        c.parts[p] = from->parts[p];
    }
  }
  // A single text keeps its earlier translations only when both sides are single texts with the
  // same design text.
  if (captured.single && earlier.single &&
      designText(captured.singleText) == designText(earlier.singleText))
    captured.singleText = earlier.singleText;
  return captured;
}

std::vector<std::string> untranslatedParts(const SourceStructure& structure, int languages) {
  std::vector<std::string> gaps;
  const std::string where =
      structure.application + " [" + structure.procedure + " " + structure.structure + "]";
  auto check = [&](const SourceText& t, const std::string& what) {
    // Live parts and parts with a blank design text need no translation. For languages 3, texts[1]
    // and texts[2] are checked, and each missing or blank one is a gap named as language 2 or 3.
    if (t.live || blankText(designText(t)))
      return;
    for (int l = 1; l < languages; ++l)
      if (static_cast<std::size_t>(l) >= t.texts.size() ||
          blankText(t.texts[static_cast<std::size_t>(l)]))
        gaps.push_back(where + " " + what + " in language " + std::to_string(l + 1) + ": \"" +
                       designText(t) + "\"");
  };
  if (structure.single) {
    check(structure.singleText, "single text");
    return gaps;
  }
  for (const SourceControl& c : structure.controls)
    for (std::size_t p = 0; p < c.parts.size(); ++p)
      if (c.parts[p])
        check(*c.parts[p], "control " + std::to_string(c.number) + " " + kSourcePartNames[p]);
  return gaps;
}

std::vector<SourceLanguage> parseLanguages(std::string_view text,
                                           std::vector<std::string>* errors) {
  std::vector<SourceLanguage> out;
  // Each line is one language with exactly six texts after "=". A malformed line is reported when
  // errors is given, and skipped.
  eachLine(text, [&](int lineNo, std::string_view, std::string_view t) {
    auto k = keyLine(t);
    auto n = k ? number(k->key) : std::nullopt;
    std::vector<std::string> parts = k ? splitTexts(k->rest) : std::vector<std::string>{};
    if (!k || k->op != '=' || !n || parts.size() != 6) {
      if (errors)
        errors->push_back("line " + std::to_string(lineNo) +
                          ": a language is \"<number> = <name> | <choice caption> | <language> | "
                          "<choose> | <close> | <help>\"");
      return;
    }
    out.push_back(
        {static_cast<SHORT>(*n), parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]});
  });
  return out;
}

std::vector<SourceCodeTable> parseCodeTables(std::string_view text,
                                             std::vector<std::string>* errors) {
  std::vector<SourceCodeTable> out;
  int lineNo = 0;
  auto error = [&](const std::string& what) {
    if (errors)
      errors->push_back("line " + std::to_string(lineNo) + ": " + what);
  };
  eachLine(text, [&](int at, std::string_view, std::string_view t) {
    lineNo = at;
    // A bracketed line starts a table named by its trimmed inside. Rows join the latest table;
    // rows before any table are reported and dropped. A "[" line without "]" falls to the row
    // parse and fails there.
    if (t.front() == '[' && t.back() == ']') {
      out.push_back({std::string(trimmed(t.substr(1, t.size() - 2))), {}});
      return;
    }
    auto k = keyLine(t);
    auto n = k ? number(k->key) : std::nullopt;
    if (!k || k->op != '=' || !n) {
      error("a row is \"<code> = <texts>\"");
      return;
    }
    if (out.empty()) {
      error("a row outside any table");
      return;
    }
    out.back().rows.push_back({static_cast<int>(*n), splitTexts(k->rest)});
  });
  return out;
}

} // namespace ptl
