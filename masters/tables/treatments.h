#pragma once
// What the veterinary treatments list computes: a package's price, its units and the cost of one
// unit, and what a treatment row needs before it is written.

#include "data/posting_runner.h"
#include "platform/base/decimal.h"

#include <optional>

namespace ptl {

struct FLV01;
struct FLP01;

// The cost of one unit of a package: price / units, each the decimal it was typed as, divided
// exactly and rounded to the unit cost's 2 places half away from zero. Nothing when the units are
// 0, or the quotient is no number or does not fit.
std::optional<Number> treatmentUnitCost(double cost, float units);
// Sets V01:UnitCost from the record's cost and units (0 when there is no quotient).
void computeUnitCost(FLV01& treatment);
// A treatment row may be written: code, description, cost and units are all given.
bool treatmentComplete(const FLV01& treatment);
// A treatment's cost and units checked whatever the list let through: a cost below 0 would be a
// debit below 0 on every animal treated, and the units divide the cost. Refused naming the field,
// in the user's language; Posted otherwise.
PostingResult treatmentRefusal(const FLV01& treatment);
// A process (a treatment mix) needs its code, and its cost per animal cannot be below 0.
PostingResult processRefusal(const FLP01& process);

} // namespace ptl
