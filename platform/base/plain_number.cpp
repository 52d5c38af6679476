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

Number typedDecimal(float v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e24f)
    throw DecimalOverflow("a floating value out of range");
  // Nothing so small survives the working places.
  if (std::fabs(v) < 1e-13f)
    return Number();
  // Without a precision, to_chars writes the shortest text that reads back as the same float.
  char buf[64];
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
  const std::optional<Number> n = Number::parse(std::string_view(buf, end - buf));
  if (!n)
    throw DecimalOverflow("a floating value out of range");
  return n->rounded(std::min(n->places(), Number::kWorkPlaces));
}

} // namespace ptl
