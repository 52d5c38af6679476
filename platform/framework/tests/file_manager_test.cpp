#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/product_title.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/store_edits.h"
#include "platform/records/testing/test_stores.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ptl;

namespace fmtest {

#define TACC_FIELDS(F)                                                                             \
  F(AccCode, ::ptl::String<6>, "@s6", "The account code")                                          \
  F(AccDesc, ::ptl::String<20>, "@s20", "The account")
#define TACC_KEYS(K) K(AccCodeKey, "TA:AccCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AccCode)
PTL_DECLARE_RECORD(TACC, TACC_FIELDS, TACC_KEYS)
PTL_DEFINE_RECORD(TACC, TACC_FIELDS, TACC_KEYS, {.label = "TACC", .prefix = "TA"})

// The same disk file under a second declaration.
#define TACCA_FIELDS(F)                                                                            \
  F(AccCode, ::ptl::String<6>, "@s6", "The account code")                                          \
  F(AccDesc, ::ptl::String<20>, "@s20", "The account")
#define TACCA_KEYS(K) K(AccCodeKey, "TAA:AccCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AccCode)
PTL_DECLARE_RECORD(TACCA, TACCA_FIELDS, TACCA_KEYS)
PTL_DEFINE_RECORD(TACCA, TACCA_FIELDS, TACCA_KEYS,
                  {.label = "TACCA", .prefix = "TAA", .diskName = "TACC", .messageName = "TACCA"})

#define TRATE_FIELDS(F)                                                                            \
  F(RateNumber, ::ptl::BYTE, "@n3", "The number")                                                  \
  F(InterestRate, PTL_DEC(3, 2), "@n6.2", "The rate")
#define TRATE_KEYS(K)                                                                              \
  K(RateNumberKey, "TR:RateNumberKey", ::ptl::KeyPrimary | ::ptl::KeyAutoInc, RateNumber)
PTL_DECLARE_RECORD(TRATE, TRATE_FIELDS, TRATE_KEYS)
PTL_DEFINE_RECORD(TRATE, TRATE_FIELDS, TRATE_KEYS, {.label = "TRATE", .prefix = "TR"})

} // namespace fmtest

using fmtest::TACC;
using fmtest::TACCA;
using fmtest::TRATE;

namespace {

class FileManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "prog");
    errors.setUserPort(&port);
    session = newSession();
  }
  void TearDown() override { session.reset(); }
  std::unique_ptr<Session> newSession() {
    auto s = std::make_unique<Session>(&port);
    s->dataDir = (dir / "data").string();
    s->errors = &errors;
    return s;
  }
  Level addAccount(Session& s, const char* code, const char* desc = "") {
    auto& a = s.access<TACC>();
    a.record.clear();
    a.record.AccCode = code;
    a.record.AccDesc = desc;
    return a.insert();
  }
  // The account "A", stored and read into its file manager; its relation manager.
  RelationManager& storedAccountA() {
    EXPECT_EQ(addAccount(*session, "A"), Level::Benign);
    auto& acc = session->access<TACC>();
    acc.record.AccCode = "A";
    EXPECT_EQ(acc.fetch(TACC::AccCodeKey), Level::Benign);
    return session->relate<TACC>();
  }

  test::TempDir dir{"ptl-fm"};
  ScriptedUserPort port;
  ErrorHandler errors;
  std::unique_ptr<Session> session;
};

} // namespace

TEST_F(FileManagerTest, MissingFileIsCreatedOnOpenAndKeysRegisterOnFirstUse) {
  auto& acc = session->access<TACC>();
  EXPECT_FALSE(acc.keysRegistered());
  EXPECT_EQ(acc.open(), Level::Benign);
  EXPECT_TRUE(acc.keysRegistered());
  EXPECT_EQ(acc.records(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / kStoreFileName));
  EXPECT_TRUE(port.shown.empty());
  acc.close();

  // A data folder that is not there cannot be opened, and says so.
  Session lost(&port);
  lost.dataDir = (dir / "gone").string();
  lost.errors = &errors;
  EXPECT_NE(lost.access<TACC>().open(), Level::Benign);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "File Creation Error");
}

// A file gone from a data set that had it is told, naming its table, its records lost and a backup
// to restore, and is never made again, empty, over the loss; a file new to the set is still made.
TEST_F(FileManagerTest, AFileGoneFromTheSetIsToldAndNeverMadeAgainEmpty) {
  ASSERT_EQ(addAccount(*session, "A"), Level::Benign);
  session.reset();
  const std::string data = (dir / "data").string();
  ASSERT_TRUE(test::dropTable(*Database::open(data), "TACC"));
  const std::pair<int, const char*> languages[] = {
      {kEnglish, "the table TACC is missing from the data set, so its records are lost: restore a "
                 "backup of the data set, or run the file integrity checker"},
      {kAfrikaans, "die tabel TACC ontbreek uit die datastel, dus is sy rekords verlore: herstel 'n "
                   "rugsteun van die datastel, of laat die lêer-integriteitstoetser loop"},
  };
  for (const auto& [language, told] : languages) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    auto s = newSession();
    EXPECT_NE(s->access<TACC>().open(), Level::Benign);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "File Open Error");
    EXPECT_NE(port.shown[0].text.find(told), std::string::npos) << port.shown[0].text;
  }
  tellUserLanguage(kEnglish);
  {
    auto db = Database::open(data);
    Table gone(db, TACC::desc(), "TACC");
    EXPECT_EQ(gone.check().status, DbStatus::Missing) << "not made again, empty";
  }
  port.shown.clear();
  auto s = newSession();
  EXPECT_EQ(s->access<TRATE>().open(), Level::Benign) << "a file new to the set is made";
  EXPECT_TRUE(port.shown.empty());
}

// A chosen set whose store was moved away (with its log and index, as a tool moving files would)
// while no window was open: the programs' sessions make no store, so the next window's file is
// told, in the user's language, as a set that lost its store, and nothing is made in its place.
TEST_F(FileManagerTest, AStoreGoneFromAChosenSetIsToldAndNeverMadeAgainEmpty) {
  ASSERT_EQ(addAccount(*session, "A"), Level::Benign);
  session.reset();
  const std::filesystem::path data = dir / "data", away = dir / "away";
  std::filesystem::create_directories(away);
  for (const char* suffix : {"", "-wal", "-shm"})
    if (std::filesystem::exists(data / (std::string(kStoreFileName) + suffix)))
      std::filesystem::rename(data / (std::string(kStoreFileName) + suffix),
                              away / (std::string(kStoreFileName) + suffix));
  Services services;
  services.set(StoreMaking{false});
  const std::string store = (data / kStoreFileName).string();
  const std::pair<int, std::string> languages[] = {
      {kEnglish, "the folder " + data.string() + " has lost its store file " + store +
                     ": its data is not there, and nothing has been made in its place; restore "
                     "it from its backups (Back Up / Restore), or run the file integrity checker"},
      {kAfrikaans, "die vouer " + data.string() + " het sy stoorlêer " + store +
                       " verloor: sy data is nie daar nie, en niks is in sy plek gemaak nie"},
  };
  for (const auto& [language, told] : languages) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    Session clerk(&port, &services);
    clerk.dataDir = data.string();
    clerk.errors = &errors;
    EXPECT_NE(clerk.access<TACC>().open(), Level::Benign);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "File Open Error");
    EXPECT_NE(port.shown[0].text.find(told), std::string::npos) << port.shown[0].text;
    EXPECT_FALSE(std::filesystem::exists(store)) << "no empty store made in its place";
  }
  tellUserLanguage(kEnglish);
}

// A file first made while another program holds the set past the wait: after the question
// whether to wait on, the user is told once, as every held-up write is, that nothing was saved and
// to try again; the file is made once the set is free.
TEST_F(FileManagerTest, AFileMadeWhileAnotherHoldsTheSetIsToldAsHeldUp) {
  ASSERT_EQ(addAccount(*session, "A"), Level::Benign);
  auto held = session->database(session->dataDir);
  ASSERT_TRUE(held);
  const std::pair<int, const char*> languages[] = {
      {kEnglish, "Nothing was posted or changed: another user was writing to the data set and had "
                 "not finished in time.|Try again in a moment."},
      {kAfrikaans, "Niks is gepos of verander nie: 'n ander gebruiker het na die datastel geskryf "
                   "en was nie betyds klaar nie.|Probeer oor 'n oomblik weer."},
  };
  for (const auto& [language, told] : languages) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    auto other = newSession();
    other->database(other->dataDir)->setBusyTimeout(100);
    Transaction holding(*held);
    ASSERT_TRUE(holding.began());
    port.shown.clear();
    port.answerButton(ButtonCancel);
    EXPECT_NE(other->access<TRATE>().open(), Level::Benign);
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
    EXPECT_EQ(port.shown[1].caption, productTitle());
    EXPECT_EQ(port.shown[1].icon, Icon::Exclamation);
    EXPECT_EQ(port.shown[1].text, told);
    holding.rollback();
  }
  tellUserLanguage(kEnglish);
  port.shown.clear();
  auto other = newSession();
  EXPECT_EQ(other->access<TRATE>().open(), Level::Benign) << "made once the set is free";
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(FileManagerTest, AliasSeesTheSameRecords) {
  ASSERT_EQ(addAccount(*session, "BANK", "Bank"), Level::Benign);
  auto& alias = session->access<TACCA>();
  alias.record.AccCode = "bank";
  ASSERT_EQ(alias.fetch(TACCA::AccCodeKey), Level::Benign);
  EXPECT_EQ(alias.record.AccDesc, "Bank");

  alias.record.clear();
  alias.record.AccCode = "FEED";
  ASSERT_EQ(alias.insert(), Level::Benign);
  auto& acc = session->access<TACC>();
  acc.record.AccCode = "FEED";
  EXPECT_EQ(acc.fetch(TACC::AccCodeKey), Level::Benign);
}

// The duplicate is named by the value the user typed, not by the store's name for its key.
TEST_F(FileManagerTest, DuplicateKeyMessageNamesTheValueTyped) {
  ASSERT_EQ(addAccount(*session, "BANK"), Level::Benign);
  EXPECT_EQ(session->access<TACC>().tryInsert(), Level::Notify);
  EXPECT_TRUE(port.shown.empty()) << "a try shows nothing";
  EXPECT_NE(addAccount(*session, "bank"), Level::Benign);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Duplicate Key Error");
  EXPECT_EQ(port.shown[0].text, "\"bank\" is already on file: two records cannot share it.");
}

TEST_F(FileManagerTest, DiskNameFromASettingIsTakenAtEachOpen) {
  std::string language = "e";
  std::string prog = (dir / "prog").string();
  auto& acc = session->access<TACC>();
  acc.setDiskNameSource([&] { return prog + "/FLA90" + language; });
  acc.open();
  acc.record.AccCode = "ONE";
  ASSERT_EQ(acc.insert(), Level::Benign);
  acc.close();

  language = "a";
  acc.open();
  acc.record.AccCode = "ONE";
  EXPECT_EQ(acc.fetch(TACC::AccCodeKey), Level::Notify) << "a file of its own per language";
  acc.close();
  EXPECT_TRUE(std::filesystem::exists(dir / "prog" / kStoreFileName));
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / kStoreFileName));
}

TEST_F(FileManagerTest, NumberingStartsFromTheHighestStoredValue) {
  auto& rates = session->access<TRATE>();
  std::vector<int> numbers;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(rates.primeRecord(), Level::Benign);
    numbers.push_back(rates.record.RateNumber);
    rates.record.InterestRate = Number(10 + i);
    ASSERT_EQ(rates.insert(), Level::Benign);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rates.records(), 3) << "numbering wrote the row that insert then completed";

  rates.record.RateNumber = 3;
  ASSERT_EQ(rates.fetch(TRATE::RateNumberKey), Level::Benign);
  EXPECT_EQ(rates.record.InterestRate, Number(12));
  ASSERT_EQ(rates.remove(), Level::Benign);
  ASSERT_EQ(rates.primeRecord(), Level::Benign);
  EXPECT_EQ(rates.record.RateNumber, 3);
  // An abandoned new record gives its number back.
  rates.cancelAutoInc();
  EXPECT_EQ(rates.records(), 2);
}

TEST_F(FileManagerTest, NumberingOfAOneByteKeyStopsAt255) {
  auto& rates = session->access<TRATE>();
  rates.record.clear();
  rates.record.RateNumber = 255;
  ASSERT_EQ(rates.insert(), Level::Benign);
  port.answerButton(ButtonNo);
  EXPECT_EQ(rates.primeRecord(), Level::Cancel);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Auto Increment Error");
  EXPECT_NE(port.shown[0].text.find("TR:RateNumberKey"), std::string::npos);
}

TEST_F(FileManagerTest, SessionsKeepSeparateBuffersAndPositions) {
  for (const char* c : {"A", "B", "C"})
    ASSERT_EQ(addAccount(*session, c), Level::Benign);
  auto other = newSession();
  auto& a1 = session->access<TACC>();
  auto& a2 = other->access<TACC>();
  a1.set(TACC::AccCodeKey);
  a2.set(TACC::AccCodeKey);
  ASSERT_EQ(a1.next(), Level::Benign);
  ASSERT_EQ(a1.next(), Level::Benign);
  ASSERT_EQ(a2.next(), Level::Benign);
  EXPECT_EQ(a1.record.AccCode, "B");
  EXPECT_EQ(a2.record.AccCode, "A");
  // A change through one session is seen by the other when it reads the record again.
  a2.record.AccDesc = "changed";
  ASSERT_EQ(a2.update(), Level::Benign);
  EXPECT_EQ(a1.previous(), Level::Benign);
  EXPECT_EQ(a1.record.AccDesc, "changed");
  EXPECT_EQ(a1.next(), Level::Benign);
  EXPECT_EQ(a1.next(), Level::Benign);
  EXPECT_EQ(a1.record.AccCode, "C");
  EXPECT_EQ(a1.next(), Level::Notify);
}

namespace fmtest {
// The accounts file without its description.
#define TNARROW_FIELDS(F) F(AccCode, ::ptl::String<6>, "@s6", "The account code")
#define TNARROW_KEYS(K)
PTL_DECLARE_RECORD(TNARROW, TNARROW_FIELDS, TNARROW_KEYS)
PTL_DEFINE_RECORD(TNARROW, TNARROW_FIELDS, TNARROW_KEYS, {.label = "TNARROW", .prefix = "TN"})
} // namespace fmtest

// Another program converts the file to another layout while this session reads it: the read fails,
// and even a try-read says so rather than ending as if the file had no more records.
TEST_F(FileManagerTest, AReadThatFailsIsReportedNeverTakenForTheEnd) {
  for (const char* c : {"A", "B"})
    ASSERT_EQ(addAccount(*session, c), Level::Benign);
  auto& acc = session->access<TACC>();
  acc.set(TACC::AccCodeKey);
  acc.cursor().setBatch(1);
  ASSERT_EQ(acc.tryNext(), Level::Benign);

  auto store = Database::open((dir / "data").string());
  ASSERT_TRUE(store);
  Table converted(store, fmtest::TNARROW::desc(), "TACC");
  ASSERT_TRUE(converted.upgrade());

  for (auto read : {&FileManager::tryNext, &FileManager::next}) {
    std::size_t shown = port.shown.size();
    Level got = (acc.*read)();
    EXPECT_NE(got, Level::Notify);
    EXPECT_NE(got, Level::Benign);
    ASSERT_EQ(port.shown.size(), shown + 1);
    EXPECT_EQ(port.shown.back().caption, "Record Retrieval Error");
  }
}

// Two users of one data set: the update through the relation manager does not write over a change
// the other made since this one read the record.
TEST_F(FileManagerTest, AnUpdateDoesNotWriteOverAChangeMadeSinceTheRead) {
  ASSERT_EQ(addAccount(*session, "A", "first"), Level::Benign);
  auto other = newSession();
  auto& mine = session->access<TACC>();
  auto& theirs = other->access<TACC>();
  for (auto* fm : {&mine, &theirs}) {
    fm->record.AccCode = "A";
    ASSERT_EQ(fm->fetch(TACC::AccCodeKey), Level::Benign);
  }
  theirs.record.AccDesc = "theirs";
  ASSERT_EQ(theirs.update(), Level::Benign);

  mine.record.AccDesc = "mine";
  EXPECT_NE(session->relate<TACC>().update(), Level::Benign);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Changed");
  EXPECT_EQ(mine.record.AccDesc, "theirs") << "the buffer holds what is stored";
  ASSERT_EQ(theirs.reget(theirs.position()), Level::Benign);
  EXPECT_EQ(theirs.record.AccDesc, "theirs");

  // Changed again from what is stored now, it is written; so is a record read afresh.
  mine.record.AccDesc = "mine";
  EXPECT_EQ(session->relate<TACC>().update(), Level::Benign);
  ASSERT_EQ(theirs.reget(theirs.position()), Level::Benign);
  EXPECT_EQ(theirs.record.AccDesc, "mine");
  theirs.record.AccDesc = "theirs again";
  EXPECT_EQ(other->relate<TACC>().update(), Level::Benign);
  EXPECT_EQ(port.shown.size(), 1u);
}

TEST_F(FileManagerTest, AFailedDeleteLeavesEverythingAsItWas) {
  ASSERT_EQ(addAccount(*session, "A"), Level::Benign);
  auto& acc = session->access<TACC>();
  acc.record.AccCode = "A";
  ASSERT_EQ(acc.fetch(TACC::AccCodeKey), Level::Benign);

  // The user says no to the confirmation.
  port.answerButton(ButtonNo);
  RelationManager& rel = session->relate<TACC>();
  EXPECT_EQ(rel.remove(), Level::Cancel);
  EXPECT_EQ(acc.records(), 1);
  EXPECT_EQ(port.shown.back().caption, "Confirm Delete");

  // A relation's work fails half way: what it wrote is rolled back with the delete.
  CheckHandle failing = rel.addBeforeDelete([&](RelationManager&) {
    auto& alias = session->access<TACCA>();
    alias.record.clear();
    alias.record.AccCode = "CHILD";
    EXPECT_EQ(alias.insert(), Level::Benign);
    return Level::User;
  });
  EXPECT_EQ(rel.remove(false), Level::User);
  EXPECT_EQ(acc.records(), 1);

  failing.reset();
  acc.record.AccCode = "A";
  ASSERT_EQ(acc.fetch(TACC::AccCodeKey), Level::Benign);
  EXPECT_EQ(rel.remove(false), Level::Benign);
  EXPECT_EQ(acc.records(), 0);
}

// A write's own rule is handed to the call: it runs after the manager's standing check, its
// refusal rolls the write back, and nothing of it stays behind for the next write.
TEST_F(FileManagerTest, AWritesOwnRuleIsTheCallsAlone) {
  RelationManager& rel = storedAccountA();
  auto& acc = session->access<TACC>();
  std::vector<std::string> order;
  CheckHandle standing = rel.addBeforeUpdate([&](RelationManager&, const std::vector<char>&) {
    order.push_back("standing");
    return Level::Benign;
  });
  acc.record.AccDesc = "refused";
  EXPECT_EQ(rel.update([&](RelationManager&, const std::vector<char>& old) {
              order.push_back("own");
              EXPECT_EQ(fieldText(TACC::desc(), old.data(), 1), "") << "the record as stored";
              return Level::User;
            }),
            Level::User);
  EXPECT_EQ(order, (std::vector<std::string>{"standing", "own"}));
  ASSERT_EQ(acc.reget(acc.position()), Level::Benign);
  EXPECT_EQ(acc.record.AccDesc, "") << "the refused change is not written";

  order.clear();
  acc.record.AccDesc = "kept";
  EXPECT_EQ(rel.update(), Level::Benign);
  EXPECT_EQ(order, (std::vector<std::string>{"standing"})) << "the call's rule is gone";

  bool asked = false;
  EXPECT_EQ(rel.remove(false,
                       [&](RelationManager&) {
                         asked = true;
                         return Level::User;
                       }),
            Level::User);
  EXPECT_TRUE(asked);
  EXPECT_EQ(acc.records(), 1);
  EXPECT_EQ(rel.remove(false), Level::Benign) << "nothing of the refusal stays";
  EXPECT_EQ(acc.records(), 0);
}

// A standing check lasts as long as its handle: the checks run in the order they were added, the
// first refusal ends the write (the later ones are not asked), and a dropped handle's check is
// gone, whichever of them it was.
TEST_F(FileManagerTest, StandingChecksRunInOrderWhileTheirHandlesLast) {
  RelationManager& rel = storedAccountA();
  auto& acc = session->access<TACC>();
  std::vector<std::string> order;
  Level secondAnswers = Level::Benign;
  auto check = [&](std::string name, const Level* answer) {
    return [&order, name, answer](RelationManager&, const std::vector<char>&) {
      order.push_back(name);
      return answer ? *answer : Level::Benign;
    };
  };
  CheckHandle first = rel.addBeforeUpdate(check("first", nullptr));
  CheckHandle second = rel.addBeforeUpdate(check("second", &secondAnswers));
  std::optional<CheckHandle> third = rel.addBeforeUpdate(check("third", nullptr));

  acc.record.AccDesc = "one";
  EXPECT_EQ(rel.update(), Level::Benign);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));

  order.clear();
  secondAnswers = Level::Cancel;
  acc.record.AccDesc = "refused";
  EXPECT_EQ(rel.update(), Level::Cancel);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"})) << "the refusal ends the run";
  ASSERT_EQ(acc.reget(acc.position()), Level::Benign);
  EXPECT_EQ(acc.record.AccDesc, "one") << "the refused change is not written";

  order.clear();
  { CheckHandle moved = std::move(second); } // the refusing check's handle is dropped
  third.reset();
  acc.record.AccDesc = "two";
  EXPECT_EQ(rel.update(), Level::Benign);
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
  ASSERT_EQ(acc.reget(acc.position()), Level::Benign);
  EXPECT_EQ(acc.record.AccDesc, "two");

  // Deletes keep their own list, with the same rules.
  bool asked = false;
  {
    CheckHandle refuse = rel.addBeforeDelete([&](RelationManager&) {
      asked = true;
      return Level::User;
    });
    EXPECT_EQ(rel.remove(false), Level::User);
    EXPECT_TRUE(asked);
    EXPECT_EQ(acc.records(), 1);
  }
  asked = false;
  EXPECT_EQ(rel.remove(false), Level::Benign);
  EXPECT_FALSE(asked) << "the dropped check is not asked";
  EXPECT_EQ(acc.records(), 0);
}

// A handle may outlive the manager it was added to (a window closed after its session ended):
// the check went with its session, and dropping the handle then touches no other session's checks.
TEST_F(FileManagerTest, AHandleOutlivingItsSessionDoesNothing) {
  auto window = std::make_shared<int>(0); // what a check holds on to
  CheckHandle kept =
      session->relate<TACC>().addBeforeDelete([window](RelationManager&) { return Level::Benign; });
  session.reset();
  EXPECT_EQ(window.use_count(), 1) << "the check is gone with its session";

  // The next session's own check still refuses the delete after the old handle is dropped.
  session = newSession();
  RelationManager& rel = storedAccountA();
  bool asked = false;
  CheckHandle refuse = rel.addBeforeDelete([&](RelationManager&) {
    asked = true;
    return Level::User;
  });
  kept.reset();
  EXPECT_EQ(rel.remove(false), Level::User);
  EXPECT_TRUE(asked);
  EXPECT_EQ(session->access<TACC>().records(), 1);
  EXPECT_TRUE(port.shown.empty());
}

namespace fmtest {
#define TTEXT_FIELDS(F) F(TxtLine, ::ptl::String<250>, "@s250", "")
#define TTEXT_KEYS(K)
PTL_DECLARE_RECORD(TTEXT, TTEXT_FIELDS, TTEXT_KEYS)
PTL_DEFINE_RECORD(TTEXT, TTEXT_FIELDS, TTEXT_KEYS,
                  {.label = "TTEXT", .prefix = "TT", .driver = ::ptl::Driver::Text})
} // namespace fmtest

TEST_F(FileManagerTest, TextFileIsReadAndWrittenLineByLine) {
  {
    std::ofstream out(dir / "data" / "TTEXT", std::ios::binary);
    out << "first,1\r\n" << std::string(300, 'x') << "\nlast";
  }
  auto& t = session->access<fmtest::TTEXT>();
  ASSERT_EQ(t.open(), Level::Benign);
  EXPECT_EQ(t.records(), 3);
  t.set();
  std::vector<std::string> lines;
  while (t.next() == Level::Benign)
    lines.push_back(t.record.TxtLine.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first,1") << "a CR before the line end is not part of the line";
  EXPECT_EQ(lines[1].size(), 250u) << "a longer line is cut at the record's width";
  EXPECT_EQ(lines[2], "last");
  EXPECT_NE(t.fetch(0), Level::Benign) << "no keys on a text file";

  t.record.TxtLine = "added";
  ASSERT_EQ(t.insert(), Level::Benign);
  t.set();
  t.next();
  EXPECT_EQ(t.records(), 4);
}

// A text file named after a store's file is never opened: the error handler tells why in the
// user's language, in the words every other refusal of such a file uses.
TEST_F(FileManagerTest, ATextFileNamedAfterAStoresFileIsRefusedInTheUsersLanguage) {
  std::filesystem::create_directories(dir / "data" / "old");
  const std::string store = (dir / "data" / "old" / "pastrel.db").string();
  std::ofstream(store) << "kept";
  auto& t = session->access<fmtest::TTEXT>();
  t.setDiskNameSource([] { return std::string("old/pastrel.db"); });
  for (int asked : {1, 2}) {
    SCOPED_TRACE(asked);
    tellUserLanguage(asked);
    port.shown.clear();
    EXPECT_NE(t.open(), Level::Benign);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_NE(port.shown[0].text.find(ptl::test::storeFileWords(store, asked == 2)),
              std::string::npos)
        << port.shown[0].text;
  }
  tellUserLanguage(kEnglish);
  std::ifstream in(store);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST_F(FileManagerTest, ManagersByDescriptorShareTheTypedBuffer) {
  registerRecordType<TACC>();
  FileManager& generic = session->manager(TACC::desc());
  auto& typed = session->access<TACC>();
  EXPECT_EQ(&generic, &typed);
  setFieldText(TACC::desc(), generic.buffer(), 0, "CODE");
  EXPECT_EQ(typed.record.AccCode, "CODE");

  // A file without a registered type still gets a manager with a buffer of its own.
  FileManager& other = session->manager(TRATE::desc());
  ASSERT_TRUE(setFieldText(TRATE::desc(), other.buffer(), 1, "12.5"));
  ASSERT_EQ(other.insert(), Level::Benign);
  EXPECT_EQ(other.records(), 1);
  EXPECT_THROW(session->access<TRATE>(), std::logic_error);
}

namespace {
// A user who, asked whether to try again, first lets the other writer finish.
class PatientUser : public ScriptedUserPort {
public:
  std::function<void()> whenAsked;
  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override {
    if (caption == "Data Set In Use" && whenAsked)
      std::exchange(whenAsked, nullptr)();
    return ScriptedUserPort::message(text, caption, icon, buttons, defaultButton);
  }
};
} // namespace

// Another user holds the data set for longer than the wait: the user is asked, by a titled
// message, whether to try again; Retry makes the operation after all, Cancel gives it up with a
// text that says why.
TEST(FileManagerBusy, ABusyDataSetOffersToTryAgain) {
  test::TempDir dir("ptl-busy");
  PatientUser port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  auto session = [&] {
    auto s = std::make_unique<Session>(&port);
    s->dataDir = dir.str();
    s->errors = &errors;
    return s;
  };
  auto mine = session(), theirs = session();
  auto& acc = mine->access<TACC>();
  acc.record.clear();
  acc.record.AccCode = "A";
  ASSERT_EQ(acc.insert(), Level::Benign);
  acc.database().setBusyTimeout(20);
  auto& other = theirs->access<TACC>();
  ASSERT_EQ(other.useFile(), Level::Benign);

  // Retry, once the other is done: the change is made.
  auto hold = std::make_unique<Transaction>(other.database());
  ASSERT_TRUE(hold->began());
  port.whenAsked = [&] { ASSERT_TRUE(hold->commit()); };
  port.answerButton(ButtonRetry);
  acc.record.AccDesc = "changed";
  EXPECT_EQ(mine->relate<TACC>().update(), Level::Benign);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
  EXPECT_NE(port.shown[0].text.find("in use by another window or user"), std::string::npos);
  ASSERT_EQ(other.reget(acc.position()), Level::Benign);
  EXPECT_EQ(other.record.AccDesc, "changed");

  // Cancel: nothing is written, and the failure says the data set is in use.
  port.shown.clear();
  hold = std::make_unique<Transaction>(other.database());
  ASSERT_TRUE(hold->began());
  port.answerButton(ButtonCancel);
  acc.record.clear();
  acc.record.AccCode = "B";
  EXPECT_NE(acc.insert(), Level::Benign);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
  EXPECT_NE(port.shown[1].text.find("the data set is in use"), std::string::npos)
      << port.shown[1].text;
  hold->rollback();
  EXPECT_EQ(acc.records(), 1);
}

// A data set whose folder cannot be written is read as it is; a write to it is refused by a
// message that says it can be read but not saved, and nothing is written. The probe handed to the
// sessions says what the file system would to a user whom its modes stop.
TEST_F(FileManagerTest, AWriteToADataSetThatCannotBeWrittenIsRefusedSayingWhy) {
  ASSERT_EQ(addAccount(*session, "BANK", "Bank"), Level::Benign);
  session.reset();
  Services services;
  services.set(StoreFolderProbe{[](const std::string&) {
    FolderPlace place;
    place.readOnly = true;
    return place;
  }});
  Session reader(&port, &services);
  reader.dataDir = (dir / "data").string();
  reader.errors = &errors;
  auto& acc = reader.access<TACC>();
  acc.record.AccCode = "bank";
  ASSERT_EQ(acc.fetch(TACC::AccCodeKey), Level::Benign);
  EXPECT_EQ(acc.record.AccDesc, "Bank");
  EXPECT_TRUE(port.shown.empty()) << "reading says nothing";

  acc.record.AccDesc = "Changed";
  EXPECT_NE(reader.relate<TACC>().update(), Level::Benign);
  EXPECT_NE(addAccount(reader, "FEED"), Level::Benign);
  ASSERT_EQ(port.shown.size(), 2u);
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.text.find("can be read but not saved"), std::string::npos) << shown.text;
  EXPECT_EQ(acc.records(), 1);
  acc.record.AccCode = "bank";
  ASSERT_EQ(acc.fetch(TACC::AccCodeKey), Level::Benign);
  EXPECT_EQ(acc.record.AccDesc, "Bank") << "nothing was written";
}

TEST_F(FileManagerTest, AFileHeldAloneIsRefusedWhileOpenElsewhereAndKeepsOthersOutMeanwhile) {
  auto other = newSession();
  auto& mine = session->access<TACC>();
  auto& theirs = other->access<TACC>();
  std::string why;

  // Open in another session's window, or twice in this one: not to be had alone.
  ASSERT_EQ(theirs.open(), Level::Benign);
  EXPECT_EQ(mine.openExclusive(&why), Level::Notify);
  EXPECT_EQ(why, "the file is open in another window of this program");
  theirs.close();
  ASSERT_EQ(mine.open(), Level::Benign);
  EXPECT_EQ(mine.openExclusive(&why), Level::Notify);
  mine.close();
  EXPECT_TRUE(port.shown.empty()) << "a refused exclusive opening shows nothing itself";

  // Held alone: the other session's opening is refused until it is let go of.
  ASSERT_EQ(mine.openExclusive(&why), Level::Benign);
  EXPECT_TRUE(mine.openedExclusive());
  EXPECT_NE(theirs.open(), Level::Benign);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("opened exclusively"), std::string::npos);
  // The second declaration of the same table is the same file.
  EXPECT_NE(other->access<TACCA>().open(), Level::Benign);
  mine.close();
  EXPECT_FALSE(mine.openedExclusive());
  EXPECT_EQ(theirs.open(), Level::Benign);
  theirs.close();
}


namespace {

// Two users' sessions on one data set, in each of the two stores.
class FileManagerStoresTest : public ::testing::TestWithParam<test::StoreKind> {
protected:
  void SetUp() override {
    if (GetParam() == test::StoreKind::Server && test::ServerSchema::unavailable())
      GTEST_SKIP() << *test::ServerSchema::unavailable();
    std::filesystem::create_directories(dir / "data");
    std::string skip;
    server = test::makeTestDataSet((dir / "data").string(), GetParam(), &skip);
    ASSERT_EQ(skip, "");
    errors.setUserPort(&port);
  }
  void TearDown() override { tellUserLanguage(kEnglish); }
  std::unique_ptr<Session> newSession() {
    auto s = std::make_unique<Session>(&port);
    s->dataDir = (dir / "data").string();
    s->errors = &errors;
    return s;
  }

  test::TempDir dir{"ptl-fm-stores"};
  std::unique_ptr<test::ServerSchema> server;
  ScriptedUserPort port;
  ErrorHandler errors;
};

} // namespace

// While one user holds the data set for writing past the other's wait, the other still opens a
// file the set has and reads what was saved, told nothing: a reader never waits for a writer.
// Only an opening that must write, a file first made, is held up, and is told once, in the user's
// language, as nothing changed and to try again.
TEST_P(FileManagerStoresTest, AnOpeningWaitsForAnotherUsersWritesOnlyWhenItMustMakeTheFile) {
  auto first = newSession();
  auto& mine = first->access<TACC>();
  mine.record.clear();
  mine.record.AccCode = "A";
  ASSERT_EQ(mine.insert(), Level::Benign);
  Transaction holding(*first->database(first->dataDir));
  ASSERT_TRUE(holding.began());
  mine.record.clear();
  mine.record.AccCode = "B";
  ASSERT_EQ(mine.insert(), Level::Benign) << "written, not yet saved";

  const std::pair<int, const char*> languages[] = {
      {kEnglish, "Nothing was posted or changed: another user was writing to the data set and had "
                 "not finished in time.|Try again in a moment."},
      {kAfrikaans, "Niks is gepos of verander nie: 'n ander gebruiker het na die datastel geskryf "
                   "en was nie betyds klaar nie.|Probeer oor 'n oomblik weer."},
  };
  for (const auto& [language, told] : languages) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    auto other = newSession();
    other->database(other->dataDir)->setBusyTimeout(100);
    auto& theirs = other->access<TACC>();
    EXPECT_EQ(theirs.open(), Level::Benign);
    EXPECT_EQ(theirs.records(), 1) << "what was saved, not what is being written";
    theirs.record.AccCode = "A";
    EXPECT_EQ(theirs.fetch(TACC::AccCodeKey), Level::Benign);
    EXPECT_TRUE(port.shown.empty()) << port.shown.front().caption << ": " << port.shown.front().text;

    port.answerButton(ButtonCancel);
    EXPECT_NE(other->access<TRATE>().open(), Level::Benign);
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[0].caption, "Data Set In Use");
    EXPECT_EQ(port.shown[1].caption, productTitle());
    EXPECT_EQ(port.shown[1].icon, Icon::Exclamation);
    EXPECT_EQ(port.shown[1].text, told);
  }
  ASSERT_TRUE(holding.commit());
  tellUserLanguage(kEnglish);
  port.shown.clear();
  auto other = newSession();
  EXPECT_EQ(other->access<TACC>().records(), 2);
  EXPECT_EQ(other->access<TRATE>().open(), Level::Benign) << "made once the set is free";
  EXPECT_TRUE(port.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, FileManagerStoresTest,
                         ::testing::Values(test::StoreKind::File, test::StoreKind::Server),
                         [](const auto& info) { return test::storeKindName(info.param); });
