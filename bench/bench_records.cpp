// Record files: inserting transaction-line-sized records through a file manager in one
// transaction, a key-ordered scan of them, and writing them over in batches inside a posting's
// transaction (as a posting writes back its animals), each against raw SQLite prepared statements
// on the same rows in the same run. (The baseline is the one place outside platform/records that
// speaks SQL: it is what we measure ourselves against.)

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace benchrec {

// Each entry gives a field's name, type, picture string and an empty fourth argument; there are 13
// fields, matching the 13 data columns of the raw table and the 13 parameters bindRaw fills.
#define BLINE_FIELDS(F)                                                                            \
  F(AnimalCode, ::ptl::String<8>, "@s8", "")                                                       \
  F(TrDate, ::ptl::LONG, "@d17", "")                                                               \
  F(TrCode, ::ptl::BYTE, "@n3", "")                                                                \
  F(DocumentNumber, ::ptl::ULONG, "@n13", "")                                                      \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(AccCode, ::ptl::String<6>, "@s6", "")                                                          \
  F(RationCode, ::ptl::String<6>, "@s6", "")                                                       \
  F(Debit, PTL_DEC(7, 2), "@n-18.2", "")                                                           \
  F(Credit, PTL_DEC(7, 2), "@n-18.2", "")                                                          \
  F(Kilograms, PTL_DEC(5, 2), "@n10.2", "")                                                        \
  F(Mass, PTL_DEC(5, 2), "@n10.2", "")                                                             \
  F(RunningNumber, ::ptl::ULONG, "@n13", "")                                                       \
  F(YearEnd, ::ptl::ULONG, "@n13", "")
// AnimDateKey compares codes without case, and the other two keys allow duplicates; the raw table
// copies this with COLLATE NOCASE and indexes i1 to i3.
#define BLINE_KEYS(K)                                                                              \
  K(AnimDateKey, "BL:AnimDateKey", ::ptl::KeyNoCase, AnimalCode, TrDate)                           \
  K(DocKey, "BL:DocKey", ::ptl::KeyDup, DocumentNumber)                                            \
  K(CodeDateKey, "BL:CodeDateKey", ::ptl::KeyDup, TrCode, TrDate)
// Declares the record type from the two lists and defines its description, with the label "BLINE"
// and the prefix "BL" that the key names also carry.
PTL_DECLARE_RECORD(BLINE, BLINE_FIELDS, BLINE_KEYS)
PTL_DEFINE_RECORD(BLINE, BLINE_FIELDS, BLINE_KEYS, {.label = "BLINE", .prefix = "BL"})

} // namespace benchrec

namespace {

using benchrec::BLINE;
const int kRows = bench::benchRows(1000000);

// Line i repeats 20,000 animal codes, and the date and document number move up every 20,000 lines:
// i = 45000 gives "AB05000", TrDate 80002 and DocumentNumber 3.
void fill(BLINE& l, int i) {
  char code[9];
  std::snprintf(code, sizeof code, "AB%05d", i % 20000);
  l.AnimalCode = code;
  l.TrDate = 80000 + i / 20000;
  l.TrCode = 6;
  l.DocumentNumber = 1 + i / 20000;
  l.CampCode = "K1";
  l.AccCode = "FEED";
  l.RationCode = "R1";
  l.Debit = ptl::Number::scaled(1234 + i % 1000, 2);
  l.Credit = ptl::Number(0);
  l.Kilograms = ptl::Number::scaled(850 + i % 100, 2);
  l.Mass = ptl::Number(400);
  l.RunningNumber = i;
  l.YearEnd = 0;
}

// The insert benchmarks set these directories, and the scan and update benchmarks reuse them, so
// they rely on the inserts running first; main removes both.
std::filesystem::path g_oursDir, g_rawDir;

// A fresh directory on each iteration means the rows are always inserted into an empty file.
void BM_FileManagerInsert(benchmark::State& state) {
  for (auto _ : state) {
    g_oursDir = bench::freshDataDir("ours");
    bench::SessionOn<BLINE> s(g_oursDir);
    auto& f = s.file();
    ptl::Transaction tx(f.database());
    for (int i = 0; i < kRows; ++i) {
      f.record.clear();
      fill(f.record, i);
      f.insert();
    }
    tx.commit();
  }
}
BENCHMARK(BM_FileManagerInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

// The raw store is raw.db in WAL mode with synchronous=FULL; no return code is checked.
sqlite3* rawOpen(const std::filesystem::path& dir) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / "raw.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  return db;
}

sqlite3_stmt* rawPrepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  return st;
}

// Binds a line's values to the first 13 parameters of a raw statement, in the columns' order.
void bindRaw(sqlite3_stmt* st, const BLINE& l) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the local string may go out of scope after the
  // bind.
  std::string code(l.AnimalCode.clip());
  sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 2, l.TrDate);
  sqlite3_bind_int64(st, 3, l.TrCode);
  sqlite3_bind_int64(st, 4, l.DocumentNumber);
  // fill always writes these three constants, so literals with static storage are bound with
  // SQLITE_STATIC.
  sqlite3_bind_text(st, 5, "K1", -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 6, "FEED", -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 7, "R1", -1, SQLITE_STATIC);
  // Decimals are bound as their raw scaled integers, the same values the key scan sums.
  sqlite3_bind_int64(st, 8, l.Debit.raw());
  sqlite3_bind_int64(st, 9, l.Credit.raw());
  sqlite3_bind_int64(st, 10, l.Kilograms.raw());
  sqlite3_bind_int64(st, 11, l.Mass.raw());
  sqlite3_bind_int64(st, 12, l.RunningNumber);
  sqlite3_bind_int64(st, 13, l.YearEnd);
}

// Runs `sql` once for each of `rows` rows in one transaction, `bind` binding row i's values, then
// closes `db`.
void rawWriteAll(sqlite3* db, const char* sql, int rows,
                 const std::function<void(sqlite3_stmt*, int)>& bind) {
  sqlite3_stmt* st = rawPrepare(db, sql);
  // BEGIN IMMEDIATE takes the write lock at the start, and every row is written inside this one
  // transaction.
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (int i = 0; i < rows; ++i) {
    bind(st, i);
    sqlite3_step(st);
    // The reset lets the statement run again; the next bind call overwrites each parameter.
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  // The connection is closed here, so a caller must not use db after this call.
  sqlite3_close(db);
}

void BM_RawSqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    g_rawDir = bench::freshDataDir("raw");
    sqlite3* db = rawOpen(g_rawDir);
    // _pos stands in for a record's position, column a uses NOCASE, and the three indexes match
    // the record's three keys.
    sqlite3_exec(db,
                 "CREATE TABLE t(_pos INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT COLLATE NOCASE, "
                 "d INT, c INT, doc INT, camp TEXT, acc TEXT, rat TEXT, deb INT, cred INT, kg INT, "
                 "mass INT, run INT, ye INT);"
                 "CREATE INDEX i1 ON t(a, d); CREATE INDEX i2 ON t(doc); "
                 "CREATE INDEX i3 ON t(c, d);",
                 nullptr, nullptr, nullptr);
    rawWriteAll(db,
                "INSERT INTO t(a,d,c,doc,camp,acc,rat,deb,cred,kg,mass,run,ye) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                kRows, [](sqlite3_stmt* st, int i) {
                  BLINE l;
                  fill(l, i);
                  bindRaw(st, l);
                });
  }
}
BENCHMARK(BM_RawSqliteInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FileManagerKeyScan(benchmark::State& state) {
  for (auto _ : state) {
    bench::SessionOn<BLINE> s(g_oursDir);
    auto& f = s.file();
    f.set(BLINE::AnimDateKey);
    // If PTL_BENCH_BATCH is set, its value becomes the cursor's batch size.
    if (std::getenv("PTL_BENCH_BATCH"))
      f.cursor().setBatch(std::atoi(std::getenv("PTL_BENCH_BATCH")));
    std::int64_t n = 0, sum = 0;
    // The loop runs while next reports Benign, counting rows and summing the raw debits.
    while (f.next() == ptl::Level::Benign) {
      ++n;
      sum += f.record.Debit.raw();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(n);
  }
}
BENCHMARK(BM_FileManagerKeyScan)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RawSqliteKeyScan(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = rawOpen(g_rawDir);
    sqlite3_stmt* st =
        rawPrepare(db, "SELECT _pos,a,d,c,doc,camp,acc,rat,deb,cred,kg,mass,run,ye FROM t "
                       "ORDER BY a, d, _pos");
    std::int64_t n = 0, sum = 0;
    BLINE l;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      l.AnimalCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      l.TrDate = sqlite3_column_int(st, 2);
      l.CampCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
      l.AccCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 6));
      l.RationCode = reinterpret_cast<const char*>(sqlite3_column_text(st, 7));
      sum += sqlite3_column_int64(st, 8);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(n);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawSqliteKeyScan)->Iterations(3)->Unit(benchmark::kMillisecond);

// The records written over a batch at a time, inside one transaction, as a posting writes back
// the animals it holds: a batch write that opened a savepoint of its own would copy every page it
// touches once more.
constexpr std::size_t kUpdateBatch = 512;
// At most 200,000 rows are written over, or every row when kRows is smaller.
int updatedRows() {
  return std::min(kRows, 200000);
}
// The position of the `i`th record written over: spread over the file, as a posting's animals
// lie, so that each batch touches many pages (7919 is a prime that divides no row count).
std::int64_t spread(int i) {
  // Positions start at 1, and the product is worked in 64 bits: with 1,000,000 rows, i = 200 gives
  // 1,583,800 % 1,000,000 + 1 = 583,801.
  return 1 + static_cast<std::int64_t>(i) * 7919 % kRows;
}

void BM_UpdateAllInTransaction(benchmark::State& state) {
  for (auto _ : state) {
    bench::SessionOn<BLINE> s(g_oursDir);
    ptl::Table& t = s.file().table();
    // The batch holds pointers into these 512 reused records, so records must keep its size while
    // a batch is in use.
    std::vector<BLINE> records(kUpdateBatch);
    std::vector<std::pair<std::int64_t, const void*>> batch;
    ptl::Transaction tx(s.file().database());
    for (int i = 0; i < updatedRows();) {
      batch.clear();
      // i also moves forward here, so the last batch can be short: 200,000 rows make 390 full
      // batches of 512 and one batch of 320.
      for (std::size_t k = 0; k < kUpdateBatch && i < updatedRows(); ++k, ++i) {
        records[k].clear();
        fill(records[k], i);
        // Every row written over gets Credit 1, and the raw update writes the same values.
        records[k].Credit = ptl::Number(1);
        batch.emplace_back(spread(i), &records[k]);
      }
      // updateAll runs once per batch inside the outer transaction, which commits after the last
      // batch.
      if (!t.updateAll(batch))
        state.SkipWithError("the update failed");
    }
    tx.commit();
  }
}
BENCHMARK(BM_UpdateAllInTransaction)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RawSqliteUpdate(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = rawOpen(g_rawDir);
    rawWriteAll(db,
                "UPDATE t SET a=?,d=?,c=?,doc=?,camp=?,acc=?,rat=?,deb=?,cred=?,kg=?,mass=?,"
                "run=?,ye=? WHERE _pos=?",
                updatedRows(), [](sqlite3_stmt* st, int i) {
                  BLINE l;
                  fill(l, i);
                  l.Credit = ptl::Number(1);
                  bindRaw(st, l);
                  // Parameter 14 is the WHERE _pos, the same position spread gives updateAll.
                  sqlite3_bind_int64(st, 14, spread(i));
                });
  }
}
BENCHMARK(BM_RawSqliteUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// The pairs are insert with a margin of 1.5, key scan with 2.0 and update with 1.5; both
// directories are removed afterwards.
int main(int argc, char** argv) {
  int rc = ptlbench::runWithRatios(
      argc, argv,
      {{"BM_FileManagerInsert/iterations:1", "BM_RawSqliteInsert/iterations:1", 1.5},
       {"BM_FileManagerKeyScan/iterations:3", "BM_RawSqliteKeyScan/iterations:3", 2.0},
       {"BM_UpdateAllInTransaction/iterations:1", "BM_RawSqliteUpdate/iterations:1", 1.5}});
  std::filesystem::remove_all(g_oursDir);
  std::filesystem::remove_all(g_rawDir);
  return rc;
}
