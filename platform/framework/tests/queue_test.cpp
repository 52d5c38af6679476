/*
 * Tests Queue<QROW>, an in-memory list of records declared with the record macros, along with the
 * field reflection it shares with data-file records. A row is staged in buffer(), and then add,
 * put or addSorted copy the buffer into the list, while pointer() tracks the current entry counted
 * from 1. get copies an entry back into the buffer. Sorting, key lookup and hashing take field
 * numbers from field(). Reflection numbers fields from 1, converts each one to and from text, and
 * returns false for text the field cannot hold.
 */
#include "platform/framework/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ptl;

namespace queuetest {

#define QROW_FIELDS(F)                                                                             \
  F(Name, ::ptl::String<10>, "@s10", "Name")                                                       \
  F(Age, ::ptl::LONG, "@n5", "Age")                                                                \
  F(Amount, PTL_DEC(5, 2), "@n10.2", "Amount")                                                     \
  F(Ratio, ::ptl::REAL, "@n10.4", "Ratio")                                                         \
  F(Small, ::ptl::BYTE, "@n3", "Small")                                                            \
  F(Code, ::ptl::CString<5>, "@s4", "Code")
// QROW declares no keys, so sorting and lookup on the queue use the field numbers given at each
// call.
#define QROW_KEYS(K)
PTL_DECLARE_RECORD(QROW, QROW_FIELDS, QROW_KEYS)
PTL_DEFINE_RECORD(QROW, QROW_FIELDS, QROW_KEYS, {.label = "RowQ", .prefix = "RQ"})

// A data file's layout, keys and all: the reflection serves its record buffer as well.
#define QFILE_FIELDS(F)                                                                            \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp code")                                            \
  F(StartDate, ::ptl::LONG, "@d17", "Since when", ::ptl::FieldUse::Date)
#define QFILE_KEYS(K) K(CampCodeKey, "QF:CampCodeKey", ::ptl::KeyPrimary, CampCode)
PTL_DECLARE_RECORD(QFILE, QFILE_FIELDS, QFILE_KEYS)
PTL_DEFINE_RECORD(QFILE, QFILE_FIELDS, QFILE_KEYS, {.label = "QFILE", .prefix = "QF"})

} // namespace queuetest

using queuetest::QFILE;
using queuetest::QROW;

namespace {

// Clears the buffer so fields not set here start empty; Amount, field 3, is set from text through
// assign, and add appends the row.
void addRow(Queue<QROW>& q, const char* name, int age, const char* amount = "0") {
  q.buffer().clear();
  q.buffer().Name = name;
  q.buffer().Age = age;
  q.assign(3, amount);
  q.add();
}

// Joins each entry's Name with commas in list order, so a test can compare an ordering as one
// string.
std::string names(const Queue<QROW>& q) {
  std::string s;
  for (std::int64_t i = 0; i < q.records(); ++i)
    s += (s.empty() ? "" : ",") + q[i].Name.str();
  return s;
}

} // namespace

TEST(Queue, PositionsAddGetPutRemoveAndFree) {
  Queue<QROW> q;
  EXPECT_EQ(q.records(), 0);
  // On an empty queue get fails, and put and remove fail because no entry is current.
  EXPECT_FALSE(q.get(1));
  EXPECT_FALSE(q.put()) << "nothing has been read yet";
  EXPECT_FALSE(q.remove());

  addRow(q, "b", 2);
  addRow(q, "d", 4);
  EXPECT_EQ(q.pointer(), 2);
  q.buffer().Name = "a";
  q.add(std::int64_t{0}); // below 1: first
  q.buffer().Name = "c";
  q.add(std::int64_t{3});
  q.buffer().Name = "e";
  // Position 0 went first and 3 was inserted before d; 99 is past the end, so e lands at 5 and
  // becomes current.
  q.add(std::int64_t{99}); // past the end: appended
  EXPECT_EQ(names(q), "a,b,c,d,e");
  EXPECT_EQ(q.pointer(), 5);

  ASSERT_TRUE(q.get(2));
  EXPECT_EQ(q.buffer().Name, "b");
  EXPECT_EQ(q.buffer().Age, 2);
  q.buffer().Age = 20;
  EXPECT_TRUE(q.put());
  // operator[] counts from 0, so q[1] is the entry get(2) read, and put wrote the changed Age back
  // into it.
  EXPECT_EQ(q[1].Age, 20);
  EXPECT_FALSE(q.get(6));
  EXPECT_EQ(q.buffer().Name, "b") << "a failed get leaves the buffer";

  ASSERT_TRUE(q.get(3));
  EXPECT_TRUE(q.remove());
  EXPECT_EQ(names(q), "a,b,d,e");
  // Removing clears the current position to 0, so a second remove fails.
  EXPECT_EQ(q.pointer(), 0);
  EXPECT_FALSE(q.remove()) << "the deleted entry is gone; nothing is current";

  q.free();
  EXPECT_EQ(q.records(), 0);
  // free empties the list, but the buffer still holds "c" from get(3).
  EXPECT_EQ(q.buffer().Name, "c") << "freeing keeps the buffer";
}

TEST(Queue, SortIsStableAndHonoursDirectionAndFieldKinds) {
  Queue<QROW> q;
  addRow(q, "x", 30, "1.50");
  addRow(q, "y", 10, "10.00");
  addRow(q, "z", 30, "-2.25");
  addRow(q, "w", 10, "10.00");
  addRow(q, "v", 20, "3.00");

  // The true flag sorts descending: ages 30, 30, 20, 10, 10 give x, z, v, y, w, and equal ages
  // keep their insertion order.
  q.sort({{q.field(&QROW::Age), true}});
  EXPECT_EQ(names(q), "x,z,v,y,w") << "equal ages keep their order";

  // Amounts order numerically as -2.25, 1.50, 3.00, 10.00, 10.00; the tie at 10.00 falls to Name,
  // which puts w before y.
  q.sort({q.field(&QROW::Amount), q.field(&QROW::Name)});
  EXPECT_EQ(names(q), "z,x,v,w,y") << "decimals compare as numbers, then names";

  q.sort({q.field(&QROW::Name)});
  EXPECT_EQ(names(q), "v,w,x,y,z");
}

TEST(Queue, KeyLookupAndSortedInsert) {
  Queue<QROW> q;
  int age = q.field(&QROW::Age), name = q.field(&QROW::Name);
  for (auto [n, a] : std::vector<std::pair<const char*, int>>{{"m", 5}, {"c", 1}, {"x", 9}}) {
    q.buffer().clear();
    q.buffer().Name = n;
    q.buffer().Age = a;
    // addSorted inserts the buffer at its place by the given key fields, keeping the list in Age
    // order.
    q.addSorted({age});
  }
  EXPECT_EQ(names(q), "c,m,x");
  q.buffer().Name = "m2";
  q.buffer().Age = 5;
  q.addSorted({age});
  EXPECT_EQ(names(q), "c,m,m2,x") << "an equal key goes after the entries already there";
  EXPECT_EQ(q.pointer(), 3);

  q.buffer().clear();
  q.buffer().Age = 5;
  // Matching Age 5 finds both m and m2; getByKey loads the first of them into the buffer and makes
  // it current.
  ASSERT_TRUE(q.getByKey({age}));
  EXPECT_EQ(q.buffer().Name, "m") << "the first matching entry";
  EXPECT_EQ(q.pointer(), 2);

  q.buffer().Name = "m2";
  // Adding Name to the key narrows the match to m2 at position 3.
  ASSERT_TRUE(q.getByKey({age, name}));
  EXPECT_EQ(q.pointer(), 3);

  q.buffer().clear();
  q.buffer().Age = 6;
  EXPECT_FALSE(q.getByKey({age}));
  // When nothing matches, the buffer is left as it was.
  EXPECT_EQ(q.buffer().Age, 6);
}

TEST(Queue, HashFollowsContentAndOrderOnly) {
  Queue<QROW> a, b;
  EXPECT_EQ(a.hash(), b.hash());
  addRow(a, "one", 1);
  addRow(a, "two", 2);
  addRow(b, "two", 2);
  addRow(b, "one", 1);
  EXPECT_NE(a.hash(), b.hash()) << "order counts";
  // Sorting b by Age puts one before two, matching a's order, so the two hashes become equal.
  b.sort({b.field(&QROW::Age)});
  EXPECT_EQ(a.hash(), b.hash());

  std::uint32_t before = a.hash();
  ASSERT_TRUE(a.get(1));
  a.buffer().Ratio = 0.5;
  a.put();
  EXPECT_NE(a.hash(), before);
  a.buffer().Ratio = 0;
  a.put();
  // Setting Ratio back to 0 restores the hash, so the hash depends only on what the entries hold
  // now.
  EXPECT_EQ(a.hash(), before);
  a.buffer().Name = "changed"; // the buffer alone is no part of the content
  EXPECT_EQ(a.hash(), before);
}

TEST(QueueReflection, LabelsEndWithABlankAndNoFieldIsAGroup) {
  Queue<QROW> q;
  std::vector<std::string> labels;
  // label returns empty past the last field, which ends the loop; each label is the record prefix,
  // a colon and the field name.
  for (int n = 1; !q.label(n).empty(); ++n) {
    labels.push_back(q.label(n));
    EXPECT_FALSE(q.isGroup(n));
    EXPECT_EQ(q.elements(n), 1);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"RQ:Name", "RQ:Age", "RQ:Amount", "RQ:Ratio",
                                              "RQ:Small", "RQ:Code"}));
  // Fields 0 and 7 lie outside 1..6, so they have no label, no elements and no value, and assign
  // fails.
  EXPECT_EQ(q.label(0), "");
  EXPECT_EQ(q.elements(7), 0);
  EXPECT_EQ(q.value(7), "");
  EXPECT_FALSE(q.assign(7, "1"));
}

TEST(QueueReflection, ValuesConvertBothWays) {
  struct Case {
    int field;
    const char* text;
    bool ok;
    const char* shown; // the value read back
  };
  // Each case assigns text to a fresh queue's field and reads it back. A string reads back without
  // trailing blanks and cut to 10 characters, and integer text may carry spaces or be empty, which
  // reads as 0. Amount rounds 12.345 to 12.35, and a BYTE rejects 256.
  const Case cases[] = {
      {1, "Karoo  ", true, "Karoo"},
      {1, "much too long a name", true, "much too l"},
      {2, " -42 ", true, "-42"},
      {2, "", true, "0"},
      {2, "4x", false, "0"},
      {3, "12.345", true, "12.35"},
      {3, "12345678.9", false, "0.00"}, // five bytes hold nine digits, two of them places
      {4, "0.125", true, "0.125"},
      {5, "255", true, "255"},
      {5, "256", false, "0"},
      {6, "AB12", true, "AB12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " <- " + c.text);
    Queue<QROW> q;
    EXPECT_EQ(q.assign(c.field, c.text), c.ok);
    EXPECT_EQ(q.value(c.field), c.shown);
  }
}

TEST(QueueReflection, WorksOnADataFilesRecordBuffer) {
  QFILE rec;
  rec.clear();
  const FileDesc& d = QFILE::desc();
  // reflect works on the QFILE descriptor and a raw record pointer, with fields numbered from 1
  // just as in a queue.
  EXPECT_EQ(reflect::fieldCount(d), 2);
  EXPECT_EQ(reflect::label(d, 2), "QF:StartDate");
  EXPECT_TRUE(reflect::assign(d, &rec, 1, "K1"));
  EXPECT_TRUE(reflect::assign(d, &rec, 2, "79993"));
  EXPECT_EQ(rec.CampCode, "K1");
  EXPECT_EQ(rec.StartDate, 79993);
  EXPECT_EQ(reflect::value(d, &rec, 2), "79993");

  // A queue of a data file's own layout.
  QueueBase q(d);
  // A QueueBase built from the descriptor alone holds records of the data file's layout; entry(0)
  // counts from 0.
  EXPECT_TRUE(q.assign(1, "B2"));
  q.add();
  EXPECT_EQ(static_cast<const QFILE*>(q.entry(0))->CampCode, "B2");
}
