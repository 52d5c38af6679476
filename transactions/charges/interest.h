#pragma once
// Interest postings: on one date and at one yearly rate every chosen animal is charged daily
// compounded interest on the debits booked on it up to that date, for the days since its last
// interest date. One line (code 5) per charged animal, the interest added to the animal's total
// and its last interest date moved on, and one interest document over them. Each posting compounds
// on the interest before it, so a document is deleted only while no later interest document of any
// of its animals stands: the later one goes first, and each delete leaves the animals as if the
// document had never been posted.
//
// The postings are free of windows and atomic: each runs in one transaction on the data set, and a
// failed write leaves every file as it was.

#include "data/dictionary.h"
#include "data/passed_over.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"

#include <string>
#include <vector>

namespace ptl {

class Session;

// 1 + rate / 100 / 365, kept to 8 places: the growth of one day at a yearly rate in percent.
Number dailyFactor(const Number& ratePercent);
// The interest on `debits` over `days` days: factor ^ days x debits - debits, to the cent.
// Throws DecimalOverflow when the growth passes what can be computed.
Number interestOn(const Number& debits, const Number& ratePercent, LONG days);

// What the interest form gathered.
struct InterestPosting {
  LONG date = 0;
  bool allAnimals = true; // else the tagged animals in the herd
  // Without all animals, the animals the form listed: those in the herd are charged, whatever is
  // tagged when it posts.
  ListedCodes animals = {};
  Number rate;            // yearly, in percent
  std::string account;
  // Opened by the animals-out form: the animals already out in this sales group are charged
  // too, and the lines and document carry the group.
  bool forSalesGroup = false;
  ULONG salesGroup = 0;
};

// The input a posting was refused for, naming it; the form puts the focus on it.
enum class InterestField { None, Date, Percentage, Account };

// What the posting did. When `charged` is 0 nothing was written; when `posting` failed a write
// failed, its text says why, and nothing was written; when it was refused (no date, a rate of 0 or
// below, a date in a closed-off year-end period, an account blank or not on file) its text names
// the field and nothing was written.
struct InterestResult {
  PostingResult posting;
  InterestField field = InterestField::None;
  int charged = 0;
  Number total;
  ULONG documentNumber = 0;
  ULONG trNumber = 0;
  // The animals passed over, by why (a date not after the last interest date, an interest too
  // large to post), for one message with the result.
  PassedOver passedOver = {};
};

InterestResult postInterest(Session& session, const InterestPosting& posting);

// Deletes the interest document with its lines: each line's interest comes off its animal, whose
// last interest date becomes that of its latest interest line left (deleteDocument: an animal no
// longer on file is told). Refused, saying which animal was charged again when, while a later
// interest document of any of its animals stands. A failure comes back Failed with its text;
// nothing was written unless it was Posted.
DocumentDeleteResult deleteInterestDocument(Session& session, ULONG documentNumber);
// What an interest document backs out of its animals (without the refusal of the delete above):
// each line's interest off the animal's total, whose last interest date becomes that of its
// latest interest line left, or its purchase date when none is left.
DocumentBackOut interestBackOut();

// Rebuilds every animal that has lines: its interest total is the sum of its interest lines, and
// its last interest date that of its latest interest line, or its purchase date when it has none.
// A failure comes back Failed with its text; nothing was written.
PostingResult recalculateInterest(Session& session);

inline constexpr const char* kNoAnimalsChargedText =
    messageEnglish("No animals selected. No transaction posted!");

} // namespace ptl
