#include "platform/base/replacing_file.h"

#include "platform/base/store_files.h"

#include "platform/base/testing/file_size_limit.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ptl {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int filesIn(const fs::path& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

class ReplacingFileTest : public ::testing::Test {
protected:
  void SetUp() override { std::ofstream(target, std::ios::binary) << "old"; }

  test::TempDir dir{"ptl-replacing"};
  fs::path target = dir / "out.csv";
};

TEST_F(ReplacingFileTest, TheTargetChangesOnlyWhenTheWholeFileIsCommitted) {
  {
    ReplacingFile file(target.string());
    ASSERT_EQ(file.create(), Attempt::done());
    ASSERT_EQ(file.write("new "), Attempt::done());
    ASSERT_EQ(file.write("text"), Attempt::done());
    EXPECT_EQ(contents(target), "old");
    // Never committed: the target stays and the temporary file goes.
  }
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(filesIn(dir.path()), 1);

  ReplacingFile file(target.string());
  ASSERT_EQ(file.create(), Attempt::done());
  ASSERT_EQ(file.write("new text"), Attempt::done());
  ASSERT_EQ(file.commit(), Attempt::done());
  EXPECT_EQ(contents(target), "new text");
  EXPECT_EQ(filesIn(dir.path()), 1);
}

// A document or export named after a store's file, or after a link to one, never takes its place:
// the store and the log beside it stay as they were.
TEST_F(ReplacingFileTest, AStoresFilesAreNeverReplaced) {
  const fs::path set = dir / "DATA001";
  fs::create_directories(set);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::ofstream(set / (std::string(kStoreFileName) + suffix), std::ios::binary) << "records";
  fs::create_symlink(set / kStoreFileName, dir / "report.pdf");
  for (const fs::path& chosen :
       {set / kStoreFileName, set / "pastrel.db-wal", set / "pastrel.db-shm", dir / "report.pdf"}) {
    SCOPED_TRACE(chosen.string());
    ReplacingFile file(chosen.string());
    EXPECT_EQ(file.create(),
              Attempt::refusedWith(ptl::test::storeFileWords(chosen.string(), false)));
    EXPECT_EQ(contents(chosen), "records");
  }
  EXPECT_FALSE(gateRefusal((set / "pastrel.dbx").string()));
  EXPECT_FALSE(gateRefusal((set / "old-pastrel.db").string()));
  EXPECT_EQ(filesIn(set), 4) << "no temporary file is left";
}

// Read-only when the write begins, or made so while it was under way: the user's file stays.
TEST_F(ReplacingFileTest, AReadOnlyTargetIsRefusedBeforeAndAfterTheWrite) {
  fs::permissions(target, fs::perms::owner_read);
  {
    ReplacingFile file(target.string());
    EXPECT_EQ(file.create(), Attempt::failedWith(kReadOnlyFileText));
    EXPECT_EQ(file.temporaryPath(), "");
  }
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  {
    ReplacingFile file(target.string());
    ASSERT_EQ(file.create(), Attempt::done());
    ASSERT_EQ(file.write("new"), Attempt::done());
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_EQ(file.commit(), Attempt::failedWith(kReadOnlyFileText));
  }
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(filesIn(dir.path()), 1);
  EXPECT_EQ(readOnlyReason((dir / "not-there.csv").string()), std::nullopt);
}

TEST_F(ReplacingFileTest, FailuresSayWhyInTheSystemsWords) {
  ReplacingFile file(target.string());
  ASSERT_EQ(file.create(), Attempt::done());
  {
    test::FileSizeLimit limit(16);
    EXPECT_EQ(file.write(std::string(64, 'x')), Attempt::failedWith("File too large"));
  }
  ReplacingFile nowhere((dir / "missing" / "out.csv").string());
  EXPECT_EQ(nowhere.create(), Attempt::failedWith("No such file or directory"));
  // A file where its folder should be: fails whoever runs it, the supervisor too.
  ReplacingFile underAFile((target / "out.csv").string());
  EXPECT_EQ(underAFile.create(), Attempt::failedWith("Not a directory"));
}

} // namespace
} // namespace ptl
