#pragma once
// The readable source of a language file: the texts of every translated window of one library,
// in every shipped language, one section per window and one line per text of a control. The
// shipped language file is built from these sources; a capture of the live windows writes them
// again, keeping every translation whose design text is unchanged.
//
//   [Accounts QuickWindow]              a window: its procedure name and structure name
//   0 WINDOW Accounts                   a control: its number, its type, its object name
//     text = Accounts | Rekeninge       a text in language 1, language 2, ...
//     tip = Close this window | Maak hierdie venster toe
//     text : 12 animals                 a text the window sets itself: left as it is shown
//   [Main LanguageMenu]                 a single text, not a window
//     single = Language | Taal
//
// Parts are "text", "message" (the status-bar message) and "tip". Controls are numbered as the
// translator walks the window (0 the window, then up; a frame's menus -1 and down), so a section
// holds every control, also those without a text. A list's text holds its column headers,
// "~Code~Description~". In a text, "\n" is a new line and "\\" a backslash; " | " separates the
// languages and may not occur inside a text. Lines starting with "#" are comments.

#include "platform/base/types.h"
#include "ui/translator_definition.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// One text of a control in every language of the source (index 0 is language 1).
struct SourceText {
  std::vector<std::string> texts;
  // Set by the window from its data: no language gives it, the live text stays.
  bool live = false;
  bool operator==(const SourceText&) const = default;
};

enum class SourcePart { Text = 0, Message = 1, Tip = 2 };
inline constexpr std::array<const char*, 3> kSourcePartNames = {"text", "message", "tip"};

struct SourceControl {
  LONG number = 0;
  LONG type = 0;
  std::string name; // the control's object name, for the reader
  std::array<std::optional<SourceText>, 3> parts;
  bool operator==(const SourceControl&) const = default;
};

struct SourceStructure {
  std::string application;
  std::string procedure;
  std::string structure;
  bool single = false;   // one text (translated with VERTAALSTRING), not a window
  SourceText singleText; // when single
  std::vector<SourceControl> controls;
  int line = 0; // where the section starts, for messages
  // The structure's type: its control 0's type, or that of a single text.
  BYTE type() const;
};

struct LanguageSource {
  std::vector<SourceStructure> structures;
  std::vector<std::string> errors; // "line 12: ..."
};

// The type name of a control type (the names of qtControlTypes()), or its number as text.
std::string controlTypeName(LONG type);
// The type of a name; a number is taken as it stands. Empty when the name is unknown.
std::optional<LONG> controlTypeOf(std::string_view name);

LanguageSource parseLanguageSource(std::string_view text, std::string_view application);
// The source text of the structures, after a header of comment lines.
std::string formatLanguageSource(const std::vector<SourceStructure>& structures,
                                 const std::vector<std::string>& header);

// The definition of a structure in a language (1 is the first text of each line). A part that
// is live, or has no text in that language, is stored blank, so the window keeps what it shows.
ControlList sourceEntries(const SourceStructure& structure, SHORT language);
std::string sourceDefinition(const SourceStructure& structure, SHORT language);

// A captured window as a source structure: each non-blank part has its design text as language 1
// and nothing else yet; a text without a letter is taken as one the window sets itself. `names`
// gives each control's object name, in the list's order.
SourceStructure capturedStructure(std::string_view application, std::string_view procedure,
                                  std::string_view structure, const ControlList& live,
                                  const std::vector<std::string>& names);
// The captured structure with the translations of an earlier source of it: a part keeps the
// earlier translations when its design text is the same; a control that moved keeps those of the
// earlier control of its type and name, or else of its type with the same design text. A part the
// earlier source marked live stays live.
SourceStructure mergeSource(SourceStructure captured, const SourceStructure& earlier);

// What a source structure misses: every part with a design text but no text in one of the
// `languages` (and not live). One line per gap, naming the structure and control.
std::vector<std::string> untranslatedParts(const SourceStructure& structure, int languages);

// The languages of a language file: "<number> = <name> | <caption of the choice window> |
// <the word for language> | <choose button> | <close button> | <help button>".
struct SourceLanguage {
  SHORT number = 0;
  std::string name, chooseCaption, word, choose, close, help;
};
std::vector<SourceLanguage> parseLanguages(std::string_view text, std::vector<std::string>* errors);

// Rows of a small code table in every language: "[FLT90]" starts a table, "<code> = <text in
// language 1> | <text in language 2>" gives a row.
struct SourceCode {
  int code = 0;
  std::vector<std::string> texts;
};
struct SourceCodeTable {
  std::string name;
  std::vector<SourceCode> rows;
};
std::vector<SourceCodeTable> parseCodeTables(std::string_view text,
                                             std::vector<std::string>* errors);

} // namespace ptl
