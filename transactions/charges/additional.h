#pragma once
// Additional debits (code 10) and credits (code 11): a further cost or income booked on a group of
// animals outside the other postings. One document and one line per posted animal; the amount is
// one total split evenly over the posted animals (to the cent, each line within a cent of its exact
// share, none below 0: data/amount_split.h), or entered animal by animal. The document holds the
// sum of its lines. The line's debit is carried in the animal's other costs, its credit in its
// income.
//
// Every posting and every delete lands whole in one transaction on the data set: a write error
// rolls it back, leaves every file as it was and comes back with its text. The questions (the date
// check, the amount of each animal) are asked before that transaction begins. Nothing here tells
// how a posting ended: the window or procedure that started it shows the result.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/base/types.h"
#include "platform/framework/session.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/posting_mode.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// T01:SplitOption of an additional document.
enum AdditionalSplit : BYTE {
  kSplitNone = 0,      // none chosen yet: OK is refused
  kSplitByNumber = 1,  // the total divided over the animals posted
  kSplitPerAnimal = 2, // each animal's amount asked in turn
};

// Whether `code` is one of the two additional transaction types.
inline bool isAdditional(BYTE code) {
  return code == kTrAdditionalDebit || code == kTrAdditionalCredit;
}

// What the form gathered.
struct AdditionalInput {
  PostingMode mode = PostingMode::Add;
  ULONG documentNumber = 0; // Change: the document posted again
  // Non-zero when the animals-out form posts for one of its sales groups: then the tagged animals
  // are taken whatever their status, and the document and lines carry the group.
  LONG salesGroup = 0;
  bool allAnimals = true; // false: the tagged animals (always false with a sales group)
  // Without all animals, the animals the form listed (chosenAnimals; with a sales group whatever
  // their status). A change posts the document's own animals in the herd again, whatever is
  // listed or tagged.
  ListedCodes animals = {};
  BYTE splitOption = kSplitNone;
  BYTE trCode = 0; // kTrAdditionalDebit or kTrAdditionalCredit; 0 when no type was chosen
  LONG date = 0;
  std::string description;
  std::string accountCode;
  Number debit;  // split by number, code 10: the total to divide
  Number credit; // split by number, code 11: the total to divide
  // Asks the one question about the animals dated before their last camp change; without it they
  // are passed over.
  CampAsker askCamp = {};
  // Change: the document as the form opened it. The change is refused, writing nothing, when the
  // stored document no longer is so (stillAsOpened).
  std::optional<FLT01> asOpened = {};
};

// The input OK was refused for; the result names it and the form moves the focus to it.
enum class AdditionalField {
  None,
  SplitOption,     // no split chosen
  Date,            // no date
  TransactionType, // no transaction type chosen
  Debit,           // split by number, code 10, no debit
  Credit,          // split by number, code 11, no credit
  Account,         // no account, or one not on file
};

// The refusal for what `field` lacks, naming it in the user's language ("Date: type a date.").
PostingResult additionalRefusal(AdditionalField field);

// Refused for `field` before writing, or Failed (a read or write failed: rolled back, with its
// text); Posted otherwise, or posted nothing (kNoAdditionalPostedText) when no line was written.
struct AdditionalResult {
  PostingResult posting;
  AdditionalField field = AdditionalField::None;
  int chosen = 0;       // the animals chosen, before the date check passed any over
  int linesWritten = 0; // T01:NumberAnimals
  ULONG documentNumber = 0;
  Number totalDebit;
  Number totalCredit;
  // The animals the date check passed over, or posted to their current camp for want of a camp
  // change after the date: told in one message with the result.
  PassedOver passedOver = {};
  // Whether the posting landed with at least one line written (posting.isPosted() alone says it
  // landed, perhaps with none).
  bool anyLineWritten() const { return posting.isPosted() && linesWritten > 0; }
};

// Asks the amount of one animal, `preset` being its line's amount so far (0 on a new line).
// 0 means the user cancelled; a negative answer keeps the line's amount as it was.
using AmountQuestion = std::function<Number(const std::string& animalCode, const Number& preset)>;

// The text shown when a run wrote no line.
inline constexpr const char* kNoAdditionalPostedText =
    messageEnglish("Warning! No animals selected or no transaction posted");

// Posts (Add) or posts again (Change) the additional transaction. The animals are read in code
// order: without a sales group those in the herd, all or tagged; with one, the tagged ones of any
// status. Each goes through the date check first (the animals it passes over are gathered in the
// result and not counted); with the split per animal `ask` gives each amount. When no line was
// written nothing is written, and the result is the warning above (PostingResult::postedNothing).
//
// Change rewrites each posted animal's line of the document and moves its totals by the
// difference; an animal whose amount is cancelled loses its line (its totals and the document's
// stay equal to the lines that remain); a chosen animal without a line gets one; the lines of
// animals not taken this time are left as they are.
AdditionalResult postAdditional(Session& session, const AdditionalInput& input,
                                const AmountQuestion& ask);

// What an additional document backs out of its animals: each line's debit off its other costs,
// its credit off its income.
DocumentBackOut additionalBackOut();

// Deletes the document with its lines and takes each line's debit and credit back out of its
// animal's totals, in one transaction (deleteDocument: an animal no longer on file is told). A
// failure changes nothing.
using AdditionalDeleteResult = DocumentDeleteResult;
AdditionalDeleteResult deleteAdditional(Session& session, ULONG documentNumber);

} // namespace ptl
