#include "platform/base/testing/decimal_comma.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/records/cursor.h"
#include "platform/records/inspect.h"
#include "platform/records/record_changes.h"
#include "platform/records/store.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/stores_fixture.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace ptl;
using ptltest::TCAMP;
using ptltest::TLINE;
using ptltest::TSEEK;

namespace oldcamp {
// TCAMP as an older program kept it: a shorter description, no capacity, codes that minded case.
#define OLDCAMP_FIELDS(F)                                                                          \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp code")                                            \
  F(CampDesc, ::ptl::String<10>, "@s10", "The camp description")
#define OLDCAMP_KEYS(K) K(CampCodeKey, "TC:CampCodeKey", ::ptl::KeyDup, CampCode)
PTL_DECLARE_RECORD(OLDCAMP, OLDCAMP_FIELDS, OLDCAMP_KEYS)
PTL_DEFINE_RECORD(OLDCAMP, OLDCAMP_FIELDS, OLDCAMP_KEYS, {.label = "TCAMP", .prefix = "TC"})
} // namespace oldcamp

namespace {

class StoreTest : public test::StoresTest {
protected:
  StoreTest() : StoresTest("ptl-store") {}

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
};

} // namespace

TEST_P(StoreTest, MissingTableIsCreatedAndOldLayoutIsNoticed) {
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

TEST_P(StoreTest, EveryFieldTypeSurvivesTheRoundTrip) {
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

// Under a desktop's decimal comma the server's "12.75" was read as 12, and a form saved after the
// read wrote the cut value back.
TEST_P(StoreTest, FloatingFieldsReadBackWholeUnderADecimalCommaLocale) {
  PTL_UNDER_DECIMAL_COMMA();
  Table t = lines();
  const float masses[] = {12.75f, 2.5f, -0.125f, 1e-7f, 3.4e37f};
  for (float mass : masses) {
    TLINE a = line("A1", 80000, 6, "1234.56");
    a.Mass = mass;
    std::int64_t pos = 0;
    ASSERT_TRUE(t.insert(&a, &pos));
    TLINE b;
    ASSERT_TRUE(t.read(pos, &b));
    EXPECT_EQ(b.Mass, mass);
    EXPECT_EQ(b.Debit.toString(), "1234.56");
    ASSERT_TRUE(t.remove(pos));
  }
  TLINE a = line("A2", 80000, 6);
  a.Mass = 12.75f;
  ASSERT_TRUE(t.insert(&a));
  Cursor c(t, TLINE::AnimDateKey);
  TLINE b;
  ASSERT_TRUE(c.next(&b));
  EXPECT_EQ(b.Mass, 12.75f);
}

TEST_P(StoreTest, CaseInsensitiveUniqueKeyRefusesDuplicates) {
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

// Inside a transaction a refused insert leaves it as it was: the writes before and after it land
// with the commit, whether the texts are plain ASCII or not.
TEST_P(StoreTest, ARefusedInsertLeavesItsTransactionAsItWas) {
  Table t(db, TCAMP::desc(), "TCAMP");
  ASSERT_TRUE(t.create());
  TCAMP c;
  c.clear();
  Transaction tx(*db);
  ASSERT_TRUE(tx.began());
  for (const char* code : {"k1", "é1"}) {
    c.CampCode = code;
    std::int64_t first = 0;
    ASSERT_TRUE(t.insert(&c, &first));
    EXPECT_GT(first, 0);
  }
  for (const char* code : {"K1", "É1"}) {
    c.CampCode = code;
    EXPECT_EQ(t.insert(&c).status, DbStatus::Duplicate) << code;
    EXPECT_EQ(db->lastError().status, DbStatus::Duplicate) << code;
  }
  c.CampCode = "k2";
  std::int64_t last = 0;
  ASSERT_TRUE(t.insert(&c, &last));
  ASSERT_TRUE(tx.commit());
  EXPECT_EQ(t.count(), 3);
  TCAMP found;
  found.clear();
  found.CampCode = "K2";
  std::int64_t at = 0;
  ASSERT_TRUE(t.fetch(TCAMP::CampCodeKey, &found, &at));
  EXPECT_EQ(at, last) << "the insert told its record's position";
}

// Records inserted together land all or none: one refused for its key (the last of a batch that
// takes one statement, or of one that takes several) leaves the transaction as it was, and the
// writes around it land with the commit. Outside a transaction they land together, each told.
TEST_P(StoreTest, RecordsInsertedTogetherLandWholeOrNotAtAll) {
  Table t(db, TCAMP::desc(), "TCAMP");
  ASSERT_TRUE(t.create());
  std::vector<RecordChange> told;
  setChangeListener(*db, [&told](const std::vector<RecordChange>& changes) {
    told.insert(told.end(), changes.begin(), changes.end());
  });
  // Three letters a code, "xaa" on.
  auto code = [](int i) { return std::string{'x', char('a' + i / 26), char('a' + i % 26)}; };
  auto camps = [&code](int from, int count, const char* last = nullptr) {
    std::vector<TCAMP> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      out[i].clear();
      out[i].CampCode = code(from + i);
      out[i].Capacity = static_cast<USHORT>(from + i);
    }
    if (last)
      out.back().CampCode = last;
    return out;
  };
  auto pointers = [](const std::vector<TCAMP>& records) {
    std::vector<const void*> out;
    for (const TCAMP& r : records)
      out.push_back(&r);
    return out;
  };
  const std::vector<TCAMP> first = camps(0, 3);
  ASSERT_TRUE(t.insertAll(pointers(first)));
  ASSERT_EQ(told.size(), 3u) << "each record inserted is told";
  for (const TCAMP& c : first) {
    TCAMP found = c;
    std::int64_t at = 0;
    ASSERT_TRUE(t.fetch(TCAMP::CampCodeKey, &found, &at));
    EXPECT_EQ(found.Capacity, c.Capacity);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [at](const RecordChange& r) {
      return r.position == at && r.kind == RecordChange::Kind::Added;
    })) << c.CampCode.str();
  }

  for (int size : {2, 10, 150}) {
    told.clear();
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    const std::vector<TCAMP> before = camps(500, 1);
    ASSERT_TRUE(t.insertAll(pointers(before)));
    // Refused by the last record, whose code equals a stored one's but for its case.
    const std::vector<TCAMP> refused = camps(100, size, "XAB");
    EXPECT_EQ(t.insertAll(pointers(refused)).status, DbStatus::Duplicate) << size;
    const std::vector<TCAMP> after = camps(600, 2);
    ASSERT_TRUE(t.insertAll(pointers(after))) << size;
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(t.count(), 6) << size;
    TCAMP probe;
    probe.clear();
    probe.CampCode = code(100);
    EXPECT_EQ(t.fetch(TCAMP::CampCodeKey, &probe).status, DbStatus::NotFound) << size;
    EXPECT_EQ(told.size(), 3u) << "only the records that landed are told, size " << size;
    // The next size starts from the first three again.
    for (const std::vector<TCAMP>* landed : {&before, &after})
      for (TCAMP c : *landed) {
        std::int64_t at = 0;
        ASSERT_TRUE(t.fetch(TCAMP::CampCodeKey, &c, &at));
        ASSERT_TRUE(t.remove(at));
      }
  }
}

// A batch of inserts of any size: none, one, and more than one statement of either store holds
// (the file's few hundred, the server's thousand), each record at the position told for it; one
// refused in the middle of a batch of several statements leaves nothing of the batch, whether
// the insert made its own transaction or was made in the caller's, whose writes around it land.
TEST_P(StoreTest, InsertsInBulkLandAtTheirPositionsOrNotAtAll) {
  Table t = lines();
  std::vector<RecordChange> told;
  setChangeListener(*db, [&told](const std::vector<RecordChange>& changes) {
    told.insert(told.end(), changes.begin(), changes.end());
  });
  auto batch = [](const std::string& prefix, int count) {
    std::vector<TLINE> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(line((prefix + std::to_string(i)).c_str(), 80000 + i, 6, "12.25"));
      out.back().Mass = static_cast<float>(i);
    }
    return out;
  };
  auto pointers = [](const std::vector<TLINE>& records) {
    std::vector<const void*> out;
    for (const TLINE& r : records)
      out.push_back(&r);
    return out;
  };
  std::int64_t stored = 0;
  for (int count : {0, 1, 2500}) {
    told.clear();
    const std::vector<TLINE> records = batch("B" + std::to_string(count) + "-", count);
    ASSERT_TRUE(t.insertAll(pointers(records))) << count;
    stored += count;
    EXPECT_EQ(t.count(), stored) << count;
    ASSERT_EQ(told.size(), records.size()) << count;
    // Each position told holds the record inserted in its place.
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(told[i].kind, RecordChange::Kind::Added);
      TLINE l;
      ASSERT_TRUE(t.read(told[i].position, &l)) << count << " " << i;
      ASSERT_EQ(l.AnimalCode.str(), records[i].AnimalCode.str()) << count << " " << i;
      ASSERT_EQ(l.TrDate, records[i].TrDate);
      ASSERT_FLOAT_EQ(l.Mass, records[i].Mass);
    }
  }

  for (bool callersTransaction : {false, true}) {
    told.clear();
    std::optional<Transaction> tx;
    if (callersTransaction) {
      tx.emplace(*db);
      ASSERT_TRUE(tx->began());
      const TLINE before = line("before", 90000, 6);
      ASSERT_TRUE(t.insert(&before));
    }
    {
      // The 1,800th record of the batch is refused, as a full disk would refuse it.
      test::FailWrites full(t, test::Write::Insert, 1799);
      const std::vector<TLINE> refused = batch("F", 2500);
      const DbResult r = t.insertAll(pointers(refused));
      EXPECT_FALSE(r) << callersTransaction;
    }
    if (callersTransaction) {
      const TLINE after = line("after", 90000, 6);
      ASSERT_TRUE(t.insert(&after));
      ASSERT_TRUE(tx->commit());
      stored += 2;
    }
    EXPECT_EQ(t.count(), stored) << callersTransaction;
    TLINE probe = line("F0", 80000, 6);
    EXPECT_EQ(t.fetch(TLINE::AnimDateKey, &probe).status, DbStatus::NotFound)
        << callersTransaction;
    EXPECT_EQ(told.size(), callersTransaction ? 2u : 0u)
        << "only the records that landed are told";
  }
}

// Records read and written back by position several at a time, in batches that take one statement
// and several: every field comes back as written, a position no longer on file is passed over by
// the read and refuses the write, which then leaves its transaction as it was.
TEST_P(StoreTest, RecordsReadAndWrittenTogetherByPosition) {
  Table t = lines();
  std::vector<RecordChange> told;
  setChangeListener(*db, [&told](const std::vector<RecordChange>& changes) {
    told.insert(told.end(), changes.begin(), changes.end());
  });
  for (int size : {1, 2, 150}) {
    std::vector<std::int64_t> at(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      TLINE l = line(("Bêla" + std::to_string(i)).c_str(), 80000 + i, 6, "-12345678901.25");
      l.Mass = 412.5f + static_cast<float>(i);
      ASSERT_TRUE(t.insert(&l, &at[static_cast<std::size_t>(i)]));
    }

    // Read back together: each position once, with its own record.
    std::map<std::int64_t, TLINE> read;
    TLINE into;
    ASSERT_TRUE(t.readAll(at, &into, [&](std::int64_t p) { read[p] = into; }));
    ASSERT_EQ(read.size(), at.size()) << size;
    for (int i = 0; i < size; ++i) {
      const TLINE& l = read.at(at[static_cast<std::size_t>(i)]);
      EXPECT_EQ(l.AnimalCode.str(), "Bêla" + std::to_string(i));
      EXPECT_EQ(l.TrDate, 80000 + i);
      EXPECT_EQ(l.Debit.toString(), "-12345678901.25");
      EXPECT_FLOAT_EQ(l.Mass, 412.5f + static_cast<float>(i));
    }

    // Written back together: every field of every record, each write told.
    std::vector<TLINE> changed;
    for (int i = 0; i < size; ++i) {
      TLINE l = read.at(at[static_cast<std::size_t>(i)]);
      l.AnimalCode = "É" + std::to_string(i);
      l.Debit = *Number::parse("0.07");
      l.Mass = -1.25f;
      l.Note = "it's";
      changed.push_back(l);
    }
    std::vector<std::pair<std::int64_t, const void*>> writes;
    for (int i = 0; i < size; ++i)
      writes.emplace_back(at[static_cast<std::size_t>(i)], &changed[static_cast<std::size_t>(i)]);
    told.clear();
    ASSERT_TRUE(t.updateAll(writes)) << size;
    EXPECT_EQ(told.size(), writes.size()) << size;
    for (int i = 0; i < size; ++i) {
      TLINE l;
      ASSERT_TRUE(t.read(at[static_cast<std::size_t>(i)], &l));
      EXPECT_EQ(l.AnimalCode.str(), "É" + std::to_string(i));
      EXPECT_EQ(l.TrDate, 80000 + i);
      EXPECT_EQ(l.Debit.toString(), "0.07");
      EXPECT_FLOAT_EQ(l.Mass, -1.25f);
      EXPECT_EQ(l.Note.str(), "it's");
    }

    // One position gone: the read passes it over; the write refuses, changing none, and the
    // transaction goes on to land what else it wrote.
    ASSERT_TRUE(t.remove(at.back()));
    read.clear();
    ASSERT_TRUE(t.readAll(at, &into, [&](std::int64_t p) { read[p] = into; }));
    EXPECT_EQ(read.size(), at.size() - 1) << size;
    EXPECT_EQ(read.count(at.back()), 0u);
    for (TLINE& l : changed)
      l.TrCode = 9;
    told.clear();
    {
      Transaction tx(*db);
      ASSERT_TRUE(tx.began());
      EXPECT_EQ(t.updateAll(writes).status, DbStatus::NotFound) << size;
      TLINE after = line("After", 90000, 1);
      std::int64_t afterAt = 0;
      ASSERT_TRUE(t.insert(&after, &afterAt));
      ASSERT_TRUE(tx.commit());
      ASSERT_TRUE(t.remove(afterAt));
    }
    EXPECT_EQ(told.size(), 2u) << "only the insert and its removal are told, size " << size;
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
      TLINE l;
      ASSERT_TRUE(t.read(at[i], &l));
      EXPECT_EQ(l.TrCode, 6) << "record " << i << " of " << size;
      ASSERT_TRUE(t.remove(at[i]));
    }
  }
}

// The lines of many animals read together by a key that ignores case: each probe's lines in key
// order, as a cursor on the probe alone reads them, only those of the codes asked for; then
// removed together, all or none.
TEST_P(StoreTest, RecordsOfManyKeysAreReadAndRemovedTogether) {
  Table t = lines();
  for (int size : {3, 150}) {
    std::vector<std::string> codes;
    for (int i = 0; i < size; ++i)
      codes.push_back((i % 2 ? "kâ" : "A") + std::to_string(i));
    // Each animal's lines under its code in either case, dated out of order, and a stranger's.
    for (const std::string& code : codes) {
      std::string upper = code;
      std::transform(upper.begin(), upper.end(), upper.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
      for (auto [animal, date, trCode] : {std::tuple{code, 5, 1}, std::tuple{upper, 3, 6},
                                          std::tuple{code, 9, 2}, std::tuple{code, 3, 6}}) {
        TLINE l = line(animal.c_str(), date, static_cast<BYTE>(trCode));
        ASSERT_TRUE(t.insert(&l));
      }
      TLINE other = line((code + "x").c_str(), 4, 1);
      ASSERT_TRUE(t.insert(&other));
    }
    // The probes name the animals in another case, the last twice, and one without lines.
    std::vector<TLINE> probes;
    for (const std::string& code : codes) {
      std::string upper = code;
      std::transform(upper.begin(), upper.end(), upper.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
      probes.push_back(line(upper.c_str(), 0, 0));
    }
    probes.push_back(line("NONE", 0, 0));
    std::vector<const void*> at;
    for (const TLINE& p : probes)
      at.push_back(&p);

    // What a cursor on each probe alone reads of the lines whose code is one of {1, 6}, dated
    // after 4, or dated on one of the days the key's second field is asked for (out of order,
    // twice, and one no line has).
    const int trCode = TLINE::desc().fieldIndex("TrCode");
    const int date = TLINE::desc().fieldIndex("TrDate");
    for (const Table::OneOf& only :
         {Table::OneOf{trCode, {1, 6}}, Table::OneOf{date, {4}, true},
          Table::OneOf{date, {9, 3, 7, 3}}, Table::OneOf{}}) {
      std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> expected, read;
      for (const TLINE& p : probes) {
        Cursor c(t, TLINE::AnimDateKey);
        c.setRange(1, &p, &p);
        TLINE l;
        while (c.next(&l))
          if (only.field < 0 ||
              (only.above ? l.TrDate > only.values[0]
                          : std::count(only.values.begin(), only.values.end(),
                                       only.field == date ? l.TrDate : l.TrCode) > 0))
            expected[p.AnimalCode.str()].emplace_back(c.position(), l.AnimalCode.str() + "/" +
                                                                        std::to_string(l.TrDate));
      }
      TLINE into;
      into.clear();
      ASSERT_TRUE(t.readOnKey(TLINE::AnimDateKey, at, only, {trCode}, &into, [&](std::int64_t p) {
        std::string upper = into.AnimalCode.str();
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        read[upper].emplace_back(p, into.AnimalCode.str() + "/" + std::to_string(into.TrDate));
      }));
      EXPECT_EQ(read, expected) << size << ", field " << only.field;
    }

    // Removed together: every line of the animals; one position gone refuses the lot.
    std::vector<std::int64_t> positions;
    {
      TLINE into;
      ASSERT_TRUE(t.readOnKey(TLINE::AnimDateKey, at, {}, {}, &into,
                              [&](std::int64_t p) { positions.push_back(p); }));
    }
    ASSERT_EQ(positions.size(), 4u * static_cast<std::size_t>(size));
    ASSERT_TRUE(t.remove(positions.back()));
    EXPECT_EQ(t.remove(positions).status, DbStatus::NotFound) << size;
    EXPECT_EQ(t.count(), 5 * size - 1) << "nothing removed, " << size;
    positions.pop_back();
    ASSERT_TRUE(t.remove(positions)) << size;
    EXPECT_EQ(t.count(), size) << "the strangers' lines are left, " << size;
    ASSERT_TRUE(t.removeAll());
  }
}

// Records written back together inside a transaction, the last refused for its key: none of them
// changes (in a batch that takes one statement or several), and the transaction goes on to land
// what else it writes, which alone is told.
TEST_P(StoreTest, RecordsWrittenTogetherTakeBackTheirWritesWhenOneIsRefused) {
  Table t(db, TCAMP::desc(), "TCAMP");
  ASSERT_TRUE(t.create());
  auto code = [](int i) { return std::string{'x', char('a' + i / 26), char('a' + i % 26)}; };
  std::vector<std::int64_t> at;
  for (int i = 0; i < 151; ++i) {
    TCAMP c;
    c.clear();
    c.CampCode = code(i);
    c.Capacity = static_cast<USHORT>(i);
    ASSERT_TRUE(t.insert(&c, &at.emplace_back()));
  }
  std::vector<RecordChange> told;
  setChangeListener(*db, [&told](const std::vector<RecordChange>& changes) {
    told.insert(told.end(), changes.begin(), changes.end());
  });
  for (int size : {2, 150}) {
    std::vector<TCAMP> changed(static_cast<std::size_t>(size));
    std::vector<std::pair<std::int64_t, const void*>> writes;
    for (int i = 0; i < size; ++i) {
      TCAMP& c = changed[static_cast<std::size_t>(i)];
      c.clear();
      c.CampCode = code(i);
      c.Capacity = 9999;
      writes.emplace_back(at[static_cast<std::size_t>(i)], &c);
    }
    // The last takes the code of the one record left out, but for its case.
    changed.back().CampCode = "XFU";
    told.clear();
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    EXPECT_EQ(t.updateAll(writes).status, DbStatus::Duplicate) << size;
    TCAMP after;
    after.clear();
    after.CampCode = "Z1";
    std::int64_t afterAt = 0;
    ASSERT_TRUE(t.insert(&after, &afterAt));
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(told.size(), 1u) << "only the insert is told, size " << size;
    for (int i = 0; i < size; ++i) {
      TCAMP c;
      ASSERT_TRUE(t.read(at[static_cast<std::size_t>(i)], &c));
      EXPECT_EQ(c.CampCode.str(), code(i)) << "record " << i << " of " << size;
      EXPECT_EQ(c.Capacity, i) << "record " << i << " of " << size;
    }
    ASSERT_TRUE(t.remove(afterAt));
  }
}

// A field set from the records of another table that go with each record, texts compared case
// and all, and a field set wherever others allow: the store works both out itself. Records nothing
// goes with come to 0, the records a condition leaves out are not counted, a count that is right
// already is not news, and the table is told of the rest as a whole.
TEST_P(StoreTest, AFieldIsSetToHowManyRecordsOfAnotherTableGoWithEach) {
  Table camps(db, TCAMP::desc(), "TCAMP");
  ASSERT_TRUE(camps.create());
  Table t = lines();
  struct Camp {
    const char* code;
    USHORT before;
    USHORT records; // lines of the camp's code whose transaction code is not 0
    USHORT dates;   // their different dates
  };
  const std::vector<Camp> cases{
      {"ab", 5, 3, 2}, // 3 lines of "ab" counted on 2 dates, none of "AB" or "abc"
      {"xy", 7, 0, 0}, // no line: back to 0
      {"zz", 1, 0, 0}, // its only line has code 0
      {"Bê", 2, 2, 2}, // a count already right, beside one that is not
      {"q", 0, 0, 0},  // nothing, and nothing to change
  };
  for (const Camp& c : cases) {
    TCAMP camp;
    camp.clear();
    camp.CampCode = c.code;
    camp.Capacity = c.before;
    ASSERT_TRUE(camps.insert(&camp));
  }
  for (const TLINE& l :
       {line("ab", 1, 6), line("ab", 1, 6), line("ab", 2, 3), line("ab", 3, 0), line("AB", 4, 6),
        line("zz", 4, 0), line("Bê", 5, 1), line("Bê", 6, 1), line("abc", 1, 6)})
    ASSERT_TRUE(t.insert(&l));
  std::vector<RecordChange> told;
  setChangeListener(*db, [&told](const std::vector<RecordChange>& changes) {
    told.insert(told.end(), changes.begin(), changes.end());
  });
  auto capacities = [&]() {
    std::map<std::string, int> out;
    Cursor c(camps, TCAMP::CampCodeKey);
    TCAMP camp;
    while (c.next(&camp))
      out[camp.CampCode.str()] = camp.Capacity;
    return out;
  };
  const int capacity = TCAMP::desc().fieldIndex("Capacity");
  const int code = TLINE::desc().fieldIndex("TrCode");
  Table::Related related{&t,
                         TLINE::desc().fieldIndex("AnimalCode"),
                         TCAMP::desc().fieldIndex("CampCode"),
                         {{code, 0}}};
  for (int distinct : {-1, TLINE::desc().fieldIndex("TrDate")}) {
    related.distinct = distinct;
    told.clear();
    ASSERT_TRUE(camps.setToCount(capacity, related));
    std::map<std::string, int> want;
    for (const Camp& c : cases)
      want[c.code] = distinct < 0 ? c.records : c.dates;
    EXPECT_EQ(capacities(), want) << distinct;
    ASSERT_EQ(told.size(), 1u) << distinct;
    EXPECT_EQ(told[0].table, "TCAMP");
    EXPECT_EQ(told[0].position, 0);
    told.clear();
    ASSERT_TRUE(camps.setToCount(capacity, related));
    EXPECT_TRUE(told.empty()) << "counted again, nothing changes";
  }

  // Inside a transaction that is taken back, nothing of it stays.
  {
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    ASSERT_TRUE(camps.setWhere(capacity, 40, {{capacity, 0}}));
    tx.rollback();
  }
  EXPECT_EQ(capacities()["ab"], 2);
  // Every camp that holds no 0 and no 2 gets 9.
  told.clear();
  ASSERT_TRUE(camps.setWhere(capacity, 9, {{capacity, 0}, {capacity, 2}}));
  EXPECT_EQ(capacities(),
            (std::map<std::string, int>{{"ab", 2}, {"xy", 0}, {"zz", 0}, {"Bê", 2}, {"q", 0}}));
  EXPECT_TRUE(told.empty());
  ASSERT_TRUE(camps.setWhere(capacity, 9, {{capacity, 0}}));
  EXPECT_EQ(capacities(),
            (std::map<std::string, int>{{"ab", 9}, {"xy", 0}, {"zz", 0}, {"Bê", 9}, {"q", 0}}));
  EXPECT_EQ(told.size(), 1u);
}

// The records of one text go in one statement, the text compared exactly: another case or a
// longer text stays. The table is told of as a whole, once its transaction lands.
TEST_P(StoreTest, RemoveWhereDeletesEveryRecordOfOneTextExactly) {
  Table t = lines();
  LONG date = 1;
  for (const char* note : {"run A", "run A", "RUN A", "run AB", "run", "run A"}) {
    TLINE l = line("X", date++, 1);
    l.Note = note;
    ASSERT_TRUE(t.insert(&l));
  }
  std::vector<RecordChange> told;
  setChangeListener(*db, [&told](const std::vector<RecordChange>& changes) {
    told.insert(told.end(), changes.begin(), changes.end());
  });
  const int note = TLINE::desc().fieldIndex("Note");
  {
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    ASSERT_TRUE(t.removeWhere(note, "run A"));
    tx.rollback();
  }
  EXPECT_EQ(t.count(), 6);
  EXPECT_TRUE(told.empty());
  ASSERT_TRUE(t.removeWhere(note, "run A"));
  std::vector<std::string> left;
  Cursor c(t, TLINE::AnimDateKey);
  TLINE l;
  while (c.next(&l))
    left.push_back(l.Note.str());
  EXPECT_EQ(left, (std::vector<std::string>{"RUN A", "run AB", "run"}));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, RecordChange::Kind::Deleted);
  EXPECT_EQ(told[0].position, 0);
  told.clear();
  ASSERT_TRUE(t.removeWhere(note, "nothing of the kind"));
  EXPECT_TRUE(told.empty());
}

// A store file that held many records gives their room back when asked; inside a transaction
// nothing is done, and a server keeps its own room.
TEST_P(StoreTest, GivingBackSpaceShrinksTheStoreFile) {
  Table t = lines();
  const std::filesystem::path file = std::filesystem::path(dir.str()) / "pastrel.db";
  ASSERT_TRUE(db->giveBackSpace());
  const std::uintmax_t empty =
      GetParam() == test::StoreKind::File ? std::filesystem::file_size(file) : 0;
  {
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    for (LONG i = 1; i <= 40000; ++i) {
      TLINE l = line("ANIMAL", i, 9, "1234.56");
      l.Note = "a scale row";
      ASSERT_TRUE(t.insert(&l));
    }
    ASSERT_TRUE(tx.commit());
  }
  ASSERT_TRUE(db->giveBackSpace());
  const std::uintmax_t full = GetParam() == test::StoreKind::File ? std::filesystem::file_size(file) : 0;
  ASSERT_TRUE(t.removeAll());
  {
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    EXPECT_TRUE(db->giveBackSpace());
    ASSERT_TRUE(tx.commit());
  }
  if (GetParam() == test::StoreKind::File) {
    EXPECT_GT(full, empty + (std::uintmax_t{1} << 20));
    EXPECT_EQ(std::filesystem::file_size(file), full) << "nothing given back inside a transaction";
  }
  ASSERT_TRUE(db->giveBackSpace());
  if (GetParam() == test::StoreKind::File) {
    EXPECT_LT(std::filesystem::file_size(file), empty + (std::uintmax_t{64} << 10));
  }
  EXPECT_EQ(t.count(), 0);
}

TEST_P(StoreTest, CursorWalksKeyOrderWithStableDuplicates) {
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
TEST_P(StoreTest, EveryKeyGoesOnFromItsLastBatchBySeeking) {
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

  // The server plans its reads by its own statistics; the file store's plans are checked.
  if (GetParam() != test::StoreKind::File)
    return;
  const std::vector<ReadPlan> plans = readPlans(*db, "TSEEK");
  int continuations = 0;
  for (const ReadPlan& p : plans) {
    // Only a read from an end of the whole file walks the index from its start.
    if (p.statement.find("WHERE TRUE ORDER BY") != std::string::npos)
      continue;
    ++continuations;
    ASSERT_FALSE(p.steps.empty()) << p.statement;
    EXPECT_EQ(p.steps.front().rfind("SEARCH TSEEK USING", 0), 0u) << p.statement << "\n"
                                                                  << p.steps.front();
    for (const std::string& step : p.steps)
      EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << p.statement << "\n" << step;
  }
  EXPECT_GE(continuations, 6);
}

TEST_P(StoreTest, RangesAndFiltersLimitWhatIsRead) {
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

TEST_P(StoreTest, ACursorCanReadAFewFieldsOnly) {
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

TEST_P(StoreTest, TransactionsLandWholeOrNotAtAll) {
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
TEST_P(StoreTest, AStatementThatFailsToPrepareIsNotKept) {
  Table t(db, TLINE::desc(), "TLINE");
  TLINE l = line("A", 1, 1);
  DbResult r = t.insert(&l);
  EXPECT_EQ(r.status, DbStatus::Error);
  // In each driver's own words.
  EXPECT_NE(r.text.find(GetParam() == test::StoreKind::File ? "no such table" : "does not exist"),
            std::string::npos)
      << r.text;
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

// A key that ignores case gives its records in the order compareNoCase gives them, whichever
// store keeps them: ASCII and accented letters folded, other characters by their code, equal keys
// in position order.
TEST_P(StoreTest, AKeyIgnoringCaseOrdersAsCompareNoCaseDoes) {
  Table t = lines();
  const std::vector<std::string> codes{"b",    "A",   "[",   "_", "zé", "ZÉ", "abf", "abé", "Zz",
                                       "é1",   "É2",  "ÿ",   "Ÿ", "a÷", "A×", "",    "a",   "KAMP",
                                       "kamp", "Ab1", "aB1", "~", "0",  "Ö",  "ö",   "ø",   "Ø"};
  for (const std::string& code : codes) {
    TLINE l = line(code.c_str(), 1, 1);
    ASSERT_TRUE(t.insert(&l));
  }
  std::vector<std::string> expected = codes;
  std::stable_sort(
      expected.begin(), expected.end(),
      [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
  Cursor c(t, TLINE::AnimDateKey);
  c.setBatch(5);
  std::vector<std::string> read;
  TLINE l;
  while (c.next(&l))
    read.push_back(l.AnimalCode.str());
  EXPECT_EQ(read, expected);

  // A seek folds the value sought as the key folds its records.
  TLINE at = line("KAMP", 0, 0);
  c.seek(&at);
  ASSERT_TRUE(c.next(&l));
  EXPECT_EQ(l.AnimalCode.str(), "KAMP");
  ASSERT_TRUE(c.next(&l));
  EXPECT_EQ(l.AnimalCode.str(), "kamp");
  TLINE found = line("ö", 1, 0);
  ASSERT_TRUE(t.fetch(TLINE::AnimDateKey, &found));
  EXPECT_EQ(found.AnimalCode.str(), "Ö") << "the first of the equal keys";
}

// A store held by another connection for longer than the wait is offered to the busy handler,
// for a transaction and for a write made alone; it is asked nothing while its own connection
// holds the store.
TEST_P(StoreTest, ABusyStoreIsOfferedToTheBusyHandler) {
  Table t = lines();
  auto other = Database::open(dir.str());
  ASSERT_TRUE(other);
  other->setBusyTimeout(50);
  Table theirs(other, TLINE::desc(), "TLINE");
  auto holder = std::make_unique<Transaction>(*db);
  ASSERT_TRUE(holder->began());
  int asked = 0;
  other->setBusyHandler([&] {
    // The first time the user waits while the holder finishes; the second time gives up.
    if (++asked == 1) {
      EXPECT_TRUE(holder->commit());
      return true;
    }
    return false;
  });
  {
    Transaction tx(*other);
    ASSERT_TRUE(tx.began()) << tx.began().text;
    EXPECT_EQ(asked, 1);
    TLINE l = line("A", 1, 1);
    ASSERT_TRUE(theirs.insert(&l)) << "inside its own transaction nothing is asked";
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(asked, 1);

  holder = std::make_unique<Transaction>(*db);
  ASSERT_TRUE(holder->began());
  TLINE l = line("B", 1, 1);
  DbResult r = theirs.insert(&l);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(r.status, DbStatus::Busy);
  EXPECT_EQ(r.text, "the data set is in use");
  holder.reset();
  EXPECT_EQ(t.count(), 1) << "the write given up made nothing";
}

// A table kept in an older layout is brought to the descriptor's keeping every record where it
// was; one whose records collide under a new unique key is left as it was.
TEST_P(StoreTest, AnOldLayoutIsUpgradedWithItsRecordsOrLeftWhole) {
  Table old(db, oldcamp::OLDCAMP::desc(), "TCAMP");
  ASSERT_TRUE(old.create());
  std::vector<std::int64_t> positions;
  for (const char* code : {"K1", "K2", "K3"}) {
    oldcamp::OLDCAMP c;
    c.clear();
    c.CampCode = code;
    c.CampDesc = std::string("Camp ") + code;
    std::int64_t at = 0;
    ASSERT_TRUE(old.insert(&c, &at));
    positions.push_back(at);
  }
  ASSERT_TRUE(old.remove(positions[1]));

  Table camps(db, TCAMP::desc(), "TCAMP");
  EXPECT_EQ(camps.check().status, DbStatus::OldLayout);
  bool converted = false;
  ASSERT_TRUE(camps.upgrade(&converted));
  EXPECT_TRUE(converted);
  EXPECT_TRUE(camps.check());
  TCAMP c;
  ASSERT_TRUE(camps.read(positions[2], &c));
  EXPECT_EQ(c.CampCode.str(), "K3");
  EXPECT_EQ(c.CampDesc.str(), "Camp K3");
  EXPECT_EQ(c.Capacity, 0);
  // New records go on after the highest position the old table gave, never over an old one.
  c.CampCode = "K4";
  std::int64_t at = 0;
  ASSERT_TRUE(camps.insert(&c, &at));
  EXPECT_GT(at, positions[2]);
  c.CampCode = "k4";
  EXPECT_EQ(camps.insert(&c).status, DbStatus::Duplicate) << "the new key ignores case";

  // Two codes that only the new key's case rule makes one: the upgrade is refused whole.
  Table other(db, oldcamp::OLDCAMP::desc(), "TCAMP2");
  ASSERT_TRUE(other.create());
  for (const char* code : {"a1", "A1"}) {
    oldcamp::OLDCAMP o;
    o.clear();
    o.CampCode = code;
    ASSERT_TRUE(other.insert(&o));
  }
  Table refused(db, TCAMP::desc(), "TCAMP2");
  EXPECT_FALSE(refused.upgrade(&converted));
  EXPECT_FALSE(converted);
  EXPECT_EQ(refused.check().status, DbStatus::OldLayout);
  EXPECT_EQ(other.count(), 2);
  EXPECT_EQ(db->transactionDepth(), 0);
}

// Two programs that find a file missing at once both make it: the first one makes it, the other
// takes it as it is.
TEST_P(StoreTest, ATableMadeMeanwhileByAnotherConnectionIsTakenAsItIs) {
  auto other = Database::open(dir.str());
  ASSERT_TRUE(other);
  Table mine(db, TLINE::desc(), "TLINE"), theirs(other, TLINE::desc(), "TLINE");
  ASSERT_EQ(mine.check().status, DbStatus::Missing);
  ASSERT_EQ(theirs.check().status, DbStatus::Missing);
  ASSERT_TRUE(theirs.create());
  TLINE l = line("A", 1, 1);
  ASSERT_TRUE(theirs.insert(&l));
  DbResult r = mine.create();
  EXPECT_TRUE(r) << r.text;
  EXPECT_EQ(mine.count(), 1) << "nothing made over what the other made";
  // Made meanwhile in another layout, it is an old layout, not taken as this one.
  Table camps(other, TCAMP::desc(), "TCAMP"), lines(db, TLINE::desc(), "TCAMP");
  ASSERT_TRUE(camps.create());
  EXPECT_EQ(lines.create().status, DbStatus::OldLayout);
}

TEST_P(StoreTest, TwoConnectionsKeepTheirOwnPositions) {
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

// Only a store asked for anew is made: a folder without one is refused when the caller says so,
// and a file that is no store of data is refused as damaged whatever is asked, and left as it is.
TEST(StoreOpening, AMissingStoreIsMadeOnlyWhenAskedAndAForeignFileIsNeverTaken) {
  test::TempDir dir{"ptl-store-missing"};
  const std::string store = (dir / kStoreFileName).string();
  DbResult r;
  EXPECT_FALSE(Database::open(dir.str(), &r, {}, MissingStore::Refuse));
  EXPECT_EQ(r.status, DbStatus::Missing);
  EXPECT_NE(r.text.find(dir.str()), std::string::npos) << r.text;
  EXPECT_FALSE(std::filesystem::exists(store)) << "nothing is made";
  ASSERT_TRUE(Database::open(dir.str(), &r, {}, MissingStore::Create)) << r.text;
  EXPECT_TRUE(Database::open(dir.str(), &r, {}, MissingStore::Refuse)) << r.text;

  const std::string garbage(4096, 'x');
  for (MissingStore missing : {MissingStore::Refuse, MissingStore::Create}) {
    for (bool readOnly : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(missing)) + (readOnly ? " read-only" : ""));
      std::filesystem::remove(store + "-wal");
      std::filesystem::remove(store + "-shm");
      { std::ofstream(store, std::ios::binary | std::ios::trunc) << garbage; }
      const FolderProbe probe = [readOnly](const std::string&) {
        FolderPlace place;
        place.readOnly = readOnly;
        return place;
      };
      EXPECT_FALSE(Database::open(dir.str(), &r, probe, missing));
      EXPECT_EQ(r.status, DbStatus::Damaged) << r.text;
      EXPECT_NE(r.text.find(store), std::string::npos) << r.text;
      std::ifstream in(store, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "left as it is";
    }
  }
}

// A store whose folder or file this program cannot write is read as it is, and every write to it
// is refused before anything is begun, saying that the data set can be read but not saved. Tests
// run as a user whom no file mode stops, so the probe says what the file system would.
TEST(StoreOpening, AStoreThatCannotBeWrittenIsReadAndRefusesEveryWrite) {
  test::TempDir dir{"ptl-store-readonly"};
  auto line = [](const char* animal) {
    TLINE l;
    l.clear();
    l.AnimalCode = animal;
    l.TrDate = 1;
    return l;
  };
  {
    auto db = Database::open(dir.str());
    Table t(db, TLINE::desc(), "TLINE");
    ASSERT_TRUE(t.create());
    const TLINE a = line("A");
    ASSERT_TRUE(t.insert(&a));
    EXPECT_FALSE(db->readOnly());
  }
  const FolderProbe readOnly = [](const std::string&) {
    FolderPlace place;
    place.readOnly = true;
    return place;
  };
  // Left alone (no log beside it) and while a writer keeps its log there.
  for (bool writerOpen : {false, true}) {
    SCOPED_TRACE(writerOpen ? "a writer has it open" : "nobody has it open");
    auto writer = writerOpen ? Database::open(dir.str()) : nullptr;
    if (writer) {
      ASSERT_TRUE(Table(writer, TLINE::desc(), "TLINE").check());
    }
    DbResult r;
    auto db = Database::open(dir.str(), &r, readOnly);
    ASSERT_TRUE(db) << r.text;
    EXPECT_TRUE(db->readOnly());
    Table t(db, TLINE::desc(), "TLINE");
    EXPECT_TRUE(t.check());
    EXPECT_EQ(t.count(), 1);

    const TLINE b = line("B");
    r = t.insert(&b);
    EXPECT_EQ(r.status, DbStatus::ReadOnly);
    EXPECT_NE(r.text.find("can be read but not saved"), std::string::npos) << r.text;
    Transaction tx(*db);
    EXPECT_EQ(tx.began().status, DbStatus::ReadOnly);
    EXPECT_EQ(tx.began().text, r.text);
    EXPECT_EQ(Table(db, TCAMP::desc(), "TCAMP").create().status, DbStatus::ReadOnly);
  }
  auto db = Database::open(dir.str());
  EXPECT_EQ(Table(db, TLINE::desc(), "TLINE").count(), 1) << "nothing was written";
  EXPECT_EQ(Table(db, TCAMP::desc(), "TCAMP").check().status, DbStatus::Missing);
}

// A clerk who reads Afrikaans is told in Afrikaans that the data set can be read but not saved:
// the record layer's words stand in the message the program shows.
TEST(StoreOpening, AStoreThatCannotBeWrittenSaysSoInTheUsersLanguage) {
  test::TempDir dir{"ptl-store-readonly-af"};
  {
    auto db = Database::open(dir.str());
    ASSERT_TRUE(Table(db, TCAMP::desc(), "TCAMP").create());
  }
  const FolderProbe readOnly = [](const std::string&) {
    FolderPlace place;
    place.readOnly = true;
    return place;
  };
  struct English {
    ~English() { tellUserLanguage(kEnglish); }
  } english;
  tellUserLanguage(kAfrikaans);
  auto db = Database::open(dir.str(), nullptr, readOnly);
  ASSERT_TRUE(db);
  TCAMP c;
  c.clear();
  c.CampCode = "K1";
  const DbResult r = Table(db, TCAMP::desc(), "TCAMP").insert(&c);
  EXPECT_EQ(r.status, DbStatus::ReadOnly);
  EXPECT_NE(r.text.find("kan gelees maar nie gestoor word nie"), std::string::npos) << r.text;
  EXPECT_EQ(r.text.find("saved"), std::string::npos) << r.text;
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
      // Long texts, compared eight bytes at a time up to where they differ in case or letter.
      {"10000012", "10000013", -1}, {"100000121", "10000012", 1}, {"10000012  ", "10000012", 0},
      {"yard-code-abc", "YARD-CODE-ABD", -1}, {"ABCdefghijkl", "abcDEFGHIJKL", 0},
      {"abcdefgé1", "ABCDEFGÉ2", -1}, {"abcdefghé", "ABCDEFGHÉ", 0}, {"abcdefgÿz", "ABCDEFGŸa", 1},
      {"abcdefg[", "ABCDEFGA", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int order = compareNoCase(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order);
    const int back = compareNoCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.order);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, test::bothStores(), test::storeRunName);
