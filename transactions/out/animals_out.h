#pragma once
// Animals out without windows. A sales group is one departure of animals: an out date, an out type
// (left herd, sold, slaughtered) and, by type, a left-herd reason or a client, an account and a
// price. Booking the group takes the animals its form listed out of the herd: one out line each
// (codes 12, 2 or 13), the credit of a sale added to the animal's income, the animal marked with
// the group, the out date and its new status, and for a sold group one sale document (code 2).
//
// Every write of a posting, a delete or a move lands in one transaction: a write error rolls it all
// back and comes back once in the result. Questions (the price of each animal) are put to the user
// before that transaction begins, never while the data set is held; notices (animals passed over)
// come back with the result, for the window to tell.

#include "data/dictionary.h"
#include "data/passed_over.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/records/store.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class Session;

// The transaction code of a group's out lines by its out type (0 for no out type).
BYTE outTrCode(BYTE outType);

// The animals the clerk tagged (their own selection), in code order, with the sum of their last masses in whole
// kilograms (the fraction cut): what the form takes as its own list when the user leaves its tag
// list, and what a new group without a list books.
struct ListedAnimal {
  std::string code;
  Number lastMass;
  BYTE status = 0;      // as read: in the herd or not
  ULONG salesGroup = 0; // the out group it was booked out in, if any
};
struct ListedAnimals {
  std::vector<ListedAnimal> animals;
  ULONG totalMass = 0;
  DbResult read; // a failed read of the animals: then none are listed
  int count() const { return static_cast<int>(animals.size()); }
};
ListedAnimals listedAnimals(Session& session);
// The animals `codes` (a form's own list) as listedAnimals gives them, read together in the order
// given. One no longer on file is a NotFound read that names it.
ListedAnimals listedAnimals(Session& session, const std::vector<std::string>& codes);
// The animals booked out in the sales group, in code order: the list a change of the group starts
// from.
DbResult salesGroupAnimals(Session& session, LONG salesGroup, std::vector<std::string>& codes);
// A sum of masses in whole kilograms, rounded half away from zero; nothing below 0.
ULONG wholeKilograms(const Number& mass);

// Tags the animals the form starts with, in one transaction: with group 0 every animal is untagged
// (a new group starts with an empty list); else exactly the animals of that sales group are
// tagged. Only animals whose tag changes are written. A failure comes back Failed with its text.
PostingResult tagSalesGroupAnimals(Session& session, LONG salesGroup);

// What the form gathered.
struct AnimalsOutInput {
  PostingMode mode = PostingMode::Add;
  // The group as the form holds it: number, out date, out type, reason and remark, client,
  // account, price per, price split and group price. Its other fields are kept as they are.
  FLS10 group{};
  // Change: the out type the group had when the form opened (its lines carry that code). A group
  // slaughtered then keeps its income from grading as stored when the change is written.
  BYTE typeAtOpen = 0;
  // Change: the group as the form opened it. The change is refused, writing nothing, when the
  // stored group no longer is so (stillAsOpened): another user saved or graded it meanwhile.
  std::optional<FLS10> asOpened = {};
  // The animals the form listed, in code order: exactly those are booked out, each only while it
  // is in the herd (or, in a change, out in this very group), whatever another window or computer
  // tags meanwhile. Unset: a new group takes the tagged animals, a change the group's own.
  std::optional<std::vector<std::string>> animals = {};
  // A price per animal: asked for each animal to be booked, before anything is written. 0 means
  // cancelled: a changed line keeps its old credit, a new one gets 0.
  std::function<Number(const std::string& animalCode)> askPrice;
};

// The input OK was refused for; the form moves the focus to it.
enum class AnimalsOutField {
  None,
  OutDate,    // no out date
  OutType,    // no out type chosen
  OutCode,    // left herd without a reason
  Client,     // sold or slaughtered without a client
  Account,    // sold or slaughtered without an account, or an account not on file
  Price,      // sold with a group price of 0
  PriceSplit, // sold with a group price and no split chosen, or a price split by mass over
              // animals that weigh nothing (with the refusal's text)
};

// Refused for `field`, with a text naming it, or with its text for no animal listed or a price
// split by mass over animals that weigh nothing; Failed when a read or write failed (rolled back, with its
// text); Posted otherwise, with none booked out when every animal was passed over. Nothing is
// told: the window tells the result with what it passed over.
struct AnimalsOutResult {
  PostingResult posting;
  AnimalsOutField field = AnimalsOutField::None;
  int listed = 0;
  int bookedOut = 0;
  ULONG totalMass = 0;
  ULONG documentNumber = 0;         // the sale document (sold groups)
  Number income;                    // S10:SalesIncome as saved
  std::vector<std::string> refused; // the codes passed over (a line after the out date)
  // The animals passed over, by why (outRefusalReason), in code order: told in one message with
  // the result.
  PassedOver passedOver = {};
  // The group as saved (its income, count, mass and document), when something was booked out.
  FLS10 group{};
  // Whether the posting landed with at least one animal booked out (posting.isPosted() alone says
  // it landed, perhaps with none).
  bool anyBookedOut() const { return posting.isPosted() && bookedOut > 0; }
};

// Why an animal listed cannot be booked out in `salesGroup`: it left the herd meanwhile (booked
// out in another group, `outGroup`, when not 0), in the user's language; nothing was posted.
std::string notInHerdText(const std::string& animalCode, ULONG outGroup);

// Why an animal with a line dated after the out date is passed over, in the user's language.
std::string outRefusalReason(LONG outDate);
// The sale document's description: the number booked out, "-Sold", " Outgroup#" and the group.
std::string saleDescription(int bookedOut, LONG salesGroup);
// What the user is told once animals are booked out: the group and its animals, and the income
// of a sold group, in the user's language.
std::string animalsOutPostedText(const AnimalsOutResult& posted);

// The form's OK. A change whose group is no longer stored as the form opened it (`asOpened`) is
// refused first, with changedSinceOpenedText, and again inside the transaction. Refusals that the
// form must correct come back without a write. Then every listed
// animal is tested (a line dated after the out date passes it over, with its warning) and, for a
// price per animal, its price asked; then in one transaction the out lines, the animals, the sale
// document (added, rewritten, or deleted when the group is no longer sold) and the sales group
// itself (added or rewritten) are written. With no animal booked out nothing is written.
//
// A group price goes over the animals booked out (an animal passed over has no share of it): split
// by mass each gets the price in proportion to its last mass, split by number an equal part, to
// the cent (each line within a cent of its exact share, none below 0), so the lines add up to the
// price.
// The sale document and the group hold the sum of the sale's lines, and its sold mass is the mass
// of the animals booked out.
// Whatever the form checked, an out date in a closed-off year-end period, a group price of 0 or
// below and a price per animal below 0 are refused, naming the field, before anything is written.
AnimalsOutResult postAnimalsOut(Session& session, const AnimalsOutInput& input);

// Deletes the interest and additional documents booked on the sales group with their lines, takes
// the additional amounts off the animals' totals and rebuilds the animals' interest. One
// transaction. A failure comes back Failed with its text; nothing was written. An additional
// document goes as every document over animals goes (deleteDocument): an animal no longer on file
// whose lines went without it gets one warning, to be told before the result.
DocumentDeleteResult deletePreviousTransactions(Session& session, LONG salesGroup);

// The browse's Delete: the group's interest and additional documents go (as above), every other
// line of the group but its weighings goes with its credit taken off the animal, each animal of
// the group is put back in the herd untagged, and the sale document and the group are deleted.
// One transaction; afterwards the out counters are recounted (a failed recount is the result). A
// group graded as stored inside the transaction (S10:AnimOutCount above 0) is refused in the
// user's language; nothing was written then. An animal no longer on file whose lines went without it
// gets one warning per document, to be told before the result.
DocumentDeleteResult deleteSalesGroup(Session& session, LONG salesGroup);

// "Move back for grading": the group's animals out of the herd go back to awaiting grading and the
// group's price-per mark (3, moved to history by grading) is cleared. One transaction. A failure
// comes back Failed with its text; nothing was written.
PostingResult moveBackForGrading(Session& session, LONG salesGroup);

} // namespace ptl
