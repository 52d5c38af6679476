// What a clerk waits on at a yard's size (PTL_BENCH_ANIMALS animals, else 1,300), on the store
// file and on a server, each run on a fresh yard as it stands after a season: every animal bought
// with its purchase line, weighed twice, fed daily since, given the intake mix, charged interest
// twice and additional costs twice, a third of them moved to another camp; about 80,000 lines.
// The actions: a feeding of every animal over 30 days (39,000 lines), a feeding of the 431 tagged
// over 29 days, the treatment mix to all, interest to all, a sale of 428 tagged animals, the
// delete of that sales group (sold, charged its interest and additional costs, its animals
// carrying their season's lines), and the recount as the animals-out form closes after the sale.
// Each is reported with its median and the server's as a ratio to the store file.
//
// The server is the test server (PTL_TEST_DATABASE and libpq's environment); scripts/bench.sh
// starts one with the server's default settings, so that every commit waits for the disk as on a
// yard's server. Without one the server's runs are skipped, saying why. Wanted: each under 2 s on
// a server and under 1 s on the store file; a time over its target is named and fails the run.

#include "bench/data_set.h"
#include "bench/offscreen_app.h"
#include "bench/ratio_main.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/numbering.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/test_stores.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/documents.h"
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
constexpr int kTagged = 431; // fed on their own
constexpr int kSold = 428;   // the sale
constexpr int kPerGroup = 100; // animals bought together, on one purchase document
const LONG kBought = dateFromYmd(2026, 1, 5);
const LONG kStart = dateFromYmd(2026, 3, 1);
const LONG kMoved = kBought + 20; // a third of the animals changed camp
constexpr LONG kSalesGroup = 1;

std::string animalCode(int i) {
  return std::to_string(10000000 + i);
}

// The documents of the season, numbered from 1: one purchase document for each group, then
// these.
enum SeasonDocument : ULONG {
  kFeedingDocument = 1,
  kMixDocument,
  kInterestJanuary,
  kInterestFebruary,
  kTransport,
  kDipping,
  kSeasonDocuments = kDipping
};

// Records of one file written in statements of many, as a store takes a season's postings.
template <class File> class Written {
public:
  explicit Written(Table& table) : m_table(table) {}
  File& next() {
    m_held.emplace_back();
    m_held.back().clear();
    return m_held.back();
  }
  bool flush() {
    std::vector<const void*> records;
    records.reserve(m_held.size());
    for (const File& r : m_held)
      records.push_back(&r);
    const bool ok = static_cast<bool>(m_table.insertAll(records));
    m_held.clear();
    return ok;
  }
  bool keep() { return m_held.size() < 4096 || flush(); }

private:
  Table& m_table;
  std::vector<File> m_held;
};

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

  // The yard after its season, the first `tagged` animals tagged: each animal's lines and the
  // totals they add up to, the documents over them; the ration, the accounts, the treatment mix.
  void fill(int tagged) {
    bench::SessionOn<FLA01> s(dir);
    auto& t = s.access<FLT10>();
    auto& documents = s.access<FLT01>();
    t.open();
    documents.open();
    Transaction tx(s.file().database());
    Written<FLA01> animals(s.file().table());
    Written<FLT10> lines(t.table());
    const LONG fedFrom = kBought + 1, fedTo = kStart - 1;
    const Number kgADay = *Number::parse("9.50"), feedADay = *Number::parse("23.28");
    bool ok = true;
    for (int i = 0; ok && i < kAnimals; ++i) {
      const std::string code = animalCode(i);
      const bool moved = i % 3 == 0;
      const Number bought(250 + i % 100), weighed(290 + i % 100), price(4000 + i % 500);
      auto line = [&](BYTE trCode, LONG date, ULONG document) -> FLT10& {
        FLT10& l = lines.next();
        l.AnimalCode = code;
        l.CampCode = moved && date >= kMoved ? "C2" : "C1";
        l.Date = date;
        l.TrCode = trCode;
        l.DocumentNumber = document;
        return l;
      };
      const ULONG purchase = kSeasonDocuments + 1 + static_cast<ULONG>(i / kPerGroup);
      FLT10& bought1 = line(kTrPurchase, kBought, purchase);
      bought1.Weight = bought;
      bought1.Debit = price;
      line(kTrWeighing, kBought, 0).Weight = bought;
      line(kTrWeighing, kBought + 30, 0).Weight = weighed;
      Number kg, feed;
      for (LONG day = fedFrom; day <= fedTo; ++day) {
        FLT10& l = line(kTrFeeding, day, kFeedingDocument);
        l.KgFeed = kgADay;
        l.Debit = feedADay;
        l.RationCode = "R1";
        l.AccountCode = "F1";
        l.Weight = day < kBought + 30 ? bought : weighed;
        kg += kgADay;
        feed += feedADay;
      }
      for (auto [treatment, cost] : {std::pair{"DIP", "12.30"}, std::pair{"VAC", "20.00"}}) {
        FLT10& l = line(kTrTreatment, kBought + 1, kMixDocument);
        l.ProcessCode = "INTAKE";
        l.VetTreatCode = treatment;
        l.Dosage = *Number::parse("2.50");
        l.Debit = *Number::parse(cost);
        l.AccountCode = "VET";
      }
      const Number interest1 = *Number::parse("31.20"), interest2 = *Number::parse("52.75");
      FLT10& i1 = line(kTrInterest, dateFromYmd(2026, 1, 31), kInterestJanuary);
      i1.Debit = interest1;
      i1.AccountCode = "INT";
      FLT10& i2 = line(kTrInterest, dateFromYmd(2026, 2, 28), kInterestFebruary);
      i2.Debit = interest2;
      i2.AccountCode = "INT";
      line(kTrAdditionalDebit, kBought + 2, kTransport).Debit = Number(45);
      line(kTrAdditionalDebit, kBought + 40, kDipping).Debit = Number(15);
      if (moved)
        line(kTrCampChange, kMoved, 0).CampChangedFrom = "C1";

      FLA01& a = animals.next();
      a.AnimalCode = code;
      a.CampCode = moved ? "C2" : "C1";
      a.PurchaseDate = kBought;
      a.PurchaseGroup = static_cast<ULONG>(1 + i / kPerGroup);
      a.PurchaseMass = bought;
      a.PurchasePrice = price;
      a.LastMass = weighed;
      a.LastMassDate = kBought + 30;
      a.DateMass = weighed;
      a.KgFeedIntake = kg;
      a.AnimalFeedCosts = feed;
      a.LastFeedDate = fedTo;
      a.AnimalVetCosts = *Number::parse("32.30");
      a.AnimalInterest = interest1 + interest2;
      a.LastInterestDate = dateFromYmd(2026, 2, 28);
      a.AnimalOtherCosts = Number(60);
      a.Checked = i < tagged ? 1 : 0;
      ok = animals.keep() && lines.keep();
    }
    ok = ok && animals.flush() && lines.flush();
    auto document = [&](ULONG number, BYTE trCode, LONG date, const char* account) {
      auto& d = documents.record;
      d.clear();
      d.DocumentNumber = number;
      d.TrNumber = number;
      d.TrCode = trCode;
      d.TrDate = date;
      d.AccCode = account;
      d.NumberAnimals = kAnimals;
      d.MonthDesc = GETMONTHDESC(s, date);
      d.LookUpdate = lookUpdateText(date);
      if (trCode == kTrFeeding) {
        d.TrEndDate = kStart - 1;
        d.RationCode = "R1";
        d.FeedSpec = kFeedKgPerDay;
      }
      if (trCode == kTrTreatmentMix)
        d.ProcessCode = "INTAKE";
      return documents.insert() == Level::Benign;
    };
    ok = ok && document(kFeedingDocument, kTrFeeding, fedFrom, "F1") &&
         document(kMixDocument, kTrTreatmentMix, kBought + 1, "VET") &&
         document(kInterestJanuary, kTrInterest, dateFromYmd(2026, 1, 31), "INT") &&
         document(kInterestFebruary, kTrInterest, dateFromYmd(2026, 2, 28), "INT") &&
         document(kTransport, kTrAdditionalDebit, kBought + 2, "TRN") &&
         document(kDipping, kTrAdditionalDebit, kBought + 40, "TRN");
    auto& groups = s.access<FLB10>();
    groups.open();
    for (int g = 0; ok && g * kPerGroup < kAnimals; ++g) {
      const ULONG number = kSeasonDocuments + 1 + static_cast<ULONG>(g);
      ok = document(number, kTrPurchase, kBought, "BUY");
      groups.record.clear();
      groups.record.PurchaseGroup = static_cast<ULONG>(1 + g);
      groups.record.DocumentNumber = number;
      groups.record.NumberAnimals = kPerGroup;
      groups.record.PurchaseDate = kBought;
      ok = ok && groups.insert() == Level::Benign;
    }
    if (!ok || !tx.commit()) {
      std::fprintf(stderr, "the season's yard could not be written\n");
      std::exit(2);
    }
    bench::addFeedingCodes(s);
    auto& accounts = s.access<FLA10>();
    for (const char* code : {"VET", "INT", "SALE", "TRN", "BUY"}) {
      accounts.record.clear();
      accounts.record.AccCode = code;
      accounts.insert();
    }
    auto& camps = s.access<FLC10>();
    camps.open();
    for (const char* code : {"C1", "C2"}) {
      camps.record.clear();
      camps.record.CampCode = code;
      camps.insert();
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

// The sale as the animals-out form leaves it: the group charged its interest to the out date and
// its transport, its animals still tagged.
bool soldAndCharged(Session& s) {
  if (!soldGroup(s))
    return false;
  InterestPosting interest;
  interest.date = kStart + 40;
  interest.rate = Number(12);
  interest.account = "INT";
  interest.allAnimals = false;
  interest.forSalesGroup = true;
  interest.salesGroup = kSalesGroup;
  if (postInterest(s, interest).charged != kSold)
    return false;
  AdditionalInput transport;
  transport.salesGroup = kSalesGroup;
  transport.allAnimals = false;
  transport.splitOption = kSplitByNumber;
  transport.trCode = kTrAdditionalDebit;
  transport.date = kStart + 40;
  transport.description = "Transport";
  transport.accountCode = "TRN";
  transport.debit = Number(kSold * 35);
  return postAdditional(s, transport, {}).linesWritten == kSold;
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
  onFreshYards(state, kSold, soldAndCharged,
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
      const bool serverOver = server != times.end() && server->second > kServerTarget;
      const bool fileOver = file != times.end() && file->second > kFileTarget;
      ok = ok && !serverOver && !fileOver;
      std::printf("%-40s %12.3f %12.3f %s\n", action, server == times.end() ? 0.0 : server->second,
                  file == times.end() ? 0.0 : file->second, serverOver || fileOver ? "OVER" : "ok");
    }
    return ok;
  });
}
