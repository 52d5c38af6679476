/*
 * Tests the procedures that hand out new numbers and month texts from a data set. GETT01DOCNO,
 * GETB10NUMBER and GETS10NUMBER run through one table of cases, each filling its current file and
 * its history file with addRange. GETT01TRNUMBER counts per transaction code, and GETMONTHDESC
 * finds the month in FLM01 or adds it. Sessions that newSession opens under the same name share
 * one data set, which lets the tests show two users reading, writing and finding the set busy. The
 * fixture's port records each message shown and gives the scripted answers.
 */
#include "data/dictionary.h"
#include "data/numbering.h"
#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace ptl;

namespace {

// Numbers from..to stored in a file; empty when from > to.
struct Range {
  std::int64_t from;
  std::int64_t to;
};
// from is greater than to, so the loop in addRange adds nothing.
constexpr Range kEmpty{1, 0};

// Stores one record per number of the range, all in one transaction.
template <class R>
void addRange(Session& s, Range range, void (*set)(R& record, std::int64_t number)) {
  // An ASSERT in a void helper returns only from the helper, and the calling test goes on with the
  // failure recorded. All rows are committed together at the end.
  auto& fm = s.access<R>();
  ASSERT_EQ(fm.useFile(), Level::Benign);
  Transaction tx(fm.database());
  ASSERT_TRUE(tx.began());
  for (std::int64_t n = range.from; n <= range.to; ++n) {
    // Cleared first, so only the numbered field differs between rows.
    fm.record.clear();
    set(fm.record, n);
    ASSERT_EQ(fm.insert(), Level::Benign) << R::desc().label << " " << n;
  }
  ASSERT_TRUE(tx.commit());
}

// Builds a cleared record of the same size and compares the text of each described field with the
// buffer's, so the check goes field by field rather than byte by byte; any differing field makes
// it false.
bool isBlank(FileManager& fm) {
  const FileDesc& d = fm.desc();
  std::vector<char> blank(d.recordSize);
  clearRecord(d, blank.data());
  for (int i = 0; i < static_cast<int>(d.fields.size()); ++i)
    if (fieldText(d, fm.buffer(), i) != fieldText(d, blank.data(), i))
      return false;
  return true;
}

using NumberingTest = test::DataSetTest;

// One of the procedures that number from the last record of a file and its history file.
struct NumberProcedure {
  const char* name;
  const FileDesc& current;
  std::function<void(Session&, Range)> addCurrent;
  std::function<void(Session&, Range)> addHistory;
  std::function<std::int64_t(Session&)> next;
  // The largest value of the number's type; a file that holds it leaves no next number.
  std::int64_t largest;
};

const std::vector<NumberProcedure>& numberProcedures() {
  // Built on the first call and reused after that.
  static const std::vector<NumberProcedure> procedures = {
      {"GETT01DOCNO", FLT01::desc(),
       [](Session& s, Range r) {
         addRange<FLT01>(s, r, [](FLT01& x, std::int64_t n) { x.DocumentNumber = ULONG(n); });
       },
       [](Session& s, Range r) {
         addRange<FLHT01>(s, r, [](FLHT01& x, std::int64_t n) { x.DOCUMENTNUMBER = ULONG(n); });
       },
       [](Session& s) -> std::int64_t { return GETT01DOCNO(s); },
       std::numeric_limits<ULONG>::max()},
      {"GETB10NUMBER", FLB10::desc(),
       [](Session& s, Range r) {
         addRange<FLB10>(s, r, [](FLB10& x, std::int64_t n) { x.PurchaseGroup = ULONG(n); });
       },
       [](Session& s, Range r) {
         addRange<FLHB10>(s, r, [](FLHB10& x, std::int64_t n) { x.PURCHASEGROUP = ULONG(n); });
       },
       [](Session& s) -> std::int64_t { return GETB10NUMBER(s); },
       std::numeric_limits<ULONG>::max()},
      {"GETS10NUMBER", FLS10::desc(),
       [](Session& s, Range r) {
         addRange<FLS10>(s, r, [](FLS10& x, std::int64_t n) { x.SalesGroup = LONG(n); });
       },
       [](Session& s, Range r) {
         addRange<FLHS10>(s, r, [](FLHS10& x, std::int64_t n) { x.SALESGROUP = LONG(n); });
       },
       [](Session& s) -> std::int64_t { return GETS10NUMBER(s); },
       std::numeric_limits<LONG>::max()},
  };
  return procedures;
}

} // namespace

// Traced: current 91..130 over history 1..90 gives 131; an empty current file falls back to the
// history's 90 and gives 91; both empty give 1; current 5..6 gives 7 although the history reaches
// 90, so the history counts only when the current file is empty.
TEST_F(NumberingTest, NewNumbersFollowTheCurrentFileThenTheHistoryThenStartAtOne) {
  struct Case {
    const char* name;
    Range current;
    Range history;
    std::int64_t expected; // -1: the type's largest number is stored, none is left
  } cases[] = {
      {"current file after older history", {91, 130}, {1, 90}, 131},
      {"empty current file after a year-end", kEmpty, {1, 90}, 91},
      {"both files empty", kEmpty, kEmpty, 1},
      {"current file decides over a higher history", {5, 6}, {1, 90}, 7},
  };
  int dataSet = 0;
  for (const NumberProcedure& p : numberProcedures()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.name);
      // Each case gets its own data-set name, so rows from earlier cases cannot affect it.
      auto s = newSession("set" + std::to_string(++dataSet));
      p.addCurrent(*s, c.current);
      p.addHistory(*s, c.history);
      // The caller's buffer holds something; the procedure leaves it blank.
      FileManager& current = s->manager(p.current);
      // Field 0 of the current file's buffer is set to 7, so isBlank can show that the procedure
      // cleared it.
      setField(p.current, current.buffer(), 0, std::int64_t{7});
      EXPECT_EQ(p.next(*s), c.expected);
      EXPECT_TRUE(isBlank(current));
      EXPECT_EQ(p.next(*s), c.expected) << "asking again without a write gives the same number";
    }
    SCOPED_TRACE(std::string(p.name) + ": no number is left");
    auto s = newSession("set" + std::to_string(++dataSet));
    // With the type's largest number stored in the current file, none is left after it: the result
    // is 0, and the check after the loop shows that no message was shown.
    p.addCurrent(*s, {p.largest, p.largest});
    p.addHistory(*s, {1, 90});
    EXPECT_EQ(p.next(*s), 0);
  }
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(NumberingTest, RunningNumberFollowsTheNewestDocumentOfTheCode) {
  struct Doc {
    ULONG number;
    BYTE code;
    ULONG trNumber;
  };
  using Docs = std::vector<Doc>;
  // Documents first..last of one code, running on from `tr`.
  auto run = [](ULONG first, ULONG last, BYTE code, ULONG tr) {
    // Traced: run(1, 3, 6, 1) holds documents 1 to 3 of code 6 with running numbers 1 to 3.
    Docs docs;
    for (ULONG n = first; n <= last; ++n)
      docs.push_back({n, code, tr++});
    return docs;
  };
  auto join = [](Docs a, const Docs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Code 6 ends at document 300 with running number 300; documents 301 and 302 are newer but
  // belong to codes 3 and 5.
  const Docs feedings = join(run(1, 300, 6, 1), Docs{{301, 3, 4}, {302, 5, 9}});
  // In the history, code 5 is at documents 40 and 50 with running numbers 11 and 12, followed by
  // code-6 documents 51 to 60.
  const Docs history = join(Docs{{40, 5, 11}, {50, 5, 12}}, run(51, 60, 6, 1));
  // Each expected number is one past the running number of the code's newest document: 300 gives
  // 301, history document 50 gives 13, no code-3 document gives 1, and current document 300 with
  // running number 2 gives 3 even though the history reaches 12.
  struct Case {
    const char* name;
    Docs current;
    Docs history;
    BYTE code;
    ULONG expected;
  } cases[] = {
      {"code 6 numbered 1 to 300, newer documents of other codes", feedings, {}, 6, 301},
      {"code 5 only in history, behind newer documents", run(200, 210, 6, 1), history, 5, 13},
      {"code 3 in neither file", run(200, 210, 6, 1), history, 3, 1},
      {"current file decides over a higher history", Docs{{300, 5, 2}}, history, 5, 3},
      {"both files empty", {}, {}, 5, 1},
  };
  int dataSet = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = newSession("set" + std::to_string(++dataSet));
    {
      auto& t01 = s->access<FLT01>();
      ASSERT_EQ(t01.useFile(), Level::Benign);
      Transaction tx(t01.database());
      for (const Doc& d : c.current) {
        t01.record.clear();
        t01.record.DocumentNumber = d.number;
        t01.record.TrCode = d.code;
        t01.record.TrNumber = d.trNumber;
        ASSERT_EQ(t01.insert(), Level::Benign);
      }
      auto& ht01 = s->access<FLHT01>();
      for (const Doc& d : c.history) {
        ht01.record.clear();
        ht01.record.DOCUMENTNUMBER = d.number;
        ht01.record.TRCODE = d.code;
        ht01.record.TRNUMBER = d.trNumber;
        ASSERT_EQ(ht01.insert(), Level::Benign);
      }
      ASSERT_TRUE(tx.commit());
    }
    // Both buffers hold 7 before the call, so the blank checks below show which ones the procedure
    // cleared.
    s->buffer<FLT01>().DocumentNumber = 7;
    s->buffer<FLHT01>().DOCUMENTNUMBER = 7;
    EXPECT_EQ(GETT01TRNUMBER(*s, c.code), c.expected);
    EXPECT_TRUE(isBlank(s->access<FLT01>()));
    // The history is read only when the current file has no document of the code; only then is its
    // buffer left blank, and otherwise it keeps the 7.
    const bool historyRead = std::none_of(c.current.begin(), c.current.end(),
                                          [&](const Doc& d) { return d.code == c.code; });
    EXPECT_EQ(isBlank(s->access<FLHT01>()), historyRead)
        << "the history buffer is left blank when read";
  }
}

TEST_F(NumberingTest, MonthTextIsAddedToTheMonthsOnce) {
  auto s = newSession("data");
  struct Step {
    int year, month, day;
    const char* text;
    std::int64_t months; // in FLM01 afterwards
  } steps[] = {
      {2022, 3, 1, "2022-03", 1},
      {2022, 3, 31, "2022-03", 1},
      {2022, 11, 5, "2022-11", 2},
      {1999, 12, 31, "1999-12", 3},
  };
  // A second date in March 2022 adds nothing, November adds the second month and a date in 1999
  // the third, so FLM01 counts 1, 1, 2 and 3.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.text);
    EXPECT_EQ(GETMONTHDESC(*s, dateFromYmd(st.year, st.month, st.day)).str(), st.text);
    EXPECT_EQ(s->access<FLM01>().records(), st.months);
  }
  // A month another user added since is found, not added twice.
  auto other = newSession("data");
  EXPECT_EQ(GETMONTHDESC(*other, dateFromYmd(2022, 11, 30)).str(), "2022-11");
  EXPECT_EQ(s->access<FLM01>().records(), 3);
  EXPECT_TRUE(port.shown.empty());

  // A month added while another user holds the set past the wait: after the question whether to
  // wait on, told once as any held-up write is, never as a stop to ignore or abort.
  {
    Transaction holding(s->access<FLM01>().database());
    ASSERT_TRUE(holding.began());
    // Gives the other session a busy timeout, so its write stops waiting on the held transaction.
    other->database(other->dataDir)->setBusyTimeout(100);
    // The scripted answer to the question whether to wait on is Cancel.
    port.answerButton(ButtonCancel);
    // The text is still returned although the month is not stored; the count after the block stays
    // at 3.
    EXPECT_EQ(GETMONTHDESC(*other, dateFromYmd(2023, 1, 2)).str(), "2023-01");
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
    EXPECT_EQ(port.shown[1].kind, "message");
    EXPECT_EQ(port.shown[1].text, "Nothing was posted or changed: another user was writing to the "
                                  "data set and had not finished in time.|Try again in a moment.");
  }
  EXPECT_EQ(s->access<FLM01>().records(), 3);
}

namespace {

// A posting as every posting must be written: the number is taken inside the transaction that
// writes the document with it. 0 when the posting failed.
ULONG postDocument(Session& s) {
  auto& t01 = s.access<FLT01>();
  if (t01.useFile() != Level::Benign)
    return 0;
  Transaction tx(t01.database());
  if (!tx.began())
    return 0;
  // Taken after the transaction began, so no other session can take the same number until this one
  // commits.
  const ULONG number = GETT01DOCNO(s);
  t01.record.clear();
  t01.record.DocumentNumber = number;
  t01.record.TrCode = 6;
  if (t01.insert() != Level::Benign)
    return 0;
  // A failed commit also gives 0.
  return tx.commit() ? number : 0;
}

} // namespace

TEST_F(NumberingTest, TwoUsersPostingAtOnceNeverShareADocumentNumber) {
  auto first = newSession("data");
  auto second = newSession("data");
  // The history alone holds 1..90, so the first posting gets 91; the second sees that one
  // committed and gets 92.
  addRange<FLHT01>(*first, {1, 90}, [](FLHT01& x, std::int64_t n) { x.DOCUMENTNUMBER = ULONG(n); });

  EXPECT_EQ(postDocument(*first), 91u);
  EXPECT_EQ(postDocument(*second), 92u);

  // While one posting holds its transaction, another cannot begin one: the number the first has
  // taken cannot be taken again before it is written.
  {
    auto& t01 = first->access<FLT01>();
    Transaction tx(t01.database());
    ASSERT_TRUE(tx.began());
    // Taken inside the open transaction, the number is 93.
    const ULONG held = GETT01DOCNO(*first);
    EXPECT_EQ(held, 93u);
    {
      Transaction blocked(second->access<FLT01>().database());
      // The second session cannot begin a transaction while the first holds one; began() reports
      // Busy after the one question, which the port answered by giving up.
      EXPECT_EQ(blocked.began().status, DbStatus::Busy);
      // The second user was asked whether to try again, and gave up.
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
      port.shown.clear();
    }
    t01.record.clear();
    t01.record.DocumentNumber = held;
    ASSERT_EQ(t01.insert(), Level::Benign);
    ASSERT_TRUE(tx.commit());
  }
  // Once the commit has stored 93, the second user gets 94, and FLT01 holds 91 to 94.
  EXPECT_EQ(postDocument(*second), 94u);
  EXPECT_EQ(first->access<FLT01>().records(), 4);
  EXPECT_TRUE(port.shown.empty());
}
