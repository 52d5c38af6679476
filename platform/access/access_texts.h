#pragma once
// The few texts the access component shows, in English and Afrikaans.

#include "platform/access/access_editor.h"

namespace ptl {

enum class AccessText {
  RestrictedText,
  RestrictedCaption,
  NeedNameAndPassword,
  StoreFailed,
  Caption,
};

const char* accessText(AccessText t, bool afrikaans);
const char* accessErrorText(AccessError e, bool afrikaans);

} // namespace ptl
