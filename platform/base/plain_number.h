#pragma once
// Numbers kept in floating point (REAL, SREAL fields) and numbers read from text that a file, the
// store or another program wrote. Both are taken as the decimal they were written as: strtod and
// printf follow the process's numeric locale, which Qt sets from the desktop's (a decimal comma
// under de_DE), and a float widened to a double is no longer the number typed (0.4f is
// 0.4000000059604645).

#include "platform/base/decimal.h"

#include <string_view>

namespace ptl {

// The number `text` starts with (after any white space), read with '.' as its decimal point
// whatever the process's locale. 0 when the text starts with no number.
double plainDouble(std::string_view text);

// A float as the shortest decimal that reads back as it (0.4f is 0.4, 11.37f is 11.37), to
// Number's working places. Throws DecimalOverflow for no number or one beyond any decimal.
Number typedDecimal(float v);

} // namespace ptl
