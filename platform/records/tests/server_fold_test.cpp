#include "platform/base/testing/temp_dir.h"
#include "platform/records/table_shape.h"
#include "platform/records/testing/store_edits.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/shape_text.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ptl;
using ptltest::TCAMP;
using ptltest::TLINE;

namespace {

// A data set on the test server, for what only a server does: its indexes of keys that ignore
// case order by an expression, which reads and seeks must name exactly as the index does.
class ServerFoldTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string skip;
    server = test::makeTestDataSet(dir.str(), test::StoreKind::Server, &skip);
    if (!skip.empty())
      GTEST_SKIP() << skip;
    open();
  }
  void open() {
    DbResult opened;
    db = Database::open(dir.str(), &opened);
    ASSERT_TRUE(db) << opened.text;
  }
  void TearDown() override { db.reset(); }

  static std::string shapeText(const TableShape& shape) { return test::indexesText(shape); }

  void expectShapeAsMade(const FileDesc& desc, const std::string& table) {
    DbResult r;
    const auto stored = readTableShape(*db, table, &r);
    ASSERT_TRUE(stored) << r.text;
    EXPECT_EQ(shapeText(*stored), shapeText(expectedTableShape(*db, desc, table)));
  }

  test::TempDir dir{"ptl-fold"};
  std::unique_ptr<test::ServerSchema> server;
  std::shared_ptr<Database> db;
};

const std::vector<std::pair<std::string, bool>> kAnimDate{{"AnimalCode", true}, {"TrDate", false}};

// Codes that fold by ASCII alone, by the accented letters, and both in one.
const std::vector<std::string> kCodes{"bêre", "Bere", "BÊRE", "dôm", "DOM", "Dön", "ÿs",
                                      "Ÿs",   "ys",   "Zz",   "zë",  "ZË",  "a[b", "A_b",
                                      "kamp", "KAMP", "Kamp", "ö1",  "Ö2",  ""};

std::vector<std::string> byAnimal(Table& t) {
  std::vector<std::string> out;
  Cursor c(t, TLINE::AnimDateKey);
  c.setBatch(7);
  TLINE l;
  while (c.next(&l))
    out.push_back(l.AnimalCode.str());
  return out;
}

std::vector<std::string> sortedNoCase(std::vector<std::string> codes) {
  std::stable_sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
    return compareNoCase(a, b) < 0;
  });
  return codes;
}

} // namespace

// The catalogue writes a folded index's expression back in words of its own; the shape read
// from it is still the key that ignores case, and a read in key order, from a value sought, goes
// through the index rather than sorting.
TEST_F(ServerFoldTest, AFoldedIndexReadsBackAsItsKeyAndServesReadsInKeyOrder) {
  for (const FileDesc* desc : {&TCAMP::desc(), &TLINE::desc()}) {
    SCOPED_TRACE(desc->label);
    Table t(db, *desc, desc->label);
    ASSERT_TRUE(t.create());
    expectShapeAsMade(*desc, desc->label);
  }
  const std::string plan = test::serverOrderPlan(*db, "TLINE", kAnimDate, "bê");
  EXPECT_NE(plan.find("TLINE__AnimDateKey"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Sort"), std::string::npos) << plan;
}

// A data set whose indexes an earlier version made, folding with translate() alone, has them made
// again when it is opened: the same shape, the same order, now read through the index.
TEST_F(ServerFoldTest, IndexesFoldedByAnEarlierVersionAreMadeAgainWhenTheSetIsOpened) {
  {
    Table lines(db, TLINE::desc(), "TLINE");
    ASSERT_TRUE(lines.create());
    for (const std::string& code : kCodes) {
      TLINE l;
      l.clear();
      l.AnimalCode = code.c_str();
      ASSERT_TRUE(lines.insert(&l));
    }
    Table camps(db, TCAMP::desc(), "TCAMP");
    ASSERT_TRUE(camps.create());
    for (const char* code : {"k1", "Kê", "Ö"}) {
      TCAMP c;
      c.clear();
      c.CampCode = code;
      ASSERT_TRUE(camps.insert(&c));
    }
  }
  ASSERT_TRUE(test::remakeKeyIndexFoldedBefore(*db, "TLINE", "AnimDateKey", false, kAnimDate));
  ASSERT_TRUE(
      test::remakeKeyIndexFoldedBefore(*db, "TCAMP", "CampCodeKey", true, {{"CampCode", true}}));
  for (const char* index : {"TLINE__AnimDateKey", "TCAMP__CampCodeKey"})
    ASSERT_NE(test::indexDefinition(*db, index).find("(translate("), std::string::npos);
  const std::string before = test::serverOrderPlan(*db, "TLINE", kAnimDate, "bê");
  EXPECT_NE(before.find("Sort"), std::string::npos) << "the old index cannot serve: " << before;

  db.reset();
  open();
  for (const char* index : {"TLINE__AnimDateKey", "TCAMP__CampCodeKey"}) {
    const std::string made = test::indexDefinition(*db, index);
    EXPECT_EQ(made.find("(translate("), std::string::npos) << made;
    EXPECT_NE(made.find("octet_length"), std::string::npos) << made;
  }
  EXPECT_NE(test::indexDefinition(*db, "TCAMP__CampCodeKey").find("UNIQUE"), std::string::npos);
  expectShapeAsMade(TLINE::desc(), "TLINE");
  expectShapeAsMade(TCAMP::desc(), "TCAMP");
  const std::string after = test::serverOrderPlan(*db, "TLINE", kAnimDate, "bê");
  EXPECT_EQ(after.find("Sort"), std::string::npos) << after;

  Table lines(db, TLINE::desc(), "TLINE");
  EXPECT_EQ(byAnimal(lines), sortedNoCase(kCodes));
  TLINE sought;
  sought.clear();
  sought.AnimalCode = "BERE";
  ASSERT_TRUE(lines.fetch(TLINE::AnimDateKey, &sought));
  EXPECT_EQ(sought.AnimalCode.str(), "Bere");
  sought.clear();
  sought.AnimalCode = "ÿS";
  ASSERT_TRUE(lines.fetch(TLINE::AnimDateKey, &sought));
  EXPECT_EQ(sought.AnimalCode.str(), "ÿs") << "the first of the equal keys; ÿ folds to Ÿ, not y";
  // The unique key still refuses a code that differs only in case.
  Table camps(db, TCAMP::desc(), "TCAMP");
  TCAMP again;
  again.clear();
  again.CampCode = "kê";
  EXPECT_EQ(camps.insert(&again).status, DbStatus::Duplicate);
}
