// A line dated before the animal's last camp change goes, when the user says so, to the camp the
// animal was in on that date; the animal itself stays in the camp it is in now. Every posting that
// asks the date check writes that inside its own transaction, so a posting that fails leaves the
// animal exactly as it was.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/picture.h"
#include "platform/base/user_language.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/charges/additional.h"
#include "transactions/feeding/feeding.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/posting/tests/asking_port.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/posting/tests/field_taken_away.h"
#include "transactions/treatments/mix_postings.h"
#include "transactions/treatments/single_treatments.h"
#include "transactions/weighing/group_weighing.h"
#include "transactions/weighing/weighings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

constexpr const char* kEarlierCamp = "OLD";
constexpr const char* kCurrentCamp = "NEW";

// The posting date: MOVED was in OLD then and moved to NEW on 15 March; STAYED never moved.
const LONG kPosted = march(10);

struct Posting {
  const char* name;
  BYTE lineCode;
  std::function<PostingResult(Session&, const CampAsker&)> post;
};

const Posting kPostings[] = {
    {"feeding", kTrFeeding,
     [](Session& s, const CampAsker& ask) {
       FeedingInput in;
       in.startDate = kPosted;
       in.endDate = march(12);
       in.rationCode = "R1";
       in.accountCode = "F1";
       in.feedSpec = kFeedKgPerDay;
       in.kgFeed = num("100");
       in.askCamp = ask;
       return postFeeding(s, in).posting;
     }},
    {"group weighing", kTrWeighing,
     [](Session& s, const CampAsker& ask) {
       return fillGroupWeighing(s, true, kPosted, ask).posting;
     }},
    {"weighing row", kTrWeighing,
     [](Session& s, const CampAsker& ask) {
       return postWeighingRow(s, {"MOVED", 0, kPosted, num("260"), ask}).posting;
     }},
    {"additional transaction", kTrAdditionalDebit,
     [](Session& s, const CampAsker& ask) {
       AdditionalInput in;
       in.splitOption = kSplitByNumber;
       in.trCode = kTrAdditionalDebit;
       in.date = kPosted;
       in.description = "Transport";
       in.accountCode = "OC";
       in.debit = num("90");
       in.askCamp = ask;
       return postAdditional(s, in, {}).posting;
     }},
    {"treatment mix", kTrTreatment,
     [](Session& s, const CampAsker& ask) {
       return postTreatmentMix(s, {true, kPosted, "INTAKE", ask}).posting;
     }},
    {"treatment row", kTrTreatment,
     [](Session& s, const CampAsker& ask) {
       return postTreatmentRow(s, {"MOVED", 0, kPosted, "VET", "DIP", num("2"), ask}).posting;
     }},
};

// What the store refuses while the posting runs. Without a fault, a write of the animal that
// carries its earlier camp is refused: none may happen.
struct Fault {
  const char* name;
  bool posts;
  std::function<FailWrites(Session&)> arm;
};

template <class Record> FailWrites refuse(Session& s, WriteFault fault) {
  auto& m = s.access<Record>();
  EXPECT_EQ(m.open(), Level::Benign);
  FailWrites armed(m.table(), std::move(fault));
  m.close();
  return armed;
}

const Fault kFaults[] = {
    {"none", true,
     [](Session& s) {
       return refuse<FLA01>(s,
                            {.write = Write::Update, .field = "CampCode", .value = kEarlierCamp});
     }},
    {"the animal's write", false,
     [](Session& s) {
       return refuse<FLA01>(s,
                            {.write = Write::Update, .field = "CampCode", .value = kCurrentCamp});
     }},
    {"a line's write", false,
     [](Session& s) { return refuse<FLT10>(s, {.write = Write::Insert}); }},
};

// Whatever a scenario posts, the books must still agree.
class PostingDateCampTest : public BooksChecked<DataFolderTest> {
protected:
  // What every posting needs, and the two animals: STAYED in C3 and MOVED, moved from OLD to NEW.
  std::unique_ptr<Session> seeded(const std::string& folder) {
    auto s = newSession(folder);
    addRation(*s, "R1", "Finisher", "2450.00");
    addFeedAccount(*s, "F1", "Feed");
    addFeedAccount(*s, "OC", "Other costs");
    addIntakeMix(*s);
    addAnimal(*s, "STAYED", "C3", march(1), "300");
    addAnimal(*s, "MOVED", kEarlierCamp, march(1), "250");
    addCampChange(*s, "MOVED", march(15), kEarlierCamp, kCurrentCamp);
    return s;
  }

  // The animal's lines of the posting's code from the posting date on, oldest first.
  static std::vector<FLT10> postedLines(Session& s, const char* animal, BYTE code) {
    return storedLines(s, animal, [code](const FLT10& line) {
      return line.TrCode == code && line.Date >= kPosted;
    });
  }

  static std::map<std::string, FLA01> animals(Session& s) {
    std::map<std::string, FLA01> out;
    for (const char* code : {"STAYED", "MOVED"})
      out[code] = animalOf(s, code);
    return out;
  }
};

} // namespace

TEST_F(PostingDateCampTest, TheLineGoesToTheEarlierCampAndTheAnimalStaysWhereItIsPostedOrNot) {
  int folder = 0;
  for (const Posting& p : kPostings) {
    for (const Fault& f : kFaults) {
      SCOPED_TRACE(std::string(p.name) + ", fault: " + f.name);
      auto s = seeded("set" + std::to_string(++folder));
      const std::map<std::string, FLA01> before = animals(*s);
      const std::int64_t lines = recordsOf(*s, FLT10::desc());
      const std::int64_t documents = recordsOf(*s, FLT01::desc());
      port.shown.clear();
      port.answerChoice(1); // MOVED: post to the camp it was in on the date

      bool posted = false;
      int refused = 0;
      {
        FailWrites armed = f.arm(*s);
        const PostingResult r = p.post(*s, askingPort(port));
        posted = r.isPosted() && !r.nothingPosted;
        refused = armed.failed();
      }
      ASSERT_FALSE(port.shown.empty());
      EXPECT_EQ(port.shown[0].kind, "choose") << "the date check asks about MOVED";

      if (f.posts) {
        EXPECT_TRUE(posted);
        EXPECT_EQ(refused, 0) << "the animal was written with its earlier camp";
        const std::vector<FLT10> moved = postedLines(*s, "MOVED", p.lineCode);
        ASSERT_FALSE(moved.empty());
        for (const FLT10& l : moved)
          EXPECT_EQ(l.CampCode.str(), kEarlierCamp);
        for (const FLT10& l : postedLines(*s, "STAYED", p.lineCode))
          EXPECT_EQ(l.CampCode.str(), "C3");
        EXPECT_EQ(animalOf(*s, "MOVED").CampCode.str(), kCurrentCamp);
        EXPECT_EQ(animalOf(*s, "STAYED").CampCode.str(), "C3");
      } else {
        EXPECT_FALSE(posted);
        EXPECT_GT(refused, 0);
        EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines) << "a line of the failed posting landed";
        EXPECT_EQ(recordsOf(*s, FLT01::desc()), documents);
        for (const auto& [code, was] : animals(*s)) {
          SCOPED_TRACE(code);
          EXPECT_EQ(was.CampCode.str(), before.at(code).CampCode.str());
          EXPECT_EQ(std::memcmp(&was, &before.at(code), sizeof was), 0)
              << "the animal's figures changed";
        }
      }
    }
  }
}

// The date check reads the camp-change lines of an animal the user wants posted to its earlier
// camp. When that read fails, the posting fails with the store's reason and writes nothing: the
// failure is never taken for a missing line, nor the animal passed over while the rest is posted.
TEST_F(PostingDateCampTest, AFailedReadOfTheDateCheckFailsThePostingWithItsReason) {
  int folder = 0;
  for (const Posting& p : kPostings) {
    SCOPED_TRACE(p.name);
    auto s = seeded("read" + std::to_string(++folder));
    const std::map<std::string, FLA01> before = animals(*s);
    const std::int64_t lines = recordsOf(*s, FLT10::desc());
    const std::int64_t documents = recordsOf(*s, FLT01::desc());
    auto reader = newSession("read" + std::to_string(folder));
    std::optional<FieldTakenAway> away;
    const CampAsker ask = [&](const CampQuestion&) {
      // Between the question and the reads its answer needs, the lines cannot be read any more.
      away.emplace(reader->access<FLT10>(), "CampChangedFrom");
      return CampAnswer::EarlierCamp;
    };
    const PostingResult r = p.post(*s, ask);
    ASSERT_TRUE(away.has_value()) << "the date check asked about MOVED";
    away.reset();
    EXPECT_EQ(r.outcome, PostingResult::Outcome::Failed);
    EXPECT_FALSE(r.message.empty()) << "the store's reason is told";
    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines);
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), documents);
    for (const auto& [code, was] : animals(*s)) {
      SCOPED_TRACE(code);
      EXPECT_EQ(std::memcmp(&was, &before.at(code), sizeof was), 0);
    }
  }
}

// The window asks the check's one question in the user's language: about one animal, naming it,
// its camp and the date; about more, naming the first five and counting the rest, each button
// answering for all.
TEST_F(PostingDateCampTest, TheCampQuestionIsAskedInTheUsersLanguage) {
  const LONG may15 = dateFromYmd(2022, 5, 15);
  const std::string date = formatDate("@d17", may15);
  struct Case {
    int language;
    std::string question, caption;
    std::vector<std::string> buttons;
    std::string many, manyCaption;
    std::vector<std::string> manyButtons;
  } cases[] = {
      {kEnglish,
       "Transaction before last camp change for animal K1|Animal currently in camp B2|The camp "
       "the animal was in on " +
           date + " will be used. |Do you want to post the transaction for that camp?",
       "Confirm for K1",
       {"&Yes", "&No", " Current camp "},
       "Transaction before last camp change for 7 animals: K1, K4, K5, M1, M2 and 2 more|The "
       "camp each animal was in on " +
           date + " will be used. |Do you want to post the transaction for that camp?",
       "Confirm for 7 animals",
       {"&Yes for all", "&No for all", " &Current camp for all "}},
      {kAfrikaans,
       "Transaksie voor laaste kamp verandering vir dier K1|Dier is huidiglik in kamp B2|Die "
       "kamp waarin die dier was op " +
           date + " gaan gebruik word. |Wil jy daardie transaksie pos vir daardie kamp?",
       "Bevestig vir K1",
       {"&Ja", "&Nee", " Huidige kamp "},
       "Transaksie voor laaste kamp verandering vir 7 diere: K1, K4, K5, M1, M2 en 2 meer|Die "
       "kamp waarin elke dier was op " +
           date + " gaan gebruik word. |Wil jy daardie transaksie pos vir daardie kamp?",
       "Bevestig vir 7 diere",
       {"&Ja vir almal", "&Nee vir almal", " &Huidige kamp vir almal "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    tellUserLanguage(c.language);
    port.shown.clear();

    port.answerChoice(3);
    EXPECT_EQ(askCampForAll(&port, {may15, {{"K1", "B2"}}}), CampAnswer::CurrentCamp);
    CampQuestion many{may15, {{"K1", "B2"}, {"K4", "C3"}, {"K5", "B2"}}};
    for (const char* code : {"M1", "M2", "M3", "M4"})
      many.animals.push_back({code, "B2"});
    port.answerChoice(1);
    EXPECT_EQ(askCampForAll(&port, many), CampAnswer::EarlierCamp);
    port.answerChoice(0);
    EXPECT_EQ(askCampForAll(&port, many), CampAnswer::Skip) << "closed";

    ASSERT_EQ(port.shown.size(), 3u);
    const auto& one = port.shown[0];
    EXPECT_EQ(one.text, c.question);
    EXPECT_EQ(one.caption, c.caption);
    EXPECT_EQ(one.icon, Icon::Question);
    EXPECT_EQ(one.buttons, c.buttons);
    const auto& all = port.shown[1];
    EXPECT_EQ(all.text, c.many);
    EXPECT_EQ(all.caption, c.manyCaption);
    EXPECT_EQ(all.buttons, c.manyButtons);
  }
  tellUserLanguage(kEnglish);
}
