#pragma once
// The texts a window shows: our strings as Qt's, and numbers through their pictures without the
// blanks the pictures pad them with (trimmed() and numberText() of the pictures).

#include "platform/base/picture.h"

#include <QString>
#include <string>

namespace ptl {

inline QString q(const std::string& s) {
  return QString::fromStdString(s);
}

} // namespace ptl
