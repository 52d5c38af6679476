#pragma once
// The paper documents are laid out on: that of the default printer, or where there is none,
// the paper usual in the user's locale (paper.h).

#include "platform/reporting/paper.h"

namespace ptl::reporting {

Paper defaultPaper();

} // namespace ptl::reporting
