#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/user_language.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/posting_texts.h"

#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ptl;

namespace {

class PostingModelTest : public test::DataSetTest {};

} // namespace

TEST_F(PostingModelTest, AGroupPostingTakesAnimalsInTheHerdTaggedOrAll) {
  auto s = newSession();
  auto& a = s->access<FLA01>();
  ASSERT_EQ(a.open(), Level::Benign);
  struct Animal {
    const char* code;
    BYTE status, checked;
  };
  for (const Animal& x :
       {Animal{"C3", kInHerd, 1}, Animal{"A1", kInHerd, 0}, Animal{"B2", kOutOfHerd, 1},
        Animal{"D4", kAwaitingGrading, 0}, Animal{"b1", kInHerd, 1}}) {
    a.record.clear();
    a.record.AnimalCode = x.code;
    a.record.Status = x.status;
    a.record.Checked = x.checked;
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  auto chosen = [&s, &a](bool all) {
    std::vector<std::string> codes;
    EXPECT_TRUE(chosenAnimals(*s, all, codes));
    // Read whole, the same animals in the same order.
    std::vector<std::pair<std::int64_t, FLA01>> whole;
    EXPECT_TRUE(chosenAnimals(*s, all, whole));
    std::vector<std::string> wholeCodes;
    for (const auto& [at, w] : whole) {
      wholeCodes.push_back(w.AnimalCode.str());
      FLA01 there;
      EXPECT_TRUE(a.table().read(at, &there));
      EXPECT_EQ(there.AnimalCode.str(), w.AnimalCode.str());
    }
    EXPECT_EQ(wholeCodes, codes);
    return codes;
  };
  EXPECT_EQ(chosen(true), (std::vector<std::string>{"A1", "b1", "C3"}));
  EXPECT_EQ(chosen(false), (std::vector<std::string>{"b1", "C3"}));
  EXPECT_TRUE(a.opened()); // the caller's open file stays open
}

TEST_F(PostingModelTest, SharedValues) {
  EXPECT_EQ(lookUpdateText(dateFromYmd(2026, 3, 7)), "20260307");
  EXPECT_EQ(lookUpdateText(kNoDate), "");
  EXPECT_EQ(productTitle(), "Pastrel");
  setLanguage(2);
  EXPECT_EQ(productTitle(), "Velmoraan");
  EXPECT_TRUE(userReadsAfrikaans());
  setAddOrChange(PostingMode::Change);
  EXPECT_EQ(addOrChange(), PostingMode::Change);
  setAddOrChange(PostingMode::Add);
}

TEST_F(PostingModelTest, APostingLandsWholeOrNotAtAllAndTellsHowItEnded) {
  auto s = newSession();
  auto& a = s->access<FLA01>();
  ASSERT_EQ(a.open(), Level::Benign);
  struct Case {
    const char* name;
    bool fails;    // the second write returns a store error
    bool overflow; // the second write does not fit its field
    PostingResult::Outcome outcome;
    const char* shownKind;
  };
  for (const Case& c : {Case{"posted", false, false, PostingResult::Outcome::Posted, ""},
                        Case{"store error", true, false, PostingResult::Outcome::Failed, "stop"},
                        Case{"overflow", false, true, PostingResult::Outcome::Failed, "stop"}}) {
    SCOPED_TRACE(c.name);
    const std::string code = std::string("X") + c.name;
    PostingResult r = runPosting(
        a.database(),
        [&]() -> DbResult {
          a.record.clear();
          a.record.AnimalCode = code;
          if (a.insert() != Level::Benign)
            return {DbStatus::Error, "insert", 0};
          if (c.fails)
            return {DbStatus::Error, "the disk is full", 0};
          if (c.overflow)
            a.record.LastMass = Number(100000);
          return {};
        },
        "The mass does not fit its field: ");
    EXPECT_EQ(r.outcome, c.outcome);
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey) == Level::Benign, r.isPosted());
    if (c.fails) {
      EXPECT_EQ(r.message, "the disk is full");
    }
    if (c.overflow) {
      EXPECT_EQ(r.message.rfind("The mass does not fit its field: ", 0), 0u) << r.message;
    }

    ScriptedUserPort port;
    showPostingResult(&port, r);
    EXPECT_EQ(port.shown.empty() ? "" : port.shown[0].kind, std::string(c.shownKind));
  }

  // A refusal and a posted message come under the title of the user's language, the refusal as a
  // warning and the posted message as news; a stop is silent, and so is a result told already on
  // the way (an empty stop box after the file's own message would tell it twice).
  setLanguage(2);
  ScriptedUserPort port;
  showPostingResult(&port, PostingResult::refused("Geen diere!"));
  showPostingResult(&port, PostingResult::posted("Gepos."));
  showPostingResult(&port, PostingResult::stopped());
  showPostingResult(&port, PostingResult::failedQuietly());
  showPostingResult(&port, PostingResult::refusedQuietly());
  showPostingResult(nullptr, PostingResult::refused("Geen diere!"));
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "Geen diere!");
  EXPECT_EQ(port.shown[0].caption, "Velmoraan");
  EXPECT_EQ(port.shown[1].caption, "Velmoraan");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(port.shown[1].icon, Icon::Information);
}

// A posting on a data set that can be read but not saved is refused before anything is begun, in
// the user's language, not failed with the driver's text. A data set kept on a server has no
// folder or store file of its own to be read-only: the probe does not touch it.
TEST_F(PostingModelTest, APostingOnADataSetThatCannotBeWrittenIsRefusedSayingWhy) {
  {
    auto s = newSession();
    ASSERT_EQ(s->access<FLA01>().open(), Level::Benign);
  }
  const FolderProbe readOnly = [](const std::string&) {
    FolderPlace place;
    place.readOnly = true;
    return place;
  };
  DbResult opened;
  auto db = Database::open((dir / "data").string(), &opened, readOnly);
  ASSERT_TRUE(db) << opened.text;
  const bool onServer = test::storeKindOfRun() == test::StoreKind::Server;
  EXPECT_EQ(db->readOnly(), !onServer);
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    bool ran = false;
    const PostingResult r = runPosting(*db, [&] {
      ran = true;
      return DbResult::ok();
    });
    if (onServer) {
      EXPECT_TRUE(r.isPosted()) << r.message;
      continue;
    }
    EXPECT_EQ(r.outcome, PostingResult::Outcome::Refused);
    EXPECT_FALSE(ran);
    EXPECT_NE(r.message.find(language == 2 ? "kan gelees, maar nie gestoor word nie"
                                           : "can be read, but not saved"),
              std::string::npos)
        << r.message;
  }
  setLanguage(1);
}

// A posting that the server's stopping cuts off is rolled back whole, and told plainly as not
// saved, in the user's language, as a warning to be read (not the stop message); the form keeps
// its input. Once the server is back the same session posts.
TEST_F(PostingModelTest, APostingTheServerCutOffIsRolledBackAndToldAsNotSaved) {
  std::string why;
  const auto server = test::OwnServer::make(&why);
  if (!server)
    GTEST_SKIP() << why;
  const std::string folder = (dir / "away").string();
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(recordServerStore(folder, server->store("posting")));
  Session s(&port, &services);
  s.errors = &errors;
  s.dataDir = folder;
  auto& a = s.access<FLA01>();
  ASSERT_EQ(a.open(), Level::Benign);
  auto animal = [](const char* code) {
    FLA01 r;
    r.clear();
    r.AnimalCode = code;
    return r;
  };
  const FLA01 first = animal("A1"), second = animal("A2");
  for (int language : {1, 2}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    const PostingResult r = runPosting(a.database(), [&]() -> DbResult {
      if (DbResult w = a.table().insert(&first); !w)
        return w;
      EXPECT_TRUE(server->stop());
      return a.table().insert(&second);
    });
    EXPECT_EQ(r.outcome, PostingResult::Outcome::Refused);
    EXPECT_NE(r.message.find(language == 2 ? "Niks van hierdie transaksie is gepos nie"
                                           : "Nothing of this posting was saved"),
              std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find(language == 2 ? "verbinding met die bediener van skema posting"
                                           : "connection to the server of the schema posting"),
              std::string::npos)
        << "the reason: " << r.message;
    ScriptedUserPort told;
    showPostingResult(&told, r);
    ASSERT_EQ(told.shown.size(), 1u);
    EXPECT_EQ(told.shown[0].kind, "message");
    EXPECT_EQ(told.shown[0].icon, Icon::Exclamation);
    ASSERT_TRUE(server->start());
    EXPECT_EQ(a.table().count(), 0) << "nothing of it landed";
  }
  setLanguage(1);
  const PostingResult again = runPosting(a.database(), [&] { return a.table().insert(&first); });
  EXPECT_TRUE(again.isPosted()) << again.message;
  EXPECT_EQ(a.table().count(), 1);
}

// A posting tells one animal as one, in either language.
TEST_F(PostingModelTest, APostingOfOneAnimalSaysSoInTheSingular) {
  struct Case {
    SHORT language;
    int count;
    const char* told;
  } cases[] = {
      {1, 1, "Transaction posted for 1 animal. |Total cost : R12.50"},
      {1, 2, "Transaction posted for 2 animals. |Total cost : R12.50"},
      {2, 1, "Transaksie gepos vir 1 dier. |Totale koste : R12.50"},
      {2, 2, "Transaksie gepos vir 2 diere. |Totale koste : R12.50"},
  };
  for (const Case& c : cases) {
    setLanguage(c.language);
    EXPECT_EQ(postedForAnimalsText(c.count, *Number::parse("12.50")), c.told);
  }
  setLanguage(1);
}
