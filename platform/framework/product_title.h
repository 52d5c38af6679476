#pragma once
// The product's name, which titles its message boxes: the one place it is written.

#include <string>

namespace ptl {

// The title of a message box in `language` (2 Afrikaans, any other English).
std::string productTitleIn(int language);

} // namespace ptl
