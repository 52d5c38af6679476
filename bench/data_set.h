#pragma once
// The data sets the benchmarks read: a fresh folder in the temporary folder for each, named for
// the benchmark and this process, and the rows written in one transaction.

#include "data/dictionary.h"
#include "platform/framework/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace bench {

// A count the run may set in the environment variable `name`, else `otherwise`.
inline int fromEnvironment(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : otherwise;
}

// The rows a benchmark writes: PTL_BENCH_ROWS, else `otherwise`.
inline int benchRows(int otherwise) {
  return fromEnvironment("PTL_BENCH_ROWS", otherwise);
}

// The transaction lines a benchmark writes: PTL_BENCH_ROWS, else 1,000,000.
inline int benchLines() {
  return benchRows(1000000);
}

// An empty folder of the benchmark's own, the dictionary registered; `serial` tells apart the
// folders of one benchmark that makes several.
inline std::filesystem::path freshDataDir(const std::string& name, int serial = 0) {
  ptl::registerDictionary();
  std::string leaf = "ptl-bench-" + name + "-" + std::to_string(getpid());
  if (serial)
    leaf += "-" + std::to_string(serial);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// `rows` records written into `dir`'s file of `File`; `fill` gets each record cleared, with its
// number.
template <class File, class Fill>
void fillFile(const std::filesystem::path& dir, int rows, Fill&& fill) {
  ptl::Session s;
  s.dataDir = dir.string();
  auto& t = s.access<File>();
  t.open();
  ptl::Transaction tx(t.database());
  for (int i = 0; i < rows; ++i) {
    t.record.clear();
    fill(i, t.record);
    t.insert();
  }
  tx.commit();
  t.close();
}

// The purchase groups of `animals` animals bought `perGroup` to a group, group g (from 0) with
// additional costs `addCosts(g)`; the groups split their price by mass and by number in turn.
template <class Groups, class AddCosts>
void insertPurchaseGroups(Groups& groups, int animals, int perGroup, AddCosts&& addCosts) {
  for (int g = 0; g * perGroup < animals; ++g) {
    groups.record.clear();
    groups.record.PurchaseGroup = static_cast<ptl::ULONG>(1 + g);
    groups.record.DocumentNumber = static_cast<ptl::ULONG>(1 + g);
    groups.record.NumberAnimals = perGroup;
    groups.record.AddCosts = addCosts(g);
    groups.record.PriceSplit = g % 2 ? "1" : "2";
    groups.record.MassPer = static_cast<ptl::BYTE>(g % 2 ? 0 : 1);
    groups.record.PricePer = groups.record.AddCostPer = 1;
    groups.insert();
  }
}

// A session on a data set with the file of `File` open, as each run of a benchmark begins.
template <class File> class SessionOn : public ptl::Session {
public:
  explicit SessionOn(const std::filesystem::path& dir) {
    dataDir = dir.string();
    access<File>().open();
  }
  auto& file() { return access<File>(); }
};

// A line of a yard's two years: 50,000 animals, 40 lines a document, every transaction type,
// amounts, masses and kilograms of feed.
inline void fillYardLine(int i, ptl::FLT10& r) {
  char code[16];
  std::snprintf(code, sizeof code, "A%07d", i % 50000);
  r.AnimalCode = code;
  r.Date = 80000 + i % 700;
  r.DocumentNumber = static_cast<ptl::ULONG>(i / 40);
  r.TrCode = static_cast<ptl::BYTE>(i % 9);
  r.Debit = ptl::Number::scaled(i % 100000 * 7, 2);
  r.Weight = ptl::Number::scaled(25000 + i % 9000, 2);
  r.KgFeed = ptl::Number::scaled(i % 1300, 2);
}

// A fresh data set whose FLT10 holds `lines` transaction lines, each filled by `fill`.
inline std::filesystem::path makeLineDataSet(const std::string& name, int lines,
                                             const std::function<void(int, ptl::FLT10&)>& fill) {
  std::filesystem::path dir = freshDataDir(name);
  fillFile<ptl::FLT10>(dir, lines, fill);
  return dir;
}

// What a feeding posting names: ration "R1" at R2,450.00 a ton and feed account "F1".
inline void addFeedingCodes(ptl::Session& s) {
  auto& r = s.access<ptl::FLF02>();
  r.open();
  r.record.clear();
  r.record.RationCode = "R1";
  r.record.RationCostPerTon = *ptl::Number::parse("2450.00");
  r.insert();
  auto& acc = s.access<ptl::FLA10>();
  acc.open();
  acc.record.clear();
  acc.record.AccCode = "F1";
  acc.insert();
}

} // namespace bench
