#pragma once

#include "platform/base/types.h"

namespace ptl {

// Whether a posting form adds a new posting or changes the one its browse names. A browse sets
// the process-wide value just before it calls its form; the form reads it once, when it opens,
// and keeps that mode whatever other browses set later.
enum class PostingMode : BYTE { Add = 0, Change = 1 };
void setAddOrChange(PostingMode mode);
PostingMode addOrChange();

} // namespace ptl
