#pragma once
// An animal's share of its purchase's additional costs (B10:AddCosts: transport, commission).
//
// The purchase posting books the share twice, as the stored data sets hold it: inside
// the animal's purchase price (A01:PurchasePrice, on which interest is charged) and again in its
// other costs (A01:AnimalOtherCosts, beside the additional debits posted since). What is stored
// stays so. Every figure counts the share once, in the purchase, and shows as other costs only
// what was posted after the purchase: the figures take the share from here and count it through
// animalCosts() (masters/figures/animal_figures.h).

#include "data/dictionary.h"
#include "platform/base/decimal.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

class Session;

struct PurchaseShare {
  // Its share as its purchase price holds it: the group's additional costs split by the group's
  // rule (by mass or by number), or the animal's own additional costs.
  Number inPrice;
  // What its purchase put in its other costs besides: the group's additional costs split by
  // number (whatever the rule), or the animal's own.
  Number inOtherCosts;
};

// Whether a purchase group's price and additional costs go over its animals by their masses: only
// when each animal has a mass of its own and the split asks for mass ("2" is by number). With one
// mass for the group every animal weighs the same.
bool purchaseSplitByMass(const FLB10& group);

// The animals' shares of what a group gives for all of them, by that rule, in the order of
// `masses` (the animals' masses in whole kilograms): of its price where it gives the price
// (B10:PricePer 1), of its additional costs where it gives them (B10:AddCostPer 1); empty where it
// does not. Each adds up to the group's amount exactly, each share lies within a cent of its exact
// share and none below 0, and an animal's two shares together (what its purchase line holds of
// the group's) lie within a cent of its exact share of both (data/amount_split.h). The posting
// and the figures that read its shares back both take them from here.
struct GroupAmountShares {
  std::vector<Number> price, addCosts;
};
GroupAmountShares groupAmountShares(const FLB10& group, const std::vector<Number>& masses);

// The shares of what is stored: the animal's purchase line, its group (current or moved to the
// history by a year-end closing) with its additional costs and split rule, and for additional
// costs given per animal its additional debits since. An animal without a purchase line of its
// group (brought over from an old data set) has no share: its figures stay as stored. A file that
// cannot be read gives the share as it was last read before forget(), or none, and says so
// (unread(), missing()).
//
// Each group is read once, when its first animal asks: make one for a run over many animals.
class PurchaseShares {
public:
  explicit PurchaseShares(Session& session);

  PurchaseShare of(const FLA01& animal);
  // The share, or nothing when it can neither be read now nor was read before: a figure counted
  // without it would count the purchase's additional costs twice.
  std::optional<PurchaseShare> known(const FLA01& animal);
  // Only the share its purchase put in its other costs, as of() gives it: what the totals of many
  // animals need. The group's split into the prices, which takes longest, is not worked out for
  // it.
  Number inOtherCostsOf(const FLA01& animal);
  // Forgets what was read: what was posted since counts. What was read is kept aside for a file
  // that cannot be read afterwards (a server out of reach).
  void forget();
  // Whether a file could not be read since the last forget(): some shares given were taken from
  // the reading before, or were 0 for it.
  bool unread() const { return m_unread; }
  // Whether some share given since the last forget() was 0 for a file that could not be read,
  // with no earlier reading to take it from.
  bool missing() const { return m_missing; }

  // The fields of an animal that of() looks at: a scan that reads only some fields reads these.
  static const std::vector<int>& fieldsRead();

private:
  // A group as its animals' shares need it.
  struct Group {
    bool read = false; // read from the files (now, or before forget() when they cannot be now)
    bool found = false;
    FLB10 stored{}; // current, or taken from its history record
    // Its animals by code (upper case), sorted by code, each with its place among the group's
    // purchase lines (its first line's, should it have two). A sorted list rather than a tree:
    // a walk over every animal reads thousands of groups, and a tree's nodes each cost a
    // memory allocation.
    std::vector<std::pair<std::string, std::size_t>> places;
    // The masses of its purchase lines, in their order (what the split into the prices weighs).
    std::vector<Number> masses;
    // Additional costs given for the group: each place's share in the other costs, and in the
    // price (worked out when first asked for).
    std::vector<Number> inOtherCosts, inPrice;
  };
  Group& group(ULONG number);
  // A group that could not be read: as it was read before forget(), else no share; unread()
  // says so.
  Group& notRead(ULONG number, Group& g);
  // The share of the animal; with `withPrice` false, its share in the price is left at 0.
  std::optional<PurchaseShare> share(const FLA01& animal, bool withPrice);
  // The debits of the animal's additional transactions (the lines its other costs carry).
  bool laterDebits(const FLA01& animal, Number& debits);

  Session& m_session;
  std::map<ULONG, Group> m_groups;
  // The shares of animals with additional costs of their own, once read.
  std::map<std::string, PurchaseShare> m_own;
  // What was read before the last forget(), for files that cannot be read now.
  std::map<ULONG, Group> m_earlierGroups;
  std::map<std::string, PurchaseShare> m_earlierOwn;
  bool m_unread = false;
  bool m_missing = false;
};

} // namespace ptl
