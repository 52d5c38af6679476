#pragma once
// For the record layer's tests: each test on a data set of its own, made afresh in each of the
// two stores, and a connection to it.

#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/records/testing/test_stores.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ptl::test {

class StoresTest : public ::testing::TestWithParam<StoreKind> {
protected:
  // A suite that works on one file names it (`desc`, `tableName`): it is made, empty, in each
  // data set and open as `table`.
  explicit StoresTest(const char* folder, const FileDesc* desc = nullptr,
                      std::string tableName = {})
      : dir(folder), m_desc(desc), m_tableName(std::move(tableName)) {}

  // Makes the data set, opens `db` on it, makes the suite's file and fills it; skips the test
  // where its store cannot be used.
  void SetUp() override {
    std::string skip;
    server = makeTestDataSet(dir.str(), GetParam(), &skip);
    if (!skip.empty())
      GTEST_SKIP() << skip;
    DbResult opened;
    db = Database::open(dir.str(), &opened);
    ASSERT_TRUE(db) << opened.text;
    if (m_desc) {
      table.emplace(db, *m_desc, m_tableName);
      ASSERT_TRUE(table->create());
    }
    fill();
  }
  void TearDown() override {
    table.reset();
    db.reset();
  }
  // What a suite puts in its data set before each test.
  virtual void fill() {}

  TempDir dir;
  std::unique_ptr<ServerSchema> server;
  std::shared_ptr<Database> db;
  std::optional<Table> table;

private:
  const FileDesc* m_desc;
  std::string m_tableName;
};

// The suite's runs, one for each store, named after it.
inline auto bothStores() {
  return ::testing::Values(StoreKind::File, StoreKind::Server);
}
inline std::string storeRunName(const ::testing::TestParamInfo<StoreKind>& info) {
  return storeKindName(info.param);
}

} // namespace ptl::test
