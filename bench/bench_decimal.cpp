// Exact decimal arithmetic against plain scaled 64-bit integers doing the same sums.

#include "bench/ratio_main.h"
#include "platform/base/decimal.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kRows = 10000;

std::vector<std::int64_t> amounts() {
  std::vector<std::int64_t> v;
  for (int i = 0; i < kRows; ++i)
    v.push_back((i * 7919) % 100000 - 20000); // cents
  return v;
}

// A feeding line: kilograms times cost per ton / 1000, added to a running total.
void BM_DecimalCostLines(benchmark::State& state) {
  auto kg = amounts();
  ptl::Decimal<7, 2> perTon = ptl::Number(2450);
  for (auto _ : state) {
    ptl::Decimal<15, 2> total;
    for (auto k : kg) {
      ptl::Decimal<9, 2> cost = ptl::Number::scaled(k, 2) * perTon / ptl::Number(1000);
      total += cost;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_DecimalCostLines);

void BM_RawIntCostLines(benchmark::State& state) {
  auto kg = amounts();
  std::int64_t perTon = 245000;
  for (auto _ : state) {
    std::int64_t total = 0;
    for (auto k : kg) {
      // cents * cents / 100 / 1000, rounded half away from zero
      __int128 p = static_cast<__int128>(k) * perTon;
      __int128 d = 100000;
      __int128 q = p / d, r = p % d;
      if ((r < 0 ? -r : r) * 2 >= d)
        q += p < 0 ? -1 : 1;
      total += static_cast<std::int64_t>(q);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_RawIntCostLines);

} // namespace

int main(int argc, char** argv) {
  // Exactness costs something; a posting's arithmetic is far below its writes, so allow a wide
  // margin.
  return ptlbench::runWithRatios(argc, argv, {{"BM_DecimalCostLines", "BM_RawIntCostLines", 20}});
}
