#include "platform/base/testing/temp_dir.h"
#include "platform/records/inspect.h"
#include "platform/records/store.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace ptl;
using ptltest::TCAMP;
using ptltest::TLINE;
using ptltest::TSEEK;

namespace {

class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    db = Database::open(dir.str());
    ASSERT_TRUE(db);
  }
  void TearDown() override { db.reset(); }

  Table lines() {
    Table t(db, TLINE::desc(), "TLINE");
    if (t.check().status == DbStatus::Missing) {
      EXPECT_TRUE(t.create());
    }
    return t;
  }

  static TLINE line(const char* animal, LONG date, BYTE code, const char* debit = "0") {
    TLINE l;
    l.clear();
    l.AnimalCode = animal;
    l.TrDate = date;
    l.TrCode = code;
    l.Debit = *Number::parse(debit);
    return l;
  }

  // Reads the whole cursor in one direction as "animal/date" texts.
  static std::vector<std::string> readAll(Cursor& c, bool forward = true) {
    std::vector<std::string> out;
    TLINE l;
    while (forward ? c.next(&l) : c.previous(&l))
      out.push_back(l.AnimalCode.str() + "/" + std::to_string(l.TrDate));
    return out;
  }

  test::TempDir dir{"ptl-store"};
  std::shared_ptr<Database> db;
};

} // namespace

TEST_F(StoreTest, MissingTableIsCreatedAndOldLayoutIsNoticed) {
  Table camps(db, TCAMP::desc(), "FLC10");
  EXPECT_EQ(camps.check().status, DbStatus::Missing);
  ASSERT_TRUE(camps.create());
  EXPECT_TRUE(camps.check());
  EXPECT_EQ(camps.count(), 0);
  EXPECT_EQ(camps.storedLayout()->second, 1);

  // The same table read through another layout is an old layout, not silently misread.
  Table other(db, TLINE::desc(), "FLC10");
  EXPECT_EQ(other.check().status, DbStatus::OldLayout);

  // A store in a missing folder is refused.
  DbResult r;
  EXPECT_FALSE(Database::open((dir / "nope").string(), &r));
  EXPECT_EQ(r.status, DbStatus::Missing);
}

TEST_F(StoreTest, EveryFieldTypeSurvivesTheRoundTrip) {
  Table t = lines();
  TLINE a = line("Bêla01", 80000, 6, "-12345678901.25");
  a.Mass = 412.5f;
  a.Note = "hello";
  std::int64_t pos = 0;
  ASSERT_TRUE(t.insert(&a, &pos));
  TLINE b;
  ASSERT_TRUE(t.read(pos, &b));
  EXPECT_EQ(b.AnimalCode, "Bêla01");
  EXPECT_EQ(b.TrDate, 80000);
  EXPECT_EQ(b.TrCode, 6);
  EXPECT_EQ(b.Debit.toString(), "-12345678901.25");
  EXPECT_FLOAT_EQ(b.Mass, 412.5f);
  EXPECT_EQ(b.Note, "hello");

  b.Debit = Number(7);
  ASSERT_TRUE(t.update(pos, &b));
  ASSERT_TRUE(t.read(pos, &a));
  EXPECT_EQ(a.Debit.toString(), "7.00");
  ASSERT_TRUE(t.remove(pos));
  EXPECT_EQ(t.read(pos, &a).status, DbStatus::NotFound);
  EXPECT_EQ(t.remove(pos).status, DbStatus::NotFound);
}

TEST_F(StoreTest, CaseInsensitiveUniqueKeyRefusesDuplicates) {
  Table t(db, TCAMP::desc(), "TCAMP");
  ASSERT_TRUE(t.create());
  TCAMP c;
  c.clear();
  c.CampCode = "k1";
  ASSERT_TRUE(t.insert(&c));
  c.CampCode = "K1 ";
  EXPECT_EQ(t.duplicateKey(&c), TCAMP::CampCodeKey);
  EXPECT_EQ(t.insert(&c).status, DbStatus::Duplicate);
  c.CampCode = "é1";
  ASSERT_TRUE(t.insert(&c));
  c.CampCode = "É1";
  EXPECT_EQ(t.insert(&c).status, DbStatus::Duplicate) << "accented letters fold too";

  TCAMP found;
  found.clear();
  found.CampCode = "K1";
  ASSERT_TRUE(t.fetch(TCAMP::CampCodeKey, &found));
  EXPECT_EQ(found.CampCode.view(), "k1 ") << "the stored spelling comes back";
  EXPECT_EQ(t.count(), 2);
}

TEST_F(StoreTest, CursorWalksKeyOrderWithStableDuplicates) {
  Table t = lines();
  // Inserted out of order; equal keys must come back in insertion order.
  for (auto l : {line("B", 3, 9), line("a", 2, 9), line("A", 2, 6), line("b", 1, 9),
                 line("A", 1, 9), line("C", 1, 6), line("a", 2, 8)})
    ASSERT_TRUE(t.insert(&l));

  for (int batch : {1, 2, 64}) {
    Cursor c(t, TLINE::AnimDateKey);
    c.setBatch(batch);
    EXPECT_EQ(readAll(c),
              (std::vector<std::string>{"A/1", "a/2", "A/2", "a/2", "b/1", "B/3", "C/1"}))
        << "batch " << batch;
    c.toStart();
    EXPECT_EQ(readAll(c, false),
              (std::vector<std::string>{"C/1", "B/3", "b/1", "a/2", "A/2", "a/2", "A/1"}))
        << "batch " << batch;

    // Turning round in the middle of a run of equal keys.
    c.toStart();
    TLINE l;
    ASSERT_TRUE(c.next(&l));
    ASSERT_TRUE(c.next(&l));
    ASSERT_TRUE(c.next(&l)); // the second a/2, inserted as "A",2,6
    EXPECT_EQ(l.TrCode, 6);
    ASSERT_TRUE(c.previous(&l));
    EXPECT_EQ(l.TrCode, 9) << "previous gives the record before the current one";
    ASSERT_TRUE(c.next(&l));
    EXPECT_EQ(l.TrCode, 6);
  }

  // Seek: next gives the first >= the values, previous the last <= them.
  Cursor c(t, TLINE::AnimDateKey);
  TLINE at = line("A", 2, 0);
  c.seek(&at);
  TLINE l;
  ASSERT_TRUE(c.next(&l));
  EXPECT_EQ(l.AnimalCode.str() + std::to_string(l.TrDate), "a2");
  c.seek(&at);
  ASSERT_TRUE(c.previous(&l));
  EXPECT_EQ(l.TrCode, 8) << "the last of the equal keys";

  // Running off the end, then turning, starts again from that end.
  c.toStart();
  while (c.next(&l)) {
  }
  ASSERT_TRUE(c.previous(&l));
  EXPECT_EQ(l.AnimalCode, "C");

  // Record order.
  Cursor raw(t, -1);
  EXPECT_EQ(readAll(raw).front(), "B/3");
}

// Every key, read in small batches over runs of equal values, gives the records in key order and
// then insertion order both ways; and each batch after the first seeks on the key's index where
// the last one ended, instead of reading the index from its start again (which made a long read
// take time by the square of its length).
TEST_F(StoreTest, EveryKeyGoesOnFromItsLastBatchBySeeking) {
  Table t(db, TSEEK::desc(), "TSEEK");
  ASSERT_TRUE(t.create());
  const auto line = [](const char* animal, LONG date, BYTE code) {
    TSEEK l;
    l.clear();
    l.AnimalCode = animal;
    l.TrDate = date;
    l.TrCode = code;
    return l;
  };
  std::vector<TSEEK> rows;
  static const char* const animals[] = {"b", "A", "B", "a", "AB", "ab"};
  for (int i = 0; i < 300; ++i) {
    rows.push_back(line(animals[i % 6], 1 + i % 4, static_cast<BYTE>(6 + i % 3)));
    rows.back().Debit = Number(static_cast<long long>(i)); // tells equal keys apart
    ASSERT_TRUE(t.insert(&rows.back()));
  }
  using Less = std::function<bool(const TSEEK&, const TSEEK&)>;
  const auto text = [](const TSEEK& l) { return std::string(l.AnimalCode.clip()); };
  const struct {
    int key;
    Less less;
  } keys[] = {
      {TSEEK::AnimDateKey,
       [&](const TSEEK& a, const TSEEK& b) {
         const int c = compareNoCase(text(a), text(b));
         return c != 0 ? c < 0 : a.TrDate < b.TrDate;
       }},
      {TSEEK::AnimCodeKey,
       [&](const TSEEK& a, const TSEEK& b) {
         return std::make_tuple(text(a), a.TrCode, a.TrDate) <
                std::make_tuple(text(b), b.TrCode, b.TrDate);
       }},
      {TSEEK::CodeKey, [](const TSEEK& a, const TSEEK& b) { return a.TrCode < b.TrCode; }},
  };
  const auto show = [&](const TSEEK& l) {
    return text(l) + "/" + std::to_string(l.TrCode) + "/" + std::to_string(l.TrDate) + "/" +
           l.Debit.toString();
  };
  for (const auto& k : keys) {
    std::vector<TSEEK> sorted;
    {
      Cursor all(t, -1);
      TSEEK l;
      while (all.next(&l))
        sorted.push_back(l);
    }
    std::stable_sort(sorted.begin(), sorted.end(), k.less);
    std::vector<std::string> expected;
    for (const TSEEK& l : sorted)
      expected.push_back(show(l));
    for (int batch : {1, 7}) {
      Cursor c(t, k.key);
      c.setBatch(batch);
      std::vector<std::string> forward, backward;
      TSEEK l;
      while (c.next(&l))
        forward.push_back(show(l));
      c.toStart();
      while (c.previous(&l))
        backward.insert(backward.begin(), show(l));
      EXPECT_EQ(forward, expected) << "key " << k.key << ", batch " << batch;
      EXPECT_EQ(backward, expected) << "key " << k.key << ", batch " << batch;
    }
  }
  // A range read goes on from where its batch ended too.
  Cursor ranged(t, TSEEK::AnimCodeKey);
  ranged.setBatch(3);
  TSEEK lo = line("A", 0, 7), hi = line("a", 0, 8);
  ranged.setRange(2, &lo, &hi);
  int read = 0;
  for (TSEEK l; ranged.next(&l);)
    ++read;
  EXPECT_EQ(read, 200);

  const std::vector<ReadPlan> plans = readPlans(*db, "TSEEK");
  int continuations = 0;
  for (const ReadPlan& p : plans) {
    // Only a read from an end of the whole file walks the index from its start.
    if (p.statement.find("WHERE 1 ORDER BY") != std::string::npos)
      continue;
    ++continuations;
    ASSERT_FALSE(p.steps.empty()) << p.statement;
    EXPECT_EQ(p.steps.front().rfind("SEARCH TSEEK USING", 0), 0u)
        << p.statement << "\n" << p.steps.front();
    for (const std::string& step : p.steps)
      EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << p.statement << "\n" << step;
  }
  EXPECT_GE(continuations, 6);
}

TEST_F(StoreTest, RangesAndFiltersLimitWhatIsRead) {
  Table t = lines();
  for (auto l :
       {line("A", 1, 9), line("B", 1, 6), line("B", 5, 9), line("B", 9, 6), line("C", 1, 9)})
    ASSERT_TRUE(t.insert(&l));
  Cursor c(t, TLINE::AnimDateKey);
  c.setBatch(2);
  TLINE lo = line("b", 0, 0), hi = line("B", 0, 0);
  c.setRange(1, &lo, &hi);
  EXPECT_EQ(readAll(c), (std::vector<std::string>{"B/1", "B/5", "B/9"}));
  c.setFilter([](const void* r) { return static_cast<const TLINE*>(r)->TrCode == 6; });
  c.toStart();
  EXPECT_EQ(readAll(c, false), (std::vector<std::string>{"B/9", "B/1"}));

  // A range over two components.
  Cursor d(t, TLINE::AnimDateKey);
  lo = line("B", 2, 0);
  hi = line("B", 9, 0);
  d.setRange(2, &lo, &hi);
  EXPECT_EQ(readAll(d), (std::vector<std::string>{"B/5", "B/9"}));
}

TEST_F(StoreTest, ACursorCanReadAFewFieldsOnly) {
  Table t = lines();
  for (auto l : {line("A", 1, 9, "1.50"), line("B", 2, 6, "2.25"), line("C", 3, 9, "-4.00")}) {
    l.Mass = 300;
    l.Note = "kept";
    ASSERT_TRUE(t.insert(&l));
  }
  Cursor c(t, TLINE::AnimDateKey);
  c.setBatch(1); // more than one batch, so recycled buffers are read into too
  c.readOnly({TLINE::desc().fieldIndex("Debit")});
  c.setFilter([](const void* r) { return static_cast<const TLINE*>(r)->Debit.raw() >= 0; });
  TLINE l;
  std::vector<std::string> read;
  while (c.next(&l)) {
    // The key's fields and the ones asked for; the others blank.
    read.push_back(l.AnimalCode.str() + "/" + std::to_string(l.TrDate) + "/" + l.Debit.toString());
    EXPECT_EQ(l.TrCode, 0);
    EXPECT_EQ(l.Mass, 0.0f);
    EXPECT_EQ(l.Note.str(), "");
  }
  EXPECT_EQ(read, (std::vector<std::string>{"A/1/1.50", "B/2/2.25"}));
  // Turning round goes on from the last record read.
  ASSERT_TRUE(c.previous(&l));
  EXPECT_EQ(l.AnimalCode, "B");
}

TEST_F(StoreTest, TransactionsLandWholeOrNotAtAll) {
  Table t = lines();
  {
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    auto l = line("A", 1, 1);
    ASSERT_TRUE(t.insert(&l));
    // No commit: the guard rolls back.
  }
  EXPECT_EQ(t.count(), 0);
  {
    Transaction outer(*db);
    auto l = line("A", 1, 1);
    ASSERT_TRUE(t.insert(&l));
    {
      Transaction inner(*db);
      auto m = line("B", 1, 1);
      ASSERT_TRUE(t.insert(&m));
      inner.rollback();
    }
    ASSERT_TRUE(outer.commit());
  }
  EXPECT_EQ(t.count(), 1) << "the inner part rolled back alone";

  // A writer on a second connection waits for the first and then gives up as busy.
  auto other = Database::open(dir.str());
  Transaction tx(*db);
  ASSERT_TRUE(tx.began());
  Transaction blocked(*other);
  EXPECT_EQ(blocked.began().status, DbStatus::Busy);
}

// A statement over a table that is not there fails with the driver's error, and is not kept:
// once the table exists the same statement works.
TEST_F(StoreTest, AStatementThatFailsToPrepareIsNotKept) {
  Table t(db, TLINE::desc(), "TLINE");
  TLINE l = line("A", 1, 1);
  DbResult r = t.insert(&l);
  EXPECT_EQ(r.status, DbStatus::Error);
  EXPECT_NE(r.text.find("no such table"), std::string::npos) << r.text;
  EXPECT_FALSE(t.read(1, &l));
  Cursor c(t, TLINE::AnimDateKey);
  r = c.next(&l);
  EXPECT_EQ(r.status, DbStatus::Error) << "a read error is not the end of the file";

  ASSERT_TRUE(t.create());
  ASSERT_TRUE(t.insert(&l));
  EXPECT_EQ(t.count(), 1);
  c.toStart();
  ASSERT_TRUE(c.next(&l));
  EXPECT_EQ(l.AnimalCode, "A");
}

TEST_F(StoreTest, TwoConnectionsKeepTheirOwnPositions) {
  Table t = lines();
  for (auto l : {line("A", 1, 1), line("B", 1, 1), line("C", 1, 1)})
    ASSERT_TRUE(t.insert(&l));
  auto db2 = Database::open(dir.str());
  Table t2(db2, TLINE::desc(), "TLINE");
  Cursor c1(t, TLINE::AnimDateKey), c2(t2, TLINE::AnimDateKey);
  TLINE l;
  ASSERT_TRUE(c1.next(&l));
  ASSERT_TRUE(c1.next(&l));
  ASSERT_TRUE(c2.next(&l));
  EXPECT_EQ(l.AnimalCode, "A");
  ASSERT_TRUE(c1.next(&l));
  EXPECT_EQ(l.AnimalCode, "C");
  // A record written through one connection is seen by the other when it reads again.
  auto d = line("D", 1, 1);
  ASSERT_TRUE(t2.insert(&d));
  c1.refresh();
  ASSERT_TRUE(c1.next(&l));
  EXPECT_EQ(l.AnimalCode, "D");
}

// A store file on a network file system would be damaged by two computers writing it: it is not
// opened, nor made, and the refusal says why and what to do instead.
TEST(StoreOnNetwork, AFolderOnANetworkFileSystemIsRefused) {
  test::TempDir dir{"ptl-store-network"};
  const FolderProbe network = [](const std::string&) { return FolderPlace{true, "SMB/CIFS"}; };
  DbResult r;
  EXPECT_FALSE(Database::open(dir.str(), &r, network));
  EXPECT_EQ(r.status, DbStatus::Error);
  EXPECT_NE(r.text.find("network file system (SMB/CIFS)"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("server data set"), std::string::npos) << r.text;
  EXPECT_FALSE(std::filesystem::exists(dir / kStoreFileName)) << "nothing is made there";
  EXPECT_TRUE(Database::open(dir.str(), &r, [](const std::string&) { return FolderPlace{}; }));
}

TEST(Descriptor, FieldsAndKeysResolveAndReflect) {
  const FileDesc& d = TLINE::desc();
  EXPECT_EQ(d.fields.size(), 6u);
  EXPECT_EQ(d.fieldIndex("TL:Debit"), 3);
  EXPECT_EQ(d.fieldIndex("debit"), 3);
  EXPECT_EQ(d.fieldIndex("XX:Debit"), -1);
  EXPECT_EQ(d.keyIndex("TL:AnimDateKey"), 0);
  EXPECT_EQ(d.keys[0].components, (std::vector<int>{0, 1}));
  EXPECT_EQ(d.recordBytes(), 8 + 4 + 1 + 7 + 4 + 11);
  EXPECT_EQ(d.fields[1].use, FieldUse::Date);

  TLINE l;
  l.clear();
  EXPECT_EQ(l.AnimalCode.view(), "        ");
  ASSERT_TRUE(setFieldText(d, &l, 3, "1234.567"));
  EXPECT_EQ(fieldText(d, &l, 3), "1234.57");
  EXPECT_FALSE(setFieldText(d, &l, 3, "1e30")) << "not a number";
  EXPECT_FALSE(setFieldText(d, &l, 2, "256")) << "a byte holds at most 255";
  EXPECT_FALSE(setFieldText(d, &l, 3, "99999999999999")) << "beyond 13 digits";
  ASSERT_TRUE(setFieldText(d, &l, 0, "ABCDEFGHIJ"));
  EXPECT_EQ(fieldText(d, &l, 0), "ABCDEFGH");
}

// Keys that ignore case order texts the same whether they hold plain ASCII, accented letters, or
// both in turn.
TEST(CompareNoCase, FoldsLettersAndIgnoresTrailingSpaces) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"ab", "AB  ", 0}, {"Ab1", "aB1", 0},       {"a", "ab", -1},   {"abc", "abd", -1},
      {"b", "A", 1},     {"A", "[", -1},          {"a", "[", -1},    {"_", "z", 1},
      {"zé", "ZÉ", 0},   {"abé", "ABÉ ", 0},      {"abé", "abf", 1}, {"Zz", "zé", -1},
      {"é1", "É2", -1},  {"ÿ", "Ÿ", 0},           {"a÷", "A×", 1},   {"", "  ", 0},
      {"", "a", -1},     {"KAMP 1", "kamp 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int order = compareNoCase(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order);
    const int back = compareNoCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.order);
  }
}
