#pragma once
// The sales analyses: what the animals that left the yard cost and earned, per month of their out
// date (PRNSALESANALYSIS) and per tagged purchase group (PRINTSALESANPURCGROUP), with totals and
// averages per animal, the profit, the average daily gain and the yearly rentability of the money
// spent. And the tagging of purchase groups (B10:Mark) that chooses the groups.
//
// Each run sums its animals in memory while the report reads them and prints its rows after the
// last one: no run writes the work file, so a scale import's unposted weighings and another user's
// report are never touched. A figure whose divisor is zero (no sold animals, no days, no costs)
// prints blank.

#include "data/dictionary.h"
#include "data/tag_flags.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/decimal.h"
#include "platform/reporting/report.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ptl {

class ProcedureRegistry;
class Session;

namespace analyses {

// The sums of one printed row over its animals. Masses and feed are added in whole kilograms, each
// animal's figure rounded half away from zero (as are the average masses); days add no day for
// the purchase day. Wide enough for
// any herd: nothing is cut to a work-file field.
struct SalesSums {
  std::int64_t animals = 0; // the month's animals; a purchase group's animals that have left
  std::int64_t notSold = 0; // a purchase group's animals still in the yard
  std::int64_t daysIn = 0;  // over every animal of the row
  std::int64_t purchaseMass = 0;
  std::int64_t soldMass = 0; // last masses
  std::int64_t slaughterMass = 0;
  std::int64_t kgFeed = 0;
  // A purchase group's animals that have left: their purchase mass and days, for the ADG.
  std::int64_t outPurchaseMass = 0;
  std::int64_t outDays = 0;
  // The costs as the animal query counts them (animalCosts): the purchase with its share of the
  // additional costs, the other costs posted since.
  Number purchasePrice, income, feedCosts, interest, otherCosts, vetCosts;
};

// The days an animal stayed, the purchase day not counted: to its out date once it has left, to
// today while it is in the yard - the stay the animal query counts. 0 when a date is missing or
// the end lies before the purchase.
std::int64_t daysInYard(const FLA01& animal, std::int32_t today);

// Adds one animal, with its purchase's share (purchase_share.h), to a month's row: every animal
// counts.
void addToMonth(SalesSums& sums, const FLA01& animal, const PurchaseShare& share,
                std::int32_t today);
// Adds one animal to a purchase group's row: it counts as sold when it has an out date.
void addToPurchaseGroup(SalesSums& sums, const FLA01& animal, const PurchaseShare& share,
                        std::int32_t today);

// The month text of a day: "2024-03".
std::string monthText(std::int32_t date);

// The figures printed beside a row's sums. Empty prints blank: a divisor of zero.
struct SalesFigures {
  std::optional<std::int64_t> avePurchMass, aveSoldMass, aveSlaughMass, aveKgFeed, aveDaysIn;
  std::optional<Number> avePurchCosts, aveFeedCosts, aveOtherCosts, aveInterestCosts,
      aveSalesIncome, aveVetCosts, aveProfit;
  std::optional<Number> adg;    // kilograms a day, 3 places
  Number profit;                // income less every cost
  std::optional<Number> intCap; // the rentability, % a year, 2 places
};

// A month: every average over the month's animals; the ADG is the month's gain over its
// animal-days; the rentability is the profit on the costs (veterinary costs among them) over the
// average stay in whole days, made yearly.
SalesFigures monthFigures(const SalesSums& month);
// A purchase group: masses, feed, costs, days and profit averaged over all its animals, the sold
// and slaughter masses and the income over those that have left; the ADG over the animals that
// have left; the veterinary costs count as other costs; no income gives a rentability of 0.
SalesFigures purchaseGroupFigures(const SalesSums& group);
// The purchase group's other costs as printed: its other and veterinary costs together.
Number purchaseGroupOtherCosts(const SalesSums& group);

// "Monthly Sales Anaysis" (PrnSalesAnalysis): a block a month in which animals of the sales
// groups left the yard, in date order.
std::unique_ptr<reporting::Report> monthlySalesAnalysis();
// "Purchase Group Sales Analysis" (PrintSalesAnPurcGroup): a block a purchase group tagged when
// it runs that has animals, in group order.
std::unique_ptr<reporting::Report> purchaseGroupSalesAnalysis();

} // namespace analyses

// The tagging of purchase groups, without a window: B10:Mark, through which the purchase-group
// analysis chooses its groups. A non-zero flag is a tag.
class PurchaseGroupMarks {
public:
  explicit PurchaseGroupMarks(Session& session);

  // Turns over the stored flag of one group, read afresh by its number: a tagged group (any
  // non-zero flag) is untagged, an untagged one tagged. The new flag goes with the result; a group
  // gone since the list was read is refused without a word, one that could not be read or written
  // failed (its manager has said why; the flag is left as it was).
  TagToggle toggle(ULONG purchaseGroup);
  // Every group tagged, or untagged, in one transaction: all are changed or, after a failure (for
  // the window to show), none.
  FilePosting markAll();
  FilePosting clearAll();

private:
  Session& m_session;
  TagFlags m_tags;
};

// The procedures. PRNSALESANALYSIS runs the monthly analysis; PRINTSALESANPURCGROUP the analysis
// of the purchase groups tagged when it runs, returning the response (1 shown, 2 not).
void PRNSALESANALYSIS(Session& session);
int PRINTSALESANPURCGROUP(Session& session);

} // namespace ptl
