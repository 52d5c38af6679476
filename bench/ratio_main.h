#pragma once
// A benchmark main that also prints, for each declared pair, both times and how many times slower
// our code is than the baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ptlbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // In seconds, whatever unit each benchmark reports in; a repeated benchmark's median (and its
    // other statistics of time) under its own name, "..._median".
    for (const auto& r : runs)
      if (r.iterations > 0 && (r.run_type == Run::RT_Iteration ||
                               (r.run_type == Run::RT_Aggregate &&
                                r.aggregate_unit == benchmark::StatisticUnit::kTime)))
        times[r.benchmark_name()] =
            r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// pairs: {ours, baseline, allowed ratio}, and where it differs the ratio allowed when the
// baseline takes under a millisecond (where a fixed cost of ours, a round trip, weighs more)
struct Pair {
  std::string ours;
  std::string baseline;
  double target;
  double targetUnderMillisecond = 0;
};

// `more`: a check of the program's own over the times measured (in seconds, by benchmark name);
// false from it fails the run as a ratio over its target does.
using TimesCheck = std::function<bool(const std::map<std::string, double>& times)>;

inline int runWithRatios(int argc, char** argv, const std::vector<Pair>& pairs,
                         const TimesCheck& more = {}) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-56s %12s %12s %8s %8s\n", "ratio (ours / baseline)", "ours ms", "baseline ms",
              "ratio", "target");
  bool ok = true;
  for (const auto& p : pairs) {
    auto a = reporter.times.find(p.ours), b = reporter.times.find(p.baseline);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
      continue;
    const double ratio = a->second / b->second;
    const double target =
        p.targetUnderMillisecond > 0 && b->second < 1e-3 ? p.targetUnderMillisecond : p.target;
    ok = ok && ratio <= target;
    std::printf("%-56s %12.3f %12.3f %8.2f %8.2f %s\n", (p.ours + " / " + p.baseline).c_str(),
                a->second * 1e3, b->second * 1e3, ratio, target, ratio <= target ? "ok" : "OVER");
  }
  if (more && !more(reporter.times))
    ok = false;
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

} // namespace ptlbench
