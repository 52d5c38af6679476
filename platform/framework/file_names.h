#pragma once
// The name a clerk knows a data file by (its menu item or window: Purchases, Camps), for the
// messages that name a file. A file the clerk never meets by name keeps its label (FLW01).

#include <string>
#include <string_view>

namespace ptl {

// The file's name in the language asked for; the label itself when it has none.
std::string shownFileName(std::string_view label, bool afrikaans);
// In the user's language.
std::string shownFileName(std::string_view label);

} // namespace ptl
