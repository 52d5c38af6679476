// A store's write-ahead log stays this program's while another program opens and closes the store,
// even after something in this process has opened and closed the store's files outside the record
// layer (which on Linux drops all of the process's locks on them). Without its locks, another
// program that closes the store last would check the log into the store and remove it, and this
// program's next commits would go to a log no one else sees: lost to every other program, and to
// this one after a crash.
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/records/tests/test_lines.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace ptl;
using ptltest::addLine;
using ptltest::TLINE;

namespace {

// The records of TLINE in `folder`'s store as another program reads them.
int countedElsewhere(const std::string& folder) {
  return runCommand({PTL_STORE_VISITOR, "count", folder, "TLINE"});
}

// What a file dialog did to each file it listed: opened and closed it.
void touchStoreFiles(const std::filesystem::path& folder) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = (folder / kStoreFileName).string() + suffix;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    ::close(fd);
  }
}

TEST(SharedLog, CommitsAfterAnotherProgramClosedTheStoreReachEveryProgram) {
  test::TempDir dir{"ptl-shared-log"};
  // The program folder's store and a data set's store inside it.
  const std::filesystem::path set = dir.path() / "DATA001";
  std::filesystem::create_directories(set);
  for (const std::filesystem::path& folder : {dir.path(), set}) {
    SCOPED_TRACE(folder.string());
    DbResult r;
    auto db = Database::open(folder.string(), &r);
    ASSERT_TRUE(db) << r.text;
    ASSERT_TRUE(addLine(db, "A1")) << "posted before";

    touchStoreFiles(folder);
    // The integrity checker, say: it opens the store as the programs do and closes it.
    ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "use", folder.string()}), 0);

    ASSERT_TRUE(addLine(db, "A2")) << "posted after";
    EXPECT_EQ(countedElsewhere(folder.string()), 2) << "another program sees both postings";
    EXPECT_TRUE(std::filesystem::exists(folder / (std::string(kStoreFileName) + "-wal")));

    db.reset();
    db = Database::open(folder.string(), &r);
    ASSERT_TRUE(db) << r.text;
    EXPECT_EQ(Table(db, TLINE::desc(), "TLINE").count(), 2) << "and so does this one, opened again";
  }
}

// The log stays beside its store once the last program closed it, but empty: nothing in it can
// be read into the store again, nor into a store put in the old one's place.
TEST(SharedLog, TheLogLeftBesideAClosedStoreIsEmpty) {
  test::TempDir dir{"ptl-shared-log"};
  {
    DbResult r;
    auto db = Database::open(dir.str(), &r);
    ASSERT_TRUE(db) << r.text;
    for (const char* animal : {"A1", "A2", "A3"})
      ASSERT_TRUE(addLine(db, animal));
  }
  const auto log = dir.path() / (std::string(kStoreFileName) + "-wal");
  ASSERT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  EXPECT_EQ(countedElsewhere(dir.str()), 3);
}

} // namespace
