#pragma once
// The window font the user chose, read by windows as they open.

#include "platform/base/types.h"

#include <string>

namespace ptl {

// Blank and -1 mean the window's own value is used.
struct AnyFontSettings {
  std::string fontName;
  LONG fontSize = -1;
  LONG fontColor = -1;
  LONG fontStyle = -1;
  LONG fontCharset = -1;
  // Bit values 1 and 2: the font is stored through the program's INI manager; 4: the stored
  // values have been read.
  LONG save = 3;
  std::string saveName;
  std::string saveSection = "AnyFont";
  LONG disable = 0;
};
AnyFontSettings& anyFont();

} // namespace ptl
