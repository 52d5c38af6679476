/*
 * Checks that snapshotStore copies a store into another file and reports the row count of the
 * named table as found in that copy. The clerk's connection commits three TLINE rows, then holds a
 * fourth inside an open transaction while the snapshot is taken, so the copy and its count show
 * only committed rows.
 */
#include "platform/base/testing/temp_dir.h"
#include "platform/records/snapshot.h"
#include "platform/records/store.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ptl;
using ptltest::TLINE;

namespace {

namespace fs = std::filesystem;

TEST(StoreSnapshot, TheCountIsOfTheCopyAndLeavesOutWhatIsNotCommitted) {
  test::TempDir dir{"ptl-snapshot"};
  const fs::path live = dir / "live";
  const fs::path copied = dir / "copied";
  fs::create_directories(live);
  fs::create_directories(copied);
  auto clerk = Database::open(live.string());
  ASSERT_TRUE(clerk);
  Table lines(clerk, TLINE::desc(), "TLINE");
  ASSERT_TRUE(lines.create());
  TLINE line;
  line.clear();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(lines.insert(&line));

  // A posting under way on the clerk's connection is neither copied nor counted.
  Transaction posting(*clerk);
  ASSERT_TRUE(posting.began());
  ASSERT_TRUE(lines.insert(&line));

  // Starting at -1 means a call that never set the count cannot pass as 3 or 0.
  std::int64_t count = -1;
  ASSERT_TRUE(snapshotStore(live.string(), (copied / kStoreFileName).string(), "TLINE", count));
  EXPECT_EQ(count, 3);
  {
    auto copy = Database::open(copied.string());
    Table copiedLines(copy, TLINE::desc(), "TLINE");
    EXPECT_EQ(copiedLines.count(), 3);
  }
  ASSERT_TRUE(posting.commit());
  // Three committed rows plus the one held back during the snapshot make 4.
  EXPECT_EQ(lines.count(), 4);

  // A table the store does not have counts none.
  ASSERT_TRUE(snapshotStore(live.string(), (copied / kStoreFileName).string(), "NONE", count));
  // The call succeeds, and the 3 left from the first call is overwritten.
  EXPECT_EQ(count, 0);
}

} // namespace
