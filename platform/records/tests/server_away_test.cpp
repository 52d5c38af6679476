#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "platform/records/testing/test_stores.h"
#include "platform/records/tests/test_records.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;
using ptltest::TCAMP;

namespace {

// A data set on a server of the test's own, which goes away and comes back.
class ServerAwayTest : public ::testing::Test {
protected:
  void SetUp() override {
    server = test::OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    // Running, whatever an earlier test left it as.
    server->start();
    ASSERT_TRUE(recordServerStore(dir.str(), server->store(schemaName())));
    DbResult opened;
    db = Database::open(dir.str(), &opened);
    ASSERT_TRUE(db) << opened.text;
    camps = std::make_unique<Table>(db, TCAMP::desc(), "TCAMP");
    ASSERT_TRUE(camps->create());
  }
  void TearDown() override {
    camps.reset();
    db.reset();
  }
  // The test's name in small letters, as a schema's name must be.
  static std::string schemaName() {
    std::string name =
        std::string("away_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }
  DbResult add(const char* code) {
    TCAMP c;
    c.clear();
    c.CampCode = code;
    return camps->insert(&c);
  }
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    Cursor cursor(*camps, TCAMP::CampCodeKey);
    TCAMP c;
    while (cursor.next(&c))
      out.push_back(c.CampCode.str());
    return out;
  }

  test::OwnServer* server = nullptr;
  std::string why;
  test::TempDir dir{"ptl-away"};
  std::shared_ptr<Database> db;
  std::unique_ptr<Table> camps;
};

} // namespace

// While the server is stopped every use says it cannot be reached, with the reason in words, as
// Unreachable; once it is back the same store, its tables and their kept statements work again
// without being opened afresh.
TEST_F(ServerAwayTest, TheStoreConnectsAgainOnceTheServerIsBack) {
  ASSERT_TRUE(add("K1"));
  ASSERT_EQ(codes(), std::vector<std::string>{"K1"});
  ASSERT_TRUE(server->stop());

  TCAMP c;
  c.clear();
  c.CampCode = "K1";
  const DbResult read = camps->fetch(TCAMP::CampCodeKey, &c);
  EXPECT_EQ(read.status, DbStatus::Unreachable) << read.text;
  EXPECT_NE(read.text.find("cannot be reached"), std::string::npos) << read.text;
  EXPECT_NE(read.text.find("schema " + schemaName()), std::string::npos) << read.text;
  const DbResult write = add("K2");
  EXPECT_EQ(write.status, DbStatus::Unreachable) << write.text;
  // A new store on the folder is refused alike.
  DbResult opened;
  EXPECT_FALSE(Database::open(dir.str(), &opened));
  EXPECT_EQ(opened.status, DbStatus::Unreachable) << opened.text;
  // The reason in words a clerk can act on, not the socket libpq tried.
  for (const DbResult* told : std::vector<const DbResult*>{&read, &write, &opened}) {
    EXPECT_NE(told->text.find("no server answers at its address: it is stopped"),
              std::string::npos)
        << told->text;
    EXPECT_EQ(told->text.find("socket"), std::string::npos) << told->text;
  }

  ASSERT_TRUE(server->start());
  const DbResult again = camps->fetch(TCAMP::CampCodeKey, &c);
  EXPECT_TRUE(again) << again.text;
  const DbResult added = add("K2");
  EXPECT_TRUE(added) << added.text;
  EXPECT_EQ(codes(), (std::vector<std::string>{"K1", "K2"}));
}

// A clerk who reads Afrikaans is told in Afrikaans that the server cannot be reached, and why: the
// record layer's words stand in every message the program shows of it (two computers found the
// English reason inside an Afrikaans message).
TEST_F(ServerAwayTest, AnAfrikaansClerkIsToldInAfrikaans) {
  ASSERT_TRUE(add("K1"));
  ASSERT_TRUE(server->stop());
  struct English {
    ~English() { tellUserLanguage(kEnglish); }
  } english;
  tellUserLanguage(kAfrikaans);
  TCAMP c;
  c.clear();
  c.CampCode = "K1";
  const DbResult read = camps->fetch(TCAMP::CampCodeKey, &c);
  const DbResult write = add("K2");
  DbResult opened;
  EXPECT_FALSE(Database::open(dir.str(), &opened));
  tellUserLanguage(kEnglish);
  ASSERT_TRUE(server->start());
  for (const DbResult* told : std::vector<const DbResult*>{&read, &write, &opened}) {
    EXPECT_EQ(told->status, DbStatus::Unreachable) << told->text;
    EXPECT_NE(told->text.find("die bediener van skema " + schemaName()), std::string::npos)
        << told->text;
    EXPECT_NE(told->text.find("geen bediener antwoord by sy adres nie"), std::string::npos)
        << told->text;
    for (const char* english : {"server", "cannot", "stopped", "schema"})
      EXPECT_EQ(told->text.find(english), std::string::npos) << told->text;
  }
}

// While its connection is lost a program holds nothing, and a restore may put another schema in
// the set's place. Back, the program goes on only on the schema it opened: on one put in its
// place every use says so, and nothing is read from or written to it. Opened again, the set is
// the one in place.
TEST_F(ServerAwayTest, ASchemaRestoredWhileAwayIsNotUsed) {
  ASSERT_TRUE(add("K1"));
  ASSERT_TRUE(server->stop());
  ASSERT_TRUE(server->start());
  // What a restore does meanwhile: the set's schema aside, another with the same tables in its
  // place.
  const std::string live = schemaName();
  const std::string restore =
      "ALTER SCHEMA " + live + " RENAME TO away_before; CREATE SCHEMA " + live +
      "; DO $$ DECLARE t record; BEGIN FOR t IN SELECT tablename FROM pg_tables WHERE "
      "schemaname = 'away_before' LOOP EXECUTE format('ALTER TABLE away_before.%I SET SCHEMA " +
      live + "', t.tablename); END LOOP; END $$; DROP SCHEMA away_before";
  const Attempt restored = test::runStatements(server->store(""), restore);
  ASSERT_TRUE(restored) << restored.failure;

  for (int use = 0; use < 2; ++use) {
    const DbResult write = add("K2");
    EXPECT_EQ(write.status, DbStatus::Error) << write.text;
    EXPECT_NE(write.text.find("was replaced (restored from a backup) while the connection"),
              std::string::npos)
        << write.text;
  }
  camps.reset();
  db.reset();
  DbResult opened;
  db = Database::open(dir.str(), &opened);
  ASSERT_TRUE(db) << opened.text;
  camps = std::make_unique<Table>(db, TCAMP::desc(), "TCAMP");
  ASSERT_TRUE(camps->check());
  EXPECT_EQ(codes(), std::vector<std::string>{"K1"});
  EXPECT_TRUE(add("K2"));
}

// A transaction the stopped server cut off is gone whole: its commit says the connection was
// lost, and nothing of it is there once the server is back.
TEST_F(ServerAwayTest, ATransactionCutOffIsRolledBackWhole) {
  ASSERT_TRUE(add("K1"));
  {
    Transaction tx(*db);
    ASSERT_TRUE(tx.began());
    ASSERT_TRUE(add("K2"));
    ASSERT_TRUE(server->stop());
    const DbResult third = add("K3");
    EXPECT_EQ(third.status, DbStatus::Unreachable) << third.text;
    const DbResult committed = tx.commit();
    EXPECT_EQ(committed.status, DbStatus::Unreachable) << committed.text;
    EXPECT_NE(committed.text.find("was lost"), std::string::npos) << committed.text;
  }
  EXPECT_EQ(db->transactionDepth(), 0);
  ASSERT_TRUE(server->start());
  EXPECT_EQ(codes(), std::vector<std::string>{"K1"});
  // And the next transaction lands.
  Transaction tx(*db);
  ASSERT_TRUE(tx.began());
  ASSERT_TRUE(add("K4"));
  ASSERT_TRUE(tx.commit());
  EXPECT_EQ(codes(), (std::vector<std::string>{"K1", "K4"}));
}

// The version kept in the schema: none at first, then the one recorded, read alike through a
// second folder on the same schema; a store file keeps none there.
TEST_F(ServerAwayTest, TheVersionIsKeptInTheSchema) {
  std::optional<std::string> version;
  ASSERT_TRUE(readServerVersion(*db, version));
  EXPECT_FALSE(version);
  ASSERT_TRUE(recordServerVersion(*db, "2.0b"));
  ASSERT_TRUE(recordServerVersion(*db, "2.0c"));

  test::TempDir second{"ptl-away-second"};
  ASSERT_TRUE(recordServerStore(second.str(), server->store(schemaName())));
  auto other = Database::open(second.str());
  ASSERT_TRUE(other);
  ASSERT_TRUE(readServerVersion(*other, version));
  EXPECT_EQ(version, std::optional<std::string>("2.0c"));

  test::TempDir file{"ptl-away-file"};
  auto local = Database::open(file.str());
  ASSERT_TRUE(local);
  EXPECT_EQ(readServerVersion(*local, version).status, DbStatus::Missing);
  EXPECT_EQ(recordServerVersion(*local, "2.0c").status, DbStatus::Missing);
}
