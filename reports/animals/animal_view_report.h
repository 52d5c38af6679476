#pragma once
// "Animals List": the animals of one choice - every animal in the herd, the animals in the herd
// of a purchase group or of a camp, or the animals of a sales group that have left the herd -
// with every cost, the income, the profit, the stay, masses, growth and slaughter figures of
// each, closed by totals, averages and the interest earned on the capital.
//
// The rows are gathered from the animals file for the run itself and kept in memory only: the
// report writes nothing, so the work file the scale import keeps its weighings in is left alone,
// and two users may print it at once.

#include "data/dictionary.h"
#include "masters/figures/animal_figures.h"
#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/reporting/report.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ptl {

class Session;

namespace animals {

// What the report covers: a purchase group, a sales group or a camp; none of them, the animals in
// the herd. Where several are given, the camp wins, then the sales group, as in the heading.
struct AnimalViewChoice {
  ULONG purchaseGroup = 0;
  LONG salesGroup = 0;
  std::string campCode;

  enum class Cover { ActiveAnimals, PurchaseGroup, SalesGroup, Camp };
  Cover cover() const;
};

// Whether the animal is one of the choice's.
bool isChosen(const FLA01& animal, const AnimalViewChoice& choice);
// Whether any animal is; empty when the animals could not be read (the failure was reported).
std::optional<bool> anyAnimalChosen(Session& session, const AnimalViewChoice& choice);

// The line under the title: "For all active animals", "For purchase group - 12", "For sales group
// - 7", "For camp - " and the camp's description, in the user's language.
std::string animalViewHeading(Session& session, const AnimalViewChoice& choice);

// An animal's figures that are not fields of its record. The stay, the profit and the slaughter
// percentage are the animal query's (animalRowFigures), and so are the other costs (animalCosts:
// those posted since the purchase), so the two never disagree.
struct AnimalViewRow {
  AnimalRowFigures figures;
  Number otherCosts;
  std::int64_t purchaseMass = 0;  // whole kilograms
  std::int64_t kgFeedIntake = 0;  // whole kilograms
  std::int64_t slaughterMass = 0; // whole kilograms
  // Feed intake as a percentage of the last mass (2 places); empty without a last mass.
  std::optional<Number> dmPercent;
};
AnimalViewRow animalViewRow(const FLA01& animal, std::int32_t today, const PurchaseShare& share);

// The closing figures over the animals added, as the totals band prints them. The sums, counts
// and averages are the animal query's totals (AnimalTotals); the average slaughter percentage
// divides by the animals with a slaughter mass, and the interest on capital is worked out
// whenever there is a cost and an average stay to divide by.
class AnimalViewTotals {
public:
  explicit AnimalViewTotals(std::int32_t today) : m_walk(today) {}
  void add(const FLA01& animal, const PurchaseShare& share);

  const AnimalTotals& totals() const;
  // Profit as a yearly percentage of the capital over the average stay (2 places); empty
  // (blank) when the cost or the average stay is 0.
  std::optional<Number> interestOnCapital() const;
  // Over the animals with a slaughter mass (1 place); empty (blank) when there are none.
  std::optional<Number> averageSlaughterPercent() const;

private:
  AnimalTotalsWalk m_walk;
  std::int64_t m_withSlaughterMass = 0;
  mutable std::optional<AnimalTotals> m_totals; // made once after the last add
};

// The report for `choice`, titled by `heading` (animalViewHeading).
std::unique_ptr<reporting::Report> animalViewReport(const AnimalViewChoice& choice,
                                                    std::string heading);

} // namespace animals

// The report procedure: "No records to print" when the choice holds no animal, else runs
// "Animals List" the frame's way. Returns the response.
int PRINTANIMALVIEW(Session& session, ULONG purchaseGroup, LONG salesGroup,
                    const std::string& campCode);

} // namespace ptl
