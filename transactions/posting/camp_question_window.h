#pragma once
// How a posting window asks the date check's one camp question: through the session's port,
// under the normal cursor while the posting's busy cursor is on.

#include "data/check_date.h"

namespace ptl {

class Session;

CampAsker campQuestionInWindow(Session& session);

} // namespace ptl
