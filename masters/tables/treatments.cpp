#include "masters/tables/treatments.h"

#include "data/dictionary.h"
#include "data/input_checks.h"

#include <cmath>

namespace ptl {

std::optional<Number> treatmentUnitCost(double cost, float units) {
  if (units == 0.0f)
    return std::nullopt;
  double quotient = cost / static_cast<double>(units);
  // The unit cost holds 7 digits; anything wider (or no number at all) has no place in it.
  if (!std::isfinite(quotient) || std::fabs(quotient) >= 1e6)
    return std::nullopt;
  decltype(FLV01::UnitCost) stored;
  if (!stored.tryAssign(Number(quotient)))
    return std::nullopt;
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
  if (PostingResult r = refusedBelowZero(Number(treatment.Cost).rounded(2), "Cost", "Koste"); !r)
    return r;
  return refusedBelowZero(Number(static_cast<double>(treatment.Units)).rounded(1), "Units",
                          "Eenhede", true);
}

PostingResult processRefusal(const FLP01& process) {
  if (PostingResult r = refusedBlank(process.ProcessCode.view(), "Code", "Kode"); !r)
    return r;
  return refusedBelowZero(process.Cost.value(), "Cost per animal", "Koste per dier");
}

} // namespace ptl
