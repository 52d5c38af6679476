// The animal view report over 50,000 animals in the herd, bought in groups of 200 with additional
// costs: its band model - two lines of 25 formatted figures an animal, the animal query's figures
// per animal (each animal's share of its purchase's additional costs read from its group and
// purchase line), the closing totals and averages - against a raw SQLite scan of the same
// animals' fields in the same order, from the same store, in the same run, summing the same
// totals. (The baseline speaks SQL: it is what we measure ourselves against.)

#include "bench/band_count.h"
#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/reporting/report_run.h"
#include "reports/animals/animal_view_report.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLA01;

const int kAnimals = bench::benchRows(50000);
constexpr std::int32_t kToday = 80400;
std::filesystem::path g_dir;

void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::freshDataDir("view");
  ptl::Session s;
  s.dataDir = g_dir.string();
  auto& a = s.access<FLA01>();
  auto& lines = s.access<ptl::FLT10>();
  auto& groups = s.access<ptl::FLB10>();
  a.open();
  lines.open();
  groups.open();
  ptl::Transaction tx(a.database());
  constexpr int kGroup = 200;
  bench::insertPurchaseGroups(groups, kAnimals, kGroup,
                              [](int) { return ptl::Number::scaled(800000, 2); });
  for (int i = 0; i < kAnimals; ++i) {
    FLA01& r = a.record;
    r.clear();
    char code[32];
    // Inserted out of code order, as a yard's animals come and go.
    std::snprintf(code, sizeof code, "AB%06lld", (i * 7919LL) % kAnimals);
    r.AnimalCode = code;
    r.Sex = i % 2 ? "1" : "2";
    r.Status = 0;
    r.PurchaseGroup = static_cast<ptl::ULONG>(1 + i / 200);
    r.CampCode = "K" + std::to_string(i % 40);
    r.SaleSiteCode = "MAIN";
    r.PurchaseDate = kToday - 300 + i % 290;
    r.LastInterestDate = kToday - i % 30;
    r.PurchasePrice = ptl::Number::scaled(400000 + i % 50000, 2);
    r.AnimalFeedCosts = ptl::Number::scaled(100000 + i % 9000, 2);
    r.AnimalVetCosts = ptl::Number::scaled(i % 4 ? 0 : 18520, 2);
    r.AnimalOtherCosts = ptl::Number::scaled(4000, 2);
    r.AnimalInterest = ptl::Number::scaled(5000 + i % 700, 2);
    r.AnimalIncome = ptl::Number::scaled(i % 3 ? 0 : 800000, 2);
    r.PurchaseMass = ptl::Number::scaled(25000 + i % 5000, 2);
    r.LastMass = ptl::Number(300 + i % 200);
    r.LastADG = ptl::Number::scaled(90 + i % 80, 2);
    r.KgFeedIntake = ptl::Number::scaled(148040 + i % 10000, 2);
    r.SlaughterMass = ptl::Number(i % 3 ? 0 : 150 + i % 100);
    r.SalesGroup = i % 3 ? 0 : 1 + i % 40;
    r.OutDate = i % 3 ? 0 : kToday - i % 10;
    r.OutCode = i % 3 ? "" : "SL";
    r.GradeCode = i % 3 ? "" : "A2";
    a.insert();
    lines.record.clear();
    lines.record.AnimalCode = r.AnimalCode;
    lines.record.DocumentNumber = r.PurchaseGroup;
    lines.record.TrCode = 1;
    lines.record.Weight = r.PurchaseMass;
    lines.record.Debit = r.PurchasePrice;
    lines.insert();
  }
  tx.commit();
  // The rows are moved from the write-ahead log into the store now, so that neither side below
  // pays for it in its first run.
  sqlite3* db = nullptr;
  sqlite3_open((g_dir / "pastrel.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_AnimalViewReport(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    ptl::Session s;
    s.dataDir = g_dir.string();
    auto report = ptl::animals::animalViewReport({}, "For all active animals");
    const bench::BandCount made = bench::runBands(*report, s);
    state.counters["bands"] = static_cast<double>(made.bands);
  }
}
BENCHMARK(BM_AnimalViewReport)->Iterations(3)->Unit(benchmark::kMillisecond);

// The records layer alone: the animals read in code order through a cursor, as the report's
// view reads them, nothing done with them. The report's own cost is what it adds to this.
void BM_CursorScan(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    bench::SessionOn<FLA01> s(g_dir);
    auto& a = s.file();
    ptl::Cursor c(a.table(), FLA01::AnimalCodeKey);
    FLA01 r;
    std::int64_t n = 0;
    while (c.next(&r))
      n += r.Status == 0;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_CursorScan)->Iterations(3)->Unit(benchmark::kMillisecond);

// The animals in the herd in code order through the code's index, every field the report prints
// read, the per-animal figures and the totals summed in integers.
void BM_RawSqliteScan(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    sqlite3* db = bench::openRawStore(g_dir / "pastrel.db", SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT AnimalCode, Sex, PurchasePrice, AnimalFeedCosts, AnimalVetCosts, "
                       "AnimalOtherCosts, AnimalInterest, AnimalIncome, PurchaseDate, OutDate, "
                       "SalesGroup, PurchaseGroup, SaleSiteCode, OutCode, LastInterestDate, "
                       "PurchaseMass, LastMass, LastADG, KgFeedIntake, GradeCode, SlaughterMass, "
                       "Status FROM FLA01 ORDER BY AnimalCode, _pos",
                       -1, &st, nullptr);
    std::int64_t n = 0, inHerd = 0, money = 0, profit = 0, days = 0, adg = 0, feed = 0,
                 slaughterPercent = 0, slaughtered = 0, text = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_int(st, 21) != 0)
        continue;
      ++n;
      text += sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 1) +
              sqlite3_column_bytes(st, 12) + sqlite3_column_bytes(st, 13) +
              sqlite3_column_bytes(st, 19);
      std::int64_t cost = 0;
      for (int c = 2; c <= 6; ++c)
        cost += sqlite3_column_int64(st, c);
      const std::int64_t income = sqlite3_column_int64(st, 7);
      money += cost;
      profit += income - cost;
      const std::int64_t salesGroup = sqlite3_column_int64(st, 10);
      const std::int64_t end = salesGroup ? sqlite3_column_int64(st, 9) : kToday;
      days += end - sqlite3_column_int64(st, 8) + 1;
      inHerd += salesGroup == 0;
      days += sqlite3_column_int64(st, 11) + sqlite3_column_int64(st, 14) +
              sqlite3_column_int64(st, 15);
      const std::int64_t lastMass = sqlite3_column_int64(st, 16);
      adg += sqlite3_column_int64(st, 17);
      feed += sqlite3_column_int64(st, 18);
      const std::int64_t slaughterMass = sqlite3_column_int64(st, 20);
      if (slaughterMass && lastMass) {
        slaughterPercent += slaughterMass * 1000 / lastMass;
        ++slaughtered;
      }
    }
    benchmark::DoNotOptimize(money + profit + days + adg + feed + slaughterPercent + text);
    state.counters["rows"] = static_cast<double>(n);
    state.counters["inHerd"] = static_cast<double>(inHerd);
    state.counters["slaughtered"] = static_cast<double>(slaughtered);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawSqliteScan)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  int rc = ptlbench::runWithRatios(
      argc, argv, {{"BM_AnimalViewReport/iterations:3", "BM_RawSqliteScan/iterations:3", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
