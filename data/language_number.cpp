#include "data/language_number.h"

#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"

namespace ptl {

std::string perUserLanguageKey(const std::string& computerName, const std::string& userName) {
  return "No_" + std::string(clipped(computerName)) + "_" + std::string(clipped(userName));
}

SHORT readLanguageNumber(const IniFile& settings, const std::string& perUserKey) {
  int language = settings.get("Language", perUserKey, 0);
  if (language == 0)
    language = settings.get("Language", "No", 1);
  return static_cast<SHORT>(language);
}

} // namespace ptl
