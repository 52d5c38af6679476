#include "transactions/feeding/feeding.h"

#include "data/amount_split.h"
#include "data/animal_lines.h"
#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/input_checks.h"
#include "data/numbering.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/batch_writes.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/document_numbers.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/posting_runs.h"
#include "transactions/posting/posting_texts.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

namespace {

// Intermediates of a feeding (shares, kilograms a day, cost per kilogram) carry 5 places.
constexpr int kWorkPlaces = 5;

Number work(const Number& n) {
  return n.rounded(kWorkPlaces);
}

// An end date before the start date is refused, saying so; Posted otherwise.
PostingResult daysInOrder(LONG start, LONG end) {
  if (feedingDayCount(start, end) >= 1)
    return PostingResult::posted();
  // The trailing space is the text's own, as it has always been shown.
  return PostingResult::refused(userText("End date before start date. Please change!") + " ");
}

// The lines that say an animal's mass (its weighings and purchase), their dates and masses, read
// a batch of animals ahead. Looked up by their code, not read among all of the animal's lines.
AnimalsLinesAhead massLines(Table& lines, std::vector<std::string> codes) {
  const FileDesc& d = FLT10::desc();
  return AnimalsLinesAhead(lines, FLT10::AnimalTrCodeDateKey, std::move(codes),
                           {d.fieldIndex("Date"), d.fieldIndex("TrCode"), d.fieldIndex("Weight")},
                           {d.fieldIndex("TrCode"), {kTrWeighing, kTrPurchase}});
}

// Whether line `a` (at `aAt`) comes after line `b` (at `bAt`) in date order: by date, then, on
// one day, as written.
bool laterLine(LONG a, std::int64_t aAt, LONG b, std::int64_t bAt) {
  return a != b ? a > b : aAt > bAt;
}

// The animal's mass on `date`: the weight of its latest weighing or purchase line dated on or
// before it (of `lines`, in any order), else `kept` (the mass an earlier feeding stored).
Number massOnDate(const AnimalsLinesAhead::Lines& lines, LONG date, const Number& kept) {
  const std::pair<std::int64_t, FLT10>* latest = nullptr;
  for (const auto& entry : lines) {
    const auto& [position, line] = entry;
    if (line.Date <= date &&
        (!latest || laterLine(line.Date, position, latest->second.Date, latest->first)))
      latest = &entry;
  }
  return latest ? latest->second.Weight.value() : kept;
}

// Takes a feeding line's kilograms and cost off its animal's totals: the line a change posts
// again, or one that goes.
void backOutFeedingLine(FLA01& animal, const FLT10& line) {
  animal.KgFeedIntake -= line.KgFeed.value();
  animal.AnimalFeedCosts -= line.Debit.value();
}

struct Chosen {
  std::string code;
  Number mass;
  std::int64_t position = 0; // where the animal was read when it was chosen
  FLA01 animal;              // as it was read then
};

// The chosen animals with their mass on the start date, and the whole-kilogram sum of the masses.
DbResult chooseAnimals(Session& session, const FeedingInput& in, std::vector<Chosen>& chosen,
                       LONG& totalMass) {
  auto& t10 = session.access<FLT10>();
  chosen.clear();
  Number total;
  std::vector<std::pair<std::int64_t, FLA01>> animals;
  if (in.mode == PostingMode::Change && (in.allAnimals || !in.animals)) {
    std::vector<std::string> own;
    if (DbResult r = documentAnimals(session, in.documentNumber, own); !r)
      return r;
    if (DbResult r = chosenAnimals(session, false, std::move(own), animals); !r)
      return r;
  } else if (DbResult r = chosenAnimals(session, in.allAnimals, in.animals, animals); !r) {
    return r;
  }
  chosen.reserve(animals.size());
  std::vector<std::string> codes;
  codes.reserve(animals.size());
  for (const auto& chosenAnimal : animals)
    codes.push_back(chosenAnimal.second.AnimalCode.str());
  AnimalsLinesAhead weighed = massLines(t10.table(), codes);
  for (std::size_t i = 0; i < animals.size(); ++i) {
    const auto& [position, a] = animals[i];
    DbResult r;
    const AnimalsLinesAhead::Lines* lines = weighed.linesOf(i, r);
    if (!lines)
      return r;
    const Number mass = massOnDate(*lines, in.startDate, a.DateMass.value());
    chosen.push_back({codes[i], mass, position, a});
    total += mass;
  }
  // Rounded once: rounding the running total loses up to half a kilogram an animal.
  totalMass = static_cast<LONG>(total.rounded(0).toInt());
  return {};
}

// A read ahead of the writes that failed: the server out of reach is told as such, never taken for
// a record that is not on file.
PostingResult failedRead(const DbResult& why) {
  return why.status == DbStatus::Unreachable ? serverAway(why) : PostingResult::failed(why);
}

// Stores each animal's mass on the start date (inside the caller's transaction).
DbResult storeMass(Table& animals, const std::string& code, const Number& mass) {
  FLA01 a;
  std::int64_t position = 0;
  if (DbResult r = fetchAnimal(animals, code, a, &position); !r)
    return r;
  if (a.DateMass == mass)
    return {};
  a.DateMass = mass;
  return animals.update(position, &a);
}

// One animal's decision of the date check.
struct Plan {
  std::string code;
  Number mass;
  bool post = false;
  bool earlierCamp = false; // posted to the camp it was in before its last change
  std::string lineCamp;     // the camp its lines carry
  std::size_t index = 0;    // its place among the chosen animals
  std::int64_t position = 0; // where the animal was read when it was chosen
};

// The group's kilograms of a feeding that names them (a day's or the period's), divided over the
// days and, each day, over the chosen animals by their mass on the start date, with the cost.
//
// The days take the period's kilograms and cost as running totals rounded to the cent, so each
// day's kilograms are the group's day (the period's divided by the days where they do not divide
// evenly) and the days add up to the period's kilograms, and to their cost at the cost per
// kilogram. Each day's kilograms and cost are then split over every chosen animal
// (data/amount_split.h): the lines of a day add up to the day, each line lies within a hundredth
// of a kilogram (a cent) of the animal's exact share of the day and never below 0, and each
// animal's lines add up to its exact share of the period within a hundredth (a cent) too. An
// animal the date check skips (or a day a camp change cuts off) keeps its share unposted.
class GroupSplit {
public:
  GroupSplit(const Number& periodKg, LONG days, const Number& costPerKg,
             const std::vector<Number>& masses) {
    std::vector<Number> dayKg, dayCost;
    dayKg.reserve(static_cast<std::size_t>(std::max(0, days)));
    dayCost.reserve(dayKg.capacity());
    Number keptKg, keptCost;
    for (LONG day = 1; day <= days; ++day) {
      const Number kg = (periodKg * Number(day) / Number(days)).rounded(2);
      const Number cost = (kg * costPerKg).rounded(2);
      dayKg.push_back(kg - keptKg);
      dayCost.push_back(cost - keptCost);
      keptKg = kg;
      keptCost = cost;
    }
    m_kg = AmountsSplitTogether(dayKg, masses);
    m_cost = AmountsSplitTogether(dayCost, masses);
  }

  // The animal's kilograms and cost on day `day` of the period (0 the start date).
  Number kg(std::size_t animal, LONG day) const {
    return m_kg.share(static_cast<std::size_t>(day), animal);
  }
  Number cost(std::size_t animal, LONG day) const {
    return m_cost.share(static_cast<std::size_t>(day), animal);
  }

private:
  AmountsSplitTogether m_kg, m_cost;
};

// The camp-change lines of the posting's animals (their dates), read a batch of animals ahead;
// looked up by their code.
template <class Plan>
AnimalsLinesAhead campChangeLines(Table& lines, const std::vector<Plan>& plans) {
  std::vector<std::string> codes;
  codes.reserve(plans.size());
  for (const Plan& p : plans)
    codes.push_back(p.code);
  const FileDesc& d = FLT10::desc();
  return AnimalsLinesAhead(lines, FLT10::AnimalTrCodeDateKey, std::move(codes),
                           {d.fieldIndex("Date"), d.fieldIndex("TrCode")},
                           {d.fieldIndex("TrCode"), {kTrCampChange}});
}

// The last camp change of the animal (of its camp-change `lines`, in any order) dated on or after
// the start date and before the end date; kNoDate when there is none.
LONG campChangeInPeriod(const AnimalsLinesAhead::Lines& lines, LONG start, LONG end) {
  LONG change = kNoDate;
  for (const auto& [position, line] : lines)
    if (line.Date >= start && line.Date < end && (change == kNoDate || line.Date > change))
      change = line.Date;
  return change;
}

struct Totals {
  Number kg;
  Number cost;
};

// What one posting writes, inside its transaction.
class FeedingWriter : public AnimalsBatchWriter {
public:
  // `split` divides the group's kilograms (specifications 1 and 3); without it each animal eats
  // its percentage of its mass.
  FeedingWriter(Session& session, const FeedingInput& in, const std::vector<Plan>& plans,
                LONG totalMass, const Number& costPerKg, const GroupSplit* split)
      : AnimalsBatchWriter(session.access<FLA01>().table(), session.access<FLT10>().table(), plans),
        m_session(session), m_in(in), m_totalMass(totalMass), m_costPerKg(costPerKg),
        m_split(split), m_lines(session.access<FLT10>().table()),
        m_documents(session.access<FLT01>().table()),
        m_campChanges(campChangeLines(m_lines, plans)) {}

  DbResult number() {
    if (m_in.mode == PostingMode::Add) {
      m_document.clear();
      return takeDocumentNumbers(m_session, kTrFeeding, "feeding", m_documentNumber, m_trNumber);
    }
    if (DbResult r = fetchDocumentToChange(m_documents, m_in.documentNumber, "Feeding", m_document,
                                           &m_documentPosition, m_in.asOpened);
        !r)
      return r;
    if (DbResult r = refusedWithAnimalsOut(m_lines, m_session.access<FLA01>().table(), m_document,
                                           "Feeding");
        !r)
      return r;
    m_documentNumber = m_document.DocumentNumber;
    m_trNumber = m_document.TrNumber;
    return {};
  }

  DbResult postAnimal(const Plan& plan) {
    FLA01 a;
    std::int64_t position = 0;
    if (DbResult r = m_animals.fetch(plan.index, a, position); !r)
      return r;
    a.DateMass = plan.mass;
    if (!plan.post)
      return m_animals.put(position, a);

    // Of a percentage of the mass, each day alike; the cost of the kilograms at 5 places.
    Number kgPerDay, costPerDay;
    if (!m_split) {
      const Number eaten = work(m_in.percentage / Number(100) * a.DateMass.value());
      kgPerDay = eaten.rounded(2);
      costPerDay = (eaten * m_costPerKg).rounded(2);
    }

    // An animal that changed camp inside the period is posted to one camp only: the earlier camp
    // up to the day before the change, or the current camp from the change on.
    LONG first = m_in.startDate, last = m_in.endDate;
    DbResult read;
    const AnimalsLinesAhead::Lines* changes = m_campChanges.linesOf(plan.index, read);
    if (!changes)
      return read;
    const LONG change = campChangeInPeriod(*changes, first, last);
    if (change != kNoDate) {
      if (plan.earlierCamp)
        last = change - 1;
      else
        first = change;
    }

    FLT10 line;
    for (LONG day = first; day <= last; ++day) {
      line.clear();
      line.AnimalCode = plan.code;
      line.Date = day;
      line.DocumentNumber = m_documentNumber;
      std::int64_t linePosition = 0;
      bool stored = false;
      if (m_in.mode == PostingMode::Change) {
        DbResult r = m_lines.fetch(FLT10::AnimDateDocKey, &line, &linePosition);
        if (!r && r.status != DbStatus::NotFound)
          return r;
        stored = static_cast<bool>(r);
        if (stored) {
          backOutFeedingLine(a, line);
        } else {
          line.clear();
          line.AnimalCode = plan.code;
          line.Date = day;
          line.DocumentNumber = m_documentNumber;
        }
      }
      line.CampCode = plan.lineCamp;
      line.TrCode = kTrFeeding;
      line.AccountCode = m_in.accountCode;
      line.RationCode = m_in.rationCode;
      line.KgFeed = m_split ? m_split->kg(plan.index, day - m_in.startDate) : kgPerDay;
      line.Debit = m_split ? m_split->cost(plan.index, day - m_in.startDate) : costPerDay;
      line.Weight = a.DateMass;
      if (!stored) {
        if (DbResult r = m_added.add(line); !r)
          return r;
      }
      else if (DbResult r = m_lines.update(linePosition, &line); !r)
        return r;
      m_totals.kg += line.KgFeed.value();
      m_totals.cost += line.Debit.value();
      a.KgFeedIntake += line.KgFeed.value();
      a.AnimalFeedCosts += line.Debit.value();
    }
    if (m_in.mode == PostingMode::Change)
      if (DbResult r = removeLinesOutside(a, plan.code, first, last); !r)
        return r;
    a.LastFeedDate = m_in.endDate;
    // The animal's camp is as stored: the date check's earlier camp went on the lines only.
    return posted(position, a);
  }

  DbResult writeDocument() {
    FLT01& d = m_document;
    if (m_in.mode == PostingMode::Add) {
      d.clear();
      d.DocumentNumber = m_documentNumber;
      d.TrNumber = m_trNumber;
    }
    d.TrCode = kTrFeeding;
    d.TrDate = m_in.startDate;
    d.TrEndDate = m_in.endDate;
    d.RationCode = m_in.rationCode;
    d.AccCode = m_in.accountCode;
    d.FeedSpec = m_in.feedSpec;
    d.NumberAnimals = m_count;
    d.MonthDesc = GETMONTHDESC(m_session, m_in.endDate);
    d.LookUpdate = lookUpdateText(m_in.endDate);
    d.TrDebit = m_totals.cost;
    d.TotalMass = static_cast<ULONG>(m_totalMass < 0 ? 0 : m_totalMass);
    d.KgFeed = m_totals.kg;
    d.Percentage = m_in.feedSpec == kFeedPercentMass ? m_in.percentage : Number(0);
    d.Description = feedingDescription(m_totals.kg);
    return m_in.mode == PostingMode::Add ? m_documents.insert(&d)
                                         : m_documents.update(m_documentPosition, &d);
  }

  const Totals& totals() const { return m_totals; }

private:
  // The document's lines of the animal on days it is no longer posted for (its camp answer
  // differs from the first posting's): their amounts come off the animal and they go.
  DbResult removeLinesOutside(FLA01& a, const std::string& code, LONG first, LONG last) {
    Cursor c(m_lines, FLT10::AnimDocKey);
    placeOnAnimalDocument(c, code, m_documentNumber);
    std::vector<std::int64_t> gone;
    DbResult read;
    FLT10 line;
    while (readNext(c, &line, read)) {
      if (line.TrCode != kTrFeeding || (line.Date >= first && line.Date <= last))
        continue;
      backOutFeedingLine(a, line);
      gone.push_back(c.position());
    }
    if (!read)
      return read;
    for (std::int64_t at : gone)
      if (DbResult r = m_lines.remove(at); !r)
        return r;
    return {};
  }

  Session& m_session;
  const FeedingInput& m_in;
  LONG m_totalMass;
  Number m_costPerKg;
  const GroupSplit* m_split;
  Table& m_lines;
  Table& m_documents;
  FLT01 m_document;
  std::int64_t m_documentPosition = 0;
  Totals m_totals;
  AnimalsLinesAhead m_campChanges; // of the animals of the plans, by the plan's index
};

// The last feed date of an animal whose latest feeding line is dated `lastLine` (kNoDate: none),
// brought over from an old data set with `openingKg` eaten up to `openingDate`. With no feeding
// line left, the last feed date is the old one: kept when the upgrade brought it; after a feeding
// since has written over it, the opening line's date, the latest the old feeding can have been.
LONG lastFeedDate(const FLA01& a, LONG lastLine, const Number& openingKg, LONG openingDate) {
  if (lastLine != kNoDate || openingKg.isZero())
    return lastLine;
  return a.LastFeedDate <= openingDate ? a.LastFeedDate : openingDate;
}

// What an animal's feeding and opening lines, read in date order, say of its last feed date.
struct LastFed {
  LONG last = kNoDate; // its latest feeding line's
  bool opening = false;
  Number openingKg;
  LONG openingDate = kNoDate;

  // Counts `line` in: a feeding or opening line (its code, date and kilograms); others say nothing.
  void add(const FLT10& line) {
    if (line.TrCode == kTrFeeding) {
      last = line.Date;
    } else if (line.TrCode == kTrOpening) {
      opening = true;
      openingKg += line.KgFeed.value();
      openingDate = std::max(openingDate, line.Date);
    }
  }
  // The last feed date of `a`, whose lines these were.
  LONG of(const FLA01& a) const {
    return opening ? lastFeedDate(a, last, openingKg, openingDate) : last;
  }
};

// Once a feeding document's lines are gone: the animal was last fed on the date of its latest
// feeding line left.
DbResult settleLastFeedDate(Table& lines, FLA01& a) {
  LastFed fed;
  const DbResult r =
      forEachAnimalLine(lines, a.AnimalCode.view(), FLT10::AnimDateKey,
                        [&](std::int64_t, const FLT10& line) { fed.add(line); },
                        {FLT10::desc().fieldIndex("TrCode"), FLT10::desc().fieldIndex("KgFeed")});
  if (!r)
    return r;
  a.LastFeedDate = fed.of(a);
  return r;
}

// Sums the feeding lines of every animal and gives each animal those totals (inside the caller's
// transaction). Only animals whose totals change are written.
//
// An animal brought over from an old data set has an opening line (code 15) that states what it
// had cost and eaten before: its kilograms, and its feed costs within the sum of all its old
// costs. Its feed costs are what that sum leaves besides the opening parts of its interest, other
// and veterinary costs (each total less its own lines), plus its feeding lines; its kilograms the
// opening line's plus its feeding lines'.
DbResult rebuildInside(Table& animals, Table& lines) {
  struct Feed {
    Number cost;
    Number kg;
    LastFed lastFed;
    Number openingDebit;
    Number otherDebits; // interest, veterinary and additional lines
  };
  std::map<std::string, Feed> fed;
  {
    const FileDesc& d = FLT10::desc();
    Cursor c(lines, FLT10::AnimDateKey);
    c.readOnly({d.fieldIndex("TrCode"), d.fieldIndex("Debit"), d.fieldIndex("KgFeed")});
    DbResult r;
    FLT10 line;
    while (readNext(c, &line, r)) {
      switch (line.TrCode) {
      case kTrFeeding: {
        Feed& f = fed[line.AnimalCode.str()];
        f.cost += line.Debit.value();
        // Exact, as the postings add them: the total is the sum of the lines.
        f.kg += line.KgFeed.value();
        f.lastFed.add(line);
        break;
      }
      case kTrOpening: {
        Feed& f = fed[line.AnimalCode.str()];
        f.openingDebit += line.Debit.value();
        f.lastFed.add(line);
        break;
      }
      case kTrInterest:
      case kTrTreatment:
      case kTrAdditionalDebit:
      case kTrAdditionalCredit:
        fed[line.AnimalCode.str()].otherDebits += line.Debit.value();
        break;
      default:
        break;
      }
    }
    // Totals from part of the lines would be wrong for every animal: nothing is rebuilt.
    if (!r)
      return r;
  }
  Cursor c(animals, FLA01::AnimalCodeKey);
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r)) {
    Feed f;
    if (auto it = fed.find(a.AnimalCode.str()); it != fed.end())
      f = it->second;
    Number cost = f.cost, kg = f.kg;
    const LONG last = f.lastFed.of(a);
    if (f.lastFed.opening) {
      cost += f.openingDebit + f.otherDebits - a.AnimalInterest.value() -
              a.AnimalOtherCosts.value() - a.AnimalVetCosts.value();
      kg += f.lastFed.openingKg;
    }
    if (a.AnimalFeedCosts == cost && a.KgFeedIntake == kg && a.LastFeedDate == last)
      continue;
    if (!a.AnimalFeedCosts.tryAssign(cost) || !a.KgFeedIntake.tryAssign(kg))
      return failedWrite("The feed totals of animal " + a.AnimalCode.str() + " do not fit them.");
    a.LastFeedDate = last;
    if (DbResult w = animals.update(c.position(), &a); !w)
      return w;
  }
  return r;
}

// Kilograms for the group (a day's or the period's) rather than a percentage of each mass.
bool feedsByMass(const FeedingInput& in) {
  return in.feedSpec == kFeedKgPerDay || in.feedSpec == kFeedKgForPeriod;
}

// The date the posting lacks, the start first; None when both are given. Without them every
// animal would be refused one by one as bought after the day.
FeedingField datesGap(const FeedingInput& in) {
  if (in.startDate == kNoDate)
    return FeedingField::StartDate;
  if (in.endDate == kNoDate)
    return FeedingField::NoEndDate;
  return FeedingField::None;
}

// What the posting lacks of how the animals are fed: the way of feeding when it is none of the
// three, else its amount when that is 0 (the kilograms or the percentage); None when complete.
FeedingField feedSpecGap(const FeedingInput& in) {
  const bool byMass = feedsByMass(in);
  if (!byMass && in.feedSpec != kFeedPercentMass)
    return FeedingField::FeedSpec;
  // Below 0 would take feed and its cost off the animals.
  if (byMass && in.kgFeed <= Number(0))
    return FeedingField::KgFeed;
  if (!byMass && in.percentage <= Number(0))
    return FeedingField::Percentage;
  return FeedingField::None;
}

// Refuses for what `field` lacks, naming the field; the form puts the focus on it.
template <class Out> Out refusedAt(Out& out, FeedingField field) {
  switch (field) {
  case FeedingField::StartDate:
    out.posting = refusedLacking(messageEnglish("Start date"), Lack::Date);
    break;
  case FeedingField::NoEndDate:
    out.posting = refusedLacking(messageEnglish("End date"), Lack::Date);
    break;
  case FeedingField::FeedSpec:
    out.posting = refusedLacking(messageEnglish("Feed spesification"), Lack::Choice);
    break;
  case FeedingField::KgFeed:
    out.posting = refusedLacking(messageEnglish("Kgs' feed"), Lack::AboveZero);
    break;
  default:
    out.posting = refusedLacking(messageEnglish("Percentage"), Lack::AboveZero);
    break;
  }
  out.field = field;
  return out;
}

} // namespace

LONG feedingDayCount(LONG startDate, LONG endDate) {
  return endDate - startDate + 1;
}

Number groupKgPerDay(const Number& storedTotalKg, LONG startDate, LONG endDate) {
  LONG days = feedingDayCount(startDate, endDate);
  if (days < 1)
    return Number(0);
  return (storedTotalKg / Number(days)).rounded(2);
}

std::string feedingDescription(const Number& totalKg) {
  return ("Feed * " + plainNumber(totalKg) + " kg").substr(0, 25);
}

FeedingCalculation calculateFeeding(Session& session, const FeedingInput& in) {
  FeedingCalculation out;
  if (FeedingField dates = datesGap(in); dates != FeedingField::None)
    return refusedAt(out, dates);
  const FeedingField gap = feedSpecGap(in);
  if (gap == FeedingField::FeedSpec)
    return refusedAt(out, gap);
  // A warning: the calculation goes on (and is told with a missing amount too).
  out.warning = daysInOrder(in.startDate, in.endDate).message;
  if (gap != FeedingField::None)
    return refusedAt(out, gap);
  const bool byMass = feedsByMass(in);

  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  const LONG days = feedingDayCount(in.startDate, in.endDate);
  std::vector<Chosen> chosen;
  const PostingResult stored = runPosting(a01.database(), [&]() {
    DbResult r = chooseAnimals(session, in, chosen, out.totalMass);
    for (std::size_t i = 0; r && i < chosen.size(); ++i)
      r = storeMass(a01.table(), chosen[i].code, chosen[i].mass);
    return r;
  });
  if (!stored) {
    out.posting = stored;
    return out;
  }
  out.count = static_cast<int>(chosen.size());
  if (!byMass)
    for (const Chosen& c : chosen)
      out.periodKgs =
          (out.periodKgs + Number(days) * c.mass * in.percentage / Number(100)).rounded(2);

  if (in.feedSpec == kFeedKgPerDay && out.totalMass != 0)
    out.percentage = (in.kgFeed / Number(out.totalMass) * Number(100)).rounded(2);
  else if (in.feedSpec == kFeedKgForPeriod && out.totalMass != 0 && days != 0)
    out.percentage = (in.kgFeed / Number(days) / Number(out.totalMass) * Number(100)).rounded(2);
  else if (in.feedSpec == kFeedPercentMass && days != 0)
    out.dayKgs = (out.periodKgs / Number(days)).rounded(2);

  if (out.count == 0)
    out.posting = PostingResult::postedNothing(userText("No animals selected, no calculation."));
  return out;
}

FeedingResult postFeeding(Session& session, const FeedingInput& in) {
  FeedingResult out;
  if (FeedingField dates = datesGap(in); dates != FeedingField::None)
    return refusedAt(out, dates);
  if (PostingResult days = daysInOrder(in.startDate, in.endDate); !days) {
    out.posting = days;
    out.field = FeedingField::EndDate;
    return out;
  }
  for (const auto& [field, date] : {std::pair{FeedingField::StartDate, in.startDate},
                                    std::pair{FeedingField::EndDate, in.endDate}}) {
    const bool start = field == FeedingField::StartDate;
    if (PostingResult open = refusedInClosedYear(
            session, date, start ? userText("Start date") : userText("End date"));
        !open) {
      out.posting = open;
      out.field = field;
      return out;
    }
  }

  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& f02 = session.access<FLF02>();
  OpenFiles files{&a01, &t10, &t01, &f02};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  // The lines and the document name their ration and account: both must be on file.
  for (const auto& [field, code] : {std::pair{FeedingField::Ration, &in.rationCode},
                                    std::pair{FeedingField::Account, &in.accountCode}}) {
    const bool ration = field == FeedingField::Ration;
    PostingResult onFile =
        ration ? refusedUnlessOnFile(f02, FLF02::RationCodeKey, *code, messageEnglish("Ration"))
               : refusedUnlessOnFile(session.access<FLA10>(), FLA10::AccCodeKey, *code,
                                     messageEnglish("Account"));
    if (!onFile) {
      out.posting = onFile;
      out.field = field;
      return out;
    }
  }

  // A ration that is not on file has no cost either.
  FLF02 ration;
  ration.clear();
  ration.RationCode = in.rationCode;
  if (DbResult r = f02.table().fetch(FLF02::RationCodeKey, &ration); !r) {
    if (r.status != DbStatus::NotFound) {
      out.posting = failedRead(r); // not a ration without a cost
      return out;
    }
    ration.clear();
  }
  if (ration.RationCostPerTon.value() <= Number(0)) {
    out.posting = PostingResult::refused(userText("No cost per ton for ration!"));
    out.field = FeedingField::RationCost;
    return out;
  }
  if (FeedingField gap = feedSpecGap(in); gap != FeedingField::None)
    return refusedAt(out, gap);
  const bool byMass = feedsByMass(in);

  // The masses on the start date, summed over every chosen animal (also those the date check
  // skips later).
  std::vector<Chosen> chosen;
  if (DbResult r = chooseAnimals(session, in, chosen, out.totalMass); !r) {
    out.posting = failedRead(r);
    return out;
  }
  if (byMass && !chosen.empty() && out.totalMass == 0) {
    out.posting = PostingResult::refused(
        userText("The chosen animals have no mass on the start date. Nothing is posted."));
    return out;
  }

  // The date check of each animal, its one camp question asked before anything is held.
  std::vector<DateDecision> checks;
  if (DbResult r = checkPostingDates(
          session, in.startDate, chosen, [](const Chosen& c) -> const FLA01& { return c.animal; },
          in.askCamp, checks, out.passedOver);
      !r) {
    out.posting = PostingResult::failed(r);
    return out;
  }
  std::vector<Plan> plans;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const DateDecision& d = checks[i];
    plans.push_back({chosen[i].code, chosen[i].mass, d.posts(),
                     d.verdict == DateDecision::Verdict::PostToEarlierCamp &&
                         d.camp != chosen[i].animal.CampCode.str(),
                     d.camp, plans.size(), chosen[i].position});
  }

  const Number costPerKg = work(ration.RationCostPerTon.value() / Number(1000));
  std::optional<GroupSplit> split;
  if (byMass) {
    // The form gives the group's kilograms to the hundredth: a day's, or the period's.
    const LONG days = feedingDayCount(in.startDate, in.endDate);
    const Number periodKg =
        in.feedSpec == kFeedKgPerDay ? in.kgFeed.rounded(2) * Number(days) : in.kgFeed.rounded(2);
    std::vector<Number> masses;
    masses.reserve(chosen.size());
    for (const Chosen& c : chosen)
      masses.push_back(c.mass);
    split.emplace(periodKg, days, costPerKg, masses);
  }

  FeedingWriter writer(session, in, plans, out.totalMass, costPerKg, split ? &*split : nullptr);
  const PostingResult written =
      postDocumentOverAnimals(a01.database(), t01, writer, plans, true,
                              "A quantity of the feeding does not fit its field: ", in.progress);
  if (!written) {
    out.posting = written;
    return out;
  }

  out.animalsPosted = writer.count();
  out.totalKg = writer.totals().kg;
  out.totalCost = writer.totals().cost;
  if (out.animalsPosted == 0) {
    out.posting = PostingResult::postedNothing(userText("Warning! No animals selected"));
    return out;
  }
  out.documentNumber = writer.documentNumber();
  out.trNumber = writer.trNumber();
  out.posting = PostingResult::posted(postedForAnimalsText(out.animalsPosted, out.totalCost));
  return out;
}

PostingResult rebuildFeedTotals(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return PostingResult::failedQuietly();
  return runPosting(a01.database(), [&]() { return rebuildInside(a01.table(), t10.table()); });
}

DocumentDeleteResult deleteFeeding(Session& session, ULONG documentNumber, bool ask) {
  if (ask && session.access<FLT01>().errors().throwMessage(Msg::ConfirmDelete) != Level::Benign) {
    const PostingResult rebuilt = rebuildFeedTotals(session);
    return {rebuilt.isPosted() ? PostingResult::stopped() : rebuilt, {}};
  }
  DocumentBackOut how;
  // Asked of the document as stored: another user may have booked one of its animals out since
  // the list offered the delete.
  how.refuse = [&session](Table& lines, const FLT01& document, const std::vector<FLT10>&) {
    return refusedIfAnimalsOut(lines, session.access<FLA01>().table(), document, "Feeding");
  };
  how.line = backOutFeedingLine;
  how.settle = settleLastFeedDate;
  how.overflowText = "The feed totals of an animal do not fit them: ";
  return deleteDocument(session, documentNumber, how);
}

} // namespace ptl
