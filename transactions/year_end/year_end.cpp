#include "transactions/year_end/year_end.h"
#include "platform/base/message_texts.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/data_set_alone.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/retagging.h"

#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl {

namespace {

bool endOfFile(const DbResult& r) {
  return r.status == DbStatus::NotFound;
}

template <class R> struct Found {
  std::int64_t position;
  R record;
};

// The records of a key whose first component lies between `low` and `high`.
template <class R, class V>
DbResult collect(Table& table, int key, V R::*field, V low, V high, std::vector<Found<R>>& out) {
  R from, to;
  from.clear();
  to.clear();
  from.*field = low;
  to.*field = high;
  Cursor c(table, key);
  c.setRange(1, &from, &to);
  R r;
  DbResult res;
  while (readNext(c, &r, res))
    out.push_back({c.position(), r});
  return res;
}

// The fields the target's layout shares with the source's by name (the history layouts spell
// theirs in capitals), as (target, source) pairs.
std::vector<std::pair<int, int>> sharedFields(const FileDesc& to, const FileDesc& from) {
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < to.fields.size(); ++i)
    if (int j = from.fieldIndex(to.fields[i].name); j >= 0)
      pairs.emplace_back(static_cast<int>(i), j);
  return pairs;
}

// Counts the records a move has done, for the progress bar.
class Steps {
public:
  Steps(const YearEndProgress& progress, std::int64_t total)
      : m_progress(progress), m_total(total) {
    report();
  }
  void step() {
    ++m_done;
    report();
  }
  std::int64_t done() const { return m_done; }

private:
  void report() {
    if (m_progress)
      m_progress(m_done, m_total);
  }
  const YearEndProgress& m_progress;
  std::int64_t m_total;
  std::int64_t m_done = 0;
};

DbResult withText(DbResult r, const std::string& fallback) {
  if (r.text.empty())
    r.text = fallback;
  return r;
}

// Moves records between a current file and its history twin: each is copied field by field into
// a cleared record of the other layout, `stamp` finishes it, it is added there and deleted here,
// and `after` runs for it (the animal's year-end number).
template <class From, class To>
DbResult moveRecords(Table& from, Table& to, const std::vector<Found<From>>& records,
                     const std::function<void(To&)>& stamp,
                     const std::function<DbResult(const From&)>& after, Steps& steps) {
  static const std::vector<std::pair<int, int>> pairs = sharedFields(To::desc(), From::desc());
  for (const Found<From>& f : records) {
    To t;
    t.clear();
    for (auto [target, source] : pairs)
      if (!setField(To::desc(), &t, target, getField(From::desc(), &f.record, source)))
        return {DbStatus::Error,
                "A value of " + From::desc().fieldLabel(source) + " does not fit " +
                    To::desc().fieldLabel(target),
                0};
    if (stamp)
      stamp(t);
    if (DbResult r = to.insert(&t); !r)
      return withText(r, "The record could not be added to " + To::desc().label);
    if (DbResult r = from.remove(f.position); !r)
      return withText(r, "The record could not be deleted from " + From::desc().label);
    if (after)
      if (DbResult r = after(f.record); !r)
        return r;
    steps.step();
  }
  return DbResult::ok();
}

// Moves the records of `from` whose `field`, the first component of `key`, lies between `low` and
// `high` (moveRecords).
template <class From, class To, class V>
DbResult moveRange(Table& from, Table& to, int key, V From::*field, V low, V high,
                   const std::function<void(To&)>& stamp,
                   const std::function<DbResult(const From&)>& after, Steps& steps) {
  std::vector<Found<From>> found;
  DbResult r = collect(from, key, field, low, high, found);
  if (r)
    r = moveRecords<From, To>(from, to, found, stamp, after, steps);
  return r;
}

// Deletes the records of `table` whose `field`, the first component of `key`, lies between `low`
// and `high`, counting them in `counted` when it is given.
template <class R, class V>
DbResult removeRange(Table& table, int key, V R::*field, V low, V high, std::int64_t* counted) {
  std::vector<Found<R>> found;
  if (DbResult r = collect(table, key, field, low, high, found); !r)
    return r;
  for (const Found<R>& f : found) {
    if (DbResult d = table.remove(f.position); !d)
      return withText(d, "A record could not be deleted from " + table.desc().label);
    if (counted)
      ++*counted;
  }
  return DbResult::ok();
}

// Sets the year-end number of each animal once, however many of its lines move.
class AnimalStamp {
public:
  AnimalStamp(Table& animals, ULONG number) : m_animals(animals), m_number(number) {}
  DbResult operator()(const std::string& code) {
    if (!m_done.insert(code).second)
      return DbResult::ok();
    FLA01 a;
    std::int64_t position = 0;
    DbResult r = fetchAnimal(m_animals, code, a, &position);
    if (endOfFile(r))
      return DbResult::ok(); // a line without its animal: nothing to stamp
    if (!r)
      return r;
    if (a.YearEndNumber == m_number)
      return DbResult::ok();
    a.YearEndNumber = m_number;
    return withText(m_animals.update(position, &a), "The animal " + code + " could not be written");
  }

private:
  Table& m_animals;
  ULONG m_number;
  std::set<std::string> m_done;
};

// The period by its number, with its position.
DbResult fetchPeriod(Table& periods, ULONG number, FLH01& period, std::int64_t& position) {
  period.clear();
  period.YearEndNumber = number;
  return periods.fetch(FLH01::YearEndNumKey, &period, &position);
}

// Whether the number of lines equals the number the last good backup stored.
DbResult backupCurrent(Table& programs, Table& lines, bool& current) {
  FLW90 first;
  first.clear();
  Cursor c(programs, -1);
  DbResult r;
  if (!readNext(c, &first, r))
    first.clear();
  current = r && lines.count() == first.LastTransaction;
  return r;
}

// The close-off's checks of the period's lines and of the animals awaiting grading: in `refusal`
// the text of the first that fails, or nothing.
DbResult closeOffRefusal(Session& session, const FLH01& period,
                         std::optional<std::string>& refusal) {
  refusal.reset();
  auto& t10 = session.access<FLT10>();
  FLT10 line;
  line.clear();
  line.Date = period.EndDate;
  Cursor lines(t10.table(), FLT10::DateKey);
  lines.readOnly({FLT10::desc().fieldIndex("Date"), FLT10::desc().fieldIndex("Removable")});
  lines.seek(&line);
  DbResult r;
  // Backwards from the end date: the period's own lines come before any older one.
  while (readPrevious(lines, &line, r)) {
    if (line.Date > period.EndDate)
      continue;
    if (line.Date < period.StartDate) {
      refusal = kYearEndLinesBeforeStart;
      return r;
    }
    if (line.Removable == 0) {
      refusal = kYearEndActiveAnimals;
      return r;
    }
  }
  if (!r)
    return r;
  auto& a01 = session.access<FLA01>();
  FLA01 animal;
  animal.clear();
  animal.Status = kAwaitingGrading;
  Cursor animals(a01.table(), FLA01::StatusKey);
  animals.readOnly({FLA01::desc().fieldIndex("Status"), FLA01::desc().fieldIndex("OutDate"),
                    FLA01::desc().fieldIndex("SlaughterIncome")});
  animals.seek(&animal);
  // An animal out on the period's last day belongs to the period: its sale moves with it. One
  // graded (its slaughter income booked) waits only for its group's move to history.
  while (readNext(animals, &animal, r)) {
    if (animal.Status > kAwaitingGrading)
      break; // in status order: no more awaiting grading
    if (animal.Status != kAwaitingGrading || animal.OutDate > period.EndDate)
      continue;
    if (animal.SlaughterIncome.value().isZero()) {
      refusal = kYearEndNotGraded;
      break;
    }
    refusal = kYearEndNotMoved;
  }
  return r;
}

// Every check of a close-off, in its order: the backup, the recount of the out animals (the checks
// read the lines' Removable flags), the lines of the period and the animals awaiting grading. In
// `refusal` the first that fails, or nothing. Run before the close-off's transaction, to tell the
// user early, and again inside it, since another user may have posted meanwhile.
DbResult closeOffChecks(Session& session, const FLH01& period,
                        std::optional<std::string>& refusal) {
  refusal.reset();
  bool current = false;
  if (DbResult r =
          backupCurrent(session.access<FLW90>().table(), session.access<FLT10>().table(), current);
      !r)
    return r;
  if (!current) {
    refusal = kYearEndBackupFirst;
    return {};
  }
  if (DbResult r = recountInside(session); !r)
    return r;
  return closeOffRefusal(session, period, refusal);
}

// A refused close-off's result: the refusal in the user's language, told once; when a backup is
// what it waits for, in the same message, that the close-off was cancelled.
void refuseCloseOff(YearEndResult& out, const std::string& refusal) {
  std::string text = yearEndText(refusal.c_str());
  if (refusal == kYearEndBackupFirst)
    text += "|" + yearEndCancelledText();
  out.posting = PostingResult::refused(std::move(text));
}

std::string periodText(const FLH01& period) {
  auto date = [](LONG d) {
    const std::string s = formatDate("@d06", d);
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
  };
  return std::to_string(period.YearEndNumber) + " (" + date(period.StartDate) + " - " +
         date(period.EndDate) + ")";
}

// Holds the data set alone for a move, as a restore does; false with the result set when another
// program has it open or its server could not be asked.
bool takenAlone(DataSetAlone& alone, YearEndResult& out) {
  switch (alone.outcome()) {
  case DataSetAlone::Outcome::Alone:
    return true;
  case DataSetAlone::Outcome::InUse:
    out.posting = PostingResult::refused(yearEndInUseText());
    return false;
  case DataSetAlone::Outcome::Failed:
    out.posting = PostingResult::failed(alone.error());
    return false;
  }
  return false;
}

// Asks the user to go on with the move `question` describes (without a port it goes on).
bool confirmed(Session& session, const std::string& question, YearEndResult& out) {
  if (confirm(session, question, {}, ButtonYes, true))
    return true;
  out.posting = PostingResult::stopped();
  return false;
}

// The files a close-off and a recall move records between - the periods, the animals, the
// current files and their history - opened together for the step (with the scale programs when
// `withScalePrograms`); closed again when this ends.
struct YearEndFiles {
  YearEndFiles(Session& session, bool withScalePrograms)
      : h01(session.access<FLH01>()), a01(session.access<FLA01>()), b10(session.access<FLB10>()),
        s10(session.access<FLS10>()), t01(session.access<FLT01>()), t10(session.access<FLT10>()),
        hb10(session.access<FLHB10>()), hs10(session.access<FLHS10>()),
        ht01(session.access<FLHT01>()), ht10(session.access<FLHT10>()) {
    using Files = std::initializer_list<FileManager*>;
    if (withScalePrograms)
      opened.emplace(Files{&h01, &a01, &b10, &s10, &t01, &t10, &hb10, &hs10, &ht01, &ht10,
                           &session.access<FLW90>()});
    else
      opened.emplace(Files{&h01, &a01, &b10, &s10, &t01, &t10, &hb10, &hs10, &ht01, &ht10});
  }
  // The files are open and the period `number` is read, with its position.
  bool ready(ULONG number, FLH01& period, std::int64_t& position) {
    return opened->ok() && fetchPeriod(h01.table(), number, period, position);
  }
  FileManagerT<FLH01>& h01;
  FileManagerT<FLA01>& a01;
  FileManagerT<FLB10>& b10;
  FileManagerT<FLS10>& s10;
  FileManagerT<FLT01>& t01;
  FileManagerT<FLT10>& t10;
  FileManagerT<FLHB10>& hb10;
  FileManagerT<FLHS10>& hs10;
  FileManagerT<FLHT01>& ht01;
  FileManagerT<FLHT10>& ht10;
  std::optional<OpenFiles> opened;
};

// Keeps a posting's result in `out` and gives it back.
const PostingResult& kept(const PostingResult& result, YearEndResult& out) {
  out.posting = result;
  return out.posting;
}

} // namespace

YearEndFacts yearEndFacts(Session& session) {
  YearEndFacts facts;
  auto& h01 = session.access<FLH01>();
  OpenFiles files{&h01};
  if (!files.ok())
    return facts;
  Cursor c(h01.table(), FLH01::YearEndNumKey);
  FLH01 p;
  while (c.next(&p)) {
    if (p.ClosedOff == 1) {
      if (facts.firstClosed == 0)
        facts.firstClosed = p.YearEndNumber;
      facts.lastClosed = p.YearEndNumber;
    } else if (facts.firstOpen == 0) {
      facts.firstOpen = p.YearEndNumber;
    }
    facts.last = p.YearEndNumber;
  }
  return facts;
}

YearEndActions yearEndActions(const YearEndFacts& facts, ULONG number, bool closedOff) {
  YearEndActions a;
  if (number == 0)
    return a;
  a.closeOff = number == facts.firstOpen;
  if (number == facts.lastClosed) {
    a.closeOff = false;
    a.recall = true;
  }
  a.edit = a.remove = number == facts.last;
  if (!closedOff)
    a.recall = false;
  else
    a.edit = a.remove = a.closeOff = false;
  if (number == facts.firstClosed)
    a.remove = true;
  return a;
}

NewYearEnd nextYearEnd(Session& session) {
  NewYearEnd next;
  auto& h01 = session.access<FLH01>();
  OpenFiles files{&h01};
  if (!files.ok())
    return next;
  Cursor c(h01.table(), FLH01::YearEndNumKey);
  FLH01 last;
  if (c.previous(&last)) {
    next.number = last.YearEndNumber + 1;
    next.startDate = last.EndDate + 1;
  }
  return next;
}

bool backupIsCurrent(Session& session) {
  auto& w90 = session.access<FLW90>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&w90, &t10};
  if (!files.ok())
    return false;
  bool current = false;
  return backupCurrent(w90.table(), t10.table(), current) && current;
}

PostingResult checkYearEndDates(Session& session, const FLH01& period) {
  if (period.StartDate == kNoDate)
    return refusedLacking(messageEnglish("Start date"), Lack::Date);
  if (period.EndDate == kNoDate)
    return refusedLacking(messageEnglish("End date"), Lack::Date);
  if (period.StartDate > period.EndDate)
    return PostingResult::refused(userText("End date must be after start date!"));
  auto& h01 = session.access<FLH01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&h01, &t10};
  if (!files.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  DbResult r;
  {
    // Every other period, closed off or not: their lines are in the history files or still here.
    Cursor c(h01.table(), FLH01::YearEndNumKey);
    FLH01 other;
    while (readNext(c, &other, r))
      if (other.YearEndNumber != period.YearEndNumber && other.StartDate <= period.EndDate &&
          period.StartDate <= other.EndDate)
        return PostingResult::refused(
            userText("The dates overlap year-end %1.", {periodText(other)}));
  }
  if (!r)
    return PostingResult::failed(r);
  FLT10 line;
  line.clear();
  line.Date = period.StartDate - 1;
  Cursor c(t10.table(), FLT10::DateKey);
  c.readOnly({FLT10::desc().fieldIndex("Date")});
  c.seek(&line);
  if (readPrevious(c, &line, r))
    return PostingResult::refused(yearEndText(kYearEndLinesBeforeStart));
  return r ? PostingResult::posted() : PostingResult::failed(r);
}

std::string yearEndText(const char* english) {
  return userText(english); // the texts: messageEnglish in year_end.h
}

std::string yearEndPurgeCaption() {
  return userText("Confirm delete");
}

namespace {

// A count of records as the messages show it: "1", "1,250".
std::string countText(std::int64_t n) {
  return numberText("@n15", Number(static_cast<long long>(n)), 0);
}

} // namespace

std::string closedOffText(const FLH01& period, std::int64_t moved) {
  const std::vector<std::string> values = {periodText(period), countText(moved)};
  return moved == 1
             ? userText("Year-end %1 is closed off: %2 record moved to the history files.", values)
             : userText("Year-end %1 is closed off: %2 records moved to the history files.",
                        values);
}

std::string recalledText(const FLH01& period, std::int64_t moved) {
  const std::vector<std::string> values = {periodText(period), countText(moved)};
  return moved == 1
             ? userText("Year-end %1 is recalled: %2 record moved back into the current files.",
                        values)
             : userText("Year-end %1 is recalled: %2 records moved back into the current files.",
                        values);
}

std::string purgedText(const FLH01& period, std::int64_t deleted) {
  const std::vector<std::string> values = {periodText(period), countText(deleted)};
  return deleted == 1 ? userText("Year-end %1 is purged: %2 history record deleted.", values)
                      : userText("Year-end %1 is purged: %2 history records deleted.", values);
}

std::string yearEndInUseText() {
  return userText("Another program has this data set open.|The year end needs it alone: close it "
                  "there, then try again.");
}

std::string yearEndCancelledText() {
  return userText("The close-off was cancelled: nothing has been moved.");
}

std::string closeOffQuestion(const FLH01& period) {
  return userText("Close off year-end %1?|Every purchase group, sales group, transaction and "
                  "transaction line dated up to %2 moves to the history files.",
                  {periodText(period), formatDate("@d06", period.EndDate)});
}

std::string recallQuestion(const FLH01& period) {
  return userText("Recall year-end %1?|Its purchase groups, sales groups, transactions and "
                  "transaction lines move from the history files back into the current files.",
                  {periodText(period)});
}

YearEndResult closeOffYearEnd(Session& session, ULONG number, const YearEndProgress& progress) {
  YearEndResult out;
  // The close-off checks read the scale programs' backup count too.
  YearEndFiles files(session, true);
  auto& [h01, a01, b10, s10, t01, t10, hb10, hs10, ht01, ht10, opened] = files;
  FLH01 period;
  std::int64_t periodAt = 0;
  if (!files.ready(number, period, periodAt))
    return out;
  // Alone before the checks: their recount writes too.
  DataSetAlone alone(session);
  if (!takenAlone(alone, out))
    return out;
  // The checks before anything moves; the recount they make is kept.
  std::optional<std::string> refusal;
  const PostingResult checked =
      runPosting(t10.database(), [&]() { return closeOffChecks(session, period, refusal); });
  if (!kept(checked, out))
    return out;
  if (refusal) {
    refuseCloseOff(out, *refusal);
    return out;
  }
  if (!confirmed(session, closeOffQuestion(period), out))
    return out;

  const LONG end = period.EndDate;
  constexpr LONG kEarliest = std::numeric_limits<LONG>::min();
  Steps steps(progress, b10.table().count() + s10.table().count() + t01.table().count() +
                            t10.table().count());
  auto toHistory = [number](auto& h) { h.YearEndNumber = number; };
  AnimalStamp stamp(a01.table(), number);
  bool refusedInside = false;
  const PostingResult result = runPosting(t10.database(), [&]() {
    DbResult r;
    // Checked again where nothing can change any more: another user may have posted since.
    if (r)
      r = closeOffChecks(session, period, refusal);
    if (r && !refusal) {
      r = moveRange<FLB10, FLHB10>(b10.table(), hb10.table(), FLB10::DateKey, &FLB10::PurchaseDate,
                                   kEarliest, end, toHistory, {}, steps);
      if (r)
        r = moveRange<FLS10, FLHS10>(s10.table(), hs10.table(), FLS10::OutdateKey, &FLS10::OutDate,
                                     kEarliest, end, toHistory, {}, steps);
      if (r)
        r = moveRange<FLT01, FLHT01>(t01.table(), ht01.table(), FLT01::DateKey, &FLT01::TrDate,
                                     kEarliest, end, toHistory, {}, steps);
      if (r)
        r = moveRange<FLT10, FLHT10>(
            t10.table(), ht10.table(), FLT10::DateKey, &FLT10::Date, kEarliest, end, toHistory,
            [&stamp](const FLT10& l) { return stamp(l.AnimalCode.str()); }, steps);
      if (r) {
        period.ClosedOff = 1;
        r = withText(h01.table().update(periodAt, &period), "The period could not be written");
      }
    }
    // A refusal found under the lock writes nothing.
    if (r && refusal) {
      refusedInside = true;
      return failedWrite("");
    }
    return r;
  });
  if (!refusedInside && !kept(result, out))
    return out;
  if (refusal) {
    refuseCloseOff(out, *refusal);
    return out;
  }
  out.moved = steps.done();
  out.posting = PostingResult::posted(closedOffText(period, out.moved));
  return out;
}

YearEndResult recallYearEnd(Session& session, ULONG number, const YearEndProgress& progress) {
  YearEndResult out;
  YearEndFiles files(session, false);
  auto& [h01, a01, b10, s10, t01, t10, hb10, hs10, ht01, ht10, opened] = files;
  FLH01 period;
  std::int64_t periodAt = 0;
  if (!files.ready(number, period, periodAt))
    return out;
  DataSetAlone alone(session);
  if (!takenAlone(alone, out) || !confirmed(session, recallQuestion(period), out))
    return out;
  Steps steps(progress, hb10.table().count() + hs10.table().count() + ht01.table().count() +
                            ht10.table().count());
  AnimalStamp stamp(a01.table(), 0);
  const PostingResult result = runPosting(t10.database(), [&]() {
    DbResult r = moveRange<FLHB10, FLB10>(hb10.table(), b10.table(), FLHB10::YearEndKey,
                                          &FLHB10::YearEndNumber, number, number, {}, {}, steps);
    if (r)
      r = moveRange<FLHS10, FLS10>(hs10.table(), s10.table(), FLHS10::YearEndKey,
                                   &FLHS10::YearEndNumber, number, number, {}, {}, steps);
    if (r)
      r = moveRange<FLHT01, FLT01>(ht01.table(), t01.table(), FLHT01::YearEndKey,
                                   &FLHT01::YearEndNumber, number, number, {}, {}, steps);
    if (r)
      r = moveRange<FLHT10, FLT10>(
          ht10.table(), t10.table(), FLHT10::YearEndKey, &FLHT10::YearEndNumber, number, number, {},
          [&stamp](const FLHT10& l) { return stamp(l.ANIMALCODE.str()); }, steps);
    if (r) {
      period.ClosedOff = 0;
      r = withText(h01.table().update(periodAt, &period), "The period could not be written");
    }
    return r;
  });
  if (!kept(result, out))
    return out;
  out.moved = steps.done();
  out.posting = PostingResult::posted(recalledText(period, out.moved));
  // The lines that came back need their Removable flags and the documents their out counts.
  if (const PostingResult recounted = RESETCOUNTERS(session); !recounted)
    out.posting = recounted;
  return out;
}

YearEndResult purgeYearEnd(Session& session, ULONG number) {
  YearEndResult out;
  auto& h01 = session.access<FLH01>();
  auto& a01 = session.access<FLA01>();
  auto& hb10 = session.access<FLHB10>();
  auto& hs10 = session.access<FLHS10>();
  auto& ht01 = session.access<FLHT01>();
  auto& ht10 = session.access<FLHT10>();
  OpenFiles files{&h01, &a01, &hb10, &hs10, &ht01, &ht10};
  if (!files.ok())
    return out;

  if (!backupIsCurrent(session)) {
    out.posting = PostingResult::refused(yearEndText(kYearEndBackupFirst));
    return out;
  }
  DataSetAlone alone(session);
  if (!takenAlone(alone, out))
    return out;
  // Without a port nobody can be asked: the purge goes on.
  if (!confirm(session, yearEndText(kYearEndPurgeQuestion), yearEndPurgeCaption(), ButtonYes,
               true)) {
    out.posting = PostingResult::stopped();
    return out;
  }

  FLH01 period;
  std::int64_t periodAt = 0;
  // The history records are counted; the animals are not.
  std::int64_t deleted = 0;
  const PostingResult result = runPosting(h01.database(), [&]() {
    DbResult r = removeRange(hb10.table(), FLHB10::YearEndKey, &FLHB10::YearEndNumber, number,
                             number, &deleted);
    if (r)
      r = removeRange(hs10.table(), FLHS10::YearEndKey, &FLHS10::YearEndNumber, number, number,
                      &deleted);
    if (r)
      r = removeRange(ht01.table(), FLHT01::YearEndKey, &FLHT01::YearEndNumber, number, number,
                      &deleted);
    if (r)
      r = removeRange(ht10.table(), FLHT10::YearEndKey, &FLHT10::YearEndNumber, number, number,
                      &deleted);
    if (r)
      r = removeRange(a01.table(), FLA01::YearEndKey, &FLA01::YearEndNumber, number, number,
                      nullptr);
    if (r && fetchPeriod(h01.table(), number, period, periodAt))
      r = withText(h01.table().remove(periodAt), "The period could not be deleted");
    return r;
  });
  if (!kept(result, out))
    return out;
  out.moved = deleted;
  out.posting = PostingResult::posted(purgedText(period, deleted));
  return out;
}

} // namespace ptl
