#pragma once
// The stored form of a window's texts. Each control of a window (its number, type, text, status-bar
// message and tool tip) is packed into one fixed-size definition; a list keeps its column headers
// after its own text; and when a design changes, another language's texts are carried over to the
// new control numbering. Nothing here touches a window or a file.

#include "platform/base/types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// One control of a window as the translator sees it (the control lists VeldQ, NuweVeldQ, OHQ, NHQ,
// OTQ and NTQ all hold these).
struct ControlEntry {
  LONG NO = 0;
  LONG TIPE = 0;
  std::string TEKS; // a list-type control's text is followed by its column headers
  std::string BDS;  // status-bar message
  std::string TIP;  // tool tip
  bool operator==(const ControlEntry&) const = default;
};
using ControlList = std::vector<ControlEntry>;

inline constexpr std::size_t kDefinitionSize = 16384;
inline constexpr std::size_t kTextWidth = 1024;
inline constexpr std::size_t kMessageWidth = 128;
inline constexpr std::size_t kTipWidth = 1024;
inline constexpr std::size_t kHeaderWidth = 80;
inline constexpr std::size_t kSingleTextWidth = 255;

// Control type codes the translator itself depends on.
inline constexpr LONG kTypeList = 14;
inline constexpr LONG kTypeCombo = 15;
inline constexpr LONG kTypeMenu = 19;
inline constexpr LONG kTypeMenuItem = 20;
inline constexpr LONG kTypeDropList = 33;
inline constexpr LONG kTypeDropCombo = 34;
// The type of a structure that is one text rather than a window.
inline constexpr BYTE kTypeSingleText = 2;

// Lists, combos, drop lists and drop combos: their column headers are translated, never their text.
bool isListType(LONG type);

// A control type of the window layer and which of its texts may be translated.
struct ControlTypeEntry {
  LONG type = 0;
  std::string name;
  BYTE text = 0;
  BYTE message = 0;
  BYTE tip = 0;
};
using ControlTypeList = std::vector<ControlTypeEntry>; // ascending type

const ControlTypeEntry* findControlType(const ControlTypeList& types, LONG type);

// A message box a step wants shown.
struct Notice {
  std::string text;
  std::string caption;
};

// The text cut to `width` bytes (never inside a UTF-8 character).
std::string cutText(std::string_view text, std::size_t width);
// The text cut or padded with spaces to exactly `width` bytes.
std::string fixedText(std::string_view text, std::size_t width);

// Packs a list into a definition of kDefinitionSize bytes. An entry whose parts are too long is
// stored cut (tip first, then message, then text) and reported; when the buffer is full the
// entries that fit stay and packing stops. Both are appended to `notices`.
std::string packDefinition(const ControlList& list, std::vector<Notice>* notices = nullptr);
// Whether a definition is as it was packed (its checksum holds): one that is not was damaged
// after it was written.
bool definitionIntact(std::string_view definition);
// The entries of a definition; entries whose index points outside the buffer are skipped.
ControlList unpackDefinition(std::string_view definition);

// The headers of a column format: the texts between each opening "~" and its closing "~".
std::vector<std::string> formatHeaders(std::string_view format);
// The header list kept after a list's text: "~" before each header and one final "~", at most
// `width` bytes (a header that would not fit ends the list).
std::string headerList(std::string_view format, std::size_t width = kTextWidth);
// The headers between consecutive "~" of a stored header list, each cut to kHeaderWidth.
std::vector<std::string> splitHeaders(std::string_view list);
// The live column format with its first headers replaced by `headers`, everything else kept.
std::string rebuildFormat(std::string_view live, const std::vector<std::string>& headers);

// A translated language's entries for a changed design: each new design entry takes the
// translation of the old design entry of its type whose text (or else message, or else tip, as
// the type's flags allow) is the same; otherwise it keeps the design texts.
ControlList remapLanguage(const ControlList& oldDesign, const ControlList& newDesign,
                          const ControlList& oldTranslated, const ControlTypeList& types);

// A text kept on its own: a length byte, the text (at most 255 bytes), then spaces.
std::string packSingleText(std::string_view text);
// The 255 bytes that follow a single text's length byte.
std::string singleTextOf(std::string_view definition);

} // namespace ptl
