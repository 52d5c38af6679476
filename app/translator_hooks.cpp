/*
 * Forwards each translator call to its connected hook. When a hook is missing, the call falls back
 * to the mode and language kept here, or to an empty or unchanged result.
 */
#include "app/translator_hooks.h"

#include "platform/base/fixed_string.h"

#include <cstdlib>

namespace ptl {

void Translator::init(const std::string& folder, const std::string& prefix, BYTE mode,
                      SHORT language, bool warnStructure, bool warnDefinition) {
  m_mode = mode;
  m_language = language;
  m_alive = true;
  if (hooks.init)
    hooks.init(folder, prefix, mode, language, warnStructure, warnDefinition);
}

void Translator::kill() {
  // The first library to end ends translation for all; later calls find nothing to end.
  if (!m_alive)
    return;
  m_alive = false;
  if (hooks.kill)
    hooks.kill();
}

// The language is stored even when a hook is connected, but `language()` answers from the hook
// whenever one is present.
void Translator::setLanguage(SHORT language) {
  m_language = language;
  if (hooks.setLanguage)
    hooks.setLanguage(language);
}

void Translator::setMode(BYTE mode) {
  m_mode = mode;
  if (hooks.setMode)
    hooks.setMode(mode);
}

BYTE Translator::mode() const {
  return hooks.mode ? hooks.mode() : m_mode;
}

SHORT Translator::language() const {
  return hooks.language ? hooks.language() : m_language;
}

std::vector<std::string> Translator::languages() const {
  return hooks.languages ? hooks.languages() : std::vector<std::string>{};
}

std::string Translator::translateString(const std::string& text, const std::string& name,
                                        const std::string& procedure,
                                        const std::string& application, SHORT language) const {
  // With no translator connected, the text comes back exactly as given.
  if (!hooks.translateString)
    return text;
  return hooks.translateString(text, name, procedure, application, language);
}

void Translator::translateWindow(QWidget* window, const std::string& structure,
                                 const std::string& procedure, const std::string& application,
                                 int lastControl, SHORT language) const {
  if (hooks.translateWindow)
    hooks.translateWindow(window, structure, procedure, application, lastControl, language);
}

Translator& translator() {
  // A single instance serves the whole program. It is created on the first call.
  static Translator t;
  return t;
}

// For "02-Afrikaans", `atoi` on "02" gives 2 and the name is taken from "Afrikaans". Non-digit
// leading characters give 0, and an entry of 3 characters or fewer leaves the name empty.
LanguageEntry parseLanguageEntry(const std::string& entry) {
  LanguageEntry e;
  e.number = static_cast<SHORT>(std::atoi(entry.substr(0, 2).c_str()));
  if (entry.size() > 3)
    e.name = std::string(clipped(entry.substr(3)));
  return e;
}

} // namespace ptl
