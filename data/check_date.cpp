#include "data/check_date.h"

#include "data/dictionary.h"
#include "data/globals.h"
#include "platform/base/picture.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <optional>
#include <string>

namespace ptl {

namespace {

constexpr BYTE kCampChange = 8;

enum Answer { AnswerEarlierCamp = 1, AnswerSkip = 2, AnswerCurrentCamp = 3 };

struct Texts {
  const char* warningTitle;
  const char* beforePurchase;
  const char* beforeCampChange;
  const char* currentCamp;
  const char* campOn;
  const char* willBeUsed;
  const char* postForThatCamp;
  const char* noCampChange;
  const char* noCampChangeAfter;
  const char* postedToCurrentCamp;
};

constexpr Texts kEnglish{
    "WARNING!",
    "Transaction before animal purchase date!|Transaction cancelled for ",
    "Transaction before last camp change for animal ",
    "Animal currently in camp ",
    "The camp the animal was in on ",
    " will be used.",
    "Do you want to post the transaction for that camp?",
    "No camp change found for animal ",
    " after ",
    ".|The transaction is posted to its current camp ",
};

constexpr Texts kAfrikaans{
    "WAARSKUWING!",
    "Transaksie voor dier aankoop datum!|Transaksie gekanseleer vir ",
    "Transaksie voor laaste kamp verandering vir dier ",
    "Dier is huidiglik in kamp ",
    "Die kamp waarin die dier was op ",
    " gaan gebruik word.",
    "Wil jy daardie transaksie pos vir daardie kamp?",
    "Geen kamp verandering gevind vir dier ",
    " na ",
    ".|Die transaksie word gepos vir sy huidige kamp ",
};

const Texts& texts() {
  const SHORT language = globals().read([](const Globals& g) { return g.LANGUAGENO; });
  return language == 2 ? kAfrikaans : kEnglish;
}

std::string shortDate(LONG date) {
  return formatDate("@d17", date);
}

void warn(Session& session, const std::string& text) {
  if (UserPort* port = session.userPort())
    port->message(text, texts().warningTitle, Icon::Exclamation, ButtonOk, ButtonOk);
}

int ask(Session& session, const FLA01& animal, LONG date) {
  UserPort* port = session.userPort();
  if (!port)
    return 0;
  const Texts& t = texts();
  const std::string code = animal.AnimalCode.str();
  const std::string text = std::string(t.beforeCampChange) + code + "|" + t.currentCamp +
                           animal.CampCode.str() + "|" + t.campOn + shortDate(date) + t.willBeUsed +
                           " |" + t.postForThatCamp;
  return port->choose(text, "Confirm for " + code, Icon::Question,
                      {"&Yes", "&No", " Current camp "}, 1);
}

// The camp the animal left at its first move after `date`; nullopt when it has no camp-change
// line after the date. Fails with the driver's result on a read error.
DbResult campOnDate(Session& session, const FLA01& animal, LONG date,
                    std::optional<std::string>& camp) {
  camp.reset();
  auto& t10 = session.access<FLT10>();
  // A cursor of its own, so that the caller's FLT10 buffer and position stay as they were.
  Cursor lines(t10.table(), FLT10::AnimDateKey);
  FLT10 from;
  from.clear();
  from.AnimalCode = animal.AnimalCode;
  // A move on the posting date itself has already happened on that date.
  from.Date = date + 1;
  lines.setRange(1, &from, &from);
  lines.seek(&from);
  FLT10 line;
  for (;;) {
    DbResult r = lines.next(&line);
    if (!r)
      return r.status == DbStatus::NotFound ? DbResult::ok() : r;
    if (line.TrCode == kCampChange) {
      camp = line.CampChangedFrom.str();
      return DbResult::ok();
    }
  }
}

// Puts the earlier camp into the buffer only: the posting writes its lines there, inside its own
// transaction, and the stored animal stays in the camp it is in now.
BYTE postToEarlierCamp(Session& session, LONG date) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  if (t10.useFile() != Level::Benign)
    return 0; // the manager has reported why

  std::optional<std::string> camp;
  if (DbResult r = campOnDate(session, a01.record, date, camp); !r) {
    UserPort* port = session.userPort();
    const bool goOn = !port || port->stop(r.text);
    return goOn ? 1 : 0;
  }
  if (!camp) {
    const Texts& t = texts();
    warn(session, std::string(t.noCampChange) + a01.record.AnimalCode.str() + t.noCampChangeAfter +
                      shortDate(date) + t.postedToCurrentCamp + a01.record.CampCode.str());
    return 1;
  }
  a01.record.CampCode = *camp;
  return 1;
}

} // namespace

BYTE CHECKDATE(Session& session, std::string_view animalCode, LONG date) {
  auto& a01 = session.access<FLA01>();
  if (compareNoCase(a01.record.AnimalCode.clip(), clipped(animalCode)) != 0) {
    a01.record.clear();
    a01.record.AnimalCode = animalCode;
    if (a01.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
      return 0;
  }
  const FLA01& animal = a01.record;

  if (date < animal.PurchaseDate) {
    warn(session, texts().beforePurchase + animal.AnimalCode.str());
    return 0;
  }
  if (date >= animal.LastCampChangeDate)
    return 1;

  switch (ask(session, animal, date)) {
  case AnswerEarlierCamp:
    return postToEarlierCamp(session, date);
  case AnswerCurrentCamp:
    return 1;
  case AnswerSkip:
  default:
    return 0;
  }
}

} // namespace ptl
