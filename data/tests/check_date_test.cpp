#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/records/testing/store_edits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ptl;

namespace {

LONG may(int day) {
  return dateFromYmd(2022, 5, day);
}
LONG march(int day) {
  return dateFromYmd(2022, 3, day);
}
std::string shown(LONG date) {
  return formatDate("@d17", date);
}

class CheckDateTest : public test::DataSetTest {
protected:
  // The herd every case starts from:
  //  K1 bought 10 March, moved from A1 to B2 on 20 May;
  //  K3 bought 10 March, never moved, in C1;
  //  K4 moved from A1 to B2 on 10 May and from B2 to C3 on 20 May;
  //  K5 last moved on 20 May, but its camp-change line is missing;
  //  K0 and K2 have camp changes of their own around K1's lines.
  std::unique_ptr<Session> herd(const std::string& dataSet) {
    auto s = newSession(dataSet);
    animal(*s, "K1", march(10), may(20), "B2");
    animal(*s, "K3", march(10), 0, "C1");
    animal(*s, "K4", march(10), may(20), "C3");
    animal(*s, "K5", march(10), may(20), "B2");
    line(*s, "K0", may(21), 8, "Z0");
    line(*s, "K1", may(18), 6);
    line(*s, "K1", may(20), 8, "A1");
    line(*s, "K1", may(25), 6);
    line(*s, "K2", may(16), 8, "Z2");
    line(*s, "K4", may(10), 8, "A1");
    line(*s, "K4", may(12), 6);
    line(*s, "K4", may(20), 8, "B2");
    line(*s, "K5", may(18), 6);
    return s;
  }

  void animal(Session& s, const char* code, LONG bought, LONG lastMove, const char* camp) {
    auto& a01 = s.access<FLA01>();
    a01.record.clear();
    a01.record.AnimalCode = code;
    a01.record.PurchaseDate = bought;
    a01.record.LastCampChangeDate = lastMove;
    a01.record.CampCode = camp;
    ASSERT_EQ(a01.insert(), Level::Benign);
  }
  void line(Session& s, const char* code, LONG date, BYTE trCode, const char* from = "") {
    auto& t10 = s.access<FLT10>();
    t10.record.clear();
    t10.record.AnimalCode = code;
    t10.record.Date = date;
    t10.record.TrCode = trCode;
    t10.record.CampChangedFrom = from;
    ASSERT_EQ(t10.insert(), Level::Benign);
  }
  // Reads the animal into the session's buffer, as a posting does before it asks.
  void load(Session& s, const char* code) {
    auto& a01 = s.access<FLA01>();
    a01.record.clear();
    a01.record.AnimalCode = code;
    ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
  }
  // The animal as stored, read through a session of its own.
  FLA01 stored(const std::string& dataSet, const char* code) {
    auto s = newSession(dataSet);
    load(*s, code);
    return s->buffer<FLA01>();
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> k;
    for (const auto& m : port.shown)
      k.push_back(m.kind);
    return k;
  }
};

using Kinds = std::vector<std::string>;
using Verdict = DateDecision::Verdict;

} // namespace

TEST_F(CheckDateTest, DatesArePassedOverQuestionedOrPostedAndTheAnswerDecidesTheCamp) {
  const char* const beforePurchase = "Transaction before animal purchase date";
  const std::string noMove = "No camp change found after " + shown(may(15)) +
                             ": the transaction is posted to the current camp";
  struct Case {
    const char* name;
    const char* animal;
    LONG date;
    CampAnswer answer;
    Verdict verdict;
    const char* camp; // the line's
    std::string reason;
  } cases[] = {
      {"a day before the purchase", "K3", march(9), CampAnswer::Unasked, Verdict::PassOver, "",
       beforePurchase},
      {"before the purchase, whatever the answer", "K1", march(9), CampAnswer::EarlierCamp,
       Verdict::PassOver, "", beforePurchase},
      {"on the purchase date, never moved", "K3", march(10), CampAnswer::Unasked, Verdict::Post,
       "C1", ""},
      {"long after, never moved", "K3", may(30), CampAnswer::Unasked, Verdict::Post, "C1", ""},
      {"on the last camp change", "K1", may(20), CampAnswer::Unasked, Verdict::Post, "B2", ""},
      {"before the last camp change, unanswered", "K1", may(19), CampAnswer::Unasked,
       Verdict::AskCamp, "B2", ""},
      {"before the last camp change: earlier camp", "K1", may(19), CampAnswer::EarlierCamp,
       Verdict::PostToEarlierCamp, "A1", ""},
      {"before the last camp change: current camp", "K1", may(15), CampAnswer::CurrentCamp,
       Verdict::Post, "B2", ""},
      {"before the last camp change: skip", "K1", may(15), CampAnswer::Skip, Verdict::PassOver, "",
       ""},
      {"before both moves: the first camp", "K4", may(5), CampAnswer::EarlierCamp,
       Verdict::PostToEarlierCamp, "A1", ""},
      {"between the moves: the camp in between", "K4", may(15), CampAnswer::EarlierCamp,
       Verdict::PostToEarlierCamp, "B2", ""},
      {"on the first move: the camp it moved to", "K4", may(10), CampAnswer::EarlierCamp,
       Verdict::PostToEarlierCamp, "B2", ""},
      {"camp-change line missing: current camp, noted", "K5", may(15), CampAnswer::EarlierCamp,
       Verdict::Post, "B2", noMove},
      {"not on file", "NONE", may(15), CampAnswer::EarlierCamp, Verdict::PassOver, "", ""},
  };
  auto s = herd("data");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(*s, c.animal[0] == 'N' ? "K3" : c.animal);
    const FLA01 before = s->buffer<FLA01>();

    const DateDecision d = CHECKDATE(*s, c.animal, c.date, c.answer);
    EXPECT_EQ(d.verdict, c.verdict);
    EXPECT_EQ(d.camp, c.camp);
    EXPECT_EQ(d.reason, c.reason);
    EXPECT_TRUE(port.shown.empty()) << "the check asks and tells nothing";
    if (c.animal[0] != 'N') {
      EXPECT_EQ(std::memcmp(&s->buffer<FLA01>(), &before, sizeof before), 0)
          << "the buffer's animal is left as it was";
    }
  }
}

// What the check tells of an animal it passes over or posts to its current camp for want of a
// move is in the user's language; the camp question's words are its window's.
TEST_F(CheckDateTest, TheMessagesAreInTheUsersLanguage) {
  struct Case {
    SHORT language;
    std::string beforePurchase;
    std::string missingMove;
  } cases[] = {
      {1, "Transaction before animal purchase date!|Transaction cancelled for K3",
       "No camp change found for animal K5 after " + shown(may(15)) +
           ".|The transaction is posted to its current camp B2"},
      {2, "Transaksie voor dier aankoop datum!|Transaksie gekanseleer vir K3",
       "Geen kamp verandering gevind vir dier K5 na " + shown(may(15)) +
           ".|Die transaksie word gepos vir sy huidige kamp B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    auto s = herd("lang" + std::to_string(c.language));
    port.shown.clear();

    EXPECT_EQ(CHECKDATE(*s, "K3", march(9)).told, c.beforePurchase);
    EXPECT_EQ(CHECKDATE(*s, "K5", may(15), CampAnswer::EarlierCamp).told, c.missingMove);
    EXPECT_TRUE(port.shown.empty()) << "the check asks and tells nothing";
  }
  setLanguage(1);
}

// The check only decides: even a store that refuses every write of the animals sees none, the
// caller's line buffer stays as it was, and another user's change of the animal is kept.
TEST_F(CheckDateTest, TheCheckWritesNothingAndLeavesTheCallersBuffers) {
  auto s = herd("data");
  load(*s, "K1");
  s->buffer<FLT10>().AnimalCode = "MINE";
  s->buffer<FLT10>().Date = may(15);
  auto other = newSession("data");
  load(*other, "K1");
  other->buffer<FLA01>().Status = 1;
  ASSERT_EQ(other->access<FLA01>().update(), Level::Benign);
  const FLA01 before = stored("data", "K1");

  auto& a01 = s->access<FLA01>();
  test::FailWrites refused(a01.table(), test::Write::Update);
  const DateDecision d = CHECKDATE(*s, "K1", may(15), CampAnswer::EarlierCamp);
  EXPECT_EQ(d.verdict, Verdict::PostToEarlierCamp);
  EXPECT_EQ(d.camp, "A1");
  EXPECT_EQ(refused.failed(), 0);
  EXPECT_TRUE(port.shown.empty());
  const FLA01 after = stored("data", "K1");
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  EXPECT_EQ(after.CampCode.str(), "B2");
  EXPECT_EQ(after.Status, 1) << "the other user's change is kept";
  EXPECT_EQ(s->buffer<FLA01>().CampCode.str(), "B2");
  EXPECT_EQ(s->buffer<FLT10>().AnimalCode.str(), "MINE");
  EXPECT_EQ(s->buffer<FLT10>().Date, may(15));
}

// The check decides on the record it is given, whatever the session's buffer or the store holds:
// a posting decides on the animals it read, without a read of each again.
TEST_F(CheckDateTest, TheCheckDecidesOnTheRecordItIsGiven) {
  auto s = herd("data");
  load(*s, "K1");
  FLA01 k3 = stored("data", "K3");
  k3.PurchaseDate = may(1); // as read by a posting that sees it bought later than stored
  const DateDecision d = CHECKDATE(*s, k3, march(20));
  EXPECT_EQ(d.verdict, Verdict::PassOver);
  EXPECT_EQ(d.reason, "Transaction before animal purchase date");
  k3.PurchaseDate = march(10);
  k3.LastCampChangeDate = may(20);
  EXPECT_EQ(CHECKDATE(*s, k3, may(15)).verdict, Verdict::AskCamp);
  EXPECT_EQ(s->buffer<FLA01>().AnimalCode.str(), "K1") << "the buffer is not the check's";
}

// A read that fails is a failure with the store's reason, never an animal passed over as not on
// file: the animal read by its code, and its camp-change lines read for the earlier camp.
TEST_F(CheckDateTest, AReadThatFailsIsAFailureNeverAPassOver) {
  auto s = herd("data");
  const FLA01 k1 = stored("data", "K1");
  auto& a01 = s->access<FLA01>();
  auto& t10 = s->access<FLT10>();
  ASSERT_EQ(a01.open(), Level::Benign);
  ASSERT_EQ(t10.open(), Level::Benign);
  {
    ASSERT_TRUE(test::renameColumn(a01.database(), "FLA01", "PurchaseDate", "PurchaseDate_away"));
    const DateDecision d = CHECKDATE(*s, "K1", march(9));
    EXPECT_TRUE(test::renameColumn(a01.database(), "FLA01", "PurchaseDate_away", "PurchaseDate"));
    EXPECT_EQ(d.verdict, Verdict::Failed);
    EXPECT_FALSE(d.told.empty());
  }
  ASSERT_TRUE(
      test::renameColumn(t10.database(), "FLT10", "CampChangedFrom", "CampChangedFrom_away"));
  const DateDecision d = CHECKDATE(*s, k1, may(15), CampAnswer::EarlierCamp);
  DateChecks checks(*s, may(15));
  checks.add(k1);
  const DbResult r = checks.answer([](const CampQuestion&) { return CampAnswer::EarlierCamp; });
  EXPECT_TRUE(
      test::renameColumn(t10.database(), "FLT10", "CampChangedFrom_away", "CampChangedFrom"));
  EXPECT_EQ(d.verdict, Verdict::Failed);
  EXPECT_FALSE(d.told.empty());
  EXPECT_FALSE(r);
  EXPECT_EQ(r.text, d.told);
  EXPECT_TRUE(port.shown.empty());
}

// A posting's animals: one question for all those before their last camp change, its answer
// applied to each as the answer about that animal alone would be, and what was passed over or
// noted gathered by why for one message.
TEST_F(CheckDateTest, OneQuestionForAllAndWhatWasPassedOverInOneMessage) {
  auto s = herd("data");
  // 300 animals more, bought after the date.
  for (int i = 1; i <= 300; ++i) {
    char code[9];
    std::snprintf(code, sizeof code, "L%04d", i);
    animal(*s, code, may(16), 0, "D1");
  }
  struct Case {
    const char* name;
    CampAnswer answer; // the window's answer
    std::map<std::string, std::pair<Verdict, std::string>> expected;
    std::string message;
  };
  const std::string late = "Transaction before animal purchase date - 300 animals: L0001, L0002, "
                           "L0003, L0004, L0005 and 295 more.";
  const std::string noMove = "No camp change found after " + shown(may(15)) +
                             ": the transaction is posted to the current camp - 1 animal: K5.";
  const Case cases[] = {
      {"earlier camp for all",
       CampAnswer::EarlierCamp,
       {{"K1", {Verdict::PostToEarlierCamp, "A1"}},
        {"K3", {Verdict::Post, "C1"}},
        {"K4", {Verdict::PostToEarlierCamp, "B2"}},
        {"K5", {Verdict::Post, "B2"}}},
       noMove + "|" + late},
      {"skip all",
       CampAnswer::Skip,
       {{"K1", {Verdict::PassOver, ""}},
        {"K3", {Verdict::Post, "C1"}},
        {"K4", {Verdict::PassOver, ""}},
        {"K5", {Verdict::PassOver, ""}}},
       late},
      {"current camp for all",
       CampAnswer::CurrentCamp,
       {{"K1", {Verdict::Post, "B2"}},
        {"K3", {Verdict::Post, "C1"}},
        {"K4", {Verdict::Post, "C3"}},
        {"K5", {Verdict::Post, "B2"}}},
       late},
      {"closed", CampAnswer::Skip, {{"K1", {Verdict::PassOver, ""}}}, late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CampQuestion> asked;
    DateChecks checks(*s, may(15));
    std::vector<std::string> codes;
    auto& a01 = s->access<FLA01>();
    Cursor all(a01.table(), FLA01::AnimalCodeKey);
    FLA01 a;
    while (all.next(&a)) {
      codes.push_back(a.AnimalCode.str());
      checks.add(a);
    }
    ASSERT_TRUE(checks.answer([&](const CampQuestion& q) {
      asked.push_back(q);
      return c.answer;
    }));
    ASSERT_EQ(asked.size(), 1u) << "one question for all";
    std::vector<std::string> askedAbout;
    for (const auto& animal : asked[0].animals)
      askedAbout.push_back(animal.code);
    EXPECT_EQ(askedAbout, (std::vector<std::string>{"K1", "K4", "K5"}));
    for (std::size_t i = 0; i < codes.size(); ++i)
      if (auto it = c.expected.find(codes[i]); it != c.expected.end()) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(checks[i].verdict, it->second.first);
        EXPECT_EQ(checks[i].camp, it->second.second);
      }
    EXPECT_EQ(checks.passedOver().text(), c.message);
  }
}

// Without an asker nobody is asked and the animals in question are passed over; with none in
// question the asker is not called at all.
TEST_F(CheckDateTest, TheAskerIsCalledOnlyWhenAnAnimalIsInQuestion) {
  auto s = herd("data");
  int calls = 0;
  const CampAsker counting = [&calls](const CampQuestion&) {
    ++calls;
    return CampAnswer::EarlierCamp;
  };
  DateChecks after(*s, may(30));
  for (const char* code : {"K1", "K3"}) {
    load(*s, code);
    after.add(s->buffer<FLA01>());
  }
  ASSERT_TRUE(after.answer(counting));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(after[0].posts() && after[1].posts());

  DateChecks unasked(*s, may(15));
  load(*s, "K1");
  unasked.add(s->buffer<FLA01>());
  ASSERT_TRUE(unasked.answer({}));
  EXPECT_EQ(unasked[0].verdict, Verdict::PassOver);
  EXPECT_TRUE(port.shown.empty());
}
