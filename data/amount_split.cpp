#include "data/amount_split.h"

namespace ptl {

std::vector<Number> splitAmount(const Number& total, const std::vector<Number>& weights,
                                int places) {
  std::vector<Number> shares;
  if (weights.empty())
    return shares;
  Number sum;
  for (const Number& w : weights)
    sum += w;
  const bool equal = sum.isZero();
  if (equal)
    sum = Number(static_cast<long long>(weights.size()));
  Number given;
  for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
    Number share = (total * (equal ? Number(1) : weights[i]) / sum).rounded(places);
    shares.push_back(share);
    given += share;
  }
  // The last animal takes what rounding left over, so the shares add up to the total.
  shares.push_back(total - given);
  return shares;
}

} // namespace ptl
