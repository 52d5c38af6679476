/*
 * Connects the translator class to the one process-wide LanguageFile: every PROTAALCLASS method
 * except KIESTAAL forwards to LanguageFile::instance(), and the two translate calls branch on its
 * mode. In mode 1 a stored definition is looked up and put on a window through the WindowControls
 * interface, but only after its checksum, its control count and each control's number and type
 * have been checked against the live window. In mode 2 the live controls are captured, packed and
 * saved as language 1. captureControls is the one walk over a window's controls, used both to
 * record a design and to compare against a stored one.
 */
#include "ui/translator.h"

#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"
#include "platform/framework/user_port.h"
#include "ui/language_file.h"
#include "ui/window_hooks.h"

#include <cstdlib>

namespace ptl {

namespace {

// True when nothing is left after clipping, so a stored part made only of spaces counts as empty.
bool blank(std::string_view s) {
  return clipped(s).empty();
}

// Puts a stored definition on the window's controls. A definition made for another number of
// controls is not applied at all; at the first control whose number or type differs the walk
// stops, keeping what was applied before it.
void applyDefinition(WindowControls& window, const LanguageFile::Definition& found,
                     LONG lastControl) {
  LanguageFile& file = LanguageFile::instance();
  const std::string number = std::to_string(found.structure);
  const std::string error = userText("Error %1", {number});
  const std::string name(clipped(file.languageRow().TAALBESKRYF.view()));
  // A definition damaged since it was written is told as such: recording the window again does
  // not mend the file it lies in.
  if (!definitionIntact(found.text)) {
    file.message(
        userText("The definition in %1 is damaged: the window shows its English texts.", {name}),
        error, Icon::Exclamation);
    return;
  }
  // Both lists are positional: entry k of each must describe the same control. A different count
  // therefore means the window's controls no longer line up with the record.
  const ControlList stored = unpackDefinition(found.text);
  const ControlList live = captureControls(window, lastControl);
  if (stored.size() != live.size()) {
    file.message(userText("Definition in %1 outdated", {name}), error, Icon::Exclamation);
    // Both lists are shown, live first, so the mismatch can be inspected.
    file.showList(live, "VeldQ");
    file.showList(stored, "NuweVeldQ");
    return;
  }
  const ControlTypeList types = file.controlTypes();
  for (std::size_t k = 0; k < stored.size(); ++k) {
    const ControlEntry& s = stored[k];
    const ControlEntry& l = live[k];
    const LONG c = l.NO;
    if (s.NO != l.NO || s.TIPE != l.TIPE) {
      // A frame's menu that was not there when the texts were recorded is passed over.
      if (l.TIPE == kTypeMenu && s.TIPE == 0)
        continue;
      file.message(userText("Definition differs at control %1|Control: %2/%3|Type   : %4/%5",
                            {std::to_string(c), std::to_string(s.NO), std::to_string(l.NO),
                             std::to_string(s.TIPE), std::to_string(l.TIPE)}),
                   error, Icon::Exclamation);
      return;
    }
    // For list types only the column headers are applied. The stored text is the design text
    // followed by its header list, e.g. "Names~First~Last~"; its part from the first "~" gives the
    // headers First and Last to rebuildFormat. A text that is only "~" had no headers and leaves
    // the format alone.
    const bool list = isListType(s.TIPE);
    if (list) {
      std::size_t tilde = s.TEKS.find('~');
      if (tilde != std::string::npos && clipped(s.TEKS) != "~")
        window.setFormat(c, rebuildFormat(window.format(c), splitHeaders(s.TEKS.substr(tilde))));
    }
    // A type that the language file does not list gets no text, message or tip, though its headers
    // were already applied above.
    const ControlTypeEntry* type = findControlType(types, s.TIPE);
    if (!type)
      continue;
    // Blank stored parts leave the design texts in place.
    if (type->text && !list && !blank(s.TEKS))
      window.setText(c, s.TEKS);
    if (type->message && !blank(s.BDS))
      window.setMessage(c, s.BDS);
    if (type->tip && !blank(s.TIP))
      window.setTip(c, s.TIP);
  }
}

} // namespace

// Walks control numbers from 0 to lastControl inclusive, in lastControl's direction. For example,
// 3 gives 0,1,2,3; -2 gives 0,-1,-2; and 0 gives only the window itself. Each part is cut to its
// own width.
ControlList captureControls(const WindowControls& window, LONG lastControl, LONG* structureType) {
  const LONG step = lastControl > 0 ? 1 : -1;
  const LONG count = std::labs(lastControl) + 1;
  ControlList list;
  list.reserve(static_cast<std::size_t>(count));
  for (LONG k = 0; k < count; ++k) {
    const LONG c = k * step;
    ControlEntry e;
    e.NO = c;
    e.TIPE = window.type(c);
    if (c == 0 && structureType)
      *structureType = e.TIPE;
    e.TEKS = cutText(window.text(c), kTextWidth);
    e.BDS = cutText(window.message(c), kMessageWidth);
    e.TIP = cutText(window.tip(c), kTipWidth);
    // A list-type control's text gains its header list: format "~Name~~Age~" turns text "People"
    // into "People~Name~Age~", which is then cut again to kTextWidth.
    if (isListType(e.TIPE))
      e.TEKS = cutText(std::string(clipped(e.TEKS)) + headerList(window.format(c)), kTextWidth);
    // A separator: nothing of it is worth recording.
    if (e.TIPE == kTypeMenuItem && blank(e.TEKS)) {
      e.BDS.clear();
      e.TIP.clear();
    }
    list.push_back(std::move(e));
  }
  return list;
}

std::string PROTAALCLASS::INIT(std::string_view path, std::string_view prefix, BYTE mode,
                               SHORT language, BYTE warnStructure, BYTE warnDefinition) {
  return LanguageFile::instance().init(path, prefix, mode, language, warnStructure, warnDefinition);
}

void PROTAALCLASS::KILL() {
  LanguageFile::instance().kill();
}

void PROTAALCLASS::SETTAALMODE(BYTE mode) {
  LanguageFile::instance().setMode(mode);
}

BYTE PROTAALCLASS::GETTAALMODE() {
  return LanguageFile::instance().mode();
}

SHORT PROTAALCLASS::GETTAALNO() {
  return LanguageFile::instance().language();
}

void PROTAALCLASS::VERTAALSTRUKTUUR(WindowControls& window, std::string_view structure,
                                    std::string_view procedure, std::string_view application,
                                    LONG lastControl, SHORT language) {
  LanguageFile& file = LanguageFile::instance();
  switch (file.mode()) {
  case 1: {
    const SHORT wanted = language != 0 ? language : file.language();
    // The design texts are language 1: a window asking for the current language 1 is done.
    if (wanted == 1 && language == 0)
      return;
    // An explicit language 1 is not caught above and is looked up like any other language. When no
    // definition is found, the design texts stay.
    LanguageFile::Definition found = file.findDefinition(application, procedure, structure, wanted);
    if (found.found)
      applyDefinition(window, found, lastControl);
    return;
  }
  case 2: {
    LONG type = 0;
    // Control 0's type becomes the structure type byte that is saved with the definition.
    ControlList live = captureControls(window, lastControl, &type);
    std::vector<Notice> notices;
    std::string definition = packDefinition(live, &notices);
    // Notices about parts that were cut or entries that packing dropped are each passed to
    // file.message before the save. The save still goes ahead with what fitted.
    for (const Notice& n : notices)
      file.message(n.text, n.caption, Icon::None);
    file.saveDefinition(static_cast<BYTE>(type), application, procedure, structure, definition, 1);
    return;
  }
  default:
    return;
  }
}

void PROTAALCLASS::STELTAAL(SHORT language) {
  LanguageFile::instance().setLanguage(language);
}

std::string PROTAALCLASS::GETTAALNAAM() {
  return LanguageFile::instance().languageName();
}

void PROTAALCLASS::GETTAALLYS(std::vector<std::string>& list) {
  list = LanguageFile::instance().languageList();
}

void PROTAALCLASS::KIESTAAL() {
  // Does nothing when no language-choice hook is registered.
  if (const auto& choose = uiWindows().chooseLanguage)
    choose();
}

std::string PROTAALCLASS::VERTAALSTRING(std::string_view text, std::string_view name,
                                        std::string_view procedure, std::string_view application,
                                        SHORT language) {
  LanguageFile& file = LanguageFile::instance();
  switch (file.mode()) {
  case 1: {
    const SHORT wanted = language != 0 ? language : file.language();
    // Language 1 is the design text itself, returned cut or padded to exactly 255 bytes, the same
    // width as a looked-up translation.
    if (wanted == 1)
      return fixedText(text, kSingleTextWidth);
    LanguageFile::Definition found = file.findDefinition(application, procedure, name, wanted);
    // singleTextOf also returns 255 bytes (the stored text followed by spaces), so both branches
    // give the same width.
    return found.found ? singleTextOf(found.text) : fixedText(text, kSingleTextWidth);
  }
  case 2:
    file.saveDefinition(kTypeSingleText, application, procedure, name, packSingleText(text), 1);
    // Mode 2 records the text and hands it back unchanged, with no cutting or padding.
    return std::string(text);
  default:
    return std::string(text);
  }
}

} // namespace ptl
