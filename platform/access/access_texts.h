#pragma once
// The few texts the access component shows, in English and Afrikaans.

#include "platform/access/access_editor.h"

#include <string>

namespace ptl {

enum class AccessText {
  RestrictedText,
  RestrictedCaption,
  NeedNameAndPassword,
  StoreFailed,
  Caption,
};

std::string accessText(AccessText t, bool afrikaans);
std::string accessErrorText(AccessError e, bool afrikaans);

} // namespace ptl
