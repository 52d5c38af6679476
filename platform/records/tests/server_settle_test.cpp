#include "platform/base/testing/temp_dir.h"
#include "platform/records/set_replace.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ptl;
using ptltest::TCAMP;

namespace {

namespace fs = std::filesystem;

// Data sets on the test server that a restore cut off, or something else, left without their
// schema in its place.
class ServerSettleTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const auto& unavailable = test::ServerSchema::unavailable())
      GTEST_SKIP() << *unavailable;
  }
  // A set in a folder of its own with one camp, "k1", opened there once.
  std::unique_ptr<test::ServerSchema> setWithACamp(const fs::path& folder) {
    fs::create_directories(folder);
    auto server = std::make_unique<test::ServerSchema>(folder.string());
    DbResult opened;
    auto db = Database::open(folder.string(), &opened);
    EXPECT_TRUE(db) << opened.text;
    if (!db)
      return server;
    Table t(db, TCAMP::desc(), "TCAMP");
    EXPECT_TRUE(t.create());
    TCAMP c;
    c.clear();
    c.CampCode = "k1";
    EXPECT_TRUE(t.insert(&c));
    return server;
  }
  // The camps of the set as a program that opens it finds them; "not opened" when it cannot.
  static std::string camps(const fs::path& folder) {
    DbResult opened;
    auto db = Database::open(folder.string(), &opened);
    if (!db)
      return "not opened";
    Table t(db, TCAMP::desc(), "TCAMP");
    return t.check() ? std::to_string(t.count()) : "no camps";
  }

  test::TempDir dir{"ptl-settle"};
};

} // namespace

// A restore stepped the set's schema aside while it loaded a backup, and was cut off: with the
// schema aside alone, or beside what it loaded (never looked at). The set comes back as it was,
// the first program to open it says so, and the next one has nothing to say. A schema under the
// name without the restore's mark naming this set (another set given that name, or one a
// restore of another set marked) is no restore's work for it: it stays as it is, and so does the
// set.
TEST_F(ServerSettleTest, ASchemaSteppedAsideByACutOffRestoreComesBackAndIsToldOnce) {
  const struct {
    const char* name;
    bool loaded; // what that restore loaded stands under the set's name
    const char* mark; // the mark on the schema aside; "%s" stands for the set's schema
  } cases[] = {
      {"cut off before the load", false, "pastrel: the work of a restore of the data set %s"},
      {"cut off after the load, before it was looked at", true,
       "pastrel: the work of a restore of the data set %s"},
      {"another set under the name", false, ""},
      {"another set's restore's work", true, "pastrel: the work of a restore of the data set x%s"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir.path() / std::to_string(++n);
    auto server = setWithACamp(folder);
    const std::string live = "\"" + server->store().schema + "\"";
    std::string mark = c.mark;
    if (const auto at = mark.find("%s"); at != std::string::npos)
      mark.replace(at, 2, server->store().schema);
    const bool own = mark == "pastrel: the work of a restore of the data set " +
                                 server->store().schema;
    std::string older = "ALTER SCHEMA " + live + " RENAME TO " + server->asideName() + ";";
    if (!mark.empty())
      older += "COMMENT ON SCHEMA " + server->asideName() + " IS '" + mark + "';";
    if (c.loaded)
      older += "CREATE SCHEMA " + live + "; CREATE TABLE " + live + "._layouts(name text);";
    ASSERT_EQ(server->execute(older), std::nullopt);

    if (own) {
      EXPECT_EQ(settleCutOffReplace(folder.string()).outcome, CutOffReplace::Undone);
      EXPECT_EQ(settleCutOffReplace(folder.string()).outcome, CutOffReplace::None) << "told once";
      EXPECT_EQ(camps(folder), "1");
      EXPECT_TRUE(server->schemasNamed(server->asideName()).empty());
    } else {
      EXPECT_EQ(settleCutOffReplace(folder.string()).outcome, CutOffReplace::None);
      EXPECT_EQ(server->schemasNamed(server->asideName()),
                std::vector<std::string>{server->asideName()})
          << "left as it is";
      EXPECT_EQ(camps(folder), c.loaded ? "no camps" : "not opened");
      ASSERT_EQ(server->execute("DROP SCHEMA IF EXISTS " + live + " CASCADE; ALTER SCHEMA " +
                                server->asideName() + " RENAME TO " + live),
                std::nullopt);
    }
  }
}

// A set whose schema has gone from the server is not opened on a new, empty one made in its
// place, once it has been opened on it; a folder that names a schema it has never been opened on
// (a new set, or one a second computer adds) gets it made.
TEST_F(ServerSettleTest, ASetOpenedBeforeIsNeverOpenedOnANewEmptySchema) {
  const fs::path folder = dir.path() / "opened";
  auto server = setWithACamp(folder);
  const std::string schema = server->store().schema;
  ASSERT_EQ(camps(folder), "1");
  ASSERT_EQ(server->execute("DROP SCHEMA \"" + schema + "\" CASCADE"), std::nullopt);

  DbResult opened;
  EXPECT_FALSE(Database::open(folder.string(), &opened));
  EXPECT_EQ(opened.status, DbStatus::Missing) << opened.text;
  EXPECT_TRUE(server->schemasNamed(schema).empty()) << "nothing is made in its place";
  EXPECT_EQ(camps(folder), "not opened");

  const fs::path added = dir.path() / "added";
  fs::create_directories(added);
  ASSERT_TRUE(recordServerStore(added.string(), server->store()));
  EXPECT_EQ(camps(added), "no camps") << "made, empty, where it was never opened";
  EXPECT_EQ(server->schemasNamed(schema), std::vector<std::string>{schema});
}
