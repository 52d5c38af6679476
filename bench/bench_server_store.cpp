// The server store against the file store at a big yard's size (PTL_BENCH_ANIMALS animals, else
// 50,000, and PTL_BENCH_ROWS transaction lines, else 1,000,000): a feeding posting, the first
// page of a browse, a locate, a report's read of every line at one moment, the band model of
// the animal transactions report over every line, and the recount of the animals out after a
// sale (as the animals-out form closes), each on both stores in the same run. The server
// is the test server (PTL_TEST_DATABASE and libpq's environment, as scripts/with_postgres.sh gives
// them) over a Unix socket; without one the server's runs are skipped, saying why. The server
// holds each within 4 times the file store's time, 5 times where the file store takes under a
// millisecond (a round trip weighs more there): what the programs stand by on a server.

#include "bench/band_count.h"
#include "bench/data_set.h"
#include "bench/offscreen_app.h"
#include "bench/ratio_main.h"
#include "data/control_files.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/records/testing/test_stores.h"
#include "platform/reporting/report_run.h"
#include "reports/transactions/animal_transactions_report.h"
#include "transactions/feeding/feeding.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/retagging.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace ptl;

const int kAnimals = bench::fromEnvironment("PTL_BENCH_ANIMALS", 50000);
const int kLines = bench::benchRows(1000000);
constexpr int kFedAnimals = 1000;
constexpr int kFedDays = 30;
const LONG kStart = dateFromYmd(2026, 3, 1);

std::string animalCode(int i) {
  return std::to_string(10000000 + i);
}

// A data set of its own in the temporary folder, on the store of `kind`.
struct BenchSet {
  std::filesystem::path dir;
  std::unique_ptr<test::ServerSchema> server;

  BenchSet(const std::string& name, test::StoreKind kind) {
    static int serial = 0;
    dir = bench::freshDataDir(name, ++serial);
    if (kind == test::StoreKind::Server)
      server = std::make_unique<test::ServerSchema>(dir.string());
  }
  ~BenchSet() {
    server.reset();
    std::filesystem::remove_all(dir);
  }
};

// `animals` animals with `lines` lines among them, each animal's purchase line first.
void fill(const std::filesystem::path& dir, int animals, int lines) {
  bench::SessionOn<FLA01> s(dir);
  auto& a = s.file();
  auto& t = s.access<FLT10>();
  t.open();
  Transaction tx(a.database());
  const int perAnimal = std::max(1, lines / std::max(1, animals));
  for (int i = 0; i < animals; ++i) {
    a.record.clear();
    a.record.AnimalCode = animalCode(i);
    a.record.PurchaseDate = kStart - 10;
    a.record.PurchaseMass = Number(250 + i % 100);
    a.record.Checked = 1; // tagged for the animal transactions report
    a.insert();
    for (int n = 0; n < perAnimal; ++n) {
      t.record.clear();
      t.record.AnimalCode = a.record.AnimalCode.str();
      t.record.Date = kStart - 10 + n;
      t.record.TrCode = n == 0 ? 1 : 6;
      t.record.Weight = a.record.PurchaseMass;
      t.record.Debit = *Number::parse("24.50");
      t.insert();
    }
  }
  tx.commit();
  bench::addFeedingCodes(s);
}

// The program folder every benchmark's session uses, a store file of its own: the transaction
// types the reports name (each tagged for them) lie there.
void useProgramFolder() {
  static const std::filesystem::path dir = [] {
    auto d = bench::freshDataDir("program");
    globals().update([&d](Globals& g) { g.PROGRAMDIR = d.string(); });
    SETCONTROLFILES();
    bench::SessionOn<FLT90> s(d);
    auto& types = s.file();
    for (auto [code, name] : {std::pair<BYTE, const char*>{1, "Purchases"}, {6, "Feeding"}}) {
      types.record.clear();
      types.record.TrCode = code;
      types.record.Description = name;
      types.record.Checked = 1;
      types.insert();
    }
    return d;
  }();
  (void)dir;
}

// The big yard on each store, made once for the browse, locate and report benchmarks.
BenchSet& bigYard(test::StoreKind kind) {
  static std::unique_ptr<BenchSet> sets[2];
  auto& set = sets[static_cast<int>(kind)];
  if (!set) {
    loadLibrary();
    set = std::make_unique<BenchSet>("big", kind);
    fill(set->dir, kAnimals, kLines);
  }
  return *set;
}

bool skippedWithoutServer(benchmark::State& state, test::StoreKind kind) {
  if (kind == test::StoreKind::Server && test::ServerSchema::unavailable()) {
    state.SkipWithError(test::ServerSchema::unavailable()->c_str());
    return true;
  }
  return false;
}

FeedingInput feedingOfTheBenchHerd() {
  FeedingInput in;
  in.startDate = kStart;
  in.endDate = kStart + kFedDays - 1;
  in.rationCode = std::string("R1");
  in.accountCode = std::string("F1");
  in.feedSpec = kFeedKgPerDay;
  in.kgFeed = Number(kFedAnimals * 10);
  return in;
}

void BM_Feeding(benchmark::State& state) {
  const auto kind = static_cast<test::StoreKind>(state.range(0));
  if (skippedWithoutServer(state, kind))
    return;
  loadLibrary();
  static const FeedingInput in = feedingOfTheBenchHerd();
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<BenchSet>("feeding", kind);
    fill(set->dir, kFedAnimals, kFedAnimals);
    ScriptedUserPort port;
    Session s(&port);
    s.dataDir = set->dir.string();
    state.ResumeTiming();
    if (postFeeding(s, in).animalsPosted != kFedAnimals) {
      state.SkipWithError("the feeding did not post every animal");
      return;
    }
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
}

// The big yard's transaction lines on the store the benchmark's argument names; none when that
// store is the server and there is none (the benchmark is skipped, saying why).
struct YardLines {
  Session session;
  FileManagerT<FLT10>& lines;

  explicit YardLines(const BenchSet& yard) : lines(openedOn(session, yard)) {}
  static FileManagerT<FLT10>& openedOn(Session& session, const BenchSet& yard) {
    session.dataDir = yard.dir.string();
    auto& lines = session.access<FLT10>();
    lines.open();
    return lines;
  }
  static std::unique_ptr<YardLines> open(benchmark::State& state) {
    const auto kind = static_cast<test::StoreKind>(state.range(0));
    if (skippedWithoutServer(state, kind))
      return nullptr;
    return std::make_unique<YardLines>(bigYard(kind));
  }
};

void BM_BrowseFirstPage(benchmark::State& state) {
  std::unique_ptr<YardLines> yard = YardLines::open(state);
  if (!yard)
    return;
  auto& t = yard->lines;
  FLT10 l;
  for (auto _ : state) {
    Cursor c(t.table(), FLT10::AnimDateKey);
    for (int i = 0; i < 64 && c.next(&l); ++i)
      benchmark::DoNotOptimize(l.Debit);
  }
}

void BM_Locate(benchmark::State& state) {
  std::unique_ptr<YardLines> yard = YardLines::open(state);
  if (!yard)
    return;
  auto& t = yard->lines;
  std::mt19937 pick(7);
  FLT10 at, l;
  for (auto _ : state) {
    at.clear();
    at.AnimalCode = animalCode(static_cast<int>(pick() % static_cast<unsigned>(kAnimals)));
    Cursor c(t.table(), FLT10::AnimDateKey);
    c.seek(&at);
    for (int i = 0; i < 64 && c.next(&l); ++i)
      benchmark::DoNotOptimize(l.Debit);
  }
}

// What a report over every line reads: the lines in key order at one moment, a few fields each.
void BM_ReportRead(benchmark::State& state) {
  std::unique_ptr<YardLines> yard = YardLines::open(state);
  if (!yard)
    return;
  auto& t = yard->lines;
  const int debit = FLT10::desc().fieldIndex("Debit");
  for (auto _ : state) {
    ReadTransaction moment(t.database());
    Cursor c(t.table(), FLT10::AnimDateKey);
    c.readOnly({debit});
    FLT10 l;
    std::int64_t total = 0;
    while (c.next(&l))
      total += l.Debit.raw();
    benchmark::DoNotOptimize(total);
  }
}

// The animal transactions report's band model over every line of the yard: each band made and
// handed on as the pages are laid out.
void BM_ReportModel(benchmark::State& state) {
  const auto kind = static_cast<test::StoreKind>(state.range(0));
  if (skippedWithoutServer(state, kind))
    return;
  const BenchSet& yard = bigYard(kind);
  useProgramFolder();
  for (auto _ : state) {
    Session s;
    s.dataDir = yard.dir.string();
    auto report = linereports::animalTransactionsReport(kStart - 10, kStart + kLines, false);
    const bench::BandCount made = bench::runBands(*report, s);
    if (made.outcome != reporting::Outcome::Completed) {
      state.SkipWithError("the report did not complete");
      return;
    }
    state.counters["bands"] = static_cast<double>(made.bands);
  }
}

// A sale of kSoldAnimals animals of the big yard, each with its lines, then the recount of the
// animals out that the animals-out form makes as it closes: every line of the sold animals
// becomes removable and their tags are cleared. Each run sells animals not sold before.
constexpr int kSoldAnimals = 700;

void sellAnimals(const BenchSet& yard, int first) {
  Session s;
  s.dataDir = yard.dir.string();
  auto& a = s.access<FLA01>();
  a.open();
  Transaction tx(a.database());
  for (int i = first; i < first + kSoldAnimals; ++i) {
    a.record.clear();
    a.record.AnimalCode = animalCode(i % kAnimals);
    if (a.fetch(FLA01::AnimalCodeKey) != Level::Benign)
      continue;
    a.record.Status = kOutOfHerd;
    a.record.Checked = 1;
    a.update();
  }
  tx.commit();
}

void BM_RecountAfterSale(benchmark::State& state) {
  const auto kind = static_cast<test::StoreKind>(state.range(0));
  if (skippedWithoutServer(state, kind))
    return;
  const BenchSet& yard = bigYard(kind);
  int sold = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sellAnimals(yard, sold);
    sold += kSoldAnimals;
    ScriptedUserPort port;
    Session s(&port);
    s.dataDir = yard.dir.string();
    state.ResumeTiming();
    if (!RESETCOUNTERS(s)) {
      state.SkipWithError("the recount failed");
      return;
    }
  }
}

#define PTL_BOTH_STORES(bm)                                                                        \
  BENCHMARK(bm)                                                                                    \
      ->ArgName("server")                                                                          \
      ->Arg(static_cast<int>(test::StoreKind::File))                                               \
      ->Arg(static_cast<int>(test::StoreKind::Server))                                             \
      ->Unit(benchmark::kMillisecond)
PTL_BOTH_STORES(BM_Feeding)->Iterations(3);
PTL_BOTH_STORES(BM_BrowseFirstPage);
PTL_BOTH_STORES(BM_Locate);
PTL_BOTH_STORES(BM_ReportRead)->Iterations(3);
PTL_BOTH_STORES(BM_ReportModel)->Iterations(1);
// Last: it sends animals out of the yard the other benchmarks read.
PTL_BOTH_STORES(BM_RecountAfterSale)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
  // The report's cells are laid out with the application's fonts; no screen is needed.
  bench::OffscreenApp app(argv);
  loadLibrary();
  registerDictionary();
  constexpr double kWithin = 4.0, kWithinUnderMillisecond = 5.0;
  return ptlbench::runWithRatios(
      argc, argv,
      {{"BM_Feeding/server:1/iterations:3", "BM_Feeding/server:0/iterations:3", kWithin,
        kWithinUnderMillisecond},
       {"BM_BrowseFirstPage/server:1", "BM_BrowseFirstPage/server:0", kWithin,
        kWithinUnderMillisecond},
       {"BM_Locate/server:1", "BM_Locate/server:0", kWithin, kWithinUnderMillisecond},
       {"BM_ReportRead/server:1/iterations:3", "BM_ReportRead/server:0/iterations:3", kWithin,
        kWithinUnderMillisecond},
       {"BM_ReportModel/server:1/iterations:1", "BM_ReportModel/server:0/iterations:1", kWithin,
        kWithinUnderMillisecond},
       {"BM_RecountAfterSale/server:1/iterations:3", "BM_RecountAfterSale/server:0/iterations:3",
        kWithin, kWithinUnderMillisecond}});
}
