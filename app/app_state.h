#pragma once
// The main program's process-wide values besides the data library's globals: the set title the
// frame shows and the user's window font. Both are written on the frame's thread and read by
// windows as they open.

#include "platform/base/types.h"

#include <string>

namespace ptl {

// The set title: the chosen data set's name and folder, shown in the frame's title.
std::string setTitle();
void setSetTitle(std::string title);

// The window font the user chose. Blank and -1 mean the window's own value is used.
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

// The style kit's settings: where its style file lies and which style it loaded.
struct StyleKit {
  std::string styleFile;
  int controlOffset = 1000;
  std::string graphicsPath;
  std::string style;
};
StyleKit& styleKit();

} // namespace ptl
