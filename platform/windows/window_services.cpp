/*
 * Holds the program's single set of window services, made empty on first use, and translates texts
 * through it, falling back to the given text.
 */
#include "platform/windows/window_services.h"

namespace ptl {

WindowServices& windowServices() {
  static WindowServices services;
  return services;
}

std::string windowText(const std::string& text, const std::string& name,
                       const std::string& procedure, const std::string& application) {
  const WindowServices& s = windowServices();
  if (!s.translateText)
    return text;
  std::string t = s.translateText(text, name, procedure, application);
  // The translator gives a text its full width.
  t.erase(t.find_last_not_of(' ') + 1);
  // A translation that is all spaces trims to nothing, so the untranslated text is shown.
  return t.empty() ? text : t;
}

} // namespace ptl
