/*
 * Carries out the steps of a group weighing over the animal file (FLA01) and the lines file
 * (FLT10). Fill gives each chosen animal a weighing line on the date and marks it checked; split
 * shares a total mass over the weighings by the animals' last masses; zero sets those weighings
 * back to 0; close walks every animal's weighing gains. Each step opens both files for its length
 * and puts its writes in one run of runPosting, and fill, split and zero first refuse a date in a
 * closed year. Given the window's list, split and zero check each row against the stored weighing
 * and refuse the whole step if another user changed it.
 */
#include "transactions/weighing/group_weighing.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"

#include "data/amount_split.h"
#include "data/animal_selection.h"
#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/input_checks.h"
#include "data/transaction_codes.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/weighing/weighings.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

namespace {

// The animal's weighing on `date`, by T10:DateAnimalTrcodeKey.
DbResult fetchWeighing(Table& lines, LONG date, const std::string& code, FLT10& line,
                       std::int64_t* position) {
  // Cleared first so nothing from the line's earlier use is sent along with the date, animal and
  // TrCode of the key. On success, `position` is where the line is stored, for the update that
  // follows.
  line.clear();
  line.Date = date;
  line.AnimalCode = code;
  line.TrCode = kTrWeighing;
  return lines.fetch(FLT10::DateAnimalTrcodeKey, &line, position);
}

// The animals a split takes: without a sales group, all or the tagged ones.
DbResult splitAnimals(Table& animals, const AnimalSelection* selection, bool allAnimals,
                      std::vector<std::string>& codes) {
  // Walks the animals by code. An animal in a sales group (SalesGroup not 0) is never split, and
  // without allAnimals only the tagged ones are taken.
  const FileDesc& d = FLA01::desc();
  Cursor c(animals, FLA01::AnimalCodeKey);
  c.readOnly({d.fieldIndex("SalesGroup"), d.fieldIndex("Checked")});
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    if (a.SalesGroup == 0 && (allAnimals || animalTagged(selection, a)))
      codes.push_back(a.AnimalCode.str());
  // r holds how the walk ended, so a failed read partway reaches the caller along with the codes
  // gathered so far.
  return r;
}

// Runs a step that writes: the animals and their lines open for it, its writes in one run of the
// posting runner.
PostingResult postGroupStep(Session& session, const std::function<DbResult()>& write) {
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01, &session.access<FLT10>()};
  // If the files will not open, the step fails quietly with nothing written.
  if (!files.ok())
    return PostingResult::failedQuietly();
  return runPosting(a01.database(), write);
}

// A row of the window's list, as stored now: its weighing into `line` (and `at`). One another user
// deleted or changed since the window read it refuses the step (`nothing`: what was not done).
DbResult storedAsListed(Table& lines, LONG date, const GroupListRow& row, FLT10& line,
                        std::int64_t& at, const std::string& nothing) {
  const DbResult found = fetchWeighing(lines, date, row.code, line, &at);
  // Not found is turned into a refusal below; any other failed read is returned as it is.
  if (!found && found.status != DbStatus::NotFound)
    return found;
  const Ymd d = ymdFromDate(date);
  // Day, month and year are written without leading zeros, for the message only.
  const std::string day =
      std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
  if (!found)
    return refusedWrite(userText("The weighing of animal %1 on %2 is no longer on file: another "
                                 "user finished or changed the group weighing. %3",
                                 {row.code, day, nothing}));
  // Any difference from the weight the window showed means another user's change, and the whole
  // step is refused rather than writing over it.
  if (!(line.Weight.value() == row.weight))
    return refusedWrite(userText("The weighing of animal %1 on %2 was changed by another user "
                                 "since your list was read. %3",
                                 {row.code, day, nothing}));
  // An empty DbResult is success, so the caller goes on to write the line.
  return {};
}

} // namespace

bool groupListed(Table& animals, const AnimalSelection* selection, const FLT10& line, LONG date) {
  // A line belongs to the list only as a weighing on `date` whose Removable is 0, of an animal
  // still on file and tagged in the selection.
  if (line.TrCode != kTrWeighing || line.Date != date || line.Removable != 0)
    return false;
  FLA01 a;
  return fetchAnimal(animals, line.AnimalCode.str(), a) && animalTagged(selection, a);
}

std::optional<Number> animalLastMass(Table& animals, const std::string& code) {
  FLA01 a;
  // nullopt for any failed fetch, not only for an animal that is not on file.
  if (!fetchAnimal(animals, code, a))
    return std::nullopt;
  return a.LastMass.value();
}

// ---- the steps ----

std::string couldntZeroReason() {
  return userText("Couldnt zero");
}

namespace {

// A fill that ended before its figures: nothing of it was written.
GroupFillResult failedFill(PostingResult why) {
  GroupFillResult out;
  out.posting = std::move(why);
  return out;
}

} // namespace

GroupFillResult fillGroupWeighing(Session& session, bool allAnimals, LONG date,
                                  const CampAsker& askCamp, const ListedCodes& listed) {
  GroupFillResult out;
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return failedFill(PostingResult::failedQuietly());
  // A closed year is refused before anything is read or asked.
  if (PostingResult open = refusedInClosedYear(session, date); !open)
    return failedFill(open);

  // What to write for each animal, decided (and asked) before the transaction.
  struct Plan {
    // add means a line is to be written, in `camp`; kept means the animal already had its
    // weighing. An animal neither added nor kept was refused by the date check.
    std::string code;
    bool add = false;
    std::string camp;
    bool kept = false;
  };
  std::vector<Plan> plans;
  std::vector<std::string> codes;
  if (DbResult r = chosenAnimals(session, allAnimals, listed, codes); !r)
    return failedFill(PostingResult::failed(r));
  std::vector<FLA01> animals;
  // Runs parallel to `animals` and so to the date check's decisions. Codes A, B and C with B
  // already weighed give plans 0 to 2, animals A and C, and checked 0 and 2, so decision 1 belongs
  // to plan 2.
  std::vector<std::size_t> checked; // the plans of the animals the date check decides for
  for (const std::string& code : codes) {
    FLT10 line;
    std::int64_t at = 0;
    DbResult weighed = fetchWeighing(t10.table(), date, code, line, &at);
    // Already weighed on the date, the animal is counted as kept and is not put to the date check.
    if (weighed) {
      ++out.kept;
      plans.push_back({code, false, {}, true});
      continue;
    } else {
      if (weighed.status != DbStatus::NotFound)
        return failedFill(PostingResult::failed(weighed));
      FLA01 a;
      if (DbResult r = fetchAnimal(a01.table(), code, a); !r) {
        // An animal deleted since it was chosen gets no plan at all.
        if (r.status == DbStatus::NotFound)
          continue; // gone meanwhile
        return failedFill(PostingResult::failed(r));
      }
      animals.push_back(a);
      checked.push_back(plans.size());
    }
    plans.push_back({code, false, {}, false});
  }
  std::vector<DateDecision> checks;
  // The camp questions are asked here, before the posting starts, so no write waits on the user.
  if (DbResult r = checkPostingDates(
          session, date, animals, [](const FLA01& a) -> const FLA01& { return a; }, askCamp,
          checks, out.passedOver);
      !r)
    return failedFill(PostingResult::failed(r));
  for (std::size_t i = 0; i < checked.size(); ++i) {
    Plan& plan = plans[checked[i]];
    plan.add = checks[i].posts();
    plan.camp = checks[i].camp;
    if (!plan.add)
      ++out.refused;
  }

  const PostingResult posted = runPosting(a01.database(), [&]() {
    DbResult r;
    // The loop stops at the first failure, which is then returned to the runner.
    for (std::size_t i = 0; r && i < plans.size(); ++i) {
      const Plan& p = plans[i];
      if (p.add) {
        FLT10 line;
        line.clear();
        line.AnimalCode = p.code;
        line.Date = date;
        line.TrCode = kTrWeighing;
        line.CampCode = p.camp;
        if (r = t10.table().insert(&line); r)
          ++out.added;
      }
      // Every planned animal, whether written, kept or refused, is marked checked; the update is
      // skipped where Checked is already 1.
      FLA01 a;
      std::int64_t position = 0;
      if (r)
        r = fetchAnimal(a01.table(), p.code, a, &position);
      if (r && a.Checked != 1) {
        a.Checked = 1;
        r = a01.table().update(position, &a);
      }
    }
    return r;
  });
  if (!posted)
    return failedFill(posted);
  {
    std::vector<std::string> weighed;
    for (const Plan& p : plans)
      weighed.push_back(p.code);
    // Tags follow every planned code, refused ones included, and only after the writes are posted.
    followTags(session, weighed, true);
  }
  // Only animals with a weighing on the date go back for the window's list, so refused ones are
  // left out.
  for (const Plan& p : plans)
    if (p.add || p.kept)
      out.listed.push_back(p.code);
  return out;
}

DbResult groupListTotalMass(Session& session, LONG date, Number& total) {
  // The total is reset first and again on failure, so a caller never sees a partial sum.
  total = Number();
  const std::shared_ptr<AnimalSelection> selection = animalSelection(session);
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return failedWrite("The animals and their lines could not be opened.");
  FLT10 probe;
  probe.clear();
  probe.Date = date;
  Cursor c(t10.table(), FLT10::DateAnimalTrcodeKey);
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLT10 line;
  while (readNext(c, &line, r)) {
    if (!groupListed(a01.table(), selection.get(), line, date))
      continue;
    FLA01 a;
    // Each listed line adds its animal's last mass, not the weighing's own. An animal gone since
    // its line was read adds nothing, and any other failed read ends the sum.
    if (DbResult got = fetchAnimal(a01.table(), line.AnimalCode.str(), a); got)
      total += a.LastMass.value();
    else if (got.status != DbStatus::NotFound)
      r = got; // a failed read is no animal gone
    if (!r)
      break;
  }
  if (!r)
    total = Number();
  return r;
}

GroupSplitResult splitGroupTotal(Session& session, bool allAnimals, LONG date, const Number& total,
                                 const GroupList* list) {
  GroupSplitResult out;
  // A total below 0 is refused before anything else.
  if (std::optional<std::string> refusal = massBelowZeroRefusal(total, userText("Total"))) {
    out.posting = PostingResult::refused(std::move(*refusal));
    return out;
  }
  if (PostingResult open = refusedInClosedYear(session, date); !open) {
    out.posting = open;
    return out;
  }
  // The selection is read only when the split picks the tagged animals itself; a list or
  // allAnimals needs none.
  const std::shared_ptr<AnimalSelection> selection =
      list || allAnimals ? nullptr : animalSelection(session);
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  const PostingResult posted = postGroupStep(session, [&]() {
    struct Share {
      std::int64_t position;
      FLT10 line;
      Number lastMass;
    };
    std::vector<Share> shares;
    Number listMass;
    DbResult r;
    // The window's own rows, each as the window read it, and their animals' last masses read
    // inside the transaction.
    for (std::size_t i = 0; list && r && i < list->size(); ++i) {
      Share s{0, {}, {}};
      r = storedAsListed(t10.table(), date, (*list)[i], s.line, s.position,
                         userText("Nothing was split."));
      FLA01 a;
      if (r)
        r = fetchAnimal(a01.table(), (*list)[i].code, a);
      if (!r)
        break;
      s.lastMass = a.LastMass.value();
      listMass += s.lastMass;
      if (a.SalesGroup == 0)
        shares.push_back(std::move(s));
    }
    // Read inside the transaction: masses weighed meanwhile count.
    if (!list)
      r = groupListTotalMass(session, date, listMass);
    std::vector<std::string> codes;
    if (r && !list)
      r = splitAnimals(a01.table(), selection.get(), allAnimals, codes);
    for (const std::string& code : codes) {
      Share s{0, {}, {}};
      DbResult found = fetchWeighing(t10.table(), date, code, s.line, &s.position);
      // An animal without a weighing on the date is passed over; any other failed read ends the
      // step.
      if (!found) {
        if (found.status != DbStatus::NotFound) {
          r = found;
          break;
        }
        continue; // not weighed on the date (its date was refused): passed over
      }
      FLA01 a;
      if (r = fetchAnimal(a01.table(), code, a); !r)
        break;
      s.lastMass = a.LastMass.value();
      shares.push_back(std::move(s));
    }
    // Each animal's mass is its share of the total by its last mass among the list's, to the
    // hundredth, and the shares add up to the total. Without any last mass there is no proportion
    // to follow: each gets an equal share. Listed animals that are not split (and so are not
    // among these) keep their part of the total unwritten.
    std::vector<Number> weights;
    Number splitMass;
    for (const Share& s : shares) {
      weights.push_back(listMass.isZero() ? Number(1) : s.lastMass);
      splitMass += s.lastMass;
    }
    // The extra weight stands for listed animals that are not split, and its mass is never
    // written. For example, a total of 200 with 30 and 50 split and 20 not gives weights 30, 50
    // and 20, hence 60 and 100 written while 40 stays unwritten.
    if (!listMass.isZero() && !shares.empty())
      weights.push_back(listMass - splitMass);
    const std::vector<Number> masses = splitAmount(total, weights);
    for (std::size_t i = 0; r && i < shares.size(); ++i) {
      Share& s = shares[i];
      // A share the Weight field cannot hold fails the whole step, weighings already updated
      // included.
      if (!s.line.Weight.tryAssign(masses[i])) {
        r = failedWrite("The share of animal " + s.line.AnimalCode.str() +
                        " does not fit a weighing: nothing was split.");
        break;
      }
      if (r = t10.table().update(s.position, &s.line); r)
        ++out.written;
    }
    return r;
  });
  // On failure only the posting's result goes back; `written` is not carried.
  if (!posted)
    return {posted};
  return out;
}

GroupZeroResult zeroGroupWeighing(Session& session, bool allAnimals, LONG date,
                                  const GroupList* list) {
  GroupZeroResult out;
  if (PostingResult open = refusedInClosedYear(session, date); !open) {
    out.posting = open;
    return out;
  }
  auto& t10 = session.access<FLT10>();
  const PostingResult posted = postGroupStep(session, [&]() {
    std::vector<std::string> codes;
    DbResult r;
    if (list) {
      out.zeroed = 0;
      for (std::size_t i = 0; r && i < list->size(); ++i) {
        FLT10 line;
        std::int64_t at = 0;
        r = storedAsListed(t10.table(), date, (*list)[i], line, at,
                           userText("Nothing was zeroed."));
        // A row already at 0 is not rewritten but still counts as zeroed.
        if (r && !line.Weight.isZero()) {
          line.Weight = Number(0);
          r = t10.table().update(at, &line);
        }
        if (r)
          ++out.zeroed;
      }
      return r;
    }
    // Without a list the chosen animals are found again, and one without a weighing on the date is
    // named in `missing` rather than failing the step.
    r = chosenAnimals(session, allAnimals, codes);
    for (std::size_t i = 0; r && i < codes.size(); ++i) {
      FLT10 line;
      std::int64_t at = 0;
      DbResult found = fetchWeighing(t10.table(), date, codes[i], line, &at);
      if (!found) {
        if (found.status != DbStatus::NotFound)
          r = found;
        else
          out.missing.push_back(codes[i]);
        continue;
      }
      if (line.Weight.isZero()) {
        ++out.zeroed;
        continue;
      }
      line.Weight = Number(0);
      if (r = t10.table().update(at, &line); r)
        ++out.zeroed;
    }
    return r;
  });
  if (!posted)
    return {posted, 0, {}};
  return out;
}

namespace {

// The animals with a weighing of mass 0 (in a group weighing's list still open).
DbResult zeroWeighed(Table& lines, std::set<std::string>& codes) {
  const FileDesc& d = FLT10::desc();
  Cursor c(lines, -1);
  c.readOnly({d.fieldIndex("AnimalCode"), d.fieldIndex("TrCode"), d.fieldIndex("Weight")});
  // Only weighings of mass 0 pass, on any date; the set keeps each animal once however many such
  // lines it has.
  c.setFilter([](const void* r) {
    const auto* line = static_cast<const FLT10*>(r);
    return line->TrCode == kTrWeighing && line->Weight.isZero();
  });
  DbResult r;
  FLT10 line;
  while (readNext(c, &line, r))
    codes.insert(line.AnimalCode.str());
  return r;
}

} // namespace

GroupCloseResult closeGroupWeighing(Session& session, const std::vector<std::string>* listed) {
  GroupCloseResult out;
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return {PostingResult::failedQuietly()};
  GainWalkOptions options;
  options.zeroMassCounts = false;
  options.setAnimalGains = true;

  // Holds the animal's own failure, so the caller sees it rather than the empty failure that only
  // makes the runner undo.
  std::optional<PostingResult> walkFailed; // how the walk of an animal failed
  const PostingResult r = runPosting(a01.database(), [&]() {
    std::vector<std::string> codes;
    DbResult w = chosenAnimals(session, true, codes);
    std::set<std::string> others;
    // With a list, animals that have a mass-0 weighing but are not in this list are skipped;
    // without a list, no animal is passed over.
    if (w && listed) {
      w = zeroWeighed(t10.table(), others);
      for (const std::string& code : *listed)
        others.erase(code);
    }
    // If reading the codes failed, no animal is walked and that failure is returned.
    for (const std::string& code : w ? codes : std::vector<std::string>{}) {
      if (others.count(code))
        continue; // another list's weighing of mass 0: that list's Finished walks it

      GainWalkResult walked = walkWeighingGains(session, code, options);
      if (walked.level == Level::Notify)
        continue; // gone meanwhile
      if (walked.level != Level::Benign) {
        // The runner undoes every animal walked so far.
        walkFailed = walked.posting;
        return failedWrite("");
      }
      ++out.animals;
      // The counts add up over the animals walked; a later failure discards them along with the
      // writes.
      out.weighingsDeleted += walked.weighingsDeleted;
    }
    return w;
  });
  // Checked before the runner's result, whose message is empty for a failed walk.
  if (walkFailed)
    return {*walkFailed};
  if (!r)
    return {r};
  return out;
}

} // namespace ptl
