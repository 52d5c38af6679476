/*
 * Formats numbers through a picture and takes off the spaces around the result.
 */
#include "platform/windows/shown_text.h"

#include "platform/base/picture.h"

#include <cstdint>

namespace ptl {

std::string trimmed(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  // Only spaces are taken off, so an empty or all-space text gives an empty string; "  12.5 "
  // gives "12.5".
  if (b == std::string_view::npos)
    return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string numberText(const char* picture, const Number& n, int places) {
  return trimmed(formatNumber(picture, static_cast<std::int64_t>(n.scaledTo(places)), places));
}

} // namespace ptl
