// What a clerk waits on at a yard's size (PTL_BENCH_ANIMALS animals, else 1,300, each with its
// purchase line and nine earlier lines), on the store file and on a server, each run on a fresh
// yard: a feeding of every animal over 30 days, a feeding of the 431 tagged over 29 days, a
// treatment mix, interest, a sale of 728 tagged animals, the delete of that sales group, and the
// recount as the animals-out form closes after the sale. Each is reported with its median and the
// server's as a ratio to the store file.
//
// The server is the test server (PTL_TEST_DATABASE and libpq's environment); scripts/bench.sh
// starts one with the server's default settings, so that every commit waits for the disk as on a
// yard's server. Without one the server's runs are skipped, saying why. Wanted: each under 2 s on
// a server and under 1 s on the store file, but the feeding of every animal (39,000 lines), whose
// work is honestly bigger and wants a progress window with Cancel instead; a time over its target
// is named and fails the run.

#include "bench/data_set.h"
#include "bench/offscreen_app.h"
#include "bench/ratio_main.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/test_stores.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/retagging.h"
#include "transactions/treatments/mix_postings.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace ptl;

const int kAnimals = bench::fromEnvironment("PTL_BENCH_ANIMALS", 1300);
constexpr int kEarlierLines = 9;
constexpr int kTagged = 431; // fed on their own
constexpr int kSold = 728;   // the sale
const LONG kBought = dateFromYmd(2026, 1, 5);
const LONG kStart = dateFromYmd(2026, 3, 1);
constexpr LONG kSalesGroup = 1;

std::string animalCode(int i) {
  return std::to_string(10000000 + i);
}

// A data set of its own in the temporary folder, on the store of `kind`.
struct Yard {
  std::filesystem::path dir;
  std::unique_ptr<test::ServerSchema> server;

  Yard(test::StoreKind kind, int tagged) {
    static int serial = 0;
    dir = bench::freshDataDir("clerk", ++serial);
    if (kind == test::StoreKind::Server)
      server = std::make_unique<test::ServerSchema>(dir.string());
    fill(tagged);
  }
  ~Yard() {
    server.reset();
    std::filesystem::remove_all(dir);
  }

  // The animals, the first `tagged` of them tagged, each bought with its purchase line and a
  // weighing and costs booked since; the ration, the accounts, the treatment mix and a client.
  void fill(int tagged) {
    bench::SessionOn<FLA01> s(dir);
    auto& a = s.file();
    auto& t = s.access<FLT10>();
    t.open();
    Transaction tx(a.database());
    for (int i = 0; i < kAnimals; ++i) {
      a.record.clear();
      a.record.AnimalCode = animalCode(i);
      a.record.CampCode = "C1";
      a.record.PurchaseDate = kBought;
      a.record.PurchaseMass = Number(250 + i % 100);
      a.record.LastMass = Number(300 + i % 100);
      a.record.LastMassDate = kStart - 1;
      a.record.LastInterestDate = kBought;
      a.record.AnimalOtherCosts = Number(9 * 20);
      a.record.Checked = i < tagged ? 1 : 0;
      a.insert();
      for (int n = 0; n <= kEarlierLines; ++n) {
        t.record.clear();
        t.record.AnimalCode = a.record.AnimalCode.str();
        t.record.CampCode = "C1";
        t.record.Date = kBought + n;
        t.record.TrCode = n == 0 ? kTrPurchase : n == 1 ? kTrWeighing : kTrAdditionalDebit;
        t.record.Weight = n < 2 ? a.record.PurchaseMass.value() : Number(0);
        t.record.Debit = n == 0 ? Number(4000 + i % 500) : n == 1 ? Number(0) : Number(20);
        t.insert();
      }
    }
    tx.commit();
    bench::addFeedingCodes(s);
    auto& accounts = s.access<FLA10>();
    for (const char* code : {"VET", "INT", "SALE"}) {
      accounts.record.clear();
      accounts.record.AccCode = code;
      accounts.insert();
    }
    auto& mix = s.access<FLP01>();
    mix.open();
    mix.record.clear();
    mix.record.ProcessCode = "INTAKE";
    mix.record.Description = "Intake mix";
    mix.record.Cost = *Number::parse("32.30");
    mix.record.AccCode = "VET";
    mix.insert();
    auto& components = s.access<FLP02>();
    components.open();
    for (auto [treatment, cost] : {std::pair{"DIP", "12.30"}, std::pair{"VAC", "20.00"}}) {
      components.record.clear();
      components.record.ProcessCode = "INTAKE";
      components.record.TreatCode = treatment;
      components.record.Quantity = *Number::parse("2.50");
      components.record.Cost = *Number::parse(cost);
      components.insert();
    }
  }
};

struct Clerk {
  ScriptedUserPort port;
  Session session{&port};
  explicit Clerk(const Yard& yard) { session.dataDir = yard.dir.string(); }
};

bool skippedWithoutServer(benchmark::State& state, test::StoreKind kind) {
  if (kind == test::StoreKind::Server && test::ServerSchema::unavailable()) {
    state.SkipWithError(test::ServerSchema::unavailable()->c_str());
    return true;
  }
  return false;
}

FeedingInput feeding(bool all, int days) {
  FeedingInput in;
  in.allAnimals = all;
  in.startDate = kStart;
  in.endDate = kStart + days - 1;
  in.rationCode = "R1";
  in.accountCode = "F1";
  in.feedSpec = kFeedKgPerDay;
  in.kgFeed = Number(kAnimals * 10);
  return in;
}

AnimalsOutInput sale() {
  AnimalsOutInput in;
  in.group.clear();
  in.group.SalesGroup = kSalesGroup;
  in.group.OutDate = kStart + 40;
  in.group.OutType = kOutSold;
  in.group.ClientsCode = "BUYER";
  in.group.AccCode = "SALE";
  in.group.PricePer = 1;
  in.group.PriceSplit = 2;
  in.group.SalesIncome = Number(kSold * 9000);
  return in;
}

// What a benchmark times on a fresh yard with `tagged` animals tagged: `before` untimed, then
// `action`, which says whether it did what it should.
template <class Before, class Action>
void onFreshYards(benchmark::State& state, int tagged, Before&& before, Action&& action) {
  const auto kind = static_cast<test::StoreKind>(state.range(0));
  if (skippedWithoutServer(state, kind))
    return;
  for (auto _ : state) {
    state.PauseTiming();
    auto yard = std::make_unique<Yard>(kind, tagged);
    auto clerk = std::make_unique<Clerk>(*yard);
    if (!before(clerk->session)) {
      state.SkipWithError("the yard could not be made ready");
      return;
    }
    clerk = std::make_unique<Clerk>(*yard); // as a clerk's next window finds the set
    state.ResumeTiming();
    if (!action(clerk->session)) {
      state.SkipWithError("the action did not do what it should");
      return;
    }
    state.PauseTiming();
    clerk.reset();
    yard.reset();
    state.ResumeTiming();
  }
}

bool nothing(Session&) {
  return true;
}

bool soldGroup(Session& s) {
  return postAnimalsOut(s, sale()).bookedOut == kSold;
}

void BM_FeedingEveryAnimal30Days(benchmark::State& state) {
  onFreshYards(state, 0, nothing, [](Session& s) {
    return postFeeding(s, feeding(true, 30)).animalsPosted == kAnimals;
  });
}

void BM_FeedingTagged29Days(benchmark::State& state) {
  onFreshYards(state, kTagged, nothing, [](Session& s) {
    return postFeeding(s, feeding(false, 29)).animalsPosted == kTagged;
  });
}

void BM_TreatmentMix(benchmark::State& state) {
  onFreshYards(state, 0, nothing, [](Session& s) {
    return postTreatmentMix(s, {true, kStart, "INTAKE", {}}).animalsPosted == kAnimals;
  });
}

void BM_Interest(benchmark::State& state) {
  onFreshYards(state, 0, nothing, [](Session& s) {
    InterestPosting in;
    in.date = kStart;
    in.rate = Number(12);
    in.account = "INT";
    return postInterest(s, in).charged == kAnimals;
  });
}

void BM_Sale(benchmark::State& state) {
  onFreshYards(state, kSold, nothing, soldGroup);
}

void BM_DeleteSalesGroup(benchmark::State& state) {
  onFreshYards(state, kSold, soldGroup,
               [](Session& s) { return deleteSalesGroup(s, kSalesGroup).posting.isPosted(); });
}

// As the animals-out form closes after the sale.
void BM_CloseAfterSale(benchmark::State& state) {
  onFreshYards(state, kSold, soldGroup,
               [](Session& s) { return static_cast<bool>(RESETCOUNTERS(s)); });
}

const char* const kActions[] = {"BM_FeedingEveryAnimal30Days",
                                "BM_FeedingTagged29Days",
                                "BM_TreatmentMix",
                                "BM_Interest",
                                "BM_Sale",
                                "BM_DeleteSalesGroup",
                                "BM_CloseAfterSale"};
// The feeding of every animal writes 39,000 lines: honestly bigger, held to no time.
const char* const kShowsProgress = "BM_FeedingEveryAnimal30Days";

#define PTL_BOTH_STORES(bm)                                                                        \
  BENCHMARK(bm)                                                                                    \
      ->ArgName("server")                                                                          \
      ->Arg(static_cast<int>(test::StoreKind::File))                                               \
      ->Arg(static_cast<int>(test::StoreKind::Server))                                             \
      ->Unit(benchmark::kMillisecond)                                                              \
      ->Iterations(1)                                                                              \
      ->Repetitions(3)                                                                             \
      ->ReportAggregatesOnly(true)
PTL_BOTH_STORES(BM_FeedingEveryAnimal30Days);
PTL_BOTH_STORES(BM_FeedingTagged29Days);
PTL_BOTH_STORES(BM_TreatmentMix);
PTL_BOTH_STORES(BM_Interest);
PTL_BOTH_STORES(BM_Sale);
PTL_BOTH_STORES(BM_DeleteSalesGroup);
PTL_BOTH_STORES(BM_CloseAfterSale);

std::string medianOf(const std::string& action, int server) {
  return action + "/server:" + std::to_string(server) + "/iterations:1/repeats:3_median";
}

} // namespace

int main(int argc, char** argv) {
  bench::OffscreenApp app(argv);
  loadLibrary();
  registerDictionary();
  // The ratio is told, not held to: the targets are the times themselves.
  constexpr double kTold = 1e9;
  std::vector<ptlbench::Pair> pairs;
  for (const char* action : kActions)
    pairs.push_back({medianOf(action, 1), medianOf(action, 0), kTold});
  return ptlbench::runWithRatios(argc, argv, pairs, [](const std::map<std::string, double>& times) {
    constexpr double kServerTarget = 2.0, kFileTarget = 1.0;
    bool ok = true;
    std::printf("\n%-40s %12s %12s\n", "median (s), target 2 s / 1 s", "server", "file");
    for (const char* action : kActions) {
      auto server = times.find(medianOf(action, 1)), file = times.find(medianOf(action, 0));
      const bool held = std::string(action) != kShowsProgress;
      const bool serverOver = held && server != times.end() && server->second > kServerTarget;
      const bool fileOver = held && file != times.end() && file->second > kFileTarget;
      ok = ok && !serverOver && !fileOver;
      std::printf("%-40s %12.3f %12.3f %s\n", action, server == times.end() ? 0.0 : server->second,
                  file == times.end() ? 0.0 : file->second,
                  !held                    ? "(no target)"
                  : serverOver || fileOver ? "OVER"
                                           : "ok");
    }
    return ok;
  });
}
