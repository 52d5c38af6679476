#include "platform/base/plain_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ptl {

double plainDouble(std::string_view text) {
  const auto at = text.find_first_not_of(" \t\n\r\f\v");
  if (at == std::string_view::npos)
    return 0;
  text.remove_prefix(at);
  // from_chars takes no '+', which strtod does.
  if (text.starts_with('+') && !text.substr(1).starts_with('-'))
    text.remove_prefix(1);
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

} // namespace ptl
