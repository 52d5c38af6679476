// Find in a table browse of 1,000,000 transaction lines: from the first line of the animal key's
// order to the only animal code that sits at its end, reading every line on the way, against the
// raw SQLite walk of the same order in the same run that compares the same column.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "tablebrowser/edit/find_replace.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLT10;

const int kLines = bench::benchLines();
const std::string kLastCode = "99999999";

std::filesystem::path g_dir;

void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::makeLineDataSet("find", kLines, [](int i, FLT10& r) {
    char code[16];
    std::snprintf(code, sizeof code, "%08d", (i * 7919) % 250000);
    // One line, written in the middle of the file, belongs to the animal that sorts last.
    r.AnimalCode = i == kLines / 2 ? kLastCode : std::string(code);
    r.Date = 70000 + i % 365;
    r.TrCode = static_cast<ptl::BYTE>(i % 9);
    r.CampCode = "K1";
    r.Weight = ptl::Number::scaled(20000 + (i * 104729LL) % 80000, 2);
  });
}

void BM_FindAtTheEndOfTheView(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    bench::SessionOn<FLT10> s(g_dir);
    auto& t = s.file();
    ptl::FindSettings find;
    find.field = FLT10::desc().fieldIndex("AnimalCode");
    find.FINDTYPE = ptl::FindWholeColumn;
    find.FINDSTRING = kLastCode;
    ptl::ViewCursor view = [&t] { return ptl::Cursor(t.table(), FLT10::AnimKey); };
    ptl::Cursor first = view();
    if (!first.next(t.buffer()))
      state.SkipWithError("no lines");
    ptl::FindReplace finder(t, nullptr);
    std::int64_t found = finder.findNext(view, first.position(), false, find);
    if (found == 0)
      state.SkipWithError("the line was not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindAtTheEndOfTheView)->Unit(benchmark::kMillisecond);

void BM_RawWalkToTheEnd(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    sqlite3* db = bench::openRawStore(g_dir / "pastrel.db");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT _pos,* FROM FLT10 ORDER BY AnimalCode, _pos", -1, &st, nullptr);
    std::int64_t found = 0;
    // Column 0 is the position, then every column of the table: the position again, the code.
    while (found == 0 && sqlite3_step(st) == SQLITE_ROW) {
      const char* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      if (code && std::strcmp(code, kLastCode.c_str()) == 0)
        found = sqlite3_column_int64(st, 0);
    }
    benchmark::DoNotOptimize(found);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawWalkToTheEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  int rc = ptlbench::runWithRatios(argc, argv,
                                   {{"BM_FindAtTheEndOfTheView", "BM_RawWalkToTheEnd", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
