// Exporting 1,000,000 transaction lines to CSV and to JSON with the table browser's export,
// against a plain loop that writes the same rows' raw values straight from SQLite in the same run.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "tablebrowser/export/table_export.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLT10;

const int kLines = bench::benchLines();

std::filesystem::path g_dir;

void setUp() {
  if (!g_dir.empty())
    return;
  // Every third line (i divisible by 3) gets the code "K&2" and every odd line a ration code
  // holding a double quote, while even lines leave it empty. So i = 0 gives "K&2" and an empty
  // ration, and i = 1 gives "K1" and R"1. The raw loop below writes these characters as stored.
  g_dir = bench::makeLineDataSet("export", kLines, [](int i, FLT10& r) {
    bench::fillYardLine(i, r);
    r.CampCode = i % 3 ? "K1" : "K&2";
    r.AccountCode = "4000";
    r.RationCode = i % 2 ? "R\"1" : "";
  });
}

void exportLines(benchmark::State& state, ptl::ExportFormat format, const char* name) {
  setUp();
  // Each iteration builds a fresh session and export options, so their setup is timed along with
  // the export itself.
  for (auto _ : state) {
    ptl::Session s;
    s.dataDir = g_dir.string();
    ptl::ExportOptions o;
    o.fileName = (g_dir / name).string();
    o.format = format;
    o.columns = ptl::exportColumnsOf(FLT10::desc());
    ptl::ExportResult r = ptl::exportTable(s, FLT10::desc(), o);
    // The export counts as failed when its result is false or it reports a record count other than
    // the number of lines generated.
    if (!r || r.records != kLines)
      state.SkipWithError("the export failed");
  }
}

void BM_ExportCsv(benchmark::State& state) {
  exportLines(state, ptl::ExportFormat::Csv, "lines.csv");
}
// Three iterations make the name "BM_ExportCsv/iterations:3", which is the exact name main uses to
// pair it.
BENCHMARK(BM_ExportCsv)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportJson(benchmark::State& state) {
  exportLines(state, ptl::ExportFormat::Json, "lines.json");
}
BENCHMARK(BM_ExportJson)->Iterations(3)->Unit(benchmark::kMillisecond);

// Every field's stored value straight from SQLite (texts as stored, numbers as their digits),
// separated by commas, a line a row, in record order, gathered in a large buffer: no escaping, no
// quotes, no names.
void BM_RawSqliteWrite(benchmark::State& state) {
  setUp();
  std::string columns;
  // This builds a list of quoted field names, for example "A","B", so the select reads the same
  // fields in the same order as the description.
  for (const auto& f : FLT10::desc().fields)
    columns += (columns.empty() ? "\"" : ",\"") + f.name + "\"";
  // Ordering by _pos gives record order.
  const std::string sql = "SELECT " + columns + " FROM FLT10 ORDER BY _pos";
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open((g_dir / "pastrel.db").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    std::FILE* out = std::fopen((g_dir / "raw.txt").c_str(), "wb");
    std::string buffer;
    buffer.reserve(1 << 20);
    int rows = 0;
    const int n = sqlite3_column_count(st);
    char digits[32];
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < n; ++c) {
        if (c)
          buffer += ',';
        if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
          // 32 bytes hold any int64 in decimal, at most 20 characters with its sign.
          auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(st, c)).ptr;
          buffer.append(digits, end);
        } else {
          buffer.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
        }
      }
      buffer += "\r\n";
      // The buffer is flushed once it passes 1,044,480 bytes (1 MiB less 4096), so a row shorter
      // than 4 KiB usually stays within the reserved capacity.
      if (buffer.size() > (1 << 20) - 4096) {
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        buffer.clear();
      }
      ++rows;
    }
    // This writes whatever remains after the last flush.
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rows != kLines)
      state.SkipWithError("the raw loop read too few rows");
  }
}
BENCHMARK(BM_RawSqliteWrite)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Each pair names an export benchmark and the raw loop with a factor of 2.0. The names must
  // match the registered ones, including the iteration suffix.
  int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_ExportCsv/iterations:3", "BM_RawSqliteWrite/iterations:3", 2.0},
       {"BM_ExportJson/iterations:3", "BM_RawSqliteWrite/iterations:3", 2.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
