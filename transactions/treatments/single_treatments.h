#pragma once
// Veterinary treatments of one animal at a time, without a document and without windows: the
// posting of one treatment row and its delete, and the animal's veterinary costs kept equal to the
// debits of all its treatment lines (those of treatment mixes included). The window in which the
// rows are entered is in transactions/treatments/single_treatments_windows.h.

#include "platform/base/message_texts.h"
#include "transactions/posting/row_posting.h"

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// A treatment's debit: dosage times the treatment's unit cost, to 2 places.
Number treatmentDebit(const Number& dosage, const Number& unitCost);
// The treatment's unit cost; 0 for a code not on file.
Number treatmentUnitCost(Session& session, std::string_view treatmentCode);

struct TreatmentRow {
  std::string animalCode;
  std::int64_t position = 0; // the stored line being changed; 0 for a new treatment
  LONG date = 0;
  std::string accountCode;
  std::string treatmentCode;
  Number dosage;
  CampAsker askCamp = {}; // the date check's camp question
  // A change: the line as the list read it. Another user's change or delete of it since refuses
  // the row (changedMeanwhile), nothing written.
  std::optional<FLT10> asRead = {};
};

inline constexpr const char* kNoDateAccountDosage =
    messageEnglish("No date/account/dosage inserted. Action cancelled");
// kNoDateAccountDosage in the user's language.
std::string noDateAccountDosageText();

// A treatment row completed in the list: without a date, a dosage or an account the message
// noDateAccountDosageText() (under the product's title); else CHECKDATE with the animal and date,
// the line written with code 7, the camp CHECKDATE chose (the animal stays in its camp) and the
// debit from the treatment's unit cost, and the animal's veterinary costs brought to the sum of its
// lines - all in one transaction, so a file error leaves every file as it was. A failed sync of the
// costs that was not told on the way is the result's failure, with its text.
RowResult postTreatmentRow(Session& session, const TreatmentRow& row);
// Deletes the treatment line at `position` and brings its animal's veterinary costs to the sum of
// its remaining lines, in one transaction; the result is deleteAnimalLine's (or the sync's failure,
// told by no one yet), shown by the caller.
PostingResult deleteTreatmentLine(Session& session, std::int64_t position);

// The sum of the debits of the animal's treatment lines (code 7); nothing when reading failed, the
// store's error then in `failed` (left as it was when the file could not be opened: its handler
// told why).
std::optional<Number> animalTreatmentCosts(Session& session, std::string_view animalCode,
                                           DbResult& failed);

struct VetCostSync {
  Level level = Level::Benign; // Notify: no such animal; others: a failure, undone
  bool changed = false;        // the animal was written
  Number total;                // the sum of its treatment lines
  // How the write ended: a failure a file's handler told already is quiet, one of the store's
  // carries its text for the caller to show.
  PostingResult posting;
};
// Gives the animal A01:AnimalVetCosts equal to the sum of its treatment lines when it differs, in
// a transaction of its own (inside the caller's, when there is one). Tells nothing itself. Leaves
// the FLA01 buffer holding the animal.
VetCostSync syncVetCosts(Session& session, std::string_view animalCode);

} // namespace ptl
