/*
 * Keeps one font settings record for the process, which the window font code reads and fills.
 */
#include "app/window_font_settings.h"

namespace ptl {

AnyFontSettings& anyFont() {
  // A function-local static is made on first use, so every caller shares it.
  static AnyFontSettings f;
  return f;
}

} // namespace ptl
