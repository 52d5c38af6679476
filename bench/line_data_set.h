#pragma once
// The transaction-line data set the table-browser benchmarks read: a fresh data set in the
// temporary folder whose FLT10 holds the given number of lines, each filled by the benchmark's
// own pattern, written in one transaction.

#include "data/dictionary.h"
#include "platform/framework/session.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace bench {

// The lines a benchmark writes: PTL_BENCH_ROWS, else 1,000,000.
inline int benchLines() {
  const char* rows = std::getenv("PTL_BENCH_ROWS");
  return rows ? std::atoi(rows) : 1000000;
}

// The data set's folder; `fill` gets each line cleared, with its number.
inline std::filesystem::path makeLineDataSet(const std::string& name, int lines,
                                             const std::function<void(int, ptl::FLT10&)>& fill) {
  ptl::registerDictionary();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("ptl-bench-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ptl::Session s;
  s.dataDir = dir.string();
  auto& t = s.access<ptl::FLT10>();
  t.open();
  ptl::Transaction tx(t.database());
  for (int i = 0; i < lines; ++i) {
    t.record.clear();
    fill(i, t.record);
    t.insert();
  }
  tx.commit();
  t.close();
  return dir;
}

} // namespace bench
