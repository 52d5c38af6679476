// The integrity checker's look at the values of every numeric field of 1,000,000 transaction
// lines (one pass over the file for all its fields), against a plain loop over the same rows in
// the same run that asks SQLite for the kind of each value, column by column.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/records/table_shape.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using ptl::FLT10;

// The line count comes from bench::benchLines, as in the other line benchmarks.
const int kLines = bench::benchLines();

std::filesystem::path g_dir;

// The data set is built once; a non-empty g_dir means it already exists, and main removes it after
// both benchmarks.
void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::makeLineDataSet("integrity", kLines, bench::fillYardLine);
}

// Keeps every non-Text column of the table's expected shape, in shape order, so the scan and the
// raw SELECT check the same columns at the same indexes.
std::vector<ptl::ColumnShape> numberColumns() {
  std::vector<ptl::ColumnShape> numbers;
  for (const ptl::ColumnShape& c : ptl::expectedTableShape(FLT10::desc(), "FLT10").columns)
    if (c.kind != ptl::ColumnKind::Text)
      numbers.push_back(c);
  return numbers;
}

void BM_ScanNumberColumns(benchmark::State& state) {
  setUp();
  auto db = ptl::Database::open(g_dir.string());
  const auto columns = numberColumns();
  for (auto _ : state) {
    std::vector<ptl::StrayValues> found;
    // Both a failed scan and any stray value count as errors, because the data set is written only
    // through the store.
    if (!ptl::scanNumberColumns(*db, "FLT10", columns, &found) || !found.empty())
      state.SkipWithError("the scan failed");
  }
}
BENCHMARK(BM_ScanNumberColumns)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RawSqliteValueKinds(benchmark::State& state) {
  setUp();
  sqlite3* db = bench::openRawStore(g_dir / ptl::kStoreFileName, SQLITE_OPEN_READONLY);
  const auto columns = numberColumns();
  std::string sql;
  for (const auto& c : columns)
    sql += (sql.empty() ? "SELECT \"" : ", \"") + c.name + "\"";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (sql + " FROM FLT10").c_str(), -1, &st, nullptr);
  for (auto _ : state) {
    long long stray = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const int type = sqlite3_column_type(st, i);
        // An Integer column counts any value that is not an integer as stray, while the other
        // number columns accept integers or floats; each comparison adds 0 or 1.
        stray += columns[i].kind == ptl::ColumnKind::Integer
                     ? type != SQLITE_INTEGER
                     : type != SQLITE_INTEGER && type != SQLITE_FLOAT;
      }
    // The reset lets the same prepared statement walk the rows again in the next iteration.
    sqlite3_reset(st);
    if (stray != 0)
      state.SkipWithError("the raw scan failed");
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteValueKinds)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Iterations(3) adds "/iterations:3" to the benchmark names, so the pair must be named with that
  // suffix.
  const int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_ScanNumberColumns/iterations:3", "BM_RawSqliteValueKinds/iterations:3", 1.5}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
