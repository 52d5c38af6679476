/*
 * Refuses an interest rate below 0, judged after rounding to two places: -0.004 rounds to 0 and
 * passes.
 */
#include "transactions/setup/interest_rates.h"

#include "data/input_checks.h"
#include "platform/base/message_texts.h"

namespace ptl {

PostingResult interestRateRefusal(const FLS90& rate) {
  return refusedBelowZero(Number(static_cast<double>(rate.InterestRate)).rounded(2),
                          userText("Interest rate"));
}

} // namespace ptl
