#include "transactions/treatments/single_treatments.h"

#include "data/animal_lines.h"
#include "data/dictionary.h"
#include "data/input_checks.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/message_texts.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "transactions/posting/posting_refusals.h"

namespace ptl {

Number treatmentDebit(const Number& dosage, const Number& unitCost) {
  return (dosage * unitCost).rounded(2);
}

Number treatmentUnitCost(Session& session, std::string_view treatmentCode) {
  auto& v01 = session.access<FLV01>();
  if (treatmentCode.empty() || v01.useFile() != Level::Benign)
    return Number(0);
  FileManager::State kept = v01.saveState();
  v01.record.clear();
  v01.record.TreatmentCode = treatmentCode;
  Number cost = v01.tryFetch(FLV01::TreatmentCodeKey) == Level::Benign ? v01.record.UnitCost.value()
                                                                       : Number(0);
  v01.restoreState(kept);
  return cost;
}

std::optional<Number> animalTreatmentCosts(Session& session, std::string_view animalCode,
                                           DbResult& failed) {
  auto& t10 = session.access<FLT10>();
  if (t10.useFile() != Level::Benign)
    return std::nullopt;
  Number total = 0;
  const DbResult r = forEachAnimalLine(t10.table(), animalCode, FLT10::AnimDateKey,
                                       [&total](std::int64_t, const FLT10& line) {
                                         if (line.TrCode == kTrTreatment)
                                           total += line.Debit;
                                       });
  if (!r) {
    failed = r;
    return std::nullopt;
  }
  return total;
}

VetCostSync syncVetCosts(Session& session, std::string_view animalCode) {
  VetCostSync result;
  auto& a01 = session.access<FLA01>();
  if ((result.level = a01.useFile()) != Level::Benign)
    return result;
  // A step whose handler told its failure: the runner only undoes what it wrote.
  auto failed = [&result](Level level) {
    result.level = level;
    return failedWrite("");
  };
  const PostingResult synced = runPosting(a01.database(), [&]() {
    a01.record.clear();
    a01.record.AnimalCode = animalCode;
    if (a01.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
      return failed(Level::Notify);
    DbResult unread;
    std::optional<Number> total = animalTreatmentCosts(session, animalCode, unread);
    if (!total)
      return unread ? failed(Level::Program) : failedWrite(unread.text);
    result.total = *total;
    if (a01.record.AnimalVetCosts == *total)
      return DbResult::ok();
    if (!a01.record.AnimalVetCosts.tryAssign(*total))
      return failedWrite("The veterinary costs of animal " + std::string(clipped(animalCode)) +
                         " do not fit their field");
    if (Level step = a01.update(); step != Level::Benign)
      return failed(step);
    result.changed = true;
    return DbResult::ok();
  });
  result.posting = synced;
  if (!synced) {
    result.changed = false;
    if (result.level == Level::Benign)
      result.level = Level::Program;
  }
  return result;
}

namespace {

// The row's frame takes a refresh that failed for one told on the way; the sync's own failure,
// where it has a text still to tell, is the row's result.
PostingResult withSyncFailure(const PostingResult& row, const PostingResult& sync) {
  const bool untold = !sync.isPosted() && !sync.message.empty();
  return row.outcome == PostingResult::Outcome::Failed && row.message.empty() && untold ? sync
                                                                                        : row;
}

// What the row lacks, naming its cell as the list heads it and in the order of its cells: a row
// kept in the list is put right there. A dosage below 0 would take costs off the animal.
std::optional<std::string> lackingRefusal(const TreatmentRow& row) {
  PostingResult lacking =
      row.date == 0 ? refusedLacking(messageEnglish("Date"), Lack::Date) : PostingResult::posted();
  if (lacking)
    lacking = refusedBlank(row.accountCode, userText("Account"));
  if (lacking)
    lacking = refusedBelowZero(row.dosage, userText("Dosage"), true);
  return refusalText(lacking);
}

} // namespace

std::string noDateAccountDosageText() {
  return userText(kNoDateAccountDosage); // the texts: messageEnglish
}

RowResult postTreatmentRow(Session& session, const TreatmentRow& row) {
  auto fill = [&](FLT10& line) {
    line.AccountCode = row.accountCode;
    line.VetTreatCode = row.treatmentCode;
    return line.Dosage.tryAssign(row.dosage) &&
           line.Debit.tryAssign(
               treatmentDebit(row.dosage, treatmentUnitCost(session, clipped(row.treatmentCode))));
  };
  const bool complete = row.date != 0 && !row.dosage.isZero() && !clipped(row.accountCode).empty();
  // A line booked to no treatment, or to an account or a treatment no list knows, is refused
  // naming its column.
  if (complete) {
    PostingResult codes = refusedUnlessOnFile(session.access<FLA10>(), FLA10::AccCodeKey,
                                              row.accountCode, messageEnglish("Account"));
    if (codes)
      codes = refusedUnlessOnFile(session.access<FLV01>(), FLV01::TreatmentCodeKey,
                                  row.treatmentCode, messageEnglish("Treatment"));
    // A unit cost stored below 0 before set-up refused one would take costs off the animal.
    if (codes) {
      const std::string code(clipped(row.treatmentCode));
      codes = refusedBelowZero(treatmentUnitCost(session, code),
                               userText("Unit cost of treatment %1", {code}));
    }
    if (!codes) {
      RowResult refused;
      refused.posting = codes;
      return refused;
    }
  }
  PostingResult synced; // the vet costs' sync, as it last ended
  auto refresh = [&] {
    VetCostSync sync = syncVetCosts(session, row.animalCode);
    synced = sync.posting;
    return sync.level;
  };
  const AnimalRowPosting posting{.animalCode = row.animalCode,
                                 .position = row.position,
                                 .date = row.date,
                                 .trCode = kTrTreatment,
                                 .complete = complete,
                                 .incomplete = noDateAccountDosageText(),
                                 .refusal = lackingRefusal(row),
                                 .fill = fill,
                                 .refresh = refresh,
                                 .askCamp = row.askCamp,
                                 .asRead = row.asRead ? &*row.asRead : nullptr};
  RowResult result = postAnimalRow(session, posting);
  result.posting = withSyncFailure(result.posting, synced);
  return result;
}

PostingResult deleteTreatmentLine(Session& session, std::int64_t position) {
  PostingResult synced;
  const PostingResult deleted =
      deleteAnimalLine(session, position, [&session, &synced](const std::string& animal) {
        VetCostSync sync = syncVetCosts(session, animal);
        synced = sync.posting;
        return sync.level;
      });
  return withSyncFailure(deleted, synced);
}

} // namespace ptl
