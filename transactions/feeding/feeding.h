#pragma once
// The feeding posting without windows: one ration fed over a range of days to the animals in the
// herd (all, or the tagged ones), divided over the animals by their mass on the start date (or by a
// percentage of each animal's mass) and over the days. One line per animal and day, the animals'
// feed totals, and one document (transaction code 6) that sums the posting. Where the group's
// kilograms are given (a day's or the period's), the lines add up to them to the hundredth and
// their costs to the kilograms' cost to the cent, each line and each animal's total within a
// hundredth (a cent) of the animal's exact share and none below 0.
//
// Every write of a posting lands in one transaction: a write error rolls the whole posting back and
// comes back in the result. The questions of the date check are asked before that transaction
// begins, so the data set is never held while a question waits for the user. The postings tell
// nothing themselves: the window or procedure that started one shows its result, once.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"

#include <functional>
#include <optional>
#include <string>

namespace ptl {

class Session;

// What the feeding form gathered.
struct FeedingInput {
  PostingMode mode = PostingMode::Add;
  ULONG documentNumber = 0; // Change: the document that is posted again
  bool allAnimals = true;   // false: the tagged animals in the herd
  // Without all animals, the animals the form listed (chosenAnimals). A change without a list
  // posts the document's own animals in the herd again, whatever is tagged.
  ListedCodes animals = {};
  LONG startDate = 0;
  LONG endDate = 0;
  std::string rationCode;
  std::string accountCode;
  BYTE feedSpec = kFeedSpecNone;
  Number kgFeed;     // kilograms a day for the group (1), or for the whole period (3)
  Number percentage; // percentage of live mass per animal and day (2)
  // Asks the one question about the animals whose start date lies before their last camp change;
  // without it they are passed over.
  CampAsker askCamp = {};
  // Change: the document as the form opened it. The change is refused, writing nothing, when the
  // stored document no longer is so (stillAsOpened).
  std::optional<FLT01> asOpened = {};
  // Hears after each animal posted how many of how many are done; false cancels the posting,
  // which then writes nothing and is refused as cancelled.
  std::function<bool(int done, int total)> progress = {};
};

// The input a calculation or a posting was refused for; the form moves the focus to it.
// Each refusal says what is wrong, naming the field.
enum class FeedingField {
  None,
  StartDate,  // no start date
  NoEndDate,  // no end date
  EndDate,    // the end date lies before the start date
  Ration,     // no ration, or one not on file
  Account,    // no account, or one not on file
  RationCost, // the ration has no cost per ton
  FeedSpec,   // no feed specification chosen
  KgFeed,     // no kilograms entered
  Percentage, // no percentage entered
};

// The days from start to end, both counted.
LONG feedingDayCount(LONG startDate, LONG endDate);
// The group's kilograms a day of a stored kilograms-a-day feeding: its total over the days, to 2
// places (0 for an empty period).
Number groupKgPerDay(const Number& storedTotalKg, LONG startDate, LONG endDate);
// The document's description: "Feed * " with the total kilograms and " kg", at most 25 characters.
std::string feedingDescription(const Number& totalKg);

// ---- "Calculate %" (FeedSpec 1 and 3) and "Calculate kgs'" (FeedSpec 2) ----

// A calculation or a posting that stopped before it wrote anything but the masses is Refused (for
// `field`, or for chosen animals that weigh nothing together, so there is no share: the result
// says so) or Failed (a read or write failed, or a value did not fit its field; rolled back, the
// failure in the result). A calculation without a chosen animal lands having posted nothing,
// saying so.
struct FeedingCalculation {
  PostingResult posting;
  // "End date before start date": told before the result, the calculation going on with the days
  // as they are. Empty when the dates are in order.
  std::string warning;
  FeedingField field = FeedingField::None;
  int count = 0;      // the chosen animals
  LONG totalMass = 0; // their mass on the start date, whole kilograms (FeedSpec 1 and 3)
  Number percentage;  // the group's feed as a percentage of its mass a day (1 and 3)
  Number dayKgs;      // the group's kilograms a day (2)
  Number periodKgs;   // the group's kilograms for the period (2)
};
// Writes each chosen animal's mass on the start date and nothing else. An end date before the
// start date gives the warning but the calculation goes on with that day count; a divisor of 0
// gives 0.
FeedingCalculation calculateFeeding(Session& session, const FeedingInput& input);

// ---- OK ----

struct FeedingResult {
  PostingResult posting;
  FeedingField field = FeedingField::None;
  int animalsPosted = 0;
  ULONG documentNumber = 0;
  ULONG trNumber = 0;
  LONG totalMass = 0;
  Number totalKg;   // the kilograms actually posted
  Number totalCost; // the cost actually posted
  // The animals the date check passed over, or posted to their current camp for want of a camp
  // change after the start date: told in one message with the result.
  PassedOver passedOver = {};
  // Whether the posting landed with at least one animal posted: a posting of no animal lands too
  // (posting.isPosted()), having written nothing.
  bool anyAnimalPosted() const { return posting.isPosted() && animalsPosted > 0; }
};
// Refuses what the form must correct first, asks the date questions, then writes the lines, the
// animals' totals and the document in one transaction and returns the outcome for the caller to
// show ("posted", or "no animals selected" as a posting of nothing, after which the form opens
// the animal tag list). In change mode the
// document's lines of each animal posted are rewritten (a day without a line gets one, a line
// outside the days posted this time is removed) and the animals' totals move by the difference;
// animals not posted keep their lines.
FeedingResult postFeeding(Session& session, const FeedingInput& input);

// ---- the browse's delete ----

// Rebuilds every animal's feed cost, kilograms and last feed date from its feeding lines (the sums
// of the lines, as the postings keep them), in one transaction. A failure changes nothing and comes
// back in the result.
PostingResult rebuildFeedTotals(Session& session);
// Asks the framework's delete question when `ask` is set; on yes deletes the document with its
// lines in one transaction, each line's kilograms and cost taken off its animal, whose last feed
// date becomes that of its latest feeding line left (deleteDocument: an animal no longer on file
// is told). On no the totals are rebuilt alone, as the browse always does: the delete is stopped
// (or the rebuild failed). Nothing is shown: the caller shows the warnings and the result.
DocumentDeleteResult deleteFeeding(Session& session, ULONG documentNumber, bool ask = true);

} // namespace ptl
