// Opening a list on 100,000 animals and showing its first page, and positioning it by a locator,
// against raw SQLite queries for the same rows in the same run.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/windows/record_list.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLA01;

const int kAnimals = bench::benchRows(100000);
constexpr int kPage = 60;

std::filesystem::path g_dir;

// Builds an 8-character code from `i % 7` and `i % 100000`, so every code starts with "00". For
// example, i = 4729 gives "004" + "04729" = "00404729".
std::string code(int i) {
  char c[32];
  std::snprintf(c, sizeof c, "%03d%05d", i % 7, i % 100000);
  return std::string(c).substr(0, 8);
}

// Runs once per process: after the first call `g_dir` is set, and every later benchmark reuses the
// same data. The records are inserted in a stepped order (`i * 7919 % kAnimals`), not in code
// order.
void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::freshDataDir("browse");
  bench::SessionOn<FLA01> s(g_dir);
  auto& a = s.file();
  ptl::Transaction tx(a.database());
  for (int i = 0; i < kAnimals; ++i) {
    a.record.clear();
    a.record.AnimalCode = code(i * 7919 % kAnimals);
    a.record.CampCode = "K1";
    a.record.PurchaseMass = ptl::Number(250 + i % 100);
    a.insert();
  }
  tx.commit();
}

sqlite3* rawOpen() {
  return bench::openRawStore(g_dir / "pastrel.db");
}

std::vector<ptl::ListColumn> columns() {
  const ptl::FileDesc& d = FLA01::desc();
  return {{"Animal", "@s8", d.fieldIndex("AnimalCode"), 40, Qt::AlignLeft, {}},
          {"Camp", "@s3", d.fieldIndex("CampCode"), 20, Qt::AlignLeft, {}},
          {"Mass", "@N7.2B", d.fieldIndex("PurchaseMass"), 30, Qt::AlignRight, {}}};
}

// Each iteration opens a fresh session and model, so opening the list is timed along with reading
// it. Fetching the text of all 60 × 3 cells makes the model format the whole first page.
void BM_ListFirstPage(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    bench::SessionOn<FLA01> s(g_dir);
    auto& a = s.file();
    ptl::RecordListModel model(a, columns());
    model.setPageSize(kPage);
    model.setOrder({FLA01::AnimalCodeKey, 0, {}, {}});
    model.reload();
    std::string shown;
    for (int r = 0; r < kPage; ++r)
      for (int c = 0; c < 3; ++c)
        shown += model.text(r, c);
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_ListFirstPage)->Unit(benchmark::kMicrosecond);

// The baseline fetches the same first page in the list's order: by AnimalCode, with ties broken by
// `_pos`.
void BM_RawFirstPage(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    sqlite3* db = rawOpen();
    benchmark::DoNotOptimize(
        bench::rawRows(db, "SELECT _pos,* FROM FLA01 ORDER BY AnimalCode, _pos LIMIT ?", {kPage},
                       bench::rawListRow));
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawFirstPage)->Unit(benchmark::kMicrosecond);

// The model is loaded once, outside the timed loop, so only `reloadAt` is measured.
void BM_ListLocate(benchmark::State& state) {
  setUp();
  bench::SessionOn<FLA01> s(g_dir);
  auto& a = s.file();
  ptl::RecordListModel model(a, columns());
  model.setPageSize(kPage);
  model.setOrder({FLA01::AnimalCodeKey, 0, {}, {}});
  model.reload();
  int i = 0;
  for (auto _ : state) {
    FLA01 probe;
    probe.clear();
    // The probe holds only the first 5 characters of a code, used as a prefix. For i = 1: 104729 %
    // 100000 = 4729, so the code is "00404729" and the probe is "00404".
    probe.AnimalCode = code((i++ * 104729) % kAnimals).substr(0, 5);
    benchmark::DoNotOptimize(model.reloadAt(&probe));
  }
}
BENCHMARK(BM_ListLocate)->Unit(benchmark::kMicrosecond);

void BM_RawLocate(benchmark::State& state) {
  setUp();
  sqlite3* db = rawOpen();
  {
    bench::RawLocator locator(db, "SELECT _pos,* FROM FLA01", "AnimalCode", {"_pos"},
                              bench::rawListRow);
    int i = 0;
    for (auto _ : state)
      benchmark::DoNotOptimize(
          locator.pageAround(code((i++ * 104729) % kAnimals).substr(0, 5), kPage));
  }
  sqlite3_close(db);
}
BENCHMARK(BM_RawLocate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // Each list benchmark is paired with its raw SQLite counterpart, with a ratio of 3.0. The data
  // folder is removed afterwards, whatever the result.
  int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_ListFirstPage", "BM_RawFirstPage", 3.0}, {"BM_ListLocate", "BM_RawLocate", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
