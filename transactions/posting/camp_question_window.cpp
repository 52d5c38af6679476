#include "transactions/posting/camp_question_window.h"

#include "platform/framework/session.h"
#include "platform/windows/wait_cursor.h"

namespace ptl {

CampAsker campQuestionInWindow(Session& session) {
  return [&session](const CampQuestion& question) {
    return withNormalCursor([&] { return askCampForAll(session.userPort(), question); });
  };
}

} // namespace ptl
