#include "data/amount_split.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace ptl {

namespace {

int bitLength(int128 v) {
  if (v < 0)
    v = -v;
  int bits = 0;
  for (; v != 0; v >>= 1)
    ++bits;
  return bits;
}

// a / b rounded towards minus infinity (b > 0), so that what is left, a - q x b, is never below 0.
int128 floorDiv(int128 a, int128 b) {
  int128 q = a / b;
  if (a % b != 0 && a < 0)
    --q;
  return q;
}

// The weights as whole numbers on one scale, adding up to more than 0: weights that add up to 0
// are equal, and weights that add up to less are turned round (the proportions stay). A weight
// too large to be multiplied by `largest` units (or summed over many days) exactly is scaled down
// with the others.
struct Weights {
  std::vector<int128> of;
  int128 sum = 0;
};

Weights wholeWeights(const std::vector<Number>& weights, int128 largest) {
  Weights w;
  int places = 0;
  for (const Number& x : weights)
    places = std::min(std::max(places, x.places()), Number::kWorkPlaces);
  w.of.reserve(weights.size());
  for (const Number& x : weights)
    w.of.push_back(x.scaledTo(places));
  auto widest = [&w] {
    int bits = 0;
    for (int128 x : w.of)
      bits = std::max(bits, bitLength(x));
    return bits;
  };
  for (int bits = widest(); bits > 0 && (bits > 62 || bits + bitLength(largest) > 125);
       bits = widest())
    for (int128& x : w.of)
      x = (x < 0 ? x - 5 : x + 5) / 10;
  for (int128 x : w.of)
    w.sum += x;
  if (w.sum == 0) {
    std::fill(w.of.begin(), w.of.end(), int128(1));
    w.sum = static_cast<int128>(w.of.size());
  } else if (w.sum < 0) {
    for (int128& x : w.of)
      x = -x;
    w.sum = -w.sum;
  }
  return w;
}

// One more unit to each of the `count` shares whose remainders are the largest, the earlier of
// equal ones first. Linear: only the `count` largest are picked out, never sorted.
void giveLeftOver(const std::vector<int128>& remainders, int128 count,
                  std::vector<int128>& shares) {
  if (count <= 0)
    return;
  std::vector<std::size_t> order(remainders.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto k = static_cast<std::ptrdiff_t>(std::min<int128>(count, int128(order.size())));
  std::nth_element(order.begin(), order.begin() + (k - 1), order.end(),
                   [&remainders](std::size_t a, std::size_t b) {
                     return remainders[a] != remainders[b] ? remainders[a] > remainders[b] : a < b;
                   });
  for (std::ptrdiff_t i = 0; i < k; ++i)
    ++shares[order[static_cast<std::size_t>(i)]];
}

// `total` units in proportion to the weights, the largest-remainder way.
std::vector<int128> apportion(int128 total, const Weights& w) {
  if (total < 0) {
    std::vector<int128> shares = apportion(-total, w);
    for (int128& s : shares)
      s = -s;
    return shares;
  }
  std::vector<int128> shares(w.of.size()), remainders(w.of.size());
  int128 given = 0;
  for (std::size_t i = 0; i < w.of.size(); ++i) {
    const int128 exact = total * w.of[i];
    shares[i] = floorDiv(exact, w.sum);
    remainders[i] = exact - shares[i] * w.sum;
    given += shares[i];
  }
  giveLeftOver(remainders, total - given, shares);
  return shares;
}

// The shares of several days' units over the animals. Each share is its exact share cut down,
// or one unit more; each day hands out the units its cuts left over (as apportion() does), but
// chooses who takes them so that each animal ends with its own whole share of all the days
// within a unit: first the animals whose whole share still needs units, the one with the fewest
// days to spare first, then the one that has lost the most so far, then the earlier.
// An animal can only take a unit on a day its share was cut, so that no share passes a unit
// above its exact share. Where the choice of a day leaves an animal outside its unit at the end
// (it rarely does), units move between animals along days they may both take them on, as in a
// bipartite matching, until none is; the days' sums stay as they are.
class DayShares {
public:
  DayShares(const std::vector<int128>& days, const Weights& w)
      : m_days(days), m_w(w), m_n(w.of.size()), m_took(days.size() * w.of.size(), 0),
        m_given(w.of.size(), 0), m_low(w.of.size()), m_high(w.of.size()) {}

  std::vector<int128> run() {
    std::vector<int128> units(m_days.size() * m_n);
    std::vector<int128> dayLeft(m_days.size()), cut(m_n, 0);
    std::vector<std::int64_t> chances(m_n, 0);
    int128 allLeft = 0;
    for (std::size_t d = 0; d < m_days.size(); ++d) {
      int128 given = 0;
      for (std::size_t i = 0; i < m_n; ++i) {
        int128 whole, left;
        exact(d, i, whole, left);
        units[d * m_n + i] = whole;
        given += whole;
        cut[i] += left;
        if (left > 0)
          ++chances[i];
      }
      dayLeft[d] = m_days[d] - given;
      allLeft += dayLeft[d];
    }

    // Each animal's whole share in units cut from its days' shares: at least `low`, at most
    // `high`, and the largest remainders take the one more that the days have left.
    std::vector<int128> want(m_n), wholeRemainders(m_n);
    for (std::size_t i = 0; i < m_n; ++i) {
      m_low[i] = cut[i] / m_w.sum;
      wholeRemainders[i] = cut[i] - m_low[i] * m_w.sum;
      m_high[i] = m_low[i] + (wholeRemainders[i] > 0 ? 1 : 0);
      want[i] = m_low[i];
      allLeft -= m_low[i];
    }
    giveLeftOver(wholeRemainders, allLeft, want);

    struct Candidate {
      int satisfied; // 0 while the animal still wants units
      std::int64_t slack;
      int128 lost; // what its cuts lost so far, less the units it took
      std::size_t animal;
    };
    const auto first = [](const Candidate& a, const Candidate& b) {
      if (a.satisfied != b.satisfied)
        return a.satisfied < b.satisfied;
      if (a.slack != b.slack)
        return a.slack < b.slack;
      if (a.lost != b.lost)
        return a.lost > b.lost;
      return a.animal < b.animal;
    };
    std::vector<int128> lostSoFar(m_n, 0);
    std::vector<Candidate> candidates;
    candidates.reserve(m_n);
    for (std::size_t d = 0; d < m_days.size(); ++d) {
      candidates.clear();
      for (std::size_t i = 0; i < m_n; ++i) {
        int128 whole, left;
        exact(d, i, whole, left);
        if (left == 0)
          continue;
        lostSoFar[i] += left;
        const auto wanted = static_cast<std::int64_t>(want[i] - m_given[i]);
        candidates.push_back(
            {wanted > 0 ? 0 : 1, chances[i] - wanted, lostSoFar[i] - m_given[i] * m_w.sum, i});
        --chances[i];
      }
      const auto k =
          static_cast<std::ptrdiff_t>(std::min<int128>(dayLeft[d], int128(candidates.size())));
      if (k <= 0)
        continue;
      std::nth_element(candidates.begin(), candidates.begin() + (k - 1), candidates.end(), first);
      for (std::ptrdiff_t c = 0; c < k; ++c) {
        const std::size_t i = candidates[static_cast<std::size_t>(c)].animal;
        m_took[d * m_n + i] = 1;
        ++m_given[i];
      }
    }

    for (std::size_t i = 0; i < m_n; ++i) {
      while (m_given[i] < m_low[i] && move(i, true)) {
      }
      while (m_given[i] > m_high[i] && move(i, false)) {
      }
    }
    for (std::size_t c = 0; c < units.size(); ++c)
      units[c] += m_took[c];
    return units;
  }

private:
  void exact(std::size_t d, std::size_t i, int128& whole, int128& left) const {
    const int128 e = m_days[d] * m_w.of[i];
    whole = floorDiv(e, m_w.sum);
    left = e - whole * m_w.sum;
  }
  bool cutOn(std::size_t d, std::size_t i) const {
    int128 whole, left;
    exact(d, i, whole, left);
    return left > 0;
  }
  bool took(std::size_t d, std::size_t i) const { return m_took[d * m_n + i] != 0; }

  // One unit more for animal `start` (`gain`), or one less: it takes a day's unit from an animal
  // that holds it (or hands one to an animal that may take it), that animal makes up for it on
  // another day, and so on, breadth first, until an animal that may hold one unit fewer (more)
  // ends the chain. Each day keeps its sum.
  bool move(std::size_t start, bool gain) {
    std::vector<std::size_t> from(m_n, m_n), via(m_n, 0), queue{start};
    std::vector<char> seenDay(m_days.size(), 0);
    from[start] = start;
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const std::size_t a = queue[q];
      for (std::size_t d = 0; d < m_days.size(); ++d) {
        if (seenDay[d] || took(d, a) == gain || !cutOn(d, a))
          continue;
        seenDay[d] = 1;
        for (std::size_t b = 0; b < m_n; ++b) {
          if (from[b] != m_n || took(d, b) != gain || !cutOn(d, b))
            continue;
          from[b] = a;
          via[b] = d;
          if (gain ? m_given[b] > m_low[b] : m_given[b] < m_high[b]) {
            for (std::size_t x = b; x != start; x = from[x]) {
              m_took[via[x] * m_n + x] = gain ? 0 : 1;
              m_took[via[x] * m_n + from[x]] = gain ? 1 : 0;
            }
            m_given[b] += gain ? -1 : 1;
            m_given[start] += gain ? 1 : -1;
            return true;
          }
          queue.push_back(b);
        }
      }
    }
    return false;
  }

  const std::vector<int128>& m_days;
  const Weights& m_w;
  std::size_t m_n;
  std::vector<std::uint8_t> m_took; // whether the animal took one of the day's left-over units
  std::vector<int128> m_given;      // the left-over units each animal took
  std::vector<int128> m_low, m_high;
};

} // namespace

std::vector<Number> splitAmount(const Number& total, const std::vector<Number>& weights,
                                int places) {
  std::vector<Number> shares;
  if (weights.empty())
    return shares;
  const int128 units = total.scaledTo(places);
  shares.reserve(weights.size());
  for (int128 u : apportion(units, wholeWeights(weights, units)))
    shares.push_back(Number::scaled(u, places));
  return shares;
}

AmountsSplitTogether::AmountsSplitTogether(const std::vector<Number>& amounts,
                                           const std::vector<Number>& weights, int places)
    : m_amounts(amounts.size()), m_animals(weights.size()), m_places(places) {
  if (m_amounts == 0 || m_animals == 0)
    return;
  std::vector<int128> units;
  units.reserve(m_amounts);
  int128 largest = 0;
  bool below = false, above = false;
  for (const Number& a : amounts) {
    units.push_back(a.scaledTo(places));
    largest = std::max(largest, units.back() < 0 ? -units.back() : units.back());
    below = below || units.back() < 0;
    above = above || units.back() > 0;
  }
  // Credits are split as their amounts and each share negated, as splitAmount does.
  const bool credits = below && !above;
  if (credits)
    for (int128& u : units)
      u = -u;
  const Weights w = wholeWeights(weights, largest);
  m_units = DayShares(units, w).run();
  if (credits)
    for (int128& u : m_units)
      u = -u;
}

} // namespace ptl
