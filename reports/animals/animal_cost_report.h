#pragma once
// The animal cost report, "List of Animal costs": one entry an animal with its running cost
// totals, income, days in the yard, profit or loss, mass gained and what each kilogram gained has
// cost; after the last animal the totals and means over every animal listed.

#include "data/dictionary.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/decimal.h"
#include "platform/reporting/report.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace ptl {

class Session;

namespace animals {

// What the report prints for one animal beside its stored totals. A figure that cannot be
// computed (a date missing, a zero divisor) is empty: it prints blank and stays out of the means.
struct AnimalCostFigures {
  // Days in the yard, the day of purchase not counted: to the out date for an animal that has
  // left the herd, to today for one in it. Negative when the end lies before the purchase.
  std::optional<std::int64_t> days;
  // As the animal query counts them (animalCosts, masters/figures/animal_figures.h): the other
  // costs are those posted since the purchase.
  Number otherCosts;
  Number totalCost;
  Number profit;
  Number massChange; // last mass less purchase mass
  // What the growth (everything but the purchase) has cost a kilogram gained, and that per day.
  std::optional<Number> costPerKg;
  std::optional<Number> costPerKgPerDay;
};

AnimalCostFigures animalCostFigures(const FLA01& animal, std::int32_t today,
                                    const PurchaseShare& share);

// The tagged animals in the herd in their stored order, or (outAnimals) every animal that has
// left the herd whatever its tag. A report made here runs once at a time.
std::unique_ptr<reporting::Report> animalCostReport(bool outAnimals);

} // namespace animals

// The report procedure: runs the animal cost report the frame's way and returns its response.
int PRINTANIMALCOST(Session& session, bool outAnimals);

} // namespace ptl
