// The reports of a big yard's transaction lines, at two sizes in data sets of their own: 250,000
// lines of 12,500 animals and 1,000,000 lines of 50,000 animals (PTL_BENCH_ROWS sets the larger;
// the smaller is a quarter of it). At each size:
//  - the band model of the animal transactions, camp transactions and dry matter intake reports
//    (each view with its files looked up, the filter on the tags and the period, the breaks, the
//    sums and every cell formatted, handed on band by band as the pages are laid out) against a
//    raw SQLite scan of the same rows in the same order, from the same store, in the same run:
//    within 3 times each, and the dry matter report's ratio at the larger size no more than a
//    fifth worse than at the smaller (it grows as the lines do);
//  - the animal transactions report written as a PDF from its pages against the report's own
//    run (laid out, the pages kept in their file) at the larger size, as the writers' other
//    benchmarks measure them: within 3 times;
//  - the peak resident memory of the animal transactions report run, laid out and written as a
//    PDF, an Excel workbook and a Word document, each in a process of its own: under 400 MB each,
//    whatever the size.
// (The baselines are the one place outside platform/records that speaks SQL: they are what we
// measure ourselves against.)

#include "bench/band_count.h"
#include "bench/data_set.h"
#include "bench/offscreen_app.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/control_files.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "platform/base/date_time.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/reporting/render.h"
#include "platform/reporting/report_run.h"
#include "reports/animals/dmi_report.h"
#include "reports/print_report.h"
#include "reports/transactions/animal_transactions_report.h"
#include "reports/transactions/camp_transactions_report.h"

#include <QGuiApplication>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace ptl;

const int kLarge = bench::benchRows(1000000);
const int kSmall = std::max(1, kLarge / 4);
constexpr int kCamps = 20;
const LONG kStart = dateFromYmd(2024, 1, 1);
// Peak resident memory a document may take to make, in megabytes.
constexpr double kMostMegabytes = 400;

struct DataSet {
  int lines = 0;
  std::filesystem::path dir;
  LONG end = 0;
};
DataSet g_sets[2];

std::string campCode(int c) {
  char code[4];
  std::snprintf(code, sizeof code, "K%02d", c);
  return code;
}

// The transaction types lie in the program folder: here the data set's.
void useDataSet(const std::filesystem::path& dir) {
  globals().update([&dir](Globals& g) { g.PROGRAMDIR = dir.string(); });
  SETCONTROLFILES();
}

DataSet makeDataSet(int lines) {
  DataSet set;
  set.lines = lines;
  set.dir = bench::freshDataDir("trans", lines);
  useDataSet(set.dir);

  bench::SessionOn<FLT90> s(set.dir);
  auto& types = s.file();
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
  auto& rations = s.access<FLF02>();
  rations.open();
  rations.record.clear();
  rations.record.RationCode = "GRW1";
  rations.record.Description = "Growing ration";
  rations.insert();

  auto& animals = s.access<FLA01>();
  animals.open();
  auto& t10 = s.access<FLT10>();
  t10.open();
  Transaction tx(t10.database());
  const int animalCount = std::max(1, lines / 20);
  for (int a = 0; a < animalCount; ++a) {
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
    for (int j = 0; j < 20 && a * 20 + j < lines; ++j) {
      FLT10& l = t10.record;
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
        l.RationCode = "GRW1";
        l.AccountCode = "FEED";
        l.DocumentNumber = 1000 + l.Date;
      }
      set.end = std::max(set.end, LONG(l.Date));
      t10.insert();
    }
  }
  tx.commit();
  return set;
}

std::unique_ptr<reporting::Report> animalReport(const DataSet& set) {
  return linereports::animalTransactionsReport(kStart, set.end, false);
}
std::unique_ptr<reporting::Report> campReport(const DataSet& set) {
  return linereports::campTransactionsReport(kStart, set.end, false);
}
std::unique_ptr<reporting::Report> dmiReport(const DataSet& set) {
  dmi::DmiOptions o;
  o.startDate = kStart;
  o.endDate = set.end;
  o.withWeights = true;
  return dmi::dryMatterReport(o);
}

using Declare = std::unique_ptr<reporting::Report> (*)(const DataSet&);

void runModel(benchmark::State& state, const DataSet& set, Declare declare) {
  useDataSet(set.dir);
  for (auto _ : state) {
    Session s;
    s.dataDir = set.dir.string();
    std::unique_ptr<reporting::Report> report = declare(set);
    const bench::BandCount made = bench::runBands(*report, s);
    if (made.outcome != reporting::Outcome::Completed) {
      state.SkipWithError("the report did not complete");
      break;
    }
    state.counters["bands"] = static_cast<double>(made.bands);
  }
}

// The animal transactions report run and laid out, its pages kept in their file.
Attempt runAnimalReport(const DataSet& set, reporting::Document& doc) {
  useDataSet(set.dir);
  Session s;
  s.dataDir = set.dir.string();
  std::unique_ptr<reporting::Report> report = animalReport(set);
  reporting::NoProgress progress;
  if (runReportInto(s, *report, progress, doc) != reporting::Outcome::Completed)
    return Attempt::failedWith("the report did not complete");
  return Attempt::done();
}

// Run, laid out with the pages kept in their file, and written as `format`.
Attempt writeReport(const DataSet& set, const std::string& format, const std::string& path) {
  reporting::Document doc;
  if (Attempt run = runAnimalReport(set, doc); !run)
    return run;
  if (format == "pdf")
    return reporting::writePdf(doc, path);
  if (format == "xlsx")
    return reporting::writeXlsx(doc, path);
  return reporting::writeDocx(doc, path);
}

// The writer's baseline: the report's own run into its pages.
void runDocument(benchmark::State& state, const DataSet& set) {
  for (auto _ : state) {
    reporting::Document doc;
    if (const Attempt run = runAnimalReport(set, doc); !run) {
      state.SkipWithError(run.failure.c_str());
      break;
    }
  }
}

// The pages of one run (made before the timing) written as a PDF.
void runPdf(benchmark::State& state, const DataSet& set) {
  const std::string path = (set.dir / "PrintAnimTrans.pdf").string();
  reporting::Document doc;
  if (const Attempt run = runAnimalReport(set, doc); !run) {
    state.SkipWithError(run.failure.c_str());
    return;
  }
  for (auto _ : state) {
    const Attempt written = reporting::writePdf(doc, path);
    if (!written) {
      state.SkipWithError(written.failure.c_str());
      break;
    }
    state.counters["MB"] = std::filesystem::file_size(path) / 1e6;
  }
  std::filesystem::remove(path);
}

// Every column of every line, in the order of `order`, through the index the report reads.
void rawScan(benchmark::State& state, const DataSet& set, const char* order) {
  for (auto _ : state) {
    sqlite3* db = bench::openRawStore(set.dir / "pastrel.db", SQLITE_OPEN_READONLY);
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

// The orders of the reports' keys, as their indexes hold them.
constexpr const char* kAnimalOrder = "\"AnimalCode\",\"TrCode\",\"Date\",_pos";
constexpr const char* kCampOrder = "\"CampCode\",\"Date\",\"TrCode\",\"AnimalCode\",_pos";
constexpr const char* kDmiOrder = "\"AnimalCode\" COLLATE BINARY,\"Date\",\"TrCode\",_pos";

std::string named(const char* what, const DataSet& set) {
  return std::string(what) + "/" + std::to_string(set.lines);
}

void registerAll() {
  for (const DataSet& set : g_sets) {
    const DataSet* s = &set;
    benchmark::RegisterBenchmark(named("AnimalTransactionsModel", set).c_str(),
                                 [s](benchmark::State& st) { runModel(st, *s, animalReport); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("RawScanAnimalOrder", set).c_str(),
                                 [s](benchmark::State& st) { rawScan(st, *s, kAnimalOrder); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("CampTransactionsModel", set).c_str(),
                                 [s](benchmark::State& st) { runModel(st, *s, campReport); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("RawScanCampOrder", set).c_str(),
                                 [s](benchmark::State& st) { rawScan(st, *s, kCampOrder); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("DryMatterModel", set).c_str(),
                                 [s](benchmark::State& st) { runModel(st, *s, dmiReport); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("RawScanDryMatterOrder", set).c_str(),
                                 [s](benchmark::State& st) { rawScan(st, *s, kDmiOrder); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  const DataSet* large = &g_sets[1];
  benchmark::RegisterBenchmark(named("AnimalTransactionsDocument", *large).c_str(),
                               [large](benchmark::State& st) { runDocument(st, *large); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(named("AnimalTransactionsPdf", *large).c_str(),
                               [large](benchmark::State& st) { runPdf(st, *large); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

std::string iterated(const std::string& name) {
  return name + "/iterations:1";
}

// ---- peak memory, a process a document ----

constexpr const char* kWriteFlag = "--write-document=";

// In the process of its own: `format` ("pdf", "xlsx", "docx"), the data set's folder, its lines
// and its last date, the document's path.
int writeInChild(const std::string& spec) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t comma = spec.find(',', at);
    parts.push_back(spec.substr(at, comma == std::string::npos ? comma : comma - at));
    if (comma == std::string::npos)
      break;
    at = comma + 1;
  }
  if (parts.size() != 5)
    return 2;
  DataSet set;
  set.dir = parts[1];
  set.lines = std::atoi(parts[2].c_str());
  set.end = std::atoi(parts[3].c_str());
  const Attempt written = writeReport(set, parts[0], parts[4]);
  if (!written) {
    std::fprintf(stderr, "%s\n", written.failure.c_str());
    return 1;
  }
  return 0;
}

// The peak resident memory of a process writing the document, in megabytes; < 0 when it failed.
double peakMegabytes(const DataSet& set, const char* format) {
  const std::string path = (set.dir / (std::string("PrintAnimTrans.") + format)).string();
  const std::string arg = std::string(kWriteFlag) + format + "," + set.dir.string() + "," +
                          std::to_string(set.lines) + "," + std::to_string(set.end) + "," + path;
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), const_cast<char*>(arg.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0)
    return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

bool memoryWithinBounds() {
  std::printf("\n%-56s %12s %8s\n", "peak resident memory (MB), a process a document", "MB",
              "target");
  bool ok = true;
  for (const DataSet& set : g_sets)
    for (const char* format : {"pdf", "xlsx", "docx"}) {
      const double mb = peakMegabytes(set, format);
      const bool fine = mb >= 0 && mb < kMostMegabytes;
      ok = ok && fine;
      std::printf(
          "%-56s %12.1f %8.0f %s\n",
          ("PrintAnimTrans." + std::string(format) + " of " + std::to_string(set.lines) + " lines")
              .c_str(),
          mb, kMostMegabytes,
          mb < 0 ? "FAILED"
          : fine ? "ok"
                 : "OVER");
    }
  return ok;
}

// The dry matter report grows as its lines do: its ratio at the larger size is at most a fifth
// worse than at the smaller.
bool growsAsTheLines(const std::map<std::string, double>& times) {
  double ratios[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const auto ours = times.find(iterated(named("DryMatterModel", g_sets[i])));
    const auto raw = times.find(iterated(named("RawScanDryMatterOrder", g_sets[i])));
    if (ours == times.end() || raw == times.end() || raw->second <= 0)
      return true; // not run
    ratios[i] = ours->second / raw->second;
  }
  const double growth = ratios[1] / ratios[0];
  std::printf("\n%-56s %12.2f %8.2f %s\n", "dry matter ratio, larger / smaller size", growth, 1.2,
              growth <= 1.2 ? "ok" : "OVER");
  return growth <= 1.2;
}

} // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kWriteFlag, std::strlen(kWriteFlag)) == 0) {
      bench::OffscreenApp app(argv);
      loadLibrary();
      registerDictionary();
      return writeInChild(argv[i] + std::strlen(kWriteFlag));
    }
  bench::OffscreenApp app(argv);
  loadLibrary();
  registerDictionary();
  g_sets[0] = makeDataSet(kSmall);
  g_sets[1] = makeDataSet(kLarge);
  registerAll();
  std::vector<ptlbench::Pair> pairs;
  for (const DataSet& set : g_sets) {
    pairs.push_back({iterated(named("AnimalTransactionsModel", set)),
                     iterated(named("RawScanAnimalOrder", set)), 3.0});
    pairs.push_back({iterated(named("CampTransactionsModel", set)),
                     iterated(named("RawScanCampOrder", set)), 3.0});
    pairs.push_back({iterated(named("DryMatterModel", set)),
                     iterated(named("RawScanDryMatterOrder", set)), 3.0});
  }
  pairs.push_back({iterated(named("AnimalTransactionsPdf", g_sets[1])),
                   iterated(named("AnimalTransactionsDocument", g_sets[1])), 3.0});
  int rc = ptlbench::runWithRatios(argc, argv, pairs, growsAsTheLines);
  if (!std::getenv("PTL_BENCH_NO_MEMORY") && !memoryWithinBounds())
    rc = 1;
  for (const DataSet& set : g_sets)
    std::filesystem::remove_all(set.dir);
  return rc;
}
