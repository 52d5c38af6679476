#include "transactions/posting/camp_question_window.h"

#include "data/passed_over.h"
#include "platform/base/picture.h"
#include "platform/base/user_language.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/wait_cursor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ptl {

namespace {

struct Words {
  const char* beforeCampChange;
  const char* beforeCampChangeMany;
  const char* currentCamp;
  const char* campOn;
  const char* campOnMany;
  const char* willBeUsed;
  const char* postForThatCamp;
  const char* confirmFor;
  const char* animals;
  const char* andMore;
  const char* more;
  const char* yes;
  const char* no;
  const char* current;
  const char* yesAll;
  const char* noAll;
  const char* currentAll;
};

constexpr Words kEnglish{
    "Transaction before last camp change for animal ",
    "Transaction before last camp change for ",
    "Animal currently in camp ",
    "The camp the animal was in on ",
    "The camp each animal was in on ",
    " will be used.",
    "Do you want to post the transaction for that camp?",
    "Confirm for ",
    " animals",
    " and ",
    " more",
    "&Yes",
    "&No",
    " Current camp ",
    "&Yes for all",
    "&No for all",
    " &Current camp for all ",
};

constexpr Words kAfrikaans{
    "Transaksie voor laaste kamp verandering vir dier ",
    "Transaksie voor laaste kamp verandering vir ",
    "Dier is huidiglik in kamp ",
    "Die kamp waarin die dier was op ",
    "Die kamp waarin elke dier was op ",
    " gaan gebruik word.",
    "Wil jy daardie transaksie pos vir daardie kamp?",
    "Bevestig vir ",
    " diere",
    " en ",
    " meer",
    "&Ja",
    "&Nee",
    " Huidige kamp ",
    "&Ja vir almal",
    "&Nee vir almal",
    " &Huidige kamp vir almal ",
};

const Words& words() {
  return userReadsAfrikaans() ? kAfrikaans : kEnglish;
}

std::string shortDate(LONG date) {
  return formatDate("@d17", date);
}

// The codes of the first few animals asked about, the rest counted.
std::string namedAnimals(const CampQuestion& q) {
  const Words& w = words();
  const std::size_t named = std::min<std::size_t>(q.animals.size(), PassedOver::kNamed);
  std::string out;
  for (std::size_t i = 0; i < named; ++i)
    out += (i > 0 ? ", " : "") + q.animals[i].code;
  if (q.animals.size() > named)
    out += w.andMore + std::to_string(q.animals.size() - named) + w.more;
  return out;
}

} // namespace

CampAnswer askCampForAll(UserPort* port, const CampQuestion& q) {
  if (!port || q.animals.empty())
    return CampAnswer::Skip;
  const Words& w = words();
  std::string text, caption;
  std::vector<std::string> buttons;
  if (q.animals.size() == 1) {
    const CampQuestion::Animal& a = q.animals.front();
    text = std::string(w.beforeCampChange) + a.code + "|" + w.currentCamp + a.camp + "|" +
           w.campOn + shortDate(q.date) + w.willBeUsed + " |" + w.postForThatCamp;
    caption = w.confirmFor + a.code;
    buttons = {w.yes, w.no, w.current};
  } else {
    const std::string count = std::to_string(q.animals.size()) + w.animals;
    text = std::string(w.beforeCampChangeMany) + count + ": " + namedAnimals(q) + "|" +
           w.campOnMany + shortDate(q.date) + w.willBeUsed + " |" + w.postForThatCamp;
    caption = w.confirmFor + count;
    buttons = {w.yesAll, w.noAll, w.currentAll};
  }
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
  return [&session](const CampQuestion& question) {
    return withNormalCursor([&] { return askCampForAll(session.userPort(), question); });
  };
}

} // namespace ptl
