#include "masters/tables/treatments.h"

#include "data/dictionary.h"
#include "data/input_checks.h"
#include "platform/base/message_texts.h"
#include "platform/base/plain_number.h"

#include <cmath>

namespace ptl {

std::optional<Number> treatmentUnitCost(double cost, float units) {
  if (units == 0.0f || !std::isfinite(cost) || !std::isfinite(units))
    return std::nullopt;
  // The package's price and units as they were typed (12.75 and 0.4, not the nearest binary
  // fractions), divided exactly and rounded once: 1.05 / 0.4 is 2.625, a unit cost of 2.63.
  decltype(FLV01::UnitCost) stored;
  try {
    if (!stored.tryAssign(Number(cost) / typedDecimal(units)))
      return std::nullopt; // wider than the unit cost's 7 digits
  } catch (const DecimalOverflow&) {
    return std::nullopt; // beyond any decimal
  }
  return stored.value();
}

void computeUnitCost(FLV01& treatment) {
  auto cost = treatmentUnitCost(treatment.Cost, treatment.Units);
  treatment.UnitCost = cost ? *cost : Number(0);
}

bool treatmentComplete(const FLV01& treatment) {
  return !treatment.TreatmentCode.blank() && !treatment.TreatDesc.blank() &&
         treatment.Cost != 0.0 && treatment.Units != 0.0f;
}

PostingResult treatmentRefusal(const FLV01& treatment) {
  if (PostingResult r = refusedBelowZero(Number(treatment.Cost).rounded(2), userText("Cost")); !r)
    return r;
  return refusedBelowZero(typedDecimal(treatment.Units).rounded(1), userText("Units"), true);
}

PostingResult processRefusal(const FLP01& process) {
  if (PostingResult r = refusedBlank(process.ProcessCode.view(), userText("Code")); !r)
    return r;
  return refusedBelowZero(process.Cost.value(), userText("Cost per animal"));
}

} // namespace ptl
