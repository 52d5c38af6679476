/*
 * Builds and shows the date check's camp question. For one animal, the message names the animal,
 * its current camp and the date. For several, a single message covers them all, naming the first
 * PassedOver::kNamed codes and counting the rest. The chosen button is mapped to a CampAnswer.
 * campQuestionInWindow wraps this in a CampAsker that asks through the session's port under the
 * normal cursor.
 */
#include "transactions/posting/camp_question_window.h"

#include "data/passed_over.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/wait_cursor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ptl {

namespace {

std::string shortDate(LONG date) {
  return formatDate("@d17", date);
}

// The codes of the first few animals asked about, the rest counted.
std::string namedAnimals(const CampQuestion& q) {
  // For example, with five animals and a kNamed of three, the result is the three codes joined by
  // commas followed by " and 2 more".
  const std::size_t named = std::min<std::size_t>(q.animals.size(), PassedOver::kNamed);
  std::string out;
  for (std::size_t i = 0; i < named; ++i)
    out += (i > 0 ? ", " : "") + q.animals[i].code;
  if (q.animals.size() > named)
    out += " " + userText("and %1 more", {std::to_string(q.animals.size() - named)});
  return out;
}

} // namespace

CampAnswer askCampForAll(UserPort* port, const CampQuestion& q) {
  // With no port or no animals there is nothing to ask, so the answer is Skip.
  if (!port || q.animals.empty())
    return CampAnswer::Skip;
  std::string text, caption;
  std::vector<std::string> buttons;
  if (q.animals.size() == 1) {
    const CampQuestion::Animal& a = q.animals.front();
    text = userText("Transaction before last camp change for animal %1|Animal currently in camp "
                    "%2|The camp the animal was in on %3 will be used. |Do you want to post the "
                    "transaction for that camp?",
                    {a.code, a.camp, shortDate(q.date)});
    caption = userText("Confirm for %1", {a.code});
    buttons = {userText("&Yes"), userText("&No"), " " + userText("Current camp") + " "};
  } else {
    const std::string count = userText("%1 animals", {std::to_string(q.animals.size())});
    text = userText("Transaction before last camp change for %1: %2|The camp each animal was in "
                    "on %3 will be used. |Do you want to post the transaction for that camp?",
                    {count, namedAnimals(q), shortDate(q.date)});
    caption = userText("Confirm for %1", {count});
    buttons = {userText("&Yes for all"), userText("&No for all"),
               " " + userText("&Current camp for all") + " "};
  }
  // Button 1 is the yes button and 3 the current-camp one. Button 2 and any other result, such as
  // a closed window, give Skip.
  switch (port->choose(text, caption, Icon::Question, buttons, 1)) {
  case 1:
    return CampAnswer::EarlierCamp;
  case 3:
    return CampAnswer::CurrentCamp;
  default:
    return CampAnswer::Skip;
  }
}

CampAsker campQuestionInWindow(Session& session) {
  // The asker holds session by reference, so it must not outlive the session.
  return [&session](const CampQuestion& question) {
    return withNormalCursor([&] { return askCampForAll(session.userPort(), question); });
  };
}

} // namespace ptl
