/*
 * Tests a test-only guard that refuses chosen writes to a table with an error until it goes out of
 * scope, on both kinds of store. The fixture seeds records A1, A2 and A3 and keeps their positions
 * so that updates and deletes can reach them. writeAll makes three writes of one kind in a single
 * transaction and reports which went through. Each case arms a guard and checks the refused
 * writes, the guard's failure count and that the table is unchanged, then re-seeds. Further tests
 * check that the refusal reaches a second connection, that a bad field or table throws, and what
 * the store-edit helpers leave behind.
 */
#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/records/testing/store_edits.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/stores_fixture.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace ptl;
using ptltest::TLINE;

namespace {

class FailWritesTest : public test::StoresTest {
protected:
  FailWritesTest() : StoresTest("ptl-failwrites", &TLINE::desc(), "TLINE") {}
  void fill() override { seed(); }

  // Records differ only in AnimalCode and TrCode, so TrCode 1 marks a seeded record and 2 one that
  // write() updated.
  static TLINE line(const char* animal, BYTE code) {
    TLINE l;
    l.clear();
    l.AnimalCode = animal;
    l.TrDate = 80000;
    l.TrCode = code;
    return l;
  }

  // The records A1, A2, A3 alone in the file.
  void seed() {
    ASSERT_TRUE(table->removeAll());
    positions.clear();
    for (const char* code : {"A1", "A2", "A3"}) {
      TLINE l = line(code, 1);
      // insert() fills `at` with the new record's position; positions[i-1] is then A<i>'s, which
      // write() uses for updates and deletes.
      std::int64_t at = 0;
      ASSERT_TRUE(table->insert(&l, &at));
      positions.push_back(at);
    }
  }

  // One write of the kind to the record of `animal` (the new one "N<i>" for inserts).
  DbResult write(test::Write kind, int i) {
    const std::string animal = "A" + std::to_string(i);
    TLINE l;
    switch (kind) {
    case test::Write::Insert:
      l = line(("N" + std::to_string(i)).c_str(), 1);
      return table->insert(&l);
    case test::Write::Update:
      l = line(animal.c_str(), 2);
      return table->update(positions[i - 1], &l);
    case test::Write::Delete:
      return table->remove(positions[i - 1]);
    }
    return {};
  }

  // Which of the writes to A1..A3 (N1..N3 for inserts) went through, made in one transaction that
  // is rolled back at the first refusal.
  std::vector<bool> writeAll(test::Write kind, std::string* refusal = nullptr) {
    std::vector<bool> made;
    Transaction tx(*db);
    for (int i = 1; i <= 3; ++i) {
      DbResult r = write(kind, i);
      // The loop stops at the first refusal, so the vector's length shows how far it got: {true,
      // false} means A1 went through and A2 was refused.
      made.push_back(static_cast<bool>(r));
      if (!r) {
        if (refusal)
          *refusal = r.text;
        // A refused write must come back as an Error, not as any other status.
        EXPECT_EQ(r.status, DbStatus::Error);
        return made; // the guard rolls everything back
      }
    }
    EXPECT_TRUE(tx.commit());
    return made;
  }

  std::vector<std::string> contents() {
    std::vector<std::string> out;
    // Reads every record, each as "code:TrCode", so a comparison also catches a TrCode changed
    // from 1 to 2.
    Cursor c(*table, -1);
    TLINE l;
    while (c.next(&l))
      out.push_back(l.AnimalCode.str() + ":" + std::to_string(l.TrCode));
    return out;
  }

  std::vector<std::int64_t> positions;
};

} // namespace

TEST_P(FailWritesTest, RefusesTheChosenWritesUntilTheGuardEnds) {
  using test::Write;
  struct Case {
    const char* what;
    test::WriteFault fault;
    std::vector<bool> made;
  };
  const std::vector<bool> all{true, true, true};
  const Case cases[] = {
      {"every insert", {.write = Write::Insert}, {false}},
      {"every update", {.write = Write::Update}, {false}},
      {"every delete", {.write = Write::Delete}, {false}},
      {"updates after the first two", {.write = Write::Update, .after = 2}, {true, true, false}},
      {"the update of one record",
       {.write = Write::Update, .field = "AnimalCode", .value = "A2"},
       {true, false}},
      {"the insert of one record",
       {.write = Write::Insert, .field = "AnimalCode", .value = "N3"},
       {true, true, false}},
      {"the delete of one record",
       {.write = Write::Delete, .field = "AnimalCode", .value = "A1"},
       {false}},
      {"updates of a number", {.write = Write::Update, .field = "TrCode", .value = "2"}, {false}},
      {"another kind of write", {.write = Write::Delete}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = contents();
    // A case that expects every write to pass makes updates against a fault on some other kind, so
    // the guard must let them all through. The last case does this: its fault names deletes.
    const Write kind = c.made == all ? Write::Update : c.fault.write;
    std::string refusal;
    {
      test::FailWrites guard(*table, c.fault);
      EXPECT_EQ(writeAll(kind, &refusal), c.made);
      if (c.made == all) {
        EXPECT_EQ(guard.failed(), 0);
        // This skips the re-seed, so the three updates stay committed. That is harmless only
        // because this case is the last one.
        continue;
      }
      EXPECT_EQ(refusal, "disk full");
      EXPECT_EQ(guard.failed(), 1);
      EXPECT_EQ(contents(), before) << "the refused transaction lands not at all";
    }
    // With the guard destroyed, the same kind of write commits for all three records. The
    // positions are still valid because the refused transaction was rolled back.
    EXPECT_EQ(writeAll(kind), all) << "the guard's end lets every write through";
    seed(); // the three records as they were, for the next case
  }
}

TEST_P(FailWritesTest, EveryConnectionToTheStoreIsRefused) {
  // The guard is armed on the database by table name, so the fault must also reach `other`, a
  // separate connection to the same folder.
  test::FailWrites guard(*db, "TLINE",
                         {.write = test::Write::Insert, .text = "database or disk is full"});
  auto other = Database::open(dir.str());
  Table theirs(other, TLINE::desc(), "TLINE");
  TLINE l = line("B1", 1);
  DbResult r = theirs.insert(&l);
  EXPECT_EQ(r.status, DbStatus::Error);
  EXPECT_EQ(r.text, "database or disk is full");
  // The three seeded records are still the only ones.
  EXPECT_EQ(theirs.count(), 3);
}

TEST_P(FailWritesTest, ANameThatIsNoFieldIsAMistakeOfTheTest) {
  EXPECT_THROW(test::FailWrites(*table, {.write = test::Write::Update, .field = "Nope"}),
               std::invalid_argument);
  EXPECT_THROW(test::FailWrites(*db, "NOTABLE", test::Write::Update), std::runtime_error);
  TLINE l = line("A1", 5);
  // The update succeeds, so neither failed construction left a fault armed.
  EXPECT_TRUE(table->update(positions[0], &l)) << "nothing is left armed";
}

TEST_P(FailWritesTest, StoreEditsLeaveALostFileAndANewerLayout) {
  ASSERT_TRUE(test::recordLayoutVersion(*db, "TLINE", 9));
  EXPECT_EQ(table->storedLayout()->second, 9);
  ASSERT_TRUE(test::dropTable(*db, "TLINE"));
  EXPECT_EQ(table->check().status, DbStatus::Missing);
  // After the table is dropped, the layout version 9 recorded before is still reported.
  EXPECT_EQ(table->storedLayout()->second, 9) << "the store still records the lost file";
}

// Each test runs once per store from bothStores(), and each run is named by storeRunName.
INSTANTIATE_TEST_SUITE_P(Stores, FailWritesTest, test::bothStores(), test::storeRunName);
