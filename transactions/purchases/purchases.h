#pragma once
// A purchase brings a group of animals into the herd: the group record (FLB10), one animal per
// head (FLA01), one purchase line per animal (FLT10, code 1) and one purchase document (FLT01,
// code 1). Each attribute of the animals is given once for the group or per animal, as the
// group's per-group flags say. Deleting a group takes its animals, lines and document with it, but
// only while no animal has any other transaction.
//
// Everything here works without windows; the purchase windows gather the input and show what
// these functions return.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/records/store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;

// The animal code of a number prefix and an animal number: the prefix without trailing blanks,
// then the number in five digits with leading zeros ("AB" and 7 give "AB00007").
std::string purchaseAnimalCode(std::string_view prefix, ULONG number);

// True when all eight per-group flags are 1: the group is entered without per-animal forms.
bool wholeGroupEntry(const FLB10& group);

// What an animal is posted with of what its group gives for all its animals: its share of the
// group's price (without additional costs) where the group gives the price, and its share of the
// additional costs where the group gives them, each by the group's split rule
// (purchaseSplitByMass). With its own price and additional costs for what the group does not give,
// they make its purchase price. The animals' shares add up to the group's amounts exactly.
struct GroupShare {
  std::optional<Number> price, addCosts;
};
// The shares of the animals of a group whose masses (whole kilograms) are `masses`, in their order.
std::vector<GroupShare> groupShares(const FLB10& group, const std::vector<Number>& masses);

// The start number proposed for a new group with this prefix: one more than the number in the
// code of the last animal (in code order) that carries the prefix followed by a digit (any code
// not starting with a letter for a blank prefix), or 1 when there is none.
USHORT proposeStartNumber(Session& session, std::string_view prefix);

// One animal as its per-animal form took it. For an attribute given for the whole group, the
// group's value is used whatever the entry holds.
struct PurchaseAnimalEntry {
  std::string prefix;
  ULONG number = 0;
  Number mass;     // kilograms; kept as whole kilograms
  Number price;    // the animal's own price (per-animal price)
  Number addCosts; // the animal's own additional costs (per-animal additional costs)
  std::string sex, camp, breed;
};

// The amounts of a purchase that cannot go below 0: a negative mass would give its animals
// negative masses, a negative price or additional costs would book a purchase as income.
enum class PurchaseAmount { Mass, Price, AddCosts };
struct PurchaseAmountRefusal {
  PurchaseAmount amount;
  std::string text; // names the field (and the animal), in the user's language
};
// The first amount the group gives for all its animals (its flag 1) that is below 0.
std::optional<PurchaseAmountRefusal> groupAmountBelowZero(const FLB10& group);
// The first of an animal's own amounts (those its group gives per animal, flag 0) that is below 0;
// `code` names the animal in the text.
std::optional<PurchaseAmountRefusal> animalAmountBelowZero(const FLB10& group, const Number& mass,
                                                           const Number& price,
                                                           const Number& addCosts,
                                                           std::string_view code);

// A mass more than an animal's mass holds (A01:PurchaseMass, at most 99999.99 kg), refused before
// it is used, naming the field and what it takes: the share of each animal of a mass the group
// gives for all its animals (flag 1), or an animal's own mass (flag 0; `code` names the animal).
// Nothing when it fits.
std::optional<PurchaseAmountRefusal> groupMassUnfit(const FLB10& group);
std::optional<PurchaseAmountRefusal> animalMassUnfit(const FLB10& group, const Number& mass,
                                                     std::string_view code);

// The refusal of a group without a purchase date, naming the field in the user's language
// ("Purchase date: type a date."): its animals, lines, document and month would carry no date,
// and interest, days in the yard and every report by period would go wrong. Nothing when the
// group has one.
std::optional<std::string> purchaseDateMissing(const FLB10& group);

struct PurchasePosting {
  FLB10 group{};        // the group as the form holds it (B10:NumberAnimals animals)
  bool newGroup = true; // add (a new group) or change (the stored group of that number)
  std::vector<PurchaseAnimalEntry> animals; // per-animal entry: one per animal, in entry order
  // A change: the group as the form opened it. The change is refused, writing nothing, when the
  // stored group no longer is so (stillAsOpened): another user changed it, or sold some of its
  // animals, meanwhile.
  std::optional<FLB10> asOpened = {};
};

struct PostedAnimal {
  std::string code;
  Number mass, price, otherCosts;
};

struct PurchaseResult {
  // Posted; or nothing written: Refused with the text the window is to show, or Failed with the
  // failed write's text. Nothing is shown: the window shows the result.
  PostingResult posting;
  ULONG documentNumber = 0;
  std::vector<PostedAnimal> animals;
  Number debit;  // the document's debit: price plus additional costs
  FLB10 group{}; // the group as stored
};

// Posts a purchase in one transaction: the animals, their purchase lines, the purchase document
// and the group record land whole or not at all. A group without animals or without a purchase
// date (purchaseDateMissing) is refused, and so is a mass, price or additional costs below 0
// (groupAmountBelowZero, animalAmountBelowZero), whatever the form checked; so is a purchase date
// in a closed-off year-end period (refusedInClosedYear), a blank account
// or one not on file, and the blank or unknown camp of an animal, naming the field and the animal
// (refusedUnlessOnFile's texts), save the camp of an animal moved since, which keeps the camp it
// was bought into. An account or camp that cannot be read fails it with the store's text. A new
// group takes the next document number; an existing one keeps its document and rewrites its
// animals, lines and document with the new values. What was posted on its animals since the
// purchase stays, as their lines stand when the posting writes (another user may have posted while
// the form was open): the other lines are left alone, the other costs keep the additional debits,
// an animal weighed since keeps its last mass and date, one charged interest keeps its last
// interest date, and one moved since keeps the camp of its latest camp change (its purchase line
// keeps the camp it was bought into). A camp other than that one given for an animal moved since
// refuses the purchase, naming the animal: only a camp change moves it. Afterwards the session's
// FLB10 buffer holds the stored group, positioned on it.
//
// A change is refused, writing nothing, when an animal of the group is out of the herd (a sold
// animal's price and purchase line stay as they were when it was sold), whatever the group's count
// of animals out says, and when the stored group is not as the form opened it (`asOpened`). The
// group's count of animals out and its mark are kept as stored, never taken from the form.
//
// Money is exact to the cent: a group price and group additional costs, split by mass or by
// number of animals, each add up to the group's amount, each animal's part within a cent of its
// exact share and none below 0 (data/amount_split.h). A write failure rolls everything back and
// fails with the driver's text.
PurchaseResult postPurchase(Session& session, PurchasePosting posting);
// What the user is told once a purchase is posted: the group, its animals and what they cost, in
// the user's language.
std::string purchasePostedText(const PurchaseResult& posted);

// The stored animals of a group, in A01:PurchaseGroupKey order, as an edit shows them: their other
// costs are their share of the purchase's additional costs as their price holds it, without the
// additional debits booked on them since, and their price is the price as entered, without that
// share (masters/figures/purchase_share.h), and their camp is the camp they were bought into, as
// their purchase lines hold it (one moved since is in another camp now). Posted again unchanged,
// they give the same prices and camps. A
// file that cannot be read, or a group not on file, gives its error and no animals.
DbResult purchaseGroupAnimals(Session& session, ULONG purchaseGroup, std::vector<FLA01>& animals);

// How a purchase group's delete ended: Posted when it was deleted. Otherwise nothing was deleted:
// Refused with "Transactions on animal ... ! Can not delete." when an animal of the group has a
// line besides its purchase line (`animal` names it), Refused quietly when the group's document
// has no lines; Failed with the store's text when a write failed, quietly when the files could
// not be opened (their handler told why) or the group is no longer on file.
struct PurchaseDeleteResult {
  PostingResult posting = PostingResult::failedQuietly();
  std::string animal; // the animal with other transactions
};

// Deletes a purchase group with its animals, its purchase document and the document's lines, in
// one transaction, provided that every animal of the document has only its purchase line. Nothing
// is shown: the window shows the result.
PurchaseDeleteResult deletePurchaseGroup(Session& session, ULONG purchaseGroup);

} // namespace ptl
