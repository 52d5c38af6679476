// The ADG report over 50,000 animals with 500,000 weighing lines: the report's band model - each
// animal's header, its weighings three across, its footer of running averages - against a raw
// SQLite scan of the same rows, in the same order, from the same store, in the same run, that
// adds up the same averages. (The baseline speaks SQL: it is what we measure ourselves against.)

#include "bench/band_count.h"
#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/reporting/report_run.h"
#include "reports/animals/adg_report.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLA01;
using ptl::FLT10;

const int kAnimals = bench::benchRows(50000);
constexpr int kWeighings = 10; // an animal's weighing lines
std::filesystem::path g_dir;

void setUp() {
  g_dir = bench::freshDataDir("adg");
  ptl::Session s;
  s.dataDir = g_dir.string();
  auto& animals = s.access<FLA01>();
  auto& lines = s.access<FLT10>();
  animals.open();
  lines.open();
  ptl::Transaction tx(animals.database());
  // Stored out of code order, as animals come in.
  for (int i = 0; i < kAnimals; ++i) {
    const int n = (i * 7919) % kAnimals;
    animals.record.clear();
    animals.record.AnimalCode = "A" + std::to_string(1000000 + n);
    animals.record.Sex = n % 2 ? "1" : "2";
    animals.record.Checked = 1;
    animals.record.PurchaseDate = 80000 + n % 300;
    animals.record.PurchaseMass = ptl::Number::scaled(18000 + n % 9000, 2);
    animals.record.LastADG = ptl::Number::scaled(90 + n % 60, 2);
    animals.record.LastPDG = ptl::Number::scaled(70 + n % 90, 2);
    animals.insert();
  }
  // The weighing postings write the lines of a whole herd at a time, weighing after weighing.
  for (int w = 0; w < kWeighings; ++w)
    for (int i = 0; i < kAnimals; ++i) {
      lines.record.clear();
      lines.record.AnimalCode = "A" + std::to_string(1000000 + i);
      lines.record.Date = 80300 + 30 * w;
      lines.record.TrCode = 9;
      lines.record.Weight = ptl::Number::scaled(20000 + 3000 * w + i % 500, 2);
      lines.record.ADG = ptl::Number::scaled(80 + (i + w) % 70, 2);
      lines.record.PDG = ptl::Number::scaled(60 + (i * w) % 110, 2);
      lines.record.Removable = 0;
      lines.insert();
    }
  tx.commit();
}

void BM_AdgReportModel(benchmark::State& state) {
  for (auto _ : state) {
    ptl::Session s;
    s.dataDir = g_dir.string();
    auto report = ptl::animals::adgReport(false, 0);
    const bench::BandCount made = bench::runBands(*report, s);
    state.counters["bands"] = static_cast<double>(made.bands);
  }
}
BENCHMARK(BM_AdgReportModel)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RawSqliteAdg(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = bench::openRawStore(g_dir / "pastrel.db", SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT a.\"AnimalCode\",a.\"PurchaseDate\",a.\"PurchaseMass\",a.\"Sex\","
                       "a.\"LastADG\",a.\"LastPDG\",t.\"Date\",t.\"Weight\",t.\"ADG\",t.\"PDG\" "
                       // The animals in code order, each one's lines through their index.
                       "FROM \"FLA01\" a INDEXED BY \"FLA01__AnimalCodeKey\" "
                       "CROSS JOIN \"FLT10\" t INDEXED BY \"FLT10__AnimKey\" "
                       "ON t.\"AnimalCode\"=a.\"AnimalCode\" "
                       "WHERE a.\"Checked\"=1 AND t.\"Removable\"=0 AND t.\"TrCode\"=9 "
                       "ORDER BY a.\"AnimalCode\",t._pos",
                       -1, &st, nullptr);
    // The footer's running averages: each weighing's gains, each animal's last gains once.
    std::string animal;
    std::int64_t rows = 0, animals = 0, adg = 0, pdg = 0, lastAdg = 0, lastPdg = 0, shown = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (animal != code) {
        animal = code;
        ++animals;
        lastAdg += sqlite3_column_int64(st, 4);
        lastPdg += sqlite3_column_int64(st, 5);
        shown +=
            sqlite3_column_int(st, 1) + sqlite3_column_int64(st, 2) + sqlite3_column_bytes(st, 3);
      }
      ++rows;
      shown += sqlite3_column_int(st, 6) + sqlite3_column_int64(st, 7);
      adg += sqlite3_column_int64(st, 8);
      pdg += sqlite3_column_int64(st, 9);
    }
    benchmark::DoNotOptimize(adg + pdg + lastAdg + lastPdg + shown);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["animals"] = static_cast<double>(animals);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawSqliteAdg)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  setUp();
  int rc = ptlbench::runWithRatios(
      argc, argv, {{"BM_AdgReportModel/iterations:3", "BM_RawSqliteAdg/iterations:3", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
