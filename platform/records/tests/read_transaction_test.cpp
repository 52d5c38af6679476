#include "platform/base/testing/temp_dir.h"
#include "platform/records/store.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/stores_fixture.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <string>

using namespace ptl;
using ptltest::TLINE;

namespace {

class ReadTransactionTest : public test::StoresTest {
protected:
  ReadTransactionTest() : StoresTest("ptl-read-moment") {}
  void fill() override {
    other = Database::open(dir.str());
    ASSERT_TRUE(other);
    ASSERT_TRUE(Table(db, TLINE::desc(), "TLINE").create());
    // The other program's writes must go through at once: a wait would mean they were blocked.
    other->setBusyTimeout(0);
  }

  Table lines() { return Table(db, TLINE::desc(), "TLINE"); }
  Table otherLines() { return Table(other, TLINE::desc(), "TLINE"); }

  static TLINE line(int n, const char* debit) {
    TLINE l;
    l.clear();
    l.AnimalCode = "A" + std::to_string(100 + n);
    l.TrDate = 1;
    l.TrCode = 1;
    l.Debit = *Number::parse(debit);
    return l;
  }

  // Another program moves `amount` from the line at `from` to the line at `to` in one
  // posting: the total of the file stays as it was.
  DbResult moveOnOther(std::int64_t from, std::int64_t to, std::int64_t cents) {
    Table t = otherLines();
    Transaction tx(*other);
    if (!tx.began())
      return tx.began();
    TLINE l;
    for (auto [pos, delta] : {std::pair{from, -cents}, std::pair{to, cents}}) {
      if (DbResult r = t.read(pos, &l); !r)
        return r;
      l.Debit = decltype(l.Debit)::fromRaw(l.Debit.raw() + delta);
      if (DbResult r = t.update(pos, &l); !r)
        return r;
    }
    return tx.commit();
  }

  std::shared_ptr<Database> other;
};

} // namespace

// A read in small batches while another program posts between them: the read sees the file of
// one moment, the one it began at, and the posting lands without waiting for it.
TEST_P(ReadTransactionTest, ABatchedReadSeesOneMomentAndDoesNotHoldUpWriters) {
  Table t = lines();
  for (int n = 0; n < 12; ++n) {
    TLINE l = line(n, "10.00");
    ASSERT_TRUE(t.insert(&l));
  }
  std::int64_t total = 0;
  {
    ReadTransaction moment(*db);
    ASSERT_TRUE(moment.began()) << moment.began().text;
    EXPECT_TRUE(db->readingAtOneMoment());
    // Posted before the first read: the moment is the one the read began at all the same.
    TLINE added = line(50, "1.00");
    ASSERT_TRUE(otherLines().insert(&added));
    Cursor c(t, TLINE::AnimDateKey);
    c.setBatch(4);
    TLINE l;
    for (int n = 0; c.next(&l); ++n) {
      total += l.Debit.raw();
      if (n == 1) {
        // 100.00 from a line already read to one still to come.
        DbResult moved = moveOnOther(1, 11, 10000);
        ASSERT_TRUE(moved) << moved.text;
      }
    }
    EXPECT_EQ(t.count(), 12);
  }
  EXPECT_EQ(total, 12000) << "the total of the moment the read began";
  EXPECT_FALSE(db->readingAtOneMoment());
  // Ended, the next read sees what was posted.
  EXPECT_EQ(t.count(), 13);
  TLINE l;
  ASSERT_TRUE(t.read(11, &l));
  EXPECT_EQ(l.Debit.raw(), 11000);
}

TEST_P(ReadTransactionTest, ReadsNestAndJoinAWriteTransactionButNeverWrite) {
  Table t = lines();
  TLINE l = line(1, "5.00");
  {
    // Inside a write transaction a read sees what it has written, and ends nothing of it.
    Transaction tx(*db);
    ASSERT_TRUE(t.insert(&l));
    {
      ReadTransaction joined(*db);
      ASSERT_TRUE(joined.began());
      EXPECT_EQ(t.count(), 1);
    }
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(otherLines().count(), 1);

  ReadTransaction outer(*db);
  ASSERT_TRUE(outer.began());
  {
    ReadTransaction inner(*db);
    ASSERT_TRUE(inner.began());
  }
  // The inner read's end is not the outer's: the moment holds.
  TLINE later = line(2, "1.00");
  ASSERT_TRUE(otherLines().insert(&later));
  EXPECT_EQ(t.count(), 1);

  // No write while the read lasts, in a transaction or without one; the refusal says why.
  Transaction refused(*db);
  EXPECT_EQ(refused.began().status, DbStatus::Error);
  EXPECT_NE(refused.began().text.find("being read"), std::string::npos) << refused.began().text;
  TLINE mine = line(3, "1.00");
  DbResult bare = t.insert(&mine);
  EXPECT_FALSE(bare);
  EXPECT_NE(bare.text.find("being read"), std::string::npos) << bare.text;

  outer.end();
  EXPECT_EQ(t.count(), 2) << "nothing refused landed";
  Transaction tx(*db);
  ASSERT_TRUE(tx.began()) << "writes work again once the read has ended";
  ASSERT_TRUE(t.insert(&mine));
  ASSERT_TRUE(tx.commit());
  EXPECT_EQ(otherLines().count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadTransactionTest, test::bothStores(), test::storeRunName);
