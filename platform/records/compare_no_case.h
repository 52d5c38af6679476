#pragma once

#include <string_view>

namespace ptl {

// Case-insensitive comparison used by keys that ignore case: folds ASCII and the accented Latin
// letters, ignores trailing spaces.
int compareNoCase(std::string_view a, std::string_view b);

} // namespace ptl
