#pragma once
// The treatment-mix posting without windows: one mix (a process of FLP01 with its treatments in
// FLP02) given on one date to every animal in the herd or to the tagged ones. Per animal one
// treatment line (code 7) per component of the mix with that component's treatment, dosage and
// cost; the animal's veterinary costs grow by the mix's cost per animal; one document (code 3)
// sums the posting. Deleting the document takes the lines' debits off the animals again.
//
// Every posting and every delete lands in one transaction: a write error rolls it all back and
// comes back in the result. The date questions are asked before that transaction begins; the
// postings tell nothing themselves, and the window that started one shows its outcome after it
// ends, so no message waits while the data set is held.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;

// What the posting form gathered.
struct MixPostingInput {
  bool allAnimals = true; // false: the tagged animals in the herd
  LONG date = 0;
  std::string processCode;
  // Asks the one question about the animals dated before their last camp change; without it they
  // are passed over.
  CampAsker askCamp = {};
  // Without all animals, the animals the form listed (chosenAnimals).
  ListedCodes animals = {};
};

// One treatment of a mix as the posting books it.
struct MixComponent {
  std::string treatmentCode;
  Number quantity; // the dosage of the line
  Number cost;     // the debit of the line
};

// The components of the mix, in the order of P02:KeyProcess; none when it has none. A file that
// cannot be read gives its error.
DbResult mixComponents(Session& session, std::string_view processCode,
                       std::vector<MixComponent>& components);

// Refused naming the field when there is no date ("Date: type a date.") or the date lies in a
// closed-off year-end period (refusedInClosedYear); refused without a
// message when there is no process code, none of that code on file, or a mix
// without treatments (the form lets the user choose one); Failed when a read or write failed, or
// an amount did not fit its field (rolled back, the failure's text in the result); Posted
// otherwise, saying what was posted, or a posting of nothing when no animal was taken.
struct MixPostingResult {
  PostingResult posting;
  int animalsPosted = 0;
  int linesWritten = 0;
  ULONG documentNumber = 0;
  ULONG trNumber = 0;
  Number totalCost; // the document's debit: the sum of its lines
  // The animals the date check passed over, or posted to their current camp for want of a camp
  // change after the date: told in one message with the result.
  PassedOver passedOver = {};
  // Whether the posting landed with at least one animal posted (posting.isPosted() alone says it
  // landed, perhaps with none).
  bool anyAnimalPosted() const { return posting.isPosted() && animalsPosted > 0; }
};

// Called once per animal taken, with how many are done out of how many.
using MixProgress = std::function<void(int done, int total)>;

// Puts every chosen animal through the date check (an animal it passes over is skipped, and
// gathered in the result), then writes the
// lines, the animals' veterinary costs and the document in one transaction, and returns "posted" or
// "no animals selected" for the form to show (after which it opens the animal tag list). The
// numbers are taken inside the transaction, so two users never get the same one.
MixPostingResult postTreatmentMix(Session& session, const MixPostingInput& input,
                                  const MixProgress& progress = {});

// A treatment-mix document may be deleted: none of its animals has left the herd and it carries
// a running number.
bool mixDocumentDeletable(const FLT01& document);

// Asks the framework's delete question when `ask` is set; on yes takes each line's debit off its
// animal's veterinary costs and deletes the lines and the document, in one transaction: Posted
// (deleteDocument: an animal no longer on file is told). A document that is not deletable (or not
// a treatment-mix document, or not on file) is refused unasked, quietly; No to the question stops
// it; a failed write is Failed with the store's text (quietly when the files could not be opened:
// their handler told why). Nothing is shown: the window shows the warnings and the result.
DocumentDeleteResult deleteTreatmentMix(Session& session, ULONG documentNumber, bool ask = true);

} // namespace ptl
