#include "platform/base/testing/temp_dir.h"
#include "platform/framework/change_notices.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/fail_writes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ptl;

namespace cntest {
#define TNOTE_FIELDS(F) F(Code, ::ptl::String<4>, "@s4", "The code")
#define TNOTE_KEYS(K) K(CodeKey, "TN:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TNOTE, TNOTE_FIELDS, TNOTE_KEYS)
PTL_DEFINE_RECORD(TNOTE, TNOTE_FIELDS, TNOTE_KEYS, {.label = "TNOTE", .prefix = "TN"})
} // namespace cntest

using cntest::TNOTE;

namespace {

// Two sessions on one data set; what the program's notices told of it, one entry per notice: the
// tables and positions of the records added ("+"), written ("=") and deleted ("-").
class ChangeNoticesTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (Session* s : {&writer, &other})
      s->dataDir = dir.str();
    listenId = notices.listen([this](const ChangeNotice& n) {
      if (!n.concerns(writer.access<TNOTE>().database().directory(), "TNOTE"))
        return;
      std::string heard;
      for (const RecordChange& c : n.changes)
        heard += std::string(c.kind == RecordChange::Kind::Added     ? "+"
                             : c.kind == RecordChange::Kind::Written ? "="
                                                                      : "-") +
                 c.table + "@" + std::to_string(c.position) + " ";
      this->heard.push_back(heard);
      directories.push_back(n.directory);
    });
  }
  void TearDown() override { notices.stopListening(listenId); }

  Level add(const char* code) {
    auto& f = writer.access<TNOTE>();
    f.record.clear();
    f.record.Code = code;
    return f.tryInsert();
  }

  test::TempDir dir{"ptl-notices"};
  ScriptedUserPort port;
  ChangeNotices& notices = ChangeNotices::program();
  int listenId = 0;
  Session writer{&port}, other{&port};
  std::vector<std::string> heard, directories;
};

} // namespace

// A write made outside a transaction is told at once; the writes of a transaction only when it
// commits, all in one notice, and the notice names the store's folder as every session does.
TEST_F(ChangeNoticesTest, WritesAreToldOnceTheyAreCommitted) {
  ASSERT_EQ(add("A"), Level::Benign);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], "+TNOTE@1 ");

  auto& f = writer.access<TNOTE>();
  {
    Transaction tx(f.database());
    ASSERT_EQ(add("B"), Level::Benign);
    f.record.Code = "A";
    ASSERT_EQ(f.fetch(TNOTE::CodeKey), Level::Benign);
    f.record.Code = "AA";
    ASSERT_EQ(f.update(), Level::Benign);
    EXPECT_EQ(heard.size(), 1u) << "nothing is told before the commit";
    ASSERT_TRUE(tx.commit());
  }
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], "+TNOTE@2 =TNOTE@1 ");
  EXPECT_EQ(directories[1], other.access<TNOTE>().database().directory());

  ASSERT_EQ(f.remove(), Level::Benign);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2], "-TNOTE@1 ");
}

// A posting that fails half-way lands nothing, and tells no one of the writes it made before the
// failure; nor does a commit that fails.
TEST_F(ChangeNoticesTest, ARolledBackWriteTellsNoOne) {
  auto& f = writer.access<TNOTE>();
  ASSERT_EQ(f.useFile(), Level::Benign);
  {
    test::FailWrites full(f.table(), test::Write::Insert, 2);
    Transaction tx(f.database());
    ASSERT_EQ(add("A"), Level::Benign);
    ASSERT_EQ(add("B"), Level::Benign);
    ASSERT_NE(add("C"), Level::Benign);
  }
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(other.access<TNOTE>().records(), 0);

  // The next transaction on the same connection starts with nothing pending.
  {
    Transaction tx(f.database());
    ASSERT_EQ(add("D"), Level::Benign);
    ASSERT_TRUE(tx.commit());
  }
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].find("TNOTE@"), 1u);
  EXPECT_EQ(heard[0].find(' '), heard[0].size() - 1) << heard[0];
}

// An inner transaction rolled back drops its own changes only; the outer one's commit tells the
// rest, the inner transactions that committed included.
TEST_F(ChangeNoticesTest, ANestedRollbackDropsOnlyItsOwn) {
  auto& f = writer.access<TNOTE>();
  ASSERT_EQ(f.useFile(), Level::Benign);
  Database& db = f.database();
  {
    Transaction outer(db);
    ASSERT_EQ(add("A"), Level::Benign); // 1
    {
      Transaction inner(db);
      ASSERT_EQ(add("B"), Level::Benign); // 2, rolled back
      {
        Transaction innermost(db);
        ASSERT_EQ(add("C"), Level::Benign); // 3, committed into a level that is rolled back
        ASSERT_TRUE(innermost.commit());
      }
    }
    {
      Transaction kept(db);
      ASSERT_EQ(add("D"), Level::Benign);
      ASSERT_TRUE(kept.commit());
    }
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(outer.commit());
  }
  ASSERT_EQ(heard.size(), 1u);
  auto& o = other.access<TNOTE>();
  o.record.Code = "D";
  ASSERT_EQ(o.fetch(TNOTE::CodeKey), Level::Benign);
  EXPECT_EQ(heard[0], "+TNOTE@1 +TNOTE@" + std::to_string(o.position()) + " ");
  EXPECT_EQ(o.records(), 2);
}
