// A feeding posting for a herd of 1,000 animals over 30 days (30,000 lines, the animals' totals
// and the document), against writing the same 30,000 lines straight into the store in the same run.

#include "bench/data_set.h"
#include "bench/ratio_main.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "transactions/feeding/feeding.h"
#include "transactions/posting/field_codes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace ptl;

// The herd size goes through bench::benchRows, so the number of animals built, the feeding's
// kilograms and the check on animalsPosted all follow what it returns for 1000.
const int kAnimals = bench::benchRows(1000);
constexpr int kDays = 30;
// Purchase and last-mass dates are set before this day, so every animal is on hand when the 30-day
// feeding period starts.
const LONG kStart = dateFromYmd(2026, 3, 1);

// Each call passes a new serial to freshDataDir, since every iteration of both benchmarks builds
// its own set; the n animals and their purchase lines go in one transaction, and the feeding codes
// are added after the commit.
std::filesystem::path freshSet(int n) {
  static int serial = 0;
  auto dir = bench::freshDataDir("feeding", ++serial);
  bench::SessionOn<FLA01> s(dir);
  auto& a = s.file();
  auto& t = s.access<FLT10>();
  t.open();
  Transaction tx(a.database());
  for (int i = 0; i < n; ++i) {
    a.record.clear();
    // Codes run upward from 10000000, so they are all eight digits; BM_RawLines builds the same
    // codes, so both benchmarks write lines for the same animals.
    a.record.AnimalCode = std::to_string(10000000 + i);
    a.record.PurchaseDate = kStart - 10;
    a.record.PurchaseMass = Number(250 + i % 100);
    a.record.LastMass = Number(300 + i % 100);
    a.record.LastMassDate = kStart - 1;
    a.insert();
    // Its purchase line: the mass a feeding shares the group's kilograms by.
    t.record.clear();
    t.record.AnimalCode = a.record.AnimalCode.str();
    t.record.Date = kStart - 10;
    // Code 1 marks the purchase line, while the raw baseline writes its feeding lines with code 6.
    t.record.TrCode = 1;
    t.record.Weight = a.record.PurchaseMass;
    t.insert();
  }
  tx.commit();
  bench::addFeedingCodes(s);
  return dir;
}

// Both benchmarks call this first; the static flag means the library is loaded once per process.
void setUp() {
  static bool done = false;
  if (done)
    return;
  done = true;
  loadLibrary();
}

FeedingInput feedingInput() {
  FeedingInput in;
  in.startDate = kStart;
  // The end date is inclusive: kStart + 29 gives the 30 days, and so 30 lines for each animal.
  in.endDate = kStart + kDays - 1;
  in.rationCode = std::string("R1");
  in.accountCode = std::string("F1");
  in.feedSpec = kFeedKgPerDay;
  // Ten kilograms per animal, for example 10,000 for 1,000 animals.
  in.kgFeed = Number(kAnimals * 10);
  return in;
}

void BM_FeedingPosting(benchmark::State& state) {
  setUp();
  const FeedingInput in = feedingInput();
  for (auto _ : state) {
    // Building the data set and the session is paused, so only postFeeding is timed.
    state.PauseTiming();
    auto dir = freshSet(kAnimals);
    ScriptedUserPort port;
    Session s(&port);
    s.dataDir = dir.string();
    state.ResumeTiming();
    FeedingResult r = postFeeding(s, in);
    // A posting that reached fewer animals than the herd aborts the run and prints its outcome and
    // first message, so a failed posting cannot pass as a fast one.
    if (r.animalsPosted != kAnimals) {
      std::fprintf(stderr, "posted %d animals, outcome %d, %zu messages: %s\n", r.animalsPosted,
                   static_cast<int>(r.posting.outcome), port.shown.size(),
                   port.shown.empty() ? "" : port.shown.front().text.c_str());
      std::abort();
    }
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FeedingPosting)->Unit(benchmark::kMillisecond);

// The baseline writes the same 30 lines per animal straight into the table, with no posting logic,
// after the same untimed build.
void BM_RawLines(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = freshSet(kAnimals);
    bench::SessionOn<FLT10> s(dir);
    auto& t = s.file();
    state.ResumeTiming();
    Transaction tx(t.database());
    FLT10 l;
    for (int i = 0; i < kAnimals; ++i)
      for (int d = 0; d < kDays; ++d) {
        l.clear();
        l.AnimalCode = std::to_string(10000000 + i);
        l.Date = kStart + d;
        l.DocumentNumber = 1;
        l.TrCode = 6;
        l.KgFeed = Number(10);
        // The amount is parsed from text on every line, so that cost is in the baseline too.
        l.Debit = *Number::parse("24.50");
        t.table().insert(&l);
      }
    tx.commit();
    state.PauseTiming();
    // The file is closed before its directory is removed, and both steps are outside the timing.
    t.close();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RawLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // The posting is measured against the raw line writes, with a margin of 3.0.
  return ptlbench::runWithRatios(argc, argv, {{"BM_FeedingPosting", "BM_RawLines", 3.0}});
}
