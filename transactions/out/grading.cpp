/*
 * Writes the grading of slaughtered animals: one animal's price, slaughter mass and income
 * together with its slaughter line in FLT10, and the clearing of those. It also holds group-wide
 * steps that fill a grade into a sales group, undo that fill, total the group's slaughter income
 * into FLS10, and move the group's animals out of the herd. Each write opens its files first, and
 * a file that cannot open gives a quiet failure; the writing itself runs inside runPosting. The
 * group steps read the whole group afresh inside that posting, so their counts are those of the
 * animals as written. A group whose PricePer is 3 has been moved on and takes no further grading.
 */
#include "transactions/out/grading.h"

#include <utility>

#include "data/input_checks.h"
#include "data/transaction_codes.h"
#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/field_codes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ptl {

namespace {

// A value the field cannot hold is refused with a message naming the field and the value; a value
// that fits gives an empty, successful result.
template <class D> DbResult storeInto(D& field, const Number& value, const char* what) {
  if (field.tryAssign(value))
    return {};
  return failedWrite("The " + std::string(what) + " " + value.toString() +
                     " is too large to store.");
}

// The animals of a sales group with their positions, in animal-code order.
struct GroupAnimal {
  // Where the record was read, for the update that writes it back.
  std::int64_t position = 0;
  FLA01 record;
};
DbResult animalsOfGroup(Table& animals, LONG salesGroup, std::vector<GroupAnimal>& out) {
  FLA01 bound;
  bound.clear();
  // Only the sales group is set, and the same record bounds the range below and above, so the
  // cursor covers that group's animals.
  bound.SalesGroup = static_cast<ULONG>(salesGroup);
  Cursor c(animals, FLA01::SalesGroupKey);
  c.setRange(1, &bound, &bound);
  DbResult r;
  GroupAnimal a;
  // readNext stops at the range's end or on a failure, which it leaves in r; animals read before a
  // failure are already in out.
  while (readNext(c, &a.record, r)) {
    a.position = c.position();
    out.push_back(a);
  }
  return r;
}

// The slaughter incomes of the group's animals awaiting grading, and how many of them have one.
DbResult totalsOfGroup(Table& animals, LONG salesGroup, GroupGradingTotals& totals) {
  // Reset first, so a failed read returns zero totals.
  totals = GroupGradingTotals{};
  std::vector<GroupAnimal> group;
  if (DbResult r = animalsOfGroup(animals, salesGroup, group); !r)
    return r;
  // For awaiting animals with incomes 120.00, 0 and 80.50, the totals are an income of 200.50 and
  // 2 graded; animals with any other status add nothing.
  for (const GroupAnimal& a : group) {
    if (a.record.Status != kAwaitingGrading)
      continue;
    totals.income += a.record.SlaughterIncome.value();
    if (!a.record.SlaughterIncome.value().isZero())
      ++totals.graded;
  }
  return {};
}

// The animal's slaughter line of its sales group, when there is one.
struct SlaughterLine {
  FLT10 line;
  std::int64_t position = 0;
  bool found = false;
};
// Reads it; a line not on file is no failure, a failed read is.
DbResult readSlaughterLine(Table& lines, const FLA01& animal, SlaughterLine& out) {
  FLT10& line = out.line;
  line.clear();
  // Found through the key of group, animal and the slaughter-income transaction code.
  line.SalesGroup = static_cast<LONG>(animal.SalesGroup);
  line.AnimalCode = animal.AnimalCode.view();
  line.TrCode = kTrSlaughterIncome;
  DbResult r = lines.fetch(FLT10::SalegrAnimTrcdKey, &line, &out.position);
  // found follows the fetch; NotFound becomes success with found false, and any other failure is
  // returned.
  out.found = static_cast<bool>(r);
  if (r.status == DbStatus::NotFound)
    return {};
  return r;
}

// The animal at its key; one not on file refuses the posting, naming it (fetchAnimal). With the
// animal as the list read it, one changed or gone since refuses it as changed by another user
// (changedSinceRead): written, the row would undo another's grading.
DbResult animalOnFile(Table& animals, std::string_view code, FLA01& animal, std::int64_t& position,
                      const FLA01* asRead = nullptr) {
  if (asRead)
    return stillAsReadAt(animals, FLA01::AnimalCodeKey, asRead, &animal, &position);
  return fetchAnimal(animals, code, animal, &position);
}

// The group being graded still as the window holds it: on file, still in grading, with the out
// date and the account the row was checked against and its line is booked to.
DbResult groupStillAsHeld(Table& groups, const GradingInput& in) {
  FLS10 g;
  g.clear();
  g.SalesGroup = in.salesGroup;
  DbResult r = groups.fetch(FLS10::SalesGroupKey, &g);
  if (r.status == DbStatus::NotFound)
    return changedSinceRead();
  if (!r)
    return r;
  // moveGroupToHistoric sets PricePer to 3 when the group leaves grading; that, or a changed out
  // date or account, refuses the grading. Accounts compare trimmed.
  if (g.PricePer == 3 || g.OutDate != in.outDate || clipped(g.AccCode.view()) != clipped(in.accountCode))
    return changedSinceRead();
  return {};
}

} // namespace

Number slaughterIncome(const Number& pricePerKg, const Number& slaughterMass) {
  // Price times mass, rounded to two places: 36.40 per kg on 101.33 kg is 3688.412, which is
  // returned as 3688.41.
  return (pricePerKg * slaughterMass).rounded(2);
}

std::optional<FLG01> findGrade(Session& session, std::string_view code) {
  if (clipped(code).empty())
    return std::nullopt;
  auto& g01 = session.access<FLG01>();
  // If the grade file cannot open, the grade counts as not found.
  OpenFiles files{&g01};
  if (!files.ok())
    return std::nullopt;
  FLG01 grade;
  grade.clear();
  grade.GradeCode = code;
  // Any failed fetch, not only a missing grade, gives no grade.
  if (!g01.table().fetch(FLG01::GradeCodeKey, &grade))
    return std::nullopt;
  return grade;
}

// A row is complete with a grade code, a nonzero slaughter mass and a grade date that is nonzero
// and not before the out date.
bool gradingRowValid(const FLA01& row, LONG outDate) {
  return !row.GradeCode.blank() && !row.SlaughterMass.value().isZero() && row.GradeDate != 0 &&
         row.GradeDate >= outDate;
}

GradingResult gradeAnimal(Session& session, const GradingInput& in) {
  GradingResult out;
  // Below 0 the grading would book a cost as the animal's income.
  const FileDesc& d = FLA01::desc();
  // Checked in this order before any file opens; the first refusal is returned, with the index of
  // the FLA01 field to blame in refusedField.
  for (const auto& [checked, field] :
       {std::pair{refusedBelowZero(in.pricePerKg, userText("Price/kg")),
                  d.fieldIndex("SalesUnitPrice")},
        std::pair{refusedBelowZero(in.slaughterMass, userText("Slaughtered")),
                  d.fieldIndex("SlaughterMass")},
        std::pair{refusedInClosedYear(session, in.gradeDate), d.fieldIndex("GradeDate")}})
    if (!checked) {
      out.posting = checked;
      out.refusedField = field;
      return out;
    }
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& s10 = session.access<FLS10>();
  OpenFiles files{&a01, &t10, &s10};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  Table& animals = a01.table();
  Table& lines = t10.table();
  out.posting = runPosting(a01.database(), [&]() -> DbResult {
    FLA01 a;
    std::int64_t animalPosition = 0;
    if (DbResult r = animalOnFile(animals, in.animalCode, a, animalPosition,
                                  in.asRead ? &*in.asRead : nullptr);
        !r)
      return r;
    if (in.salesGroup != 0)
      if (DbResult r = groupStillAsHeld(s10.table(), in); !r)
        return r;
    const Number income = slaughterIncome(in.pricePerKg, in.slaughterMass);
    // The previous slaughter income leaves the income total and the new one takes its place.
    const Number total = a.AnimalIncome.value() - a.SlaughterIncome.value() + income;
    a.GradeCode = in.gradeCode;
    a.GradeDate = in.gradeDate;
    // Each store can refuse an overflow; until the update below, the animal is changed only in
    // memory.
    if (DbResult r = storeInto(a.SalesUnitPrice, in.pricePerKg, "price per kilogram"); !r)
      return r;
    if (DbResult r = storeInto(a.SlaughterMass, in.slaughterMass, "slaughter mass"); !r)
      return r;
    if (DbResult r = storeInto(a.SlaughterIncome, income, "slaughter income"); !r)
      return r;
    if (DbResult r = storeInto(a.AnimalIncome, total, "income total"); !r)
      return r;

    SlaughterLine slaughter;
    if (DbResult r = readSlaughterLine(lines, a, slaughter); !r)
      return r;
    FLT10& line = slaughter.line;
    if (!slaughter.found) {
      // A new line is empty but for what the grading gives it.
      line.clear();
      line.SalesGroup = static_cast<LONG>(a.SalesGroup);
      line.AnimalCode = a.AnimalCode.view();
      line.TrCode = kTrSlaughterIncome;
    }
    // Whether found or new, the line takes the grade date, the animal's camp, its slaughter income
    // as the credit and the given account, with Removable set to 1.
    line.Date = in.gradeDate;
    line.CampCode = a.CampCode.view();
    line.Credit = a.SlaughterIncome;
    line.AccountCode = in.accountCode;
    line.Removable = 1;
    // The line is written before the animal, in the same posting, so a failure of the animal
    // update returns a failure after the line's write.
    if (DbResult r =
            slaughter.found ? lines.update(slaughter.position, &line) : lines.insert(&line);
        !r)
      return r;
    if (DbResult r = animals.update(animalPosition, &a); !r)
      return r;
    // Set only when the body succeeds; cleared again below if the posting as a whole fails.
    out.slaughterIncome = a.SlaughterIncome.value();
    out.incomeTotal = a.AnimalIncome.value();
    return {};
  });
  if (!out.posting) {
    out.slaughterIncome = Number();
    out.incomeTotal = Number();
    out.posting = out.posting.withFailureText("The grading was not written.");
  }
  return out;
}

// Takes one animal's slaughter back out: its slaughter line is removed when there is one, its
// slaughter income leaves the income total, and mass and income return to zero. With keepGrade the
// grade code, date and price stay, so the animal stays filled; without it the animal is ungraded.
PostingResult clearGrading(Session& session, std::string_view animalCode, bool keepGrade,
                           const FLA01* asRead) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return PostingResult::failedQuietly();
  Table& animals = a01.table();
  Table& lines = t10.table();
  return runPosting(a01.database(), [&]() -> DbResult {
    FLA01 a;
    std::int64_t animalPosition = 0;
    if (DbResult r = animalOnFile(animals, animalCode, a, animalPosition, asRead); !r)
      return r;
    SlaughterLine slaughter;
    if (DbResult r = readSlaughterLine(lines, a, slaughter); !r)
      return r;
    if (slaughter.found)
      if (DbResult r = lines.remove(slaughter.position); !r)
        return r;
    // An income total of 5688.41 with a slaughter income of 3688.41 drops to 2000.00.
    if (DbResult r = storeInto(a.AnimalIncome, a.AnimalIncome.value() - a.SlaughterIncome.value(),
                               "income total");
        !r)
      return r;
    a.SlaughterIncome = Number();
    a.SlaughterMass = Number();
    if (!keepGrade) {
      a.GradeCode = "";
      a.GradeDate = 0;
      a.SalesUnitPrice = Number();
    }
    return animals.update(animalPosition, &a);
  });
}

// Read outside any posting; a file that does not open, or a failed read, gives zero totals.
GroupGradingTotals groupGradingTotals(Session& session, LONG salesGroup) {
  GroupGradingTotals out;
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (files.ok())
    totalsOfGroup(a01.table(), salesGroup, out);
  return out;
}

GroupTotalsResult storeGroupTotals(Session& session, LONG salesGroup) {
  auto& a01 = session.access<FLA01>();
  auto& s10 = session.access<FLS10>();
  OpenFiles files{&a01, &s10};
  if (!files.ok())
    return {PostingResult::failedQuietly()};
  bool written = false;
  PostingResult posting = runPosting(s10.database(), [&]() -> DbResult {
    // The totals of the animals as they are now, inside the transaction: a grading stored by
    // another user since the caller's list was read counts too.
    GroupGradingTotals totals;
    if (DbResult r = totalsOfGroup(a01.table(), salesGroup, totals); !r)
      return r;
    FLS10 g;
    g.clear();
    g.SalesGroup = salesGroup;
    std::int64_t position = 0;
    DbResult found = s10.table().fetch(FLS10::SalesGroupKey, &g, &position);
    // A group not on file writes nothing and still succeeds, with written left false.
    if (found.status == DbStatus::NotFound)
      return {};
    if (!found)
      return found;
    // An unchanged income skips the write, AnimOutCount included.
    if (g.SalesIncome.value() == totals.income)
      return {};
    if (DbResult r = storeInto(g.SalesIncome, totals.income, "group income"); !r)
      return r;
    g.AnimOutCount = totals.graded;
    if (DbResult r = s10.table().update(position, &g); !r)
      return r;
    written = true;
    return {};
  });
  // The second value is true only when the posting succeeded and the group was rewritten.
  return {posting, posting.isPosted() && written};
}

GroupAnimalsResult moveGroupToHistoric(Session& session, LONG salesGroup) {
  auto& a01 = session.access<FLA01>();
  auto& s10 = session.access<FLS10>();
  OpenFiles files{&a01, &s10};
  if (!files.ok())
    return {PostingResult::failedQuietly()};
  Table& animals = a01.table();
  Table& groups = s10.table();
  int moved = 0;
  bool refused = false;
  const PostingResult ok = runPosting(a01.database(), [&]() -> DbResult {
    // Reset at the start of the body, so the results describe only the run of it that the posting
    // ends with.
    moved = 0;
    refused = false;
    std::vector<GroupAnimal> group;
    if (DbResult r = animalsOfGroup(animals, salesGroup, group); !r)
      return r;
    FLS10 g;
    g.clear();
    g.SalesGroup = salesGroup;
    std::int64_t position = 0;
    // A missing group fails the posting with a message naming it.
    if (DbResult r = groups.fetch(FLS10::SalesGroupKey, &g, &position); !r)
      return r.status == DbStatus::NotFound
                 ? failedWrite("Sales group " + std::to_string(salesGroup) + " is not on file.")
                 : r;
    // Counted again as the animals stand now: another user may have cleared a grading since the
    // caller counted the group fully graded.
    int graded = 0;
    for (const GroupAnimal& a : group)
      if (a.record.Status == kAwaitingGrading && !a.record.SlaughterIncome.value().isZero())
        ++graded;
    // mayMoveToHistoric decides from this fresh count and the group's NumberAnimals. A refusal
    // returns success from the body with nothing written, and becomes the not-all-graded refusal
    // below.
    if (!mayMoveToHistoric(graded, g.NumberAnimals)) {
      refused = true;
      return {}; // nothing written
    }
    // Only animals awaiting grading move out of the herd and are counted; the rest of the group is
    // left as it is.
    for (GroupAnimal& a : group) {
      if (a.record.Status != kAwaitingGrading)
        continue;
      a.record.Status = kOutOfHerd;
      if (DbResult r = animals.update(a.position, &a.record); !r)
        return r;
      ++moved;
    }
    g.PricePer = 3; // the group has left the grading list
    return groups.update(position, &g);
  });
  // A failed posting is reported first, then a refusal, and only then the number moved.
  if (!ok.isPosted())
    return {ok};
  if (refused)
    return {PostingResult::refused(userText(kNotAllGradedText))}; // the texts: messageEnglish
  return {ok, moved};
}

// Gives the grade to each animal of the group that awaits grading and has no grade code yet: the
// grade's code, the given date and the grade's price per kilogram. Animals that already have a
// grade keep it, so a second fill with another grade reaches only the rest.
GroupAnimalsResult fillGroupGrading(Session& session, LONG salesGroup, LONG gradeDate,
                                    const FLG01& grade) {
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return {PostingResult::failedQuietly()};
  Table& animals = a01.table();
  int filled = 0;
  const PostingResult ok = runPosting(a01.database(), [&]() -> DbResult {
    filled = 0;
    std::vector<GroupAnimal> group;
    if (DbResult r = animalsOfGroup(animals, salesGroup, group); !r)
      return r;
    for (GroupAnimal& a : group) {
      if (a.record.Status != kAwaitingGrading || !a.record.GradeCode.blank())
        continue;
      a.record.GradeDate = gradeDate;
      a.record.GradeCode = grade.GradeCode;
      if (DbResult r = storeInto(a.record.SalesUnitPrice, grade.SalesUnitPrice.value(),
                                 "price per kilogram");
          !r)
        return r;
      if (DbResult r = animals.update(a.position, &a.record); !r)
        return r;
      ++filled;
    }
    return {};
  });
  // The count is reported only when the posting succeeded.
  return {ok, ok.isPosted() ? filled : 0};
}

GroupAnimalsResult clearGroupFill(Session& session, LONG salesGroup, std::string_view gradeCode) {
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return {PostingResult::failedQuietly()};
  Table& animals = a01.table();
  // A blank code clears nothing and reports success, though only after the file has opened.
  const std::string code(clipped(gradeCode));
  if (code.empty())
    return {PostingResult::posted()};
  int cleared = 0;
  const PostingResult ok = runPosting(a01.database(), [&]() -> DbResult {
    cleared = 0;
    std::vector<GroupAnimal> group;
    if (DbResult r = animalsOfGroup(animals, salesGroup, group); !r)
      return r;
    for (GroupAnimal& a : group) {
      // Each animal of the group with this code and no slaughter mass loses its code, date and
      // price, whatever its status or grade date; an animal with a mass keeps its grade.
      if (a.record.GradeCode.str() != code || !a.record.SlaughterMass.value().isZero())
        continue;
      a.record.GradeDate = 0;
      a.record.GradeCode = "";
      a.record.SalesUnitPrice = Number();
      if (DbResult r = animals.update(a.position, &a.record); !r)
        return r;
      ++cleared;
    }
    return {};
  });
  return {ok, ok.isPosted() ? cleared : 0};
}

} // namespace ptl
