// Reports: building the band model of a report over 100,000 transaction lines - camp and
// transaction-code breaks, sums that reset per break and per camp, eight formatted cells a line,
// the type looked up per line - against a raw SQLite scan of the same rows, in the same order,
// from the same store, in the same run; and laying that model out on pages, against making it. (The
// baseline is the one place outside platform/records that speaks SQL: it is what we measure
// ourselves against.)

#include "bench/band_count.h"
#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "platform/base/date_time.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/report_run.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchrep {

// The transaction line's columns. The raw scan below names each of them in its SQL by the same
// names, so renaming a field here means renaming it in that query too.
#define BTRAN_FIELDS(F)                                                                            \
  F(Animal, ::ptl::String<8>, "@s8", "")                                                           \
  F(Date, ::ptl::LONG, "@d17", "", ::ptl::FieldUse::Date)                                          \
  F(TrCode, ::ptl::BYTE, "@n3", "")                                                                \
  F(Camp, ::ptl::String<3>, "@s3", "")                                                             \
  F(Debit, PTL_DEC(7, 2), "@n-15.2", "")                                                           \
  F(Credit, PTL_DEC(7, 2), "@n-15.2", "")                                                          \
  F(Weight, PTL_DEC(4, 2), "@n7.2", "")                                                            \
  F(KgFeed, PTL_DEC(4, 2), "@n7.2", "")                                                            \
  F(Ration, ::ptl::String<6>, "@s6", "")                                                           \
  F(Account, ::ptl::String<6>, "@s6", "")                                                          \
  F(Document, ::ptl::ULONG, "@n13", "")                                                            \
  F(Removable, ::ptl::BYTE, "@n3", "")
// CampDateKey orders lines by Camp, then Date, then TrCode, then Animal, and it allows duplicates.
// The raw scan's ORDER BY repeats these four columns and adds _pos to settle ties, so both sides
// walk the rows in the same order.
#define BTRAN_KEYS(K)                                                                              \
  K(CampDateKey, "BT:CampDateKey", ::ptl::KeyDup, Camp, Date, TrCode, Animal)                      \
  K(AnimalKey, "BT:AnimalKey", ::ptl::KeyDup, Animal)
PTL_DECLARE_RECORD(BTRAN, BTRAN_FIELDS, BTRAN_KEYS)
PTL_DEFINE_RECORD(BTRAN, BTRAN_FIELDS, BTRAN_KEYS, {.label = "BTRAN", .prefix = "BT"})

#define BTYPE_FIELDS(F)                                                                            \
  F(TrCode, ::ptl::BYTE, "@n3", "")                                                                \
  F(Description, ::ptl::String<25>, "@s25", "")
#define BTYPE_KEYS(K) K(TrCodeKey, "BY:TrCodeKey", ::ptl::KeyPrimary, TrCode)
PTL_DECLARE_RECORD(BTYPE, BTYPE_FIELDS, BTYPE_KEYS)
PTL_DEFINE_RECORD(BTYPE, BTYPE_FIELDS, BTYPE_KEYS, {.label = "BTYPE", .prefix = "BY"})

} // namespace benchrep

namespace {

using benchrep::BTRAN;
using benchrep::BTYPE;
using namespace ptl::reporting;

// Every value fill() writes comes from the row index alone. For a given row count, each run
// therefore builds the same data.
const int kRows = bench::benchRows(100000);
// setUp() sets this before any benchmark runs. Every benchmark opens its session or SQLite handle
// on it, and main removes it at the end.
std::filesystem::path g_dir;

// Example for i = 1234: Animal "AB01234"; Camp "K16", since 1234/7 = 176 and 176 % 20 = 16; date
// three days after the start (1234/400 = 3); code codes[1] = 9; Debit 14.68 (1234 + 234); Credit
// 0, since 1234 % 5 = 4; Weight 412.34, because the code is 9; KgFeed 0; Document 2.
void fill(BTRAN& l, int i) {
  // "AB" plus five digits plus the terminator needs eight bytes. i % 2000 never needs more than
  // four digits, so the code always fits.
  char code[9];
  std::snprintf(code, sizeof code, "AB%05d", i % 2000);
  // Seven consecutive lines share a camp, and (i / 7) % 20 cycles through K00 to K19. At 100,000
  // lines each camp gets 5,000 lines over 250 dates, about 20 a date.
  char camp[4];
  std::snprintf(camp, sizeof camp, "K%02d", (i / 7) % 20);
  // These are the three codes setUp() gives a BTYPE row. As a result, every line's type lookup
  // finds a description.
  static const int codes[] = {6, 9, 7};
  l.Animal = code;
  l.Date = ptl::dateFromYmd(2024, 1, 1) + (i / 400);
  l.TrCode = static_cast<ptl::BYTE>(codes[i % 3]);
  l.Camp = camp;
  l.Debit = ptl::Number::scaled(1234 + i % 1000, 2);
  l.Credit = ptl::Number::scaled(i % 5 == 0 ? 5000 : 0, 2);
  l.Weight = ptl::Number::scaled(l.TrCode == 9 ? 40000 + i % 5000 : 0, 2);
  l.KgFeed = ptl::Number::scaled(l.TrCode == 6 ? 850 + i % 100 : 0, 2);
  l.Ration = "R1";
  l.Account = "FEED";
  l.Document = 1 + i / 1000;
  l.Removable = 0;
}

void setUp() {
  g_dir = bench::freshDataDir("report");
  {
    bench::SessionOn<BTYPE> s(g_dir);
    auto& types = s.file();
    for (int code : {6, 7, 9}) {
      // The record is cleared before each type so that no field from the previous insert carries
      // over.
      types.record.clear();
      types.record.TrCode = static_cast<ptl::BYTE>(code);
      types.record.Description = code == 6 ? "Feeding" : code == 7 ? "Treatment" : "Weighing";
      types.insert();
    }
  }
  bench::fillFile<BTRAN>(g_dir, kRows, [](int i, BTRAN& l) { fill(l, i); });
}

// The camp transactions report's shape: a camp break, a run of one code within it, one line a
// transaction with its type looked up, sums per run and per camp.
void declare(Report& r) {
  // Each line's TrCode is matched against BTYPE's primary key. This is what lets the group header
  // and the detail band print BY:Description.
  r.view<BTRAN>(BTRAN::CampDateKey).lookup<BTYPE>(BTYPE::TrCodeKey, {"BT:TrCode"});
  r.standardPageHeader();
  r.standardPageFooter();
  // Camp and TrCode are the first and third parts of CampDateKey. Inside a camp, the lines come
  // date by date, and each date's lines come in code order. So at the default row count, a run of
  // one code is only a few lines long before the code changes.
  Group& camp = r.group("BT:Camp");
  Group& run = r.group("BT:TrCode");
  camp.header(200).field("BT:Camp", "s3", 0);
  run.header(200).field("BY:Description", "s25", 0);
  Band& d = r.detail(177);
  d.field("BT:Date", "d17", 0);
  d.field("BT:Animal", "s10", 700);
  d.field("BT:Debit", "N8.2B", 1400).right();
  d.field("BT:Credit", "N8.2B", 2000).right();
  d.field("BT:Weight", "N7.2B", 2600).right();
  d.field("BT:KgFeed", "N6.2B", 3200).right();
  d.field("BT:Account", "s6", 3800);
  d.field("BY:Description", "s25", 4400);
  // The sums sit at the same x as the detail cells they add up, so each total falls under its
  // column.
  Band& runFoot = run.footer(200);
  runFoot.sum("BT:Debit", "N10.2B", 1400);
  runFoot.sum("BT:Credit", "N8.2B", 2000);
  runFoot.sum("BT:KgFeed", "N8.2B", 3200);
  Band& campFoot = camp.footer(200);
  campFoot.text("Camp total ", 0);
  campFoot.sum("BT:Debit", "N10.2B", 1400);
  campFoot.sum("BT:Credit", "N8.2B", 2000);
}

// A fresh Session and Report are made on each iteration. Declaring the report is timed along with
// running it, much as the raw scan times its open and prepare.
void BM_ReportModel(benchmark::State& state) {
  for (auto _ : state) {
    ptl::Session s;
    s.dataDir = g_dir.string();
    Report r("PrintCampTrans", "List of Animal transactions");
    declare(r);
    const bench::BandCount made = bench::runBands(r, s);
    state.counters["bands"] = static_cast<double>(made.bands);
  }
}
BENCHMARK(BM_ReportModel)->Iterations(3)->Unit(benchmark::kMillisecond);

// Laying the model out on pages: a loop over bands already measured, each placed from what its
// controls print, the pages going to their temporary file as a report's do.
void BM_LayOutPages(benchmark::State& state) {
  ptl::Session s;
  s.dataDir = g_dir.string();
  Report r("PrintCampTrans", "List of Animal transactions");
  declare(r);
  // The report runs once, outside the loop. Only the placing of its already-made bands is timed.
  const RunResult result = runReport(r, s);
  std::size_t pages = 0;
  for (auto _ : state) {
    // Each iteration gets a new Document, so pages never pile up from one pass to the next.
    Document doc;
    doc.pages.spill();
    Paginator paginator(r, doc);
    // The page header and footer are given before any body band is added.
    paginator.pageBands(result.model.pageHeader, result.model.pageFooter);
    for (const PrintedBand& band : result.model.bands)
      paginator.add(band);
    // The page count is read only after end(), once the last page is in.
    paginator.end();
    pages = doc.pages.size();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = static_cast<double>(pages);
  // pages × iterations is the total number of pages laid out. kIsRate divides it by elapsed time.
  // For example, 3 passes of 400 pages in 1.2 s give 1,000 pages a second.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayOutPages)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RawSqliteScan(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    // The store's own database file is opened read-only, on every iteration.
    sqlite3_open_v2((g_dir / "pastrel.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // _pos, column 0, is selected but never read.
    sqlite3_prepare_v2(db,
                       "SELECT _pos,\"Camp\",\"Date\",\"TrCode\",\"Animal\",\"Debit\",\"Credit\","
                       "\"Weight\",\"KgFeed\",\"Account\",\"Ration\",\"Document\",\"Removable\" "
                       "FROM \"BTRAN\" "
                       "ORDER BY \"Camp\",\"Date\",\"TrCode\",\"Animal\",_pos",
                       -1, &st, nullptr);
    // Debit, Credit, Weight and KgFeed are added up as stored integers. Together with
    // DoNotOptimize, this keeps every column read in use.
    std::int64_t n = 0, sum = 0;
    BTRAN l;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      l.Camp = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      l.Date = sqlite3_column_int(st, 2);
      l.TrCode = static_cast<ptl::BYTE>(sqlite3_column_int(st, 3));
      l.Animal = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
      sum += sqlite3_column_int64(st, 5) + sqlite3_column_int64(st, 6) +
             sqlite3_column_int64(st, 7) + sqlite3_column_int64(st, 8);
      l.Account = reinterpret_cast<const char*>(sqlite3_column_text(st, 9));
      l.Ration = reinterpret_cast<const char*>(sqlite3_column_text(st, 10));
      l.Document = static_cast<ptl::ULONG>(sqlite3_column_int64(st, 11));
      l.Removable = static_cast<ptl::BYTE>(sqlite3_column_int(st, 12));
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(l);
    state.counters["rows"] = static_cast<double>(n);
    // The statement is finalized before the connection is closed.
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawSqliteScan)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// setUp() must run before the benchmarks. Each pair lists the measured benchmark, its baseline and
// the largest ratio allowed: the model within three times the raw scan, and the layout within the
// model's own time.
int main(int argc, char** argv) {
  setUp();
  int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_ReportModel/iterations:3", "BM_RawSqliteScan/iterations:3", 3.0},
       // Once about five times the model's own time, at some 30 microseconds a band.
       {"BM_LayOutPages/iterations:3", "BM_ReportModel/iterations:3", 1.0}});
  // The data folder is removed before the ratio check's result is returned.
  std::filesystem::remove_all(g_dir);
  return rc;
}
