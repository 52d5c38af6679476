#pragma once
// A write given up because another user's writes held the data set past the wait: told in one set
// of words wherever it happens (a posting, a file first made, a number or a month added), as a
// warning that nothing was saved and to try again, never as a fault to stop on.

#include "platform/framework/error_handler.h"

#include <string>

namespace ptl {

// The words, in the user's language.
std::string heldUpByAnotherText();

// Tells it through `errors`' port (nothing while the program acts unasked, as with every message
// of the handler). Returns the level of a failure, so that the caller goes no further.
Level tellHeldUp(const ErrorHandler& errors);

} // namespace ptl
