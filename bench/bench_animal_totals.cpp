// The animal query's totals panel over 100,000 animals bought in groups of 100 with additional
// costs (each animal's share of them read from its group and purchase line), against a raw SQLite
// aggregate of the same figures in the same run. Each side is timed several times and compared by
// its median: on a busy machine a single call of either can take twice its usual time.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "data/dictionary.h"
#include "masters/figures/animal_figures.h"
#include "platform/framework/session.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLA01;

const int kAnimals = bench::benchRows(100000);
constexpr int kRepeats = 5;
std::filesystem::path g_dir;

void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::freshDataDir("totals");
  ptl::Session s;
  s.dataDir = g_dir.string();
  auto& a = s.access<FLA01>();
  auto& lines = s.access<ptl::FLT10>();
  auto& groups = s.access<ptl::FLB10>();
  a.open();
  lines.open();
  groups.open();
  ptl::Transaction tx(a.database());
  constexpr int kGroup = 100;
  bench::insertPurchaseGroups(groups, kAnimals, kGroup,
                              [](int g) { return ptl::Number::scaled(100000 + g, 2); });
  for (int i = 0; i < kAnimals; ++i) {
    lines.record.clear();
    lines.record.AnimalCode = std::to_string(10000000 + i);
    lines.record.DocumentNumber = static_cast<ptl::ULONG>(1 + i / kGroup);
    lines.record.TrCode = 1;
    lines.record.Weight = ptl::Number(250 + i % 100);
    lines.record.Debit = ptl::Number::scaled(400000 + i % 50000, 2);
    lines.insert();
    a.record.clear();
    a.record.AnimalCode = std::to_string(10000000 + i);
    a.record.PurchaseGroup = static_cast<ptl::ULONG>(1 + i / kGroup);
    a.record.AnimalOtherCosts = ptl::Number::scaled(1000, 2);
    a.record.PurchaseDate = 80000 + i % 300;
    a.record.PurchasePrice = ptl::Number::scaled(400000 + i % 50000, 2);
    a.record.AnimalFeedCosts = ptl::Number::scaled(100000 + i % 9000, 2);
    a.record.AnimalInterest = ptl::Number::scaled(5000 + i % 700, 2);
    a.record.AnimalIncome = ptl::Number::scaled(i % 3 ? 0 : 800000, 2);
    a.record.LastMass = ptl::Number(300 + i % 200);
    a.record.SlaughterMass = ptl::Number(i % 3 ? 0 : 150 + i % 100);
    a.record.SalesGroup = i % 3 ? 0 : 1 + i % 40;
    a.record.OutDate = i % 3 ? 0 : 80300 + i % 90;
    a.record.Status = static_cast<ptl::BYTE>(i % 3 ? 0 : 2);
    a.insert();
  }
  tx.commit();
}

void BM_TotalsPanel(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    bench::SessionOn<FLA01> s(g_dir);
    auto& a = s.file();
    ptl::AnimalTotalsWalk walk(80400);
    ptl::PurchaseShares shares(s);
    // As the window's "All " tab reads it: in code order, the fields the totals need.
    ptl::Cursor c(a.table(), FLA01::AnimalCodeKey);
    c.readOnly(ptl::AnimalTotalsWalk::fieldsRead());
    FLA01 r;
    while (c.next(&r))
      walk.addWithShareInOtherCosts(r, shares.inOtherCostsOf(r));
    benchmark::DoNotOptimize(walk.totals());
  }
}
BENCHMARK(BM_TotalsPanel)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true);

void BM_ScanOnly(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    bench::SessionOn<FLA01> s(g_dir);
    auto& a = s.file();
    ptl::Cursor c(a.table(), -1); // totals do not depend on the order
    FLA01 r;
    int n = 0;
    while (c.next(&r))
      ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond);

void BM_RawAggregate(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open((g_dir / "pastrel.db").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*), sum(Status=0), sum(Status=2), sum(PurchasePrice), "
                       "sum(AnimalFeedCosts), sum(AnimalInterest), sum(AnimalIncome), "
                       "sum(AnimalOtherCosts), sum(AnimalVetCosts), sum(KgFeedIntake), "
                       "sum(80400 - PurchaseDate), avg(LastMass), "
                       "sum(CASE WHEN LastMass<>0 THEN round(SlaughterMass*100.0/LastMass,1) END) "
                       "FROM FLA01",
                       -1, &st, nullptr);
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 3));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawAggregate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
  const auto median = [](const std::string& name) {
    return name + "/repeats:" + std::to_string(kRepeats) + "_median";
  };
  int rc = ptlbench::runWithRatios(argc, argv,
                                   {{median("BM_TotalsPanel"), median("BM_RawAggregate"), 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
