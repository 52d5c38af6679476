#pragma once
// The run-time translator. Every window, report and menu frame is translated right after it is
// built: in translate mode the stored texts of the wanted language are put on its controls; in
// save mode its design texts are recorded as language 1, and when a design changed the other
// languages' texts follow their controls to the new numbering. Single texts outside any window
// are translated and recorded the same way.
//
// Every part of the program holds a translator object of its own; all of them work on the one
// translation state of the process (LanguageFile). The method names are in capitals because the
// rest of the application refers to them that way.

#include "platform/base/types.h"
#include "ui/translator_definition.h"

#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// What the translator needs of an open window. Controls are numbered: 0 is the window itself,
// 1 and up its controls in a fixed order, -1 and down the entries of its menus. A number that no
// control has reads as type 0 with blank texts and ignores what is set.
class WindowControls {
public:
  virtual ~WindowControls() = default;
  virtual LONG type(LONG control) const = 0;
  virtual std::string text(LONG control) const = 0;
  virtual void setText(LONG control, const std::string& text) = 0;
  // The status-bar message.
  virtual std::string message(LONG control) const = 0;
  virtual void setMessage(LONG control, const std::string& message) = 0;
  virtual std::string tip(LONG control) const = 0;
  virtual void setTip(LONG control, const std::string& tip) = 0;
  // A list-type control's column format: each column's header between a pair of "~".
  virtual std::string format(LONG control) const = 0;
  virtual void setFormat(LONG control, const std::string& format) = 0;
};

// The live controls 0, step, 2*step ... up to `lastControl` (down to it when it is below 1).
// `structureType` receives control 0's type.
ControlList captureControls(const WindowControls& window, LONG lastControl,
                            LONG* structureType = nullptr);

class PROTAALCLASS {
public:
  // Sets the translation state up (the program: path "Program Path", prefix "PTL") or joins it
  // (a library: two empty texts and zeros). Returns the language file's name.
  std::string INIT(std::string_view path, std::string_view prefix, BYTE mode, SHORT language,
                   BYTE warnStructure, BYTE warnDefinition);
  // Ends the translation state for every translator object of the process.
  void KILL();
  // 0 windows as designed, 1 translate, 2 record the design texts; other values act like 0.
  void SETTAALMODE(BYTE mode);
  BYTE GETTAALMODE();
  SHORT GETTAALNO();

  // Translates (mode 1) or records (mode 2) a window right after it was built. Language 0 is the
  // current language.
  void VERTAALSTRUKTUUR(WindowControls& window, std::string_view structure,
                        std::string_view procedure, std::string_view application, LONG lastControl,
                        SHORT language = 0);

  // Makes a language current when the language file holds it.
  void STELTAAL(SHORT language);
  // The current language's name; "**********" when there is none.
  std::string GETTAALNAAM();
  // One entry per language: its number in two digits, "-" and its name.
  void GETTAALLYS(std::vector<std::string>& list);
  // The language-choice window, modal on the calling (GUI) thread; nothing without the window
  // library.
  void KIESTAAL();
  // Mode 1: the text's translation (255 characters); mode 2: records the text as language 1.
  // Otherwise, and in mode 2, the text comes back unchanged.
  std::string VERTAALSTRING(std::string_view text, std::string_view name,
                            std::string_view procedure, std::string_view application,
                            SHORT language = 0);
};

} // namespace ptl
