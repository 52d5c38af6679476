// The month report (PRNMONTHS) over 1,000,000 documents of 50,000 animals in two years: the report
// model, its sums made while the documents are read, against a raw SQLite GROUP BY of the same
// documents into the same month and account lines, from the same store, in the same run. (The
// baseline speaks SQL: it is what we measure ourselves against.)

#include "bench/band_count.h"
#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "bench/raw_sqlite.h"
#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "platform/reporting/report_run.h"
#include "reports/transactions/month_account_totals.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace ptl::reporting;

// The document count goes through bench::benchRows; the animal and account counts are fixed.
const int kDocuments = bench::benchRows(1000000);
constexpr int kAnimals = 50000;
constexpr int kAccounts = 24;
std::filesystem::path g_dir;

// Builds a four-character code, a letter picked by a % 3 followed by three digits: 5 gives "X005"
// and 13 gives "I013"; the buffer of 5 holds the four characters and the terminator.
std::string accountCode(int a) {
  char code[5];
  std::snprintf(code, sizeof code, "%c%03d", "EIX"[a % 3], a);
  return code;
}

// main calls this once before the benchmarks, because both read this store; the accounts go in
// first, then all documents in one transaction.
void setUp() {
  g_dir = bench::freshDataDir("months");
  bench::SessionOn<ptl::FLA10> s(g_dir);
  auto& accounts = s.file();
  for (int a = 0; a < kAccounts; ++a) {
    accounts.record.clear();
    accounts.record.AccCode = accountCode(a);
    // The type follows a % 3 just as the letter does, so each letter always goes with the same
    // type.
    accounts.record.AccType = static_cast<ptl::BYTE>(1 + a % 3);
    accounts.record.Description = "Account " + std::to_string(a);
    accounts.insert();
  }
  auto& docs = s.access<ptl::FLT01>();
  docs.open();
  ptl::Transaction tx(docs.database());
  const std::int32_t first = ptl::dateFromYmd(2023, 1, 1);
  // Documents in date order over two years, as the yard posts them.
  for (int i = 0; i < kDocuments; ++i) {
    ptl::FLT01& t = docs.record;
    t.clear();
    t.DocumentNumber = static_cast<ptl::ULONG>(i + 1);
    t.TrCode = static_cast<ptl::BYTE>(1 + i % 9);
    // Spreads the documents evenly over 730 days, with the product worked in 64 bits: document
    // 500,000 of 1,000,000 lands on day 365.
    t.TrDate = first + static_cast<std::int32_t>(std::int64_t(i) * 730 / kDocuments);
    const ptl::Ymd ymd = ptl::ymdFromDate(t.TrDate);
    const int y = ymd.year, m = ymd.month, d = ymd.day;
    char month[8], look[9];
    // MonthDesc is "YYYY-MM" in 8 bytes and LookUpdate is "YYYYMMDD" in 9, terminators included;
    // the raw query groups on MonthDesc.
    std::snprintf(month, sizeof month, "%04d-%02d", y, m);
    std::snprintf(look, sizeof look, "%04d%02d%02d", y, m, d);
    t.MonthDesc = month;
    t.LookUpdate = look;
    t.Description = "Document";
    // 7 and 24 have no common factor, so runs of 24 consecutive documents cover every account
    // once.
    t.AccCode = accountCode((i * 7) % kAccounts);
    char animal[9];
    std::snprintf(animal, sizeof animal, "A%07d", i % kAnimals);
    t.AnimalCode = animal;
    // Every fifth document is a credit between 1500.00 and 1589.99; the rest are debits between
    // 12.34 and 22.33.
    if (i % 5 == 0)
      t.TrCredit = ptl::Number::scaled(150000 + i % 9000, 2);
    else
      t.TrDebit = ptl::Number::scaled(1234 + i % 1000, 2);
    t.NumberAnimals = 1;
    docs.insert();
  }
  tx.commit();
}

// Each iteration opens a fresh session on the store and runs the whole report, and the number of
// bands made is recorded as a counter.
void BM_MonthReportModel(benchmark::State& state) {
  for (auto _ : state) {
    ptl::Session s;
    s.dataDir = g_dir.string();
    auto report = ptl::accounts::monthAccountTotals();
    const bench::BandCount made = bench::runBands(*report, s);
    state.counters["bands"] = static_cast<double>(made.bands);
  }
}
BENCHMARK(BM_MonthReportModel)->Iterations(3)->Unit(benchmark::kMillisecond);

// The baseline sums credit minus debit for each month and account, joins each account's type and
// description, and sorts by month, type and code, opening the store read-only on every iteration.
void BM_RawSqliteGroupBy(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = bench::openRawStore(g_dir / "pastrel.db", SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db,
                           "SELECT g.m, a.\"AccType\", g.c, a.\"Description\", g.s FROM "
                           "(SELECT \"MonthDesc\" AS m, \"AccCode\" AS c, "
                           "SUM(\"TrCredit\" - \"TrDebit\") AS s FROM \"FLT01\" "
                           "GROUP BY \"MonthDesc\", \"AccCode\") g "
                           "LEFT JOIN \"FLA10\" a ON a.\"AccCode\" = g.c "
                           "ORDER BY g.m, a.\"AccType\", g.c",
                           -1, &st, nullptr);
    // If the statement does not prepare, the SQLite error becomes the skip message and the loop
    // stops after the database is closed.
    if (prepared != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_close(db);
      break;
    }
    std::int64_t n = 0, sum = 0;
    std::string text;
    // Each row's month, type, sum and description are read, so the rows are decoded as well as
    // counted.
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sum += sqlite3_column_int(st, 1) + sqlite3_column_int64(st, 4);
      if (const unsigned char* d = sqlite3_column_text(st, 3))
        text = reinterpret_cast<const char*>(d);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(text);
    state.counters["lines"] = static_cast<double>(n);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawSqliteGroupBy)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// The store is built before runWithRatios, so neither benchmark times its construction.
int main(int argc, char** argv) {
  setUp();
  int rc = ptlbench::runWithRatios(
      argc, argv, {{"BM_MonthReportModel/iterations:3", "BM_RawSqliteGroupBy/iterations:3", 3.0}});
  std::filesystem::remove_all(g_dir);
  return rc;
}
