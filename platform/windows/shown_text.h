#pragma once
// The texts a window shows: our strings as Qt's, and numbers through their pictures without the
// blanks the pictures pad them with.

#include "platform/base/decimal.h"

#include <QString>
#include <string>
#include <string_view>

namespace ptl {

inline QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// `s` without the blanks before and after it.
std::string trimmed(std::string_view s);

// A number through `picture` at `places` decimals, trimmed.
std::string numberText(const char* picture, const Number& n, int places);

} // namespace ptl
