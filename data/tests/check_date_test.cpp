#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/records/testing/fail_writes.h"

#include <gtest/gtest.h>

#include <cstring>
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

enum Choice { Closed = 0, Yes = 1, No = 2, CurrentCamp = 3, NotAsked = -1 };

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

} // namespace

TEST_F(CheckDateTest, DatesAreRefusedAskedOrAcceptedAndTheAnswerDecidesTheCamp) {
  const Kinds none, warning{"message"}, question{"choose"};
  struct Case {
    const char* name;
    const char* animal;
    LONG date;
    Choice answer;
    BYTE expected;
    Kinds messages;
    const char* camp; // in the buffer afterwards; the stored animal keeps its camp
  } cases[] = {
      {"a day before the purchase", "K3", march(9), NotAsked, 0, warning, "C1"},
      {"on the purchase date, never moved", "K3", march(10), NotAsked, 1, none, "C1"},
      {"long after, never moved", "K3", may(30), NotAsked, 1, none, "C1"},
      {"on the last camp change", "K1", may(20), NotAsked, 1, none, "B2"},
      {"before the last camp change: Yes", "K1", may(19), Yes, 1, question, "A1"},
      {"before the last camp change: current camp", "K1", may(15), CurrentCamp, 1, question, "B2"},
      {"before the last camp change: No", "K1", may(15), No, 0, question, "B2"},
      {"before the last camp change: closed", "K1", may(15), Closed, 0, question, "B2"},
      {"before both moves: the first camp", "K4", may(5), Yes, 1, question, "A1"},
      {"between the moves: the camp in between", "K4", may(15), Yes, 1, question, "B2"},
      {"on the first move: the camp it moved to", "K4", may(10), Yes, 1, question, "B2"},
      {"camp-change line missing: warned, current camp", "K5", may(15), Yes, 1,
       Kinds{"choose", "message"}, "B2"},
  };
  int dataSet = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "set" + std::to_string(++dataSet);
    auto s = herd(name);
    load(*s, c.animal);
    const std::string storedCamp = s->buffer<FLA01>().CampCode.str();
    port.shown.clear();
    if (c.answer != NotAsked)
      port.answerChoice(c.answer);

    EXPECT_EQ(CHECKDATE(*s, c.animal, c.date), c.expected);
    EXPECT_EQ(kinds(), c.messages);
    EXPECT_EQ(s->buffer<FLA01>().CampCode.str(), c.camp);
    EXPECT_EQ(stored(name, c.animal).CampCode.str(), storedCamp);
  }
}

TEST_F(CheckDateTest, MessagesAreInTheChosenLanguageWithEnglishTitleAndButtons) {
  struct Case {
    SHORT language;
    const char* warningTitle;
    std::string beforePurchase;
    std::string question;
    std::string missingMove;
  } cases[] = {
      {1, "WARNING!", "Transaction before animal purchase date!|Transaction cancelled for K3",
       "Transaction before last camp change for animal K1|Animal currently in camp B2|The camp "
       "the animal was in on " +
           shown(may(15)) + " will be used. |Do you want to post the transaction for that camp?",
       "No camp change found for animal K5 after " + shown(may(15)) +
           ".|The transaction is posted to its current camp B2"},
      {2, "WAARSKUWING!", "Transaksie voor dier aankoop datum!|Transaksie gekanseleer vir K3",
       "Transaksie voor laaste kamp verandering vir dier K1|Dier is huidiglik in kamp B2|Die "
       "kamp waarin die dier was op " +
           shown(may(15)) + " gaan gebruik word. |Wil jy daardie transaksie pos vir daardie kamp?",
       "Geen kamp verandering gevind vir dier K5 na " + shown(may(15)) +
           ".|Die transaksie word gepos vir sy huidige kamp B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    auto s = herd("lang" + std::to_string(c.language));
    port.shown.clear();

    load(*s, "K3");
    EXPECT_EQ(CHECKDATE(*s, "K3", march(9)), 0);
    load(*s, "K1");
    port.answerChoice(No);
    EXPECT_EQ(CHECKDATE(*s, "K1", may(15)), 0);
    load(*s, "K5");
    port.answerChoice(Yes);
    EXPECT_EQ(CHECKDATE(*s, "K5", may(15)), 1);

    ASSERT_EQ(port.shown.size(), 4u);
    const auto& purchase = port.shown[0];
    EXPECT_EQ(purchase.text, c.beforePurchase);
    EXPECT_EQ(purchase.caption, c.warningTitle);
    EXPECT_EQ(purchase.icon, Icon::Exclamation);
    const auto& ask = port.shown[1];
    EXPECT_EQ(ask.text, c.question);
    EXPECT_EQ(ask.caption, "Confirm for K1");
    EXPECT_EQ(ask.icon, Icon::Question);
    EXPECT_EQ(ask.buttons, (std::vector<std::string>{"&Yes", "&No", " Current camp "}));
    const auto& missing = port.shown[3];
    EXPECT_EQ(missing.text, c.missingMove);
    EXPECT_EQ(missing.caption, c.warningTitle);
    EXPECT_EQ(missing.icon, Icon::Exclamation);
  }
}

TEST_F(CheckDateTest, EarlierCampGoesToTheBufferOnlyAndTheCallersLinePositionStays) {
  auto s = herd("data");
  load(*s, "K1");
  // The posting has a line of its own in the FLT10 buffer.
  s->buffer<FLT10>().AnimalCode = "MINE";
  s->buffer<FLT10>().Date = may(15);

  // Another user changes the animal after the posting read it.
  auto other = newSession("data");
  load(*other, "K1");
  other->buffer<FLA01>().Status = 1;
  other->buffer<FLA01>().LastMassDate = may(14);
  ASSERT_EQ(other->access<FLA01>().update(), Level::Benign);

  port.answerChoice(Yes);
  EXPECT_EQ(CHECKDATE(*s, "K1", may(15)), 1);

  const FLA01 now = stored("data", "K1");
  EXPECT_EQ(now.CampCode.str(), "B2") << "the stored animal stays in its current camp";
  EXPECT_EQ(now.Status, 1) << "the other user's change is kept";
  EXPECT_EQ(now.LastMassDate, may(14));
  EXPECT_EQ(s->buffer<FLA01>().CampCode.str(), "A1");
  EXPECT_EQ(s->buffer<FLT10>().AnimalCode.str(), "MINE");
  EXPECT_EQ(s->buffer<FLT10>().Date, may(15));

  // The camp-change line itself is not written.
  auto& t10 = other->access<FLT10>();
  t10.record.clear();
  t10.record.AnimalCode = "K1";
  t10.record.Date = may(20);
  ASSERT_EQ(t10.fetch(FLT10::AnimDateKey), Level::Benign);
  EXPECT_EQ(t10.record.CampChangedFrom.str(), "A1");
}

TEST_F(CheckDateTest, TheNamedAnimalIsCheckedWhenTheBufferHoldsAnother) {
  auto s = herd("data");
  load(*s, "K3");
  port.answerChoice(Yes);
  EXPECT_EQ(CHECKDATE(*s, "K1", may(19)), 1);
  EXPECT_EQ(kinds(), Kinds{"choose"});
  EXPECT_EQ(s->buffer<FLA01>().AnimalCode.str(), "K1");
  EXPECT_EQ(s->buffer<FLA01>().CampCode.str(), "A1");

  port.shown.clear();
  EXPECT_EQ(CHECKDATE(*s, "NONE", may(19)), 0) << "an animal that is not there is not posted";
  EXPECT_TRUE(port.shown.empty());
}

// The check only decides: even a store that refuses every write of the animals sees none, and
// the earlier camp reaches the caller without a stop.
TEST_F(CheckDateTest, TheCheckWritesNothingToTheStore) {
  auto s = herd("data");
  load(*s, "K4");
  const FLA01 before = stored("data", "K4");
  auto& a01 = s->access<FLA01>();
  test::FailWrites refused(a01.table(), test::Write::Update);
  port.answerChoice(Yes);
  EXPECT_EQ(CHECKDATE(*s, "K4", may(15)), 1);
  EXPECT_EQ(refused.failed(), 0);
  EXPECT_EQ(kinds(), Kinds{"choose"});
  EXPECT_EQ(s->buffer<FLA01>().CampCode.str(), "B2");
  const FLA01 after = stored("data", "K4");
  EXPECT_EQ(after.CampCode.str(), "C3");
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}
