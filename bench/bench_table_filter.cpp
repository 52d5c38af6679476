// A table browser list of 1,000,000 transaction lines under a typed filter on a field no key has,
// showing its first page in the order of the animal key, against the raw SQLite query for the same
// rows in the same run. One filter the store can test itself, one only the evaluator can judge.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/filter/table_filter.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLT10;

const int kLines = bench::benchLines();
constexpr int kPage = 60;
// About one line in 2,000 weighs this much or more, so a page needs a long stretch of the file.
constexpr int kHeavy = 99900; // hundredths

std::filesystem::path g_dir;

void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::makeLineDataSet("filter", kLines, [](int i, FLT10& r) {
    char code[16];
    std::snprintf(code, sizeof code, "%08d", (i * 7919) % 250000);
    r.AnimalCode = code;
    r.Date = 70000 + i % 365;
    r.TrCode = static_cast<ptl::BYTE>(i % 9);
    r.CampCode = "K1";
    r.Weight = ptl::Number::scaled(20000 + (i * 104729LL) % 80000, 2);
    r.Debit = ptl::Number::scaled(i % 100000, 2);
  });
}

sqlite3* rawOpen() {
  return bench::openRawStore(g_dir / "pastrel.db");
}

std::vector<ptl::ListColumn> columns() {
  const ptl::FileDesc& d = FLT10::desc();
  return {{"Animal", "@s12", d.fieldIndex("AnimalCode"), 40, Qt::AlignLeft, {}},
          {"Date", "@n6", d.fieldIndex("Date"), 20, Qt::AlignLeft, {}},
          {"Weight", "@N7.2B", d.fieldIndex("Weight"), 30, Qt::AlignRight, {}}};
}

void browseFirstPage(benchmark::State& state, const std::string& text) {
  setUp();
  for (auto _ : state) {
    bench::SessionOn<FLT10> s(g_dir);
    auto& t = s.file();
    ptl::BrowseFilters filters(FLT10::desc(), nullptr);
    if (filters.setTypedFilter(text) != ptl::BrowseFilters::Outcome::Set)
      state.SkipWithError("the filter was refused");
    ptl::RecordListModel model(t, columns());
    model.setPageSize(kPage);
    model.setOrder(
        {FLT10::AnimKey, 0, {}, filters.filter()->predicate(), filters.filter()->storeTests()});
    model.reload();
    std::string shown;
    for (int r = 0; r < std::min(kPage, model.rowCount()); ++r)
      for (int c = 0; c < 3; ++c)
        shown += model.text(r, c);
    benchmark::DoNotOptimize(shown);
  }
}

void BM_FilteredBrowseFirstPage(benchmark::State& state) {
  browseFirstPage(state, "T10:Weight >= " + std::to_string(kHeavy / 100) + "." +
                             std::to_string(kHeavy % 100));
}
BENCHMARK(BM_FilteredBrowseFirstPage)->Unit(benchmark::kMillisecond);

// Arithmetic on the field: nothing for the store to test, every record is evaluated.
void BM_EvaluatedBrowseFirstPage(benchmark::State& state) {
  browseFirstPage(state, "T10:Weight * 2 >= " + std::to_string(kHeavy * 2 / 100));
}
BENCHMARK(BM_EvaluatedBrowseFirstPage)->Unit(benchmark::kMillisecond);

void BM_RawFilteredFirstPage(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    sqlite3* db = rawOpen();
    benchmark::DoNotOptimize(bench::rawRows(db,
                                            "SELECT _pos,* FROM FLT10 WHERE Weight >= ? ORDER BY "
                                            "AnimalCode, _pos LIMIT ?",
                                            {kHeavy, kPage}, bench::rawListRow));
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawFilteredFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  int rc =
      ptlbench::runWithRatios(argc, argv,
                              {{"BM_FilteredBrowseFirstPage", "BM_RawFilteredFirstPage", 3.0},
                               {"BM_EvaluatedBrowseFirstPage", "BM_RawFilteredFirstPage", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
