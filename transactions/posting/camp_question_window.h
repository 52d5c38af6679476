#pragma once
// How a posting window asks the date check's one camp question: in the user's language, through
// the session's port, under the normal cursor while the posting's busy cursor is on.

#include "data/check_date.h"

namespace ptl {

class Session;
class UserPort;

// Asks `question` once through `port`, in the user's language. About one animal: which camp the
// line goes to, naming the animal, its current camp and the date, "&Yes" (the earlier camp),
// "&No" (skip it) or " Current camp ". About more: the same for all of them, naming the first few
// and counting the rest, each button answering for all. Closed, or without a port: Skip.
CampAnswer askCampForAll(UserPort* port, const CampQuestion& question);

CampAsker campQuestionInWindow(Session& session);

} // namespace ptl
