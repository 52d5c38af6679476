// The table browser on 1,000,000 transaction lines: opening the browse and showing its first page
// (every column, through its picture), and jumping with the locator to an animal near the end,
// each against a raw SQLite query for the same page in the same run.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "tablebrowser/browse/browse_list_window.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ptl::FLT10;

const int kLines = bench::benchLines();
// Both the browse and the raw queries read this many rows, so each side fetches one page of the
// same size.
constexpr int kPage = 60;
constexpr int kAnimals = 20000;

std::filesystem::path g_dir;

// For example, 19999 gives "K019999".
std::string animal(int i) {
  char c[32];
  std::snprintf(c, sizeof c, "K%06d", i);
  return c;
}

// Every benchmark calls this. Only the first call builds the data set, because g_dir is set from
// then on.
void setUp() {
  if (!g_dir.empty())
    return;
  g_dir = bench::makeLineDataSet("table-browse", kLines, [](int i, FLT10& r) {
    r.AnimalCode = animal((i * 7919) % kAnimals);
    r.Date = 80000 + i % 365;
    r.TrCode = static_cast<ptl::BYTE>(1 + i % 9);
    r.DocumentNumber = static_cast<ptl::ULONG>(i / 10);
    r.CampCode = "K1";
    r.Debit = ptl::Number(i % 1000) / ptl::Number(7);
  });
}

sqlite3* rawOpen() {
  return bench::openRawStore(g_dir / "pastrel.db");
}

// What the table chooser holds while it is open: the description and the browser objects.
struct Chooser {
  ptl::Session session;
  ptl::FileDefQueue files;
  ptl::PRODICTIONARYCLASS dictionary;
  std::unique_ptr<ptl::BrowserCatalogue> catalogue;
  ptl::PROBROWSECLASS* browser = nullptr;
  Chooser() {
    session.dataDir = g_dir.string();
    dictionary.SETFILEDEFQ(files);
    ptl::LoadDictionaryDescription(dictionary);
    catalogue = std::make_unique<ptl::BrowserCatalogue>(session, dictionary);
    browser = catalogue->find("FLT10");
  }
};

// A fixed four units a character, so the column layout does not depend on fonts. For example,
// "Debit" measures 20.
ptl::WidthMeasure measure() {
  return {[](const std::string& t) { return static_cast<int>(t.size()) * 4; }};
}

// Every cell of up to kPage rows from `from` is joined into one string. Each cell's text is
// therefore produced, and no row past rowCount() is read.
std::string shownPage(ptl::TableBrowseList& list, int from) {
  std::string shown;
  int columns = static_cast<int>(list.columns().size());
  for (int r = from; r < from + kPage && r < list.model()->rowCount(); ++r)
    for (int c = 0; c < columns; ++c)
      shown += list.model()->text(r, c);
  return shown;
}

// The chooser is built once. Opening the file, laying out the columns, opening the list and
// showing the page are all timed.
void BM_TableBrowseFirstPage(benchmark::State& state) {
  setUp();
  Chooser chooser;
  for (auto _ : state) {
    // One browse: the file opened, its columns laid out, the list read, the first page shown.
    ptl::FileManager& fm = *chooser.browser->FILEMANAGER;
    fm.open();
    ptl::TableBrowseList list(*chooser.browser,
                              ptl::layoutColumns(*chooser.browser, {}, measure()));
    // The page size is set before open(), so the list reads one page's worth.
    list.model()->setPageSize(kPage);
    list.open();
    benchmark::DoNotOptimize(shownPage(list, 0));
    fm.close();
  }
}
BENCHMARK(BM_TableBrowseFirstPage)->Unit(benchmark::kMicrosecond);

void BM_RawFirstPage(benchmark::State& state) {
  setUp();
  sqlite3* db = rawOpen();
  for (auto _ : state)
    benchmark::DoNotOptimize(bench::rawRows(db,
                                            "SELECT * FROM FLT10 ORDER BY AnimalCode, Date, _pos "
                                            "LIMIT ?",
                                            {kPage}, bench::rawTextRow));
  sqlite3_close(db);
}
BENCHMARK(BM_RawFirstPage)->Unit(benchmark::kMicrosecond);

void BM_TableBrowseLocate(benchmark::State& state) {
  setUp();
  Chooser chooser;
  // The list is opened once, outside the loop. Only the locate and the page it shows are timed.
  chooser.browser->FILEMANAGER->open();
  ptl::TableBrowseList list(*chooser.browser, ptl::layoutColumns(*chooser.browser, {}, measure()));
  list.model()->setPageSize(kPage);
  list.open();
  int i = 0;
  for (auto _ : state) {
    // Animals near the end of the key order.
    std::string key = animal(kAnimals - 1 - (i++ % 50) * 7).substr(0, 6);
    int row = list.locate(key);
    benchmark::DoNotOptimize(shownPage(list, row < 0 ? 0 : row));
  }
  chooser.browser->FILEMANAGER->close();
}
BENCHMARK(BM_TableBrowseLocate)->Unit(benchmark::kMicrosecond);

void BM_RawLocate(benchmark::State& state) {
  setUp();
  sqlite3* db = rawOpen();
  {
    // AnimalCode is the locate column, with Date and _pos as tie-breakers. This is the same order
    // as the first-page query.
    bench::RawLocator locator(db, "SELECT * FROM FLT10", "AnimalCode", {"Date", "_pos"},
                              bench::rawTextRow);
    int i = 0;
    for (auto _ : state) {
      std::string key = animal(kAnimals - 1 - (i++ % 50) * 7).substr(0, 6);
      benchmark::DoNotOptimize(locator.pageAround(key, kPage));
    }
  }
  sqlite3_close(db);
}
BENCHMARK(BM_RawLocate)->Unit(benchmark::kMicrosecond);

} // namespace

// Each browse is held within three times its raw SQLite counterpart.
int main(int argc, char** argv) {
  int rc = ptlbench::runWithRatios(argc, argv,
                                   {{"BM_TableBrowseFirstPage", "BM_RawFirstPage", 3.0},
                                    {"BM_TableBrowseLocate", "BM_RawLocate", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
