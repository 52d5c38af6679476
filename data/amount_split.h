#pragma once
// A group's amount split over its animals.
//
// Every amount a posting splits over animals (money, kilograms, masses) goes through here, and so
// do the figures that read a split back, so that they agree with what was posted. A split gives
// each animal its own share: within one unit of `places` (a cent, a hundredth of a kilogram) of
// its exact share, on the amount's side of zero (no share below 0 of an amount that is not), and
// the shares add up exactly to the amount. Rounding each share alone and handing what is left
// to one animal cannot promise that: the rounded shares can add up to more than the amount, and
// that animal's share then falls below 0.

#include "platform/base/decimal.h"

#include <cstddef>
#include <vector>

namespace ptl {

// Shares of `total` (taken to `places` places) in proportion to `weights`, equal shares when the
// weights add up to 0. The largest-remainder way: each exact share is cut down to `places`, and
// the units the cuts left over go one each to the shares that lost the most, the earlier share
// first where they lost the same. A negative total (a credit) is split as its amount, and each
// share negated.
std::vector<Number> splitAmount(const Number& total, const std::vector<Number>& weights,
                                int places = 2);

// Several amounts of one group split together over the same animals by the same weights (a
// feeding's days, each with its kilograms; a purchase's price and its additional costs), at
// `places` places. Each amount's shares add up exactly to it and each share lies within a unit
// of its exact share, as splitAmount's do; besides, each animal's shares of all the amounts
// together lie within a unit of its exact share of their sum, which splitting each amount alone
// would not keep: the same animals would take the left-over units every time.
class AmountsSplitTogether {
public:
  AmountsSplitTogether() = default;
  AmountsSplitTogether(const std::vector<Number>& amounts, const std::vector<Number>& weights,
                       int places = 2);

  std::size_t amounts() const { return m_amounts; }
  std::size_t animals() const { return m_animals; }
  // The share of animal `animal` in amount `amount` (a feeding's day, the price or the costs).
  Number share(std::size_t amount, std::size_t animal) const {
    return Number::scaled(m_units[amount * m_animals + animal], m_places);
  }

private:
  std::size_t m_amounts = 0;
  std::size_t m_animals = 0;
  int m_places = 2;
  std::vector<int128> m_units; // amount by amount, each amount's animals in order
};

} // namespace ptl
