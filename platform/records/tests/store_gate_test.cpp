// The one gate every path a user names passes (platform/base/store_files.h): a store's files and a
// data set's lock file are refused by name in any folder, and the files this program holds open
// are refused under any name, through a symbolic link or a hard link, found without opening
// anything, so the gate itself never costs a store its locks.
#include "platform/base/data_set_lock.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/records/tests/test_lines.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace ptl;
using ptltest::addLine;

namespace {

namespace fs = std::filesystem;

TEST(StoreGate, AnOpenStoresFilesAndLockAreRefusedUnderAnyName) {
  test::TempDir dir{"ptl-store-gate"};
  const fs::path set = dir.path() / "DATA001";
  const fs::path elsewhere = dir.path() / "exports";
  fs::create_directories(set);
  fs::create_directories(elsewhere);
  DbResult r;
  auto db = Database::open(set.string(), &r);
  ASSERT_TRUE(db) << r.text;
  ASSERT_TRUE(addLine(db, "A1"));
  DataSetLock lock = DataSetLock::shared(set.string());
  ASSERT_TRUE(lock.held()) << lock.error();

  int made = 0;
  for (const char* name : {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm", "pastrel.lock"}) {
    const fs::path file = set / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string number = std::to_string(made++);
    const fs::path hard = elsewhere / ("weights" + number + ".txt");
    const fs::path soft = elsewhere / ("report" + number + ".pdf");
    fs::create_hard_link(file, hard);
    fs::create_symlink(file, soft);
    for (const fs::path& named : {file, hard, soft}) {
      SCOPED_TRACE(named.string());
      EXPECT_TRUE(isStoreFile(named.string()));
      EXPECT_EQ(storeFileReason(named.string()), std::optional<std::string>(kStoreFileText));
    }
  }
  // By name in any folder, open or not.
  for (const char* name :
       {"pastrel.db", "pastrel.db-wal", "pastrel.db-shm", "pastrel.db-journal", "pastrel.lock"})
    EXPECT_TRUE(isStoreFile((elsewhere / "old" / name).string())) << name;

  // Any other file, and links to it, pass; so does a file not there yet.
  std::ofstream(elsewhere / "scale.txt") << "A1,450\n";
  fs::create_hard_link(elsewhere / "scale.txt", elsewhere / "scale-copy.txt");
  for (const char* name :
       {"scale.txt", "scale-copy.txt", "new.csv", "pastrel.dbx", "old-pastrel.db"})
    EXPECT_FALSE(isStoreFile((elsewhere / name).string())) << name;

  // Nothing was opened to tell: any other program on SQLite opens and closes the store, and what
  // this program writes next still reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", set.string()}), 0);
  ASSERT_TRUE(addLine(db, "A2"));
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", set.string(), "TLINE"}), 2);

  // Once closed and let go, a hard link is a file like any other: nothing holds it open.
  db.reset();
  lock.release();
  EXPECT_FALSE(isStoreFile((elsewhere / "weights0.txt").string()));
  EXPECT_FALSE(isStoreFile((elsewhere / "weights3.txt").string()));
}

} // namespace
