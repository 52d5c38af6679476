#pragma once
// What the veterinary treatments list computes: a package's price, its units and the cost of one
// unit, and what a treatment row needs before it is written.

#include "platform/base/decimal.h"

#include <optional>

namespace ptl {

struct FLV01;

// The cost of one unit of a package: price / units in double precision, brought to the unit
// cost's 2 places. Nothing when the units are 0, or the quotient is no number or does not fit.
std::optional<Number> treatmentUnitCost(double cost, float units);
// Sets V01:UnitCost from the record's cost and units (0 when there is no quotient).
void computeUnitCost(FLV01& treatment);
// A treatment row may be written: code, description, cost and units are all given.
bool treatmentComplete(const FLV01& treatment);

} // namespace ptl
