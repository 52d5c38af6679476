#pragma once
// Whether a posting may write a transaction line for an animal on a given date. The check decides
// and asks nothing: a date before the animal's last camp change is a question for the user
// (CampQuestion), which the posting's window asks once for all the animals of a posting, in its
// own words, and the posting passes back to the check as the answer. What the check passed over is
// gathered (DateChecks) for one message after the posting.

#include "data/files_animals.h"
#include "data/passed_over.h"
#include "platform/base/types.h"
#include "platform/records/store.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl {

class Session;

// The user's answer to a date before an animal's last camp change.
enum class CampAnswer : BYTE {
  Unasked = 0,
  EarlierCamp = 1, // post to the camp the animal was in on the date
  Skip = 2,        // pass the animal over
  CurrentCamp = 3, // post to the camp it is in now
};

// What the check decided for one animal.
struct DateDecision {
  enum class Verdict : BYTE {
    Post,              // the line goes to `camp`, the animal's current camp
    PostToEarlierCamp, // the line goes to `camp`, the camp the animal was in on the date
    PassOver,          // no line for the animal
    AskCamp,           // the date lies before the last camp change and no answer was given
    Failed,            // the animal or its lines could not be read: `told` is the store's text
  };
  Verdict verdict = Verdict::PassOver;
  std::string camp;
  // Why it was passed over, or what is to be noted of a line posted to the current camp for want
  // of a camp change after the date, in the check's words and the user's language (a reason of
  // the one message); empty when there is nothing to tell (the user chose to skip it, or the
  // animal is not on file).
  std::string reason;
  // The same told of this animal alone, as the message of a posting of one animal.
  std::string told;

  bool posts() const { return verdict == Verdict::Post || verdict == Verdict::PostToEarlierCamp; }
};

// Decides for `animal`, its record as the caller read it, and `date` (a day number). Writes
// nothing, and reads nothing but the animal's camp-change lines when the earlier camp is chosen
// (their read failing is Failed, with the store's text).
//
// - A date before the purchase date is passed over: "Transaction before animal purchase date".
// - A date before the last camp change is AskCamp while `answer` is Unasked; else it follows the
//   answer: the earlier camp is the camp the animal left at its first move after the date (a
//   move on the date itself has happened by then); when no camp-change line after the date is
//   found the line goes to the current camp, noted. Skip passes it over without a reason.
// - Any other date posts to the current camp.
// Messages are in the user's language.
DateDecision CHECKDATE(Session& session, const FLA01& animal, LONG date,
                       CampAnswer answer = CampAnswer::Unasked);
// The same for the animal `animalCode` (a code of at most 8 characters), read by its code: one
// not on file is passed over without a reason, and a read that fails is Failed with the store's
// text. No buffer of the session is used.
DateDecision CHECKDATE(Session& session, std::string_view animalCode, LONG date,
                       CampAnswer answer = CampAnswer::Unasked);

// The animals a posting asks about: their dates lie before their last camp changes.
struct CampQuestion {
  struct Animal {
    std::string code;
    std::string camp; // where it is now
  };
  LONG date = 0;
  std::vector<Animal> animals;
};
using CampAsker = std::function<CampAnswer(const CampQuestion&)>;

// The date check of every animal of a posting: each animal decided from its record as it is
// added, one question for all those before their last camp change, decided by the answer from the
// records already read, and what was passed over or noted gathered for the posting's one message.
class DateChecks {
public:
  DateChecks(Session& session, LONG date) : m_session(session), m_date(date) {}

  // Decides for `animal` as read. The decisions keep the order the animals were added in.
  void add(const FLA01& animal);
  // Asks `ask` once about every animal added that needs it (not at all when none does; without an
  // asker they are skipped) and decides for them by the answer. A read that failed fails it with
  // the store's text.
  DbResult answer(const CampAsker& ask);

  std::size_t size() const { return m_decisions.size(); }
  const DateDecision& operator[](std::size_t i) const { return m_decisions[i]; }
  // What was passed over or noted, after answer().
  const PassedOver& passedOver() const { return m_passed; }

private:
  Session& m_session;
  LONG m_date;
  std::vector<std::string> m_codes;
  std::vector<DateDecision> m_decisions;
  // The animals in question as read, by the index of their decision.
  std::vector<std::pair<std::size_t, FLA01>> m_inQuestion;
  PassedOver m_passed;
};

// The date check of a posting over animals in one step: each of `items` (its animal as the
// posting read it: `animalOf(item)`, in the posting's order) decided, the one camp question asked
// through `ask`. The decisions go to `decisions` in the items' order and what was passed over or
// noted to `passed`. Fails with the store's text when an animal's lines could not be read: the
// posting then writes nothing.
template <class Items, class AnimalOf>
DbResult checkPostingDates(Session& session, LONG date, const Items& items, AnimalOf animalOf,
                           const CampAsker& ask, std::vector<DateDecision>& decisions,
                           PassedOver& passed) {
  DateChecks checks(session, date);
  for (const auto& item : items)
    checks.add(animalOf(item));
  if (DbResult r = checks.answer(ask); !r)
    return r;
  decisions.clear();
  decisions.reserve(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i)
    decisions.push_back(checks[i]);
  passed = checks.passedOver();
  return DbResult::ok();
}

} // namespace ptl
