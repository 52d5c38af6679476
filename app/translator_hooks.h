#pragma once
// The main program's view of the translator: the few calls start-up and the frame make. The
// translator itself lives in the data library; the program connects these hooks to it at start.
// Until a hook is connected, the calls keep their values here, so the program runs untranslated
// (language 1, the design texts) with the mode and language it was told.

#include "platform/base/types.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ptl {

struct TranslatorHooks {
  // INIT(folder, prefix, mode, language, warn on missing structure, warn on missing definition).
  std::function<void(const std::string& folder, const std::string& prefix, BYTE mode,
                     SHORT language, bool warnStructure, bool warnDefinition)>
      init;
  std::function<void()> kill;
  std::function<void(SHORT language)> setLanguage; // STELTAAL
  std::function<void(BYTE mode)> setMode;          // SETTAALMODE
  std::function<BYTE()> mode;                      // GETTAALMODE
  std::function<SHORT()> language;                 // GETTAALNO
  // GETTAALLYS: one entry per language, "02-Afrikaans" (number as two digits, "-", the name).
  std::function<std::vector<std::string>()> languages;
  // VERTAALSTRING(text, name, procedure, application, language); 0 is the current language.
  std::function<std::string(const std::string& text, const std::string& name,
                            const std::string& procedure, const std::string& application,
                            SHORT language)>
      translateString;
  // VERTAALSTRUKTUUR(window, structure, procedure, application, last control, language).
  std::function<void(QWidget* window, const std::string& structure, const std::string& procedure,
                     const std::string& application, int lastControl, SHORT language)>
      translateWindow;
};

// The program's one translator connection.
class Translator {
public:
  TranslatorHooks hooks;

  void init(const std::string& folder, const std::string& prefix, BYTE mode, SHORT language,
            bool warnStructure, bool warnDefinition);
  void kill();
  void setLanguage(SHORT language);
  void setMode(BYTE mode);
  BYTE mode() const;
  SHORT language() const;
  std::vector<std::string> languages() const;
  std::string translateString(const std::string& text, const std::string& name,
                              const std::string& procedure, const std::string& application,
                              SHORT language = 0) const;
  void translateWindow(QWidget* window, const std::string& structure, const std::string& procedure,
                       const std::string& application, int lastControl, SHORT language) const;

private:
  // What an unconnected translator answers.
  BYTE m_mode = 0;
  SHORT m_language = 0;
  bool m_alive = false;
};

Translator& translator();

// A language list entry split into its number (characters 1-2) and name (from character 4).
struct LanguageEntry {
  SHORT number = 0;
  std::string name;
};
LanguageEntry parseLanguageEntry(const std::string& entry);

} // namespace ptl
