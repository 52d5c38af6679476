/*
 * Decides for each animal whether and where a posting's line on a date goes, from the record's
 * purchase and last camp-change dates; for the earlier camp it reads the animal's FLT10 lines by
 * date to find the camp it left next. DateChecks decides each animal as it is added, keeps the
 * AskCamp ones with their records, then after the one answer runs CHECKDATE again for them and
 * gathers every non-empty reason into PassedOver. passOver, post and failed fill in the single
 * DateDecision shape those paths return.
 */
#include "data/check_date.h"

#include "data/animal_lines.h"
#include "data/dictionary.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/session.h"

#include <optional>
#include <string>

namespace ptl {

namespace {

// The TrCode that marks a camp-change line, whose CampChangedFrom names the camp left.
constexpr BYTE kCampChange = 8;

std::string shortDate(LONG date) {
  return formatDate("@d17", date);
}

// The camp the animal left at its first move after `date`; nullopt when it has no camp-change
// line after the date. Fails with the driver's result on a read error.
DbResult campOnDate(Session& session, const FLA01& animal, LONG date,
                    std::optional<std::string>& camp) {
  camp.reset();
  auto& t10 = session.access<FLT10>();
  if (t10.useFile() != Level::Benign)
    return {DbStatus::Error, {}, 0}; // the manager has reported why
  // A cursor of its own, so that the caller's FLT10 buffer and position stay as they were.
  Cursor lines(t10.table(), FLT10::AnimDateKey);
  // A move on the posting date itself has already happened on that date.
  placeAtAnimalDate(lines, animal.AnimalCode.view(), date + 1);
  FLT10 line;
  for (;;) {
    DbResult r = lines.next(&line);
    if (!r)
      return r.status == DbStatus::NotFound ? DbResult::ok() : r;
    // Lines of other transaction codes are stepped over.
    if (line.TrCode == kCampChange) {
      camp = line.CampChangedFrom.str();
      return DbResult::ok();
    }
  }
}

DateDecision passOver(std::string reason = {}, std::string told = {}) {
  DateDecision d;
  d.verdict = DateDecision::Verdict::PassOver;
  d.reason = std::move(reason);
  d.told = std::move(told);
  return d;
}

DateDecision post(DateDecision::Verdict verdict, std::string camp) {
  DateDecision d;
  d.verdict = verdict;
  d.camp = std::move(camp);
  return d;
}

DateDecision failed(const DbResult& why) {
  DateDecision d;
  d.verdict = DateDecision::Verdict::Failed;
  d.told = why.text;
  return d;
}

DateDecision toEarlierCamp(Session& session, const FLA01& animal, LONG date) {
  std::optional<std::string> camp;
  if (DbResult r = campOnDate(session, animal, date, camp); !r)
    return failed(r);
  if (camp)
    return post(DateDecision::Verdict::PostToEarlierCamp, *camp);
  // With no later camp change the line goes to the current camp, with a reason for the gathered
  // message and a text for a one-animal posting.
  DateDecision d = post(DateDecision::Verdict::Post, animal.CampCode.str());
  d.reason =
      userText("No camp change found after %1: the transaction is posted to the current camp",
               {shortDate(date)});
  d.told = userText("No camp change found for animal %1 after %2.|The transaction is posted to its "
                    "current camp %3",
                    {animal.AnimalCode.str(), shortDate(date), animal.CampCode.str()});
  return d;
}

} // namespace

DateDecision CHECKDATE(Session& session, const FLA01& animal, LONG date, CampAnswer answer) {
  // Checked before the camp question, so no answer can post a date before purchase.
  if (date < animal.PurchaseDate)
    return passOver(
        userText("Transaction before animal purchase date"),
        userText("Transaction before animal purchase date!|Transaction cancelled for %1",
                 {animal.AnimalCode.str()}));
  // Example: last camp change on day 500 and a posting on day 500 posts to the current camp
  // without asking.
  if (date >= animal.LastCampChangeDate)
    return post(DateDecision::Verdict::Post, animal.CampCode.str());

  switch (answer) {
  case CampAnswer::Unasked:
    // The current camp goes with AskCamp so the question can show where the animal is now.
    return post(DateDecision::Verdict::AskCamp, animal.CampCode.str());
  case CampAnswer::EarlierCamp:
    return toEarlierCamp(session, animal, date);
  case CampAnswer::CurrentCamp:
    return post(DateDecision::Verdict::Post, animal.CampCode.str());
  case CampAnswer::Skip:
    break;
  }
  // Skip passes over with an empty reason, so nothing is added to the gathered message.
  return passOver();
}

DateDecision CHECKDATE(Session& session, std::string_view animalCode, LONG date,
                       CampAnswer answer) {
  auto& a01 = session.access<FLA01>();
  if (a01.useFile() != Level::Benign)
    return failed({DbStatus::Error, {}, 0}); // the manager has reported why
  FLA01 animal;
  // A blank record keyed by the code is fetched into this local, leaving the session's FLA01
  // buffer untouched.
  animal.clear();
  animal.AnimalCode = animalCode;
  DbResult r = a01.table().fetch(FLA01::AnimalCodeKey, &animal);
  // An animal not on file is passed over silently, without a reason.
  if (r.status == DbStatus::NotFound)
    return passOver();
  if (!r)
    return failed(r);
  return CHECKDATE(session, animal, date, answer);
}

void DateChecks::add(const FLA01& animal) {
  m_codes.push_back(animal.AnimalCode.str());
  m_decisions.push_back(CHECKDATE(m_session, animal, m_date));
  // The decision's index is kept so the answer can replace it in place.
  if (m_decisions.back().verdict == DateDecision::Verdict::AskCamp)
    m_inQuestion.emplace_back(m_decisions.size() - 1, animal);
}

DbResult DateChecks::answer(const CampAsker& ask) {
  if (!m_inQuestion.empty()) {
    CampQuestion question;
    question.date = m_date;
    for (const auto& [i, animal] : m_inQuestion)
      question.animals.push_back({m_codes[i], m_decisions[i].camp});
    // Without an asker every animal in question is skipped.
    const CampAnswer answer = ask ? ask(question) : CampAnswer::Skip;
    for (const auto& [i, animal] : m_inQuestion) {
      DateDecision& d = m_decisions[i];
      d = CHECKDATE(m_session, animal, m_date,
                    answer == CampAnswer::Unasked ? CampAnswer::Skip : answer);
      // The first failure returns at once, before the animals in question are cleared and before
      // the passed-over list is rebuilt.
      if (d.verdict == DateDecision::Verdict::Failed)
        return {DbStatus::Error, d.told, 0};
    }
    m_inQuestion.clear();
  }
  // Rebuilt from every decision on each call, so a repeated call does not add reasons twice.
  m_passed = {};
  for (std::size_t i = 0; i < m_decisions.size(); ++i)
    if (!m_decisions[i].reason.empty())
      m_passed.add(m_decisions[i].reason, m_codes[i]);
  return DbResult::ok();
}

} // namespace ptl
