#pragma once
// Numbers read from text that a file, the store or another program wrote, taken as the decimal
// they were written as: strtod and printf follow the process's numeric locale, which Qt sets from
// the desktop's (a decimal comma under de_DE).

#include "platform/base/decimal.h"

#include <string_view>

namespace ptl {

// The number `text` starts with (after any white space), read with '.' as its decimal point
// whatever the process's locale. 0 when the text starts with no number.
double plainDouble(std::string_view text);

} // namespace ptl
