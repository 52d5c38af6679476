/*
 * Computes and stores the weighing gains of one animal, and posts or deletes its weighing lines.
 * walkWeighingGains reads the animal from FLA01 and collects its FLT10 lines from the purchase
 * date on. It rewrites the ADG and PDG of each weighing whose gains change, or deletes zero-mass
 * weighings when asked, and then sets the animal's last mass fields. All of this runs inside
 * runPosting, so a failed step undoes what was written. postWeighingRow and deleteWeighingLine
 * hand the row or line to the shared animal-line posting and pass the walk as its refresh, so the
 * gains follow the changed line.
 */
#include "transactions/weighing/weighings.h"

#include "data/animal_lines.h"
#include "data/input_checks.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/message_texts.h"
#include "platform/framework/user_port.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/posting_refusals.h"

#include <cstring>
#include <vector>

namespace ptl {

// ---- the weighing gain walk ----

Number dailyGain(const Number& gain, LONG days) {
  // Zero days gives 0 instead of a division by zero: a gain of 15 over 0 days is 0, and 15 over 4
  // days is 3.75.
  if (days == 0)
    return Number(0);
  // For example, a gain of 10 over 3 days is 3.333…, stored as 3.33.
  return (gain / Number(days)).rounded(2);
}

namespace {

// A copy of one line together with its record position, so the line can be fetched again for
// writing after the cursor is done.
struct StoredLine {
  std::int64_t position;
  FLT10 line;
};

// Stores `value` in a gain field; a value too wide for the field (a nonsense mass) leaves 0.
void storeGain(decltype(FLT10::ADG)& field, const Number& value) {
  if (!field.tryAssign(value))
    field = Number(0);
}

} // namespace

GainWalkResult walkWeighingGains(Session& session, std::string_view animalCode,
                                 const GainWalkOptions& options) {
  // Both files must be usable before the transaction starts; the first level that is not Benign is
  // returned, with nothing written.
  GainWalkResult result;
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  if ((result.level = a01.useFile()) != Level::Benign ||
      (result.level = t10.useFile()) != Level::Benign)
    return result;

  // A step that failed was told by its file's handler: the runner only undoes the walk.
  auto failed = [&result](Level level) {
    // The step's level is kept for the caller, and the empty failure text makes runPosting roll
    // back without adding a message of its own.
    result.level = level;
    return failedWrite("");
  };
  const PostingResult walked = runPosting(a01.database(), [&]() {
    a01.record.clear();
    a01.record.AnimalCode = animalCode;
    if (a01.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
      return failed(Level::Notify);
    // The purchase mass and date are copied before the loop: they anchor the ADG of every weighing
    // and the PDG of the first one.
    const Number purchaseMass = a01.record.PurchaseMass;
    const LONG purchaseDate = a01.record.PurchaseDate;

    // The lines are read whole before any is written, so that writing never disturbs the reading.
    std::vector<StoredLine> lines;
    {
      Cursor c(t10.table(), FLT10::AnimDateKey);
      // Placing the cursor at the animal and its purchase date is why lines dated earlier are
      // never visited.
      placeAtAnimalDate(c, a01.record.AnimalCode.view(), purchaseDate);
      StoredLine l{};
      DbResult r;
      while (readNext(c, &l.line, r)) {
        // Each read reuses `l`; the position is taken right after the read so it belongs to that
        // line.
        l.position = c.position();
        lines.push_back(l);
      }
      // A read failure ends the walk with the store's result before anything is written.
      if (!r)
        return r;
    }

    Number previousMass = purchaseMass, lastAdg = 0, lastPdg = 0;
    LONG previousDate = purchaseDate;
    for (StoredLine& l : lines) {
      FLT10& line = l.line;
      // Lines with other codes are skipped and do not move the previous mass or date.
      if (line.TrCode != kTrWeighing && line.TrCode != kTrPurchase)
        continue;
      // A zero-mass purchase line is skipped but never deleted; with zeroMassCounts off, neither
      // kind becomes the previous mass.
      if (line.Weight.isZero() && !options.zeroMassCounts) {
        if (line.TrCode == kTrWeighing) {
          // reget loads the stored line into the t10 buffer, which remove and update act on; the
          // cursor read went into the local copy.
          if (Level step = t10.reget(l.position); step != Level::Benign)
            return failed(step);
          if (Level step = t10.remove(); step != Level::Benign)
            return failed(step);
          ++result.weighingsDeleted;
        }
        continue;
      }
      if (line.TrCode == kTrWeighing) {
        decltype(FLT10::ADG) adg, pdg;
        // Example: purchase 200 kg on day 100, previous mass 230 on day 130, this weighing 245 on
        // day 140. PDG = 15/10 = 1.5, and ADG = 45/40 = 1.125, stored as 1.13.
        storeGain(pdg, dailyGain(line.Weight - previousMass, line.Date - previousDate));
        storeGain(adg, dailyGain(line.Weight - purchaseMass, line.Date - purchaseDate));
        // A weighing is written only when a gain differs from what is stored.
        if (adg != line.ADG || pdg != line.PDG) {
          if (Level step = t10.reget(l.position); step != Level::Benign)
            return failed(step);
          t10.record.ADG = adg;
          t10.record.PDG = pdg;
          if (Level step = t10.update(); step != Level::Benign)
            return failed(step);
          // The local copy is kept equal to what was written, so lastAdg and lastPdg take the new
          // gains.
          line.ADG = adg;
          line.PDG = pdg;
        }
      }
      ++result.massLines;
      previousMass = line.Weight;
      previousDate = line.Date;
      lastAdg = line.ADG;
      lastPdg = line.PDG;
    }

    FLA01& animal = a01.record;
    // A byte copy of the animal before the change; memcmp against it decides whether the animal is
    // written at all.
    const FLA01 before = animal;
    animal.LastMass = previousMass;
    animal.LastMassDate = previousDate;
    if (options.setAnimalGains) {
      animal.LastADG = lastAdg;
      animal.LastPDG = lastPdg;
    }
    if (std::memcmp(&before, &animal, sizeof animal) != 0)
      if (Level step = a01.update(); step != Level::Benign)
        return failed(step);
    return DbResult::ok();
  });
  // A failure with no step level set (a read failure) is reported as Program.
  if (!walked) {
    result.posting = walked;
    if (result.level == Level::Benign)
      result.level = Level::Program;
  }
  return result;
}

// ---- posting a weighing row ----

std::optional<std::string> massBelowZeroRefusal(const Number& mass, const std::string& field) {
  // An empty field name falls back to the user's text for "Mass".
  return belowZeroRefusal(mass, !field.empty() ? field : userText("Mass"));
}

std::string noDateOrWeightText() {
  return userText(kNoDateOrWeight); // the texts: messageEnglish
}

namespace {

// What the row lacks, naming its cell as the list heads it and in the order of its cells: a row
// kept in the list (or a scale file's row) is put right there. A mass below 0 would spoil the
// animal's gains.
std::optional<std::string> lackingRefusal(const WeighingRow& row) {
  // A missing date is named first; otherwise refusedBelowZero decides, and it gives nothing for a
  // mass of 0 or more.
  if (row.date == 0)
    return refusalText(refusedLacking(messageEnglish("Date"), Lack::Date));
  return refusalText(refusedBelowZero(row.mass, userText("Mass"), true));
}

} // namespace

WeighingRowResult postWeighingRow(Session& session, const WeighingRow& row) {
  WeighingRowResult result;
  auto walk = [&] {
    GainWalkResult walked = walkWeighingGains(session, row.animalCode);
    // The walk's own result is kept apart, because the row result only learns the level.
    result.walk = walked.posting;
    return walked.level;
  };
  // The row is complete only with both a date and a nonzero mass. The fill reports failure when
  // the mass does not fit the Weight field.
  static_cast<RowResult&>(result) = postAnimalRow(
      session, {.animalCode = row.animalCode,
                .position = row.position,
                .date = row.date,
                .trCode = kTrWeighing,
                .complete = row.date != 0 && !row.mass.isZero(),
                .incomplete = noDateOrWeightText(),
                .refusal = lackingRefusal(row),
                .fill = [&row](FLT10& line) { return line.Weight.tryAssign(row.mass); },
                .refresh = walk,
                .askCamp = row.askCamp,
                .asRead = row.asRead ? &*row.asRead : nullptr});
  return result;
}

PostingResult deleteWeighingLine(Session& session, std::int64_t position) {
  std::optional<PostingResult> walkFailed;
  const PostingResult deleted = deleteAnimalLine(session, position, [&](const std::string& animal) {
    GainWalkResult walked = walkWeighingGains(session, animal);
    if (walked.level != Level::Benign && walked.level != Level::Notify)
      walkFailed = walked.posting;
    return walked.level;
  });
  // The walk's failure replaces the delete's result only when the delete failed and the walk had
  // set a failure that was neither Benign nor Notify.
  return walkFailed && !deleted ? *walkFailed : deleted;
}

} // namespace ptl
