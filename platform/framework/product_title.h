#pragma once
// The product's name, which titles its message boxes: the one place it is written.

#include <string>

namespace ptl {

// The title of a message box in `language` (2 Afrikaans, any other English).
std::string productTitleIn(int language);

// The title of a message box in the user's language (userLanguage()): "Pastrel", or "Velmoraan"
// in Afrikaans. Every message the programs show to the user takes its title from here.
std::string productTitle();

} // namespace ptl
