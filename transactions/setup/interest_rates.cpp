#include "transactions/setup/interest_rates.h"

#include "data/input_checks.h"

namespace ptl {

PostingResult interestRateRefusal(const FLS90& rate) {
  return refusedBelowZero(Number(static_cast<double>(rate.InterestRate)).rounded(2),
                          "Interest rate", "Rentekoers");
}

} // namespace ptl
