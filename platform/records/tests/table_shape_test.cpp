/*
 * Checks that tables made from record descriptions read back with the shape expected of them, that
 * a single scan reports every non-numeric text in number columns, and that a unique key rebuild
 * the records break is refused without changing the store. Each test opens a fresh database in its
 * own temporary folder, and made() creates a table before any records go in.
 */
#include "platform/base/testing/temp_dir.h"
#include "platform/records/table_shape.h"
#include "platform/records/testing/store_edits.h"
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

class TableShapeTest : public ::testing::Test {
protected:
  void SetUp() override {
    db = Database::open(dir.str());
    ASSERT_TRUE(db);
  }

  Table made(const FileDesc& desc, const std::string& name) {
    Table t(db, desc, name);
    EXPECT_TRUE(t.create());
    return t;
  }

  test::TempDir dir{"ptl-shape"};
  std::shared_ptr<Database> db;
};

// Flattens the positioned flag, each column as name:kind/order in column order, and the index text
// into one string, so EXPECT_EQ compares whole shapes and prints both sides when they differ.
std::string text(const TableShape& shape) {
  std::string out = shape.positioned ? "positioned;" : "unpositioned;";
  for (const ColumnShape& c : shape.columns)
    out += c.name + ":" + std::to_string(int(c.kind)) + "/" + std::to_string(int(c.order)) + ",";
  out += ";" + test::indexesText(shape);
  return out;
}

} // namespace

TEST_F(TableShapeTest, ATableMadeFromItsDescriptionReadsBackAsTheShapeExpectedOfIt) {
  // Case-insensitive texts, a key over text and number, a duplicate key over a number, reals.
  for (const FileDesc* desc : {&TCAMP::desc(), &TLINE::desc()}) {
    SCOPED_TRACE(desc->label);
    made(*desc, desc->label);
    DbResult r;
    const auto stored = readTableShape(*db, desc->label, &r);
    ASSERT_TRUE(stored) << r.text;
    EXPECT_EQ(text(*stored), text(expectedTableShape(*desc, desc->label)));
  }
  const auto line = expectedTableShape(TLINE::desc(), "TLINE");
  // AnimalCode sits in the case-insensitive AnimDateKey, and the expected shape orders it ignoring
  // case.
  EXPECT_EQ(line.column("AnimalCode")->order, TextOrder::IgnoringCase);
  EXPECT_EQ(line.column("Debit")->kind, ColumnKind::Integer);
  EXPECT_EQ(line.column("Mass")->kind, ColumnKind::Real);
  // A name with no table behind it reads back as no shape.
  EXPECT_FALSE(readTableShape(*db, "NOPE"));
}

TEST_F(TableShapeTest, OnePassFindsTheValuesThatAreNotNumbersInEveryColumn) {
  Table t = made(TLINE::desc(), "TLINE");
  for (int i = 0; i < 4; ++i) {
    TLINE l;
    l.clear();
    l.AnimalCode = "A" + std::to_string(i);
    ASSERT_TRUE(t.insert(&l));
  }
  // The four lines have only AnimalCode set and sit at positions 1 to 4, so each write replaces
  // one cell's value with raw text.
  ASSERT_TRUE(test::writeText(*db, "TLINE", "Debit", 2, "R12,50"));
  ASSERT_TRUE(test::writeText(*db, "TLINE", "Debit", 4, "12.5")); // a fraction of a cent
  ASSERT_TRUE(test::writeText(*db, "TLINE", "Mass", 3, "heavy"));
  ASSERT_TRUE(test::writeText(*db, "TLINE", "TrDate", 1, "17")); // a number all the same

  std::vector<StrayValues> found;
  ASSERT_TRUE(
      scanNumberColumns(*db, "TLINE", expectedTableShape(TLINE::desc(), "").columns, &found));
  // Debit counts both "R12,50" and "12.5", and Mass counts "heavy". TrDate's "17" parses as a
  // number and is not reported. The columns come in their TLINE order.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].column, "Debit");
  EXPECT_EQ(found[0].count, 2);
  EXPECT_EQ(found[0].firstPosition, 2);
  EXPECT_EQ(found[1].column, "Mass");
  EXPECT_EQ(found[1].count, 1);
  EXPECT_EQ(found[1].firstPosition, 3);
}

TEST_F(TableShapeTest, AUniqueIndexThatRecordsRefuseLeavesTheStoreAsItWas) {
  Table t = made(TCAMP::desc(), "TCAMP");
  // Replaces the primary key with a non-unique one, so codes that differ only in case can all be
  // inserted.
  ASSERT_TRUE(test::remakeKeyIndex(*db, "TCAMP", "CampCodeKey", false, {"CampCode"}));
  for (const char* code : {"K1", "K2", "k1", "K3", "k2"}) {
    TCAMP c;
    c.clear();
    c.CampCode = code;
    ASSERT_TRUE(t.insert(&c));
  }
  const IndexShape key = expectedTableShape(TCAMP::desc(), "TCAMP").indexes[0];
  // Under the key's case-blind order, K1 matches k1 and K2 matches k2, so building the key as
  // unique reports Duplicate.
  EXPECT_EQ(rebuildIndex(*db, "TCAMP", key).status, DbStatus::Duplicate);
  EXPECT_FALSE(readTableShape(*db, "TCAMP")->index(key.name)->unique) << "the old index stays";
  EXPECT_EQ(t.count(), 5);

  // Compared as the key compares them: regardless of case.
  std::vector<SharedValues> shared;
  ASSERT_TRUE(findSharedValues(*db, "TCAMP", key, 10, &shared));
  ASSERT_EQ(shared.size(), 2u);
  // Positions 1 and 3 hold K1 and k1, and 2 and 5 hold K2 and k2. K3 stands alone and is not
  // listed.
  EXPECT_EQ(shared[0].positions, (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(compareNoCase(shared[0].values.at(0), "K1"), 0);
  EXPECT_EQ(shared[1].positions, (std::vector<std::int64_t>{2, 5}));

  // Once the records differ, the same call builds it.
  ASSERT_TRUE(t.remove(3));
  ASSERT_TRUE(t.remove(5));
  // With k1 and k2 removed, no two codes match, so the unique build succeeds.
  ASSERT_TRUE(rebuildIndex(*db, "TCAMP", key));
  EXPECT_EQ(text(*readTableShape(*db, "TCAMP")), text(expectedTableShape(TCAMP::desc(), "TCAMP")));
}
