// A posting over many animals tells what it passed over in one message with its result - the
// first few animals of each reason by code, the rest counted - and puts the date check's camp
// question once to the user for every animal it concerns, the answer going to each of them.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/passed_over.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/tests/asking_port.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/treatments/mix_postings.h"
#include "transactions/weighing/group_weighing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// The posting date. The animals L0001... were bought after it.
const LONG kPosted = march(10);

// What the window tells once the posting has ended.
struct Told {
  PassedOver passedOver;
  PostingResult result;
};

struct Posting {
  const char* name;
  std::function<Told(Session&, const CampAsker&)> post;
  // Why the animals bought after the date are passed over, in English and in Afrikaans.
  std::function<std::string(bool afrikaans)> reason;
  BYTE lineCode = 0; // of the lines the date check decides the camp of; 0 when it is not asked
};

std::string dateCheckReason(bool af) {
  return af ? "Transaksie voor dier aankoop datum" : "Transaction before animal purchase date";
}

const Posting kPostings[] = {
    {"feeding",
     [](Session& s, const CampAsker& ask) {
       FeedingInput in;
       in.startDate = kPosted;
       in.endDate = march(12);
       in.rationCode = "R1";
       in.accountCode = "F1";
       in.feedSpec = kFeedKgPerDay;
       in.kgFeed = num("100");
       in.askCamp = ask;
       FeedingResult r = postFeeding(s, in);
       return Told{r.passedOver, r.posting};
     },
     dateCheckReason, kTrFeeding},
    {"group weighing",
     [](Session& s, const CampAsker& ask) {
       GroupFillResult r = fillGroupWeighing(s, true, kPosted, ask);
       return Told{r.passedOver, r.posting};
     },
     dateCheckReason, kTrWeighing},
    {"additional transaction",
     [](Session& s, const CampAsker& ask) {
       AdditionalInput in;
       in.splitOption = kSplitByNumber;
       in.trCode = kTrAdditionalDebit;
       in.date = kPosted;
       in.description = "Transport";
       in.accountCode = "OC";
       in.debit = num("90");
       in.askCamp = ask;
       AdditionalResult r = postAdditional(s, in, {});
       return Told{r.passedOver, r.posting};
     },
     dateCheckReason, kTrAdditionalDebit},
    {"treatment mix",
     [](Session& s, const CampAsker& ask) {
       MixPostingResult r = postTreatmentMix(s, {true, kPosted, "INTAKE", ask});
       return Told{r.passedOver, r.posting};
     },
     dateCheckReason, kTrTreatment},
    {"interest",
     [](Session& s, const CampAsker&) {
       InterestPosting in;
       in.date = kPosted;
       in.rate = num("10");
       in.account = "OC";
       InterestResult r = postInterest(s, in);
       return Told{r.passedOver, r.posting};
     },
     // The late animals were bought after the date: said so, not that their last interest date
     // (their purchase date) is not before it.
     [](bool af) -> std::string {
       return af ? "Dier op of na die transaksie datum gekoop, geen transaksie gepos"
                 : "Animal bought on or after the transaction date, no transaction posted";
     }},
    {"group camp change",
     [](Session& s, const CampAsker&) {
       CampChangeResult r = changeTaggedAnimalsCamp(s, kPosted, "K9");
       return Told{r.passedOver, groupCampChangeResult(r)};
     },
     [](bool af) {
       // The late animals were bought after the date: that is what is told of them.
       const std::string date = trimmed(formatDate("@d6", kPosted));
       return af ? "Gekoop na " + date + ", geen kamp verandering"
                 : "Bought after " + date + ", no camp change";
     }},
    {"animals out",
     [](Session& s, const CampAsker&) {
       AnimalsOutInput in;
       in.group.clear();
       in.group.SalesGroup = 1;
       in.group.OutDate = kPosted;
       in.group.OutType = kOutLeftHerd;
       in.group.OutCode = "D";
       AnimalsOutResult r = postAnimalsOut(s, in);
       return Told{r.passedOver, r.posting};
     },
     [](bool af) -> std::string {
       return af ? "Transaksies gepos na 10/3/2026, dier kan nie uit gaan nie"
                 : "Transactions posted after 10/3/2026, animal can not be moved out";
     }},
};

std::string lateCode(int i) {
  const std::string n = std::to_string(i);
  return "L" + std::string(n.size() < 4 ? 4 - n.size() : 0, '0') + n;
}

// Whatever a scenario posts, the books must still agree.
class ManyAnimalsTest : public BooksChecked<DataFolderTest> {
protected:
  // What every posting needs; STAYED in C3 since before the date; MOVED1 and MOVED2 moved from O1
  // and O2 to NEW after it; NOLINE was last moved after it too, but its camp-change line is
  // missing; and `late` animals bought after the date, tagged (the group camp change takes them
  // alone).
  std::unique_ptr<Session> seeded(const std::string& folder, int late) {
    auto s = newSession(folder);
    addRation(*s, "R1", "Finisher", "2450.00");
    for (const char* account : {"F1", "OC"})
      addFeedAccount(*s, account, "Costs");
    addIntakeMix(*s); // with its account VET
    for (const char* camp : {"C3", "O1", "O2", "NEW", "K9"}) {
      auto& c = s->access<FLC10>();
      c.record.clear();
      c.record.CampCode = camp;
      c.record.CampDesc = "Camp";
      EXPECT_EQ(c.insert(), Level::Benign);
    }
    addAnimal(*s, "STAYED", "C3", march(1), "300");
    addAnimal(*s, "MOVED1", "O1", march(1), "250");
    addAnimal(*s, "MOVED2", "O2", march(1), "260");
    addAnimal(*s, "NOLINE", "NEW", march(1), "270");
    addCampChange(*s, "MOVED1", march(15), "O1", "NEW");
    addCampChange(*s, "MOVED2", march(16), "O2", "NEW");
    for (int i = 1; i <= late; ++i)
      addAnimal(*s, lateCode(i).c_str(), "C3", march(20), "200", kInHerd, 1);
    // Charged up to the day each was bought; NOLINE last moved on 15 March.
    auto& a = s->access<FLA01>();
    Cursor all(a.table(), FLA01::AnimalCodeKey);
    FLA01 animal;
    while (all.next(&animal)) {
      animal.LastInterestDate = animal.PurchaseDate;
      if (animal.AnimalCode.str() == "NOLINE")
        animal.LastCampChangeDate = march(15);
      EXPECT_TRUE(a.table().update(all.position(), &animal));
    }
    return s;
  }

  // The message the window shows once the posting has ended: the one message, the only one.
  std::string toldOnce(const Told& told) {
    port.shown.clear();
    showPostingResult(&port, told.passedOver, told.result);
    EXPECT_EQ(port.shown.size(), 1u);
    return port.shown.empty() ? std::string() : port.shown.back().text;
  }

  int questions() const {
    int n = 0;
    for (const auto& m : port.shown)
      n += m.kind == "choose";
    return n;
  }
};

} // namespace

TEST_F(ManyAnimalsTest, WhatAPostingPassesOverIsToldInOneMessageWithItsResult) {
  struct Case {
    int language;
    int late;
    const char* named; // the animals the message names, then the rest counted
  };
  const Case cases[] = {
      {1, 300, " - 300 animals: L0001, L0002, L0003, L0004, L0005 and 295 more."},
      {2, 7, " - 7 diere: L0001, L0002, L0003, L0004, L0005 en 2 meer."},
      {1, 2, " - 2 animals: L0001, L0002."},
  };
  int folder = 0;
  for (const Posting& p : kPostings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", language " + std::to_string(c.language) + ", " +
                   std::to_string(c.late));
      auto s = seeded("set" + std::to_string(++folder), c.late);
      setLanguage(c.language);
      port.shown.clear();
      port.answerChoice(3); // the moved animals: their current camp
      const Told told = p.post(*s, askingPort(port));
      EXPECT_LE(questions(), 1);
      EXPECT_EQ(port.shown.size(), static_cast<std::size_t>(questions()))
          << "the posting tells nothing itself";
      EXPECT_NE(told.result.outcome, PostingResult::Outcome::Failed) << told.result.message;
      EXPECT_EQ(told.passedOver.count(), c.late);

      const std::string text = toldOnce(told);
      const std::string passed = p.reason(c.language == 2) + c.named;
      EXPECT_EQ(told.passedOver.text(), passed);
      EXPECT_GE(text.size(), passed.size());
      EXPECT_EQ(text.substr(text.size() - std::min(text.size(), passed.size())), passed)
          << "the result's own text first, then what was passed over";
      EXPECT_EQ(port.shown.back().icon, Icon::Exclamation);
      setLanguage(1);
    }
  }
}

TEST_F(ManyAnimalsTest, TheCampQuestionIsAskedOnceAndItsAnswerGoesToEveryAnimal) {
  struct Case {
    const char* name;
    int answer; // the button pressed: 1 the earlier camp for all, 2 none, 3 the current camp
    const char* moved1;
    const char* moved2;
    const char* noLine; // "" when it gets no line
    bool noted;         // NOLINE is noted as posted to its current camp
  };
  const Case cases[] = {
      {"earlier camp for all", 1, "O1", "O2", "NEW", true},
      {"no for all", 2, "", "", "", false},
      {"current camp for all", 3, "NEW", "NEW", "NEW", false},
      {"closed", 0, "", "", "", false},
  };
  int folder = 0;
  for (const Posting& p : kPostings) {
    if (p.lineCode == 0)
      continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", " + c.name);
      auto s = seeded("camp" + std::to_string(++folder), 3);
      port.shown.clear();
      port.answerChoice(c.answer);
      const Told told = p.post(*s, askingPort(port));
      ASSERT_EQ(port.shown.size(), 1u);
      ASSERT_EQ(questions(), 1) << "one question for all";
      const auto& question = port.shown[0];
      EXPECT_EQ(question.caption, "Confirm for 3 animals");
      EXPECT_EQ(question.text.rfind("Transaction before last camp change for 3 animals: MOVED1, "
                                    "MOVED2, NOLINE|",
                                    0),
                0u)
          << question.text;
      EXPECT_EQ(question.buttons, (std::vector<std::string>{"&Yes for all", "&No for all",
                                                            " &Current camp for all "}));

      for (const auto& [animal, camp] :
           {std::pair{"MOVED1", c.moved1}, std::pair{"MOVED2", c.moved2},
            std::pair{"NOLINE", c.noLine}}) {
        SCOPED_TRACE(animal);
        const std::vector<FLT10> lines = storedLines(*s, animal, [&p](const FLT10& l) {
          return l.TrCode == p.lineCode && l.Date >= kPosted;
        });
        EXPECT_EQ(lines.empty(), *camp == '\0');
        for (const FLT10& l : lines)
          EXPECT_EQ(l.CampCode.str(), camp);
        EXPECT_EQ(animalOf(*s, animal).CampCode.str(), "NEW") << "the animal stays where it is";
      }
      std::string passed = "Transaction before animal purchase date - 3 animals: L0001, L0002, "
                           "L0003.";
      if (c.noted)
        passed += "|No camp change found after " + formatDate("@d17", kPosted) +
                  ": the transaction is posted to the current camp - 1 animal: NOLINE.";
      EXPECT_EQ(told.passedOver.text(), passed);
    }
  }
}
