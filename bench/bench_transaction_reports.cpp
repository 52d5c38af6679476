// The animal and the camp transactions reports over 1,000,000 transaction lines of 50,000 animals:
// the band model of each (its view with the animal, breed, account, camp and type looked up, the
// filter on the tags and the period, the breaks, the sums and every cell formatted) against a
// raw SQLite scan of the same rows in the same order, from the same store, in the same run. (The
// baseline is the one place outside platform/records that speaks SQL: it is what we measure
// ourselves against.)

#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "data/library_frame.h"
#include "platform/base/date_time.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/reporting/report_run.h"
#include "reports/transactions/animal_transactions_report.h"
#include "reports/transactions/camp_transactions_report.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace ptl;

const int kLines =
    std::getenv("PTL_BENCH_ROWS") ? std::atoi(std::getenv("PTL_BENCH_ROWS")) : 1000000;
const int kAnimals = std::max(1, kLines / 20);
constexpr int kCamps = 20;
const LONG kStart = dateFromYmd(2024, 1, 1);
std::filesystem::path g_dir;
LONG g_end = 0;


std::string campCode(int c) {
  char code[4];
  std::snprintf(code, sizeof code, "K%02d", c);
  return code;
}

void setUp() {
  loadLibrary();
  registerDictionary();
  g_dir = std::filesystem::temp_directory_path() / ("ptl-bench-trans-" + std::to_string(getpid()));
  std::filesystem::remove_all(g_dir);
  std::filesystem::create_directories(g_dir);
  // The transaction types lie in the program folder: here the data set's.
  globals().update([](Globals& g) { g.PROGRAMDIR = g_dir.string(); });
  SETCONTROLFILES();

  Session s;
  s.dataDir = g_dir.string();
  auto& types = s.access<FLT90>();
  types.open();
  const std::pair<BYTE, const char*> typeNames[] = {{1, "Purchases"},
                                                    {6, "Feeding"},
                                                    {7, "Veterinary treatment"},
                                                    {9, "Weighing"},
                                                    {12, "Camp change"}};
  for (auto [code, name] : typeNames) {
    types.record.clear();
    types.record.TrCode = code;
    types.record.Description = name;
    types.record.Checked = 1;
    types.insert();
  }
  auto& camps = s.access<FLC10>();
  camps.open();
  for (int c = 0; c < kCamps; ++c) {
    camps.record.clear();
    camps.record.CampCode = campCode(c);
    camps.record.CampDesc = "Pen " + std::to_string(c);
    camps.record.Checked = 1;
    camps.insert();
  }
  auto& accounts = s.access<FLA10>();
  accounts.open();
  for (const char* code : {"PURC", "FEED", "VET"}) {
    accounts.record.clear();
    accounts.record.AccCode = code;
    accounts.record.Description = std::string("Account ") + code;
    accounts.insert();
  }
  auto& breeds = s.access<FLR01>();
  breeds.open();
  breeds.record.clear();
  breeds.record.BreedCode = "BON";
  breeds.record.BreedDesc = "Bonsmara";
  breeds.insert();

  auto& animals = s.access<FLA01>();
  animals.open();
  auto& lines = s.access<FLT10>();
  lines.open();
  Transaction tx(lines.database());
  for (int a = 0; a < kAnimals; ++a) {
    const std::string code = std::to_string(10000000 + a);
    const std::string camp = campCode(a % kCamps);
    const LONG bought = kStart + a % 60;
    animals.record.clear();
    animals.record.AnimalCode = code;
    animals.record.PurchaseDate = bought;
    animals.record.PurchaseGroup = 1 + a / 100;
    animals.record.Breedcode = "BON";
    animals.record.Sex = "2";
    animals.record.CampCode = camp;
    animals.record.Checked = 1;
    animals.insert();
    // A purchase, then feeding, a treatment and weighings: 20 lines an animal.
    for (int j = 0; j < 20 && a * 20 + j < kLines; ++j) {
      FLT10& l = lines.record;
      l.clear();
      l.AnimalCode = code;
      l.CampCode = camp;
      l.Date = bought + j;
      if (j == 0) {
        l.TrCode = 1;
        l.Debit = Number::scaled(1250000 + a % 100000, 2);
        l.Weight = Number::scaled(23000 + a % 5000, 2);
        l.AccountCode = "PURC";
        l.DocumentNumber = 1 + a / 100;
      } else if (j % 7 == 3) {
        l.TrCode = 7;
        l.Debit = Number::scaled(4210, 2);
        l.Dosage = Number::scaled(500, 2);
        l.VetTreatCode = "VAC";
        l.AccountCode = "VET";
      } else if (j % 5 == 4) {
        l.TrCode = 9;
        l.Weight = Number::scaled(24000 + a % 5000 + j * 180, 2);
        l.ADG = Number::scaled(180 + j % 30, 2);
        l.PDG = Number::scaled(150 + j % 40, 2);
      } else {
        l.TrCode = 6;
        l.Debit = Number::scaled(3865, 2);
        l.KgFeed = Number::scaled(980, 2);
        l.RationCode = "GROW1";
        l.AccountCode = "FEED";
        l.DocumentNumber = 1000 + l.Date;
      }
      g_end = std::max(g_end, LONG(l.Date));
      lines.insert();
    }
  }
  tx.commit();
}

void runModel(benchmark::State& state, std::unique_ptr<reporting::Report> (*declare)()) {
  for (auto _ : state) {
    Session s;
    s.dataDir = g_dir.string();
    std::unique_ptr<reporting::Report> report = declare();
    reporting::RunResult result = reporting::runReport(*report, s);
    benchmark::DoNotOptimize(result.model.bands.data());
    state.counters["bands"] = static_cast<double>(result.model.bands.size());
  }
}

std::unique_ptr<reporting::Report> animalReport() {
  return linereports::animalTransactionsReport(kStart, g_end, false);
}
std::unique_ptr<reporting::Report> campReport() {
  return linereports::campTransactionsReport(kStart, g_end, false);
}

void BM_AnimalTransactionsModel(benchmark::State& state) {
  runModel(state, animalReport);
}
BENCHMARK(BM_AnimalTransactionsModel)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CampTransactionsModel(benchmark::State& state) {
  runModel(state, campReport);
}
BENCHMARK(BM_CampTransactionsModel)->Iterations(2)->Unit(benchmark::kMillisecond);

// Every column of every line, in the report's order, through the index the report reads.
void rawScan(benchmark::State& state, const char* order) {
  for (auto _ : state) {
    sqlite3* db = bench::openRawStore(g_dir / "pastrel.db", SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        "SELECT _pos,\"AnimalCode\",\"Date\",\"DocumentNumber\",\"CampCode\",\"Debit\",\"Credit\","
        "\"Weight\",\"Dosage\",\"KgFeed\",\"TrCode\",\"AccountCode\",\"ProcessCode\","
        "\"VetTreatCode\",\"RationCode\",\"CampChangedFrom\",\"ADG\",\"PDG\",\"SalesGroup\","
        "\"Removable\" FROM \"FLT10\" ORDER BY " +
        std::string(order);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
    std::int64_t n = 0, sum = 0;
    FLT10 l;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      l.AnimalCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      l.Date = sqlite3_column_int(st, 2);
      l.DocumentNumber = static_cast<ULONG>(sqlite3_column_int64(st, 3));
      l.CampCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
      for (int c : {5, 6, 7, 8, 9, 16, 17})
        sum += sqlite3_column_int64(st, c);
      l.TrCode = static_cast<BYTE>(sqlite3_column_int(st, 10));
      l.AccountCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 11));
      l.ProcessCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 12));
      l.VetTreatCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 13));
      l.RationCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 14));
      l.CampChangedFrom = reinterpret_cast<const char*>(sqlite3_column_text(st, 15));
      l.SalesGroup = sqlite3_column_int(st, 18);
      l.Removable = static_cast<BYTE>(sqlite3_column_int(st, 19));
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(l);
    state.counters["rows"] = static_cast<double>(n);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

void BM_RawScanAnimalOrder(benchmark::State& state) {
  rawScan(state, "\"AnimalCode\",\"TrCode\",\"Date\",_pos");
}
BENCHMARK(BM_RawScanAnimalOrder)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_RawScanCampOrder(benchmark::State& state) {
  rawScan(state, "\"CampCode\",\"Date\",\"TrCode\",\"AnimalCode\",_pos");
}
BENCHMARK(BM_RawScanCampOrder)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  setUp();
  int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_AnimalTransactionsModel/iterations:2", "BM_RawScanAnimalOrder/iterations:2", 3.0},
       {"BM_CampTransactionsModel/iterations:2", "BM_RawScanCampOrder/iterations:2", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
