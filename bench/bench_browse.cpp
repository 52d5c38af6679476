// Opening a list on 100,000 animals and showing its first page, and positioning it by a locator,
// against raw SQLite queries for the same rows in the same run.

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

const int kAnimals =
    std::getenv("PTL_BENCH_ROWS") ? std::atoi(std::getenv("PTL_BENCH_ROWS")) : 100000;
constexpr int kPage = 60;

std::filesystem::path g_dir;

std::string code(int i) {
  char c[32];
  std::snprintf(c, sizeof c, "%03d%05d", i % 7, i % 100000);
  return std::string(c).substr(0, 8);
}

void setUp() {
  if (!g_dir.empty())
    return;
  ptl::registerDictionary();
  g_dir = std::filesystem::temp_directory_path() / ("ptl-bench-browse-" + std::to_string(getpid()));
  std::filesystem::remove_all(g_dir);
  std::filesystem::create_directories(g_dir);
  ptl::Session s;
  s.dataDir = g_dir.string();
  auto& a = s.access<FLA01>();
  a.open();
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

sqlite3* rawOpen() { return bench::openRawStore(g_dir / "pastrel.db"); }

// Every column of a row taken out, as a list row reads its whole record.
std::string rawRow(sqlite3_stmt* st) {
  std::string out;
  for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
      out += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    else
      out += static_cast<char>(sqlite3_column_int64(st, c) & 0x3f);
  }
  return out;
}

std::vector<ptl::ListColumn> columns() {
  const ptl::FileDesc& d = FLA01::desc();
  return {{"Animal", "@s8", d.fieldIndex("AnimalCode"), 40, Qt::AlignLeft, {}},
          {"Camp", "@s3", d.fieldIndex("CampCode"), 20, Qt::AlignLeft, {}},
          {"Mass", "@N7.2B", d.fieldIndex("PurchaseMass"), 30, Qt::AlignRight, {}}};
}

void BM_ListFirstPage(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    ptl::Session s;
    s.dataDir = g_dir.string();
    auto& a = s.access<FLA01>();
    a.open();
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

void BM_RawFirstPage(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    sqlite3* db = rawOpen();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT _pos,* FROM FLA01 ORDER BY AnimalCode, _pos LIMIT ?", -1, &st,
                       nullptr);
    sqlite3_bind_int(st, 1, kPage);
    std::string shown;
    while (sqlite3_step(st) == SQLITE_ROW)
      shown += rawRow(st);
    benchmark::DoNotOptimize(shown);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawFirstPage)->Unit(benchmark::kMicrosecond);

void BM_ListLocate(benchmark::State& state) {
  setUp();
  ptl::Session s;
  s.dataDir = g_dir.string();
  auto& a = s.access<FLA01>();
  a.open();
  ptl::RecordListModel model(a, columns());
  model.setPageSize(kPage);
  model.setOrder({FLA01::AnimalCodeKey, 0, {}, {}});
  model.reload();
  int i = 0;
  for (auto _ : state) {
    FLA01 probe;
    probe.clear();
    probe.AnimalCode = code((i++ * 104729) % kAnimals).substr(0, 5);
    benchmark::DoNotOptimize(model.reloadAt(&probe));
  }
}
BENCHMARK(BM_ListLocate)->Unit(benchmark::kMicrosecond);

void BM_RawLocate(benchmark::State& state) {
  setUp();
  sqlite3* db = rawOpen();
  sqlite3_stmt* down = nullptr;
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT _pos,* FROM FLA01 WHERE AnimalCode >= ? ORDER BY AnimalCode, _pos "
                     "LIMIT ?",
                     -1, &down, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT _pos,* FROM FLA01 WHERE AnimalCode < ? ORDER BY AnimalCode DESC, "
                     "_pos DESC LIMIT ?",
                     -1, &up, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string key = code((i++ * 104729) % kAnimals).substr(0, 5);
    benchmark::DoNotOptimize(bench::rawPageAround(down, up, key, kPage, rawRow));
  }
  sqlite3_finalize(down);
  sqlite3_finalize(up);
  sqlite3_close(db);
}
BENCHMARK(BM_RawLocate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_ListFirstPage", "BM_RawFirstPage", 3.0}, {"BM_ListLocate", "BM_RawLocate", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
