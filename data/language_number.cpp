/*
 * Works out a user's language number: first a per-user settings key, then the shared key, then the
 * language of the system locale.
 */
#include "data/language_number.h"

#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"
#include "platform/base/user_language.h"

#include <cstdlib>
#include <string_view>

namespace ptl {

int systemLanguage() {
  // The first variable that is set and non-empty decides, even when it names neither language.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value)
      continue;
    const std::string_view locale(value);
    // "af" must stand alone or be followed by a locale separator, so "af_ZA.UTF-8" counts but a
    // longer code that merely begins with "af" does not.
    const bool afrikaans =
        locale.starts_with("af") && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
                                     locale[2] == '@' || locale[2] == '-');
    return afrikaans ? kAfrikaans : kEnglish;
  }
  return kEnglish;
}

std::string perUserLanguageKey(const std::string& computerName, const std::string& userName) {
  return "No_" + std::string(clipped(computerName)) + "_" + std::string(clipped(userName));
}

SHORT readLanguageNumber(const IniFile& settings, const std::string& perUserKey) {
  int language = settings.get("Language", perUserKey, 0);
  // Where no language was ever chosen, the first is the one the system speaks.
  if (language == 0)
    language = settings.get("Language", "No", systemLanguage());
  return static_cast<SHORT>(language);
}

} // namespace ptl
