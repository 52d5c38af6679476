#pragma once
// The style kit's settings: where its style file lies and which style it loaded.

#include <string>

namespace ptl {

struct StyleKit {
  std::string styleFile;
  int controlOffset = 1000;
  std::string graphicsPath;
  std::string style;
};
StyleKit& styleKit();

} // namespace ptl
