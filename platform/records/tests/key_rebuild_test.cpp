/*
 * Builds a store whose case-insensitive index was filled under a reversed collation, then tests
 * rebuildKeys on it. The rebuild must restore key order, report a starting step for each key with
 * the count of keys already done, and undo everything when its callback returns false. It must
 * also return Busy, without calling back, while another connection holds a write transaction. A
 * second fixture runs on both stores and checks that every callback runs at transaction depth 1,
 * so one transaction covers all keys.
 */
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/stores_fixture.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;
using ptltest::TLINE;

namespace {

// A store whose case-insensitive key was written by a program that ordered it backwards: its
// index holds every record, in the wrong order, so reads by the key go wrong until it is rebuilt.
class KeyRebuildTest : public ::testing::Test {
protected:
  void SetUp() override {
    {
      auto db = Database::open(dir.str());
      ASSERT_TRUE(db);
      Table t(db, TLINE::desc(), "TLINE");
      ASSERT_TRUE(t.create());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / kStoreFileName).string().c_str(), &raw), SQLITE_OK);
    // On this raw connection PTLNOCASE returns the negated compareNoCase, so the index entries the
    // INSERT below writes are ordered backwards.
    sqlite3_create_collation(raw, "PTLNOCASE", SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                               return -compareNoCase(
                                   {static_cast<const char*>(a), static_cast<std::size_t>(la)},
                                   {static_cast<const char*>(b), static_cast<std::size_t>(lb)});
                             });
    ASSERT_EQ(sqlite3_exec(raw,
                           "INSERT INTO TLINE(AnimalCode, TrDate, TrCode) VALUES"
                           "('A1', 1, 3), ('B2', 2, 1), ('C3', 3, 2), ('D4', 4, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    // Reopened after the raw connection is closed, the store compares ascending again while the
    // index tree still holds the reversed order.
    db = Database::open(dir.str());
    ASSERT_TRUE(db);
  }

  std::vector<std::string> byAnimal(Table& t) {
    std::vector<std::string> out;
    Cursor c(t, TLINE::AnimDateKey);
    TLINE l;
    while (c.next(&l))
      out.push_back(l.AnimalCode.str());
    return out;
  }

  test::TempDir dir{"ptl-rebuild"};
  std::shared_ptr<Database> db;
};

} // namespace

TEST_F(KeyRebuildTest, EveryKeyIsRebuiltFromTheRecordsAndTheTableChecked) {
  Table t(db, TLINE::desc(), "TLINE");
  const std::vector<std::string> sorted{"A1", "B2", "C3", "D4"};
  // If setup failed to leave the index stale, the later check of sorted order would prove nothing.
  ASSERT_NE(byAnimal(t), sorted) << "the stale index should read out of order";

  std::vector<std::pair<int, int>> started; // key, keys done
  int ticks = 0;
  DbResult r = t.rebuildKeys([&](const Table::RebuildStep& s) {
    if (s.starting)
      started.push_back({s.key, s.keysDone});
    else
      ++ticks;
    return true;
  });
  ASSERT_TRUE(r) << r.text;
  // Two keys: key 0 starts with 0 done and key 1 with 1 done. Other steps are only counted.
  EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_EQ(byAnimal(t), sorted);
  EXPECT_EQ(t.count(), 4);
  // The rebuild leaves no transaction open.
  EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(KeyRebuildTest, AStoppedRebuildChangesNothing) {
  Table t(db, TLINE::desc(), "TLINE");
  const std::vector<std::string> before = byAnimal(t);
  // Stopped as the second key begins: the first one's rebuild is undone with it.
  DbResult r =
      t.rebuildKeys([](const Table::RebuildStep& s) { return !(s.starting && s.key == 1); });
  EXPECT_FALSE(r);
  EXPECT_EQ(r.text, "stopped");
  // The order is still the stale one, so key 0's finished rebuild was discarded too.
  EXPECT_EQ(byAnimal(t), before);
  EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(KeyRebuildTest, AStoreAnotherConnectionIsWritingIsRefusedAsBusy) {
  auto writer = Database::open(dir.str());
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->begin());
  // Caps the wait for the writer's lock at 50, so the rebuild returns Busy rather than waiting.
  db->setBusyTimeout(50);
  Table t(db, TLINE::desc(), "TLINE");
  bool told = false;
  // The assignment also returns true, so any call to the callback marks `told`.
  DbResult r = t.rebuildKeys([&](const Table::RebuildStep&) { return told = true; });
  EXPECT_EQ(r.status, DbStatus::Busy);
  EXPECT_FALSE(told) << "nothing starts before the store is held";
  writer->rollback();
  // With the writer rolled back, a rebuild with no callback succeeds.
  EXPECT_TRUE(t.rebuildKeys());
}

namespace {

class KeyRebuildStoresTest : public test::StoresTest {
protected:
  KeyRebuildStoresTest() : StoresTest("ptl-rebuild-stores", &TLINE::desc(), "TLINE") {}
  void fill() override {
    // The codes are inserted out of order and in mixed case; the expected order a1, B2, C3, d4
    // shows that case is ignored.
    for (const char* code : {"d4", "B2", "a1", "C3"}) {
      TLINE l;
      l.clear();
      l.AnimalCode = code;
      ASSERT_TRUE(table->insert(&l));
    }
  }
};

} // namespace

// On either store the keys are rebuilt whole, one transaction for all, after the store is held for
// writing; a store another connection is writing is refused before anything starts.
TEST_P(KeyRebuildStoresTest, KeysAreRebuiltInOneTransactionOnceTheStoreIsHeld) {
  std::vector<int> started;
  DbResult r = table->rebuildKeys([&](const Table::RebuildStep& s) {
    if (s.starting)
      started.push_back(s.key);
    // Each step, not just the first, runs at depth 1: one transaction spans every key.
    EXPECT_EQ(db->transactionDepth(), 1);
    return true;
  });
  ASSERT_TRUE(r) << r.text;
  EXPECT_EQ(started, (std::vector<int>{0, 1}));
  std::vector<std::string> order;
  Cursor c(*table, TLINE::AnimDateKey);
  TLINE l;
  while (c.next(&l))
    order.push_back(l.AnimalCode.str());
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "B2", "C3", "d4"}));

  auto writer = Database::open(dir.str());
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->begin());
  db->setBusyTimeout(50);
  bool told = false;
  r = table->rebuildKeys([&](const Table::RebuildStep&) { return told = true; });
  EXPECT_EQ(r.status, DbStatus::Busy);
  EXPECT_FALSE(told);
  writer->rollback();
  // The refused rebuild leaves no transaction behind.
  EXPECT_EQ(db->transactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, KeyRebuildStoresTest, test::bothStores(), test::storeRunName);
