// A list on a data set kept on a server that goes away: reading it again (after a write, a notice
// or a key) cannot reach the records, and the list keeps showing what it showed rather than an
// empty list, which would say the records are gone. Runs beside a test server only.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/record_list.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ptl;

namespace awaytest {
#define TAWAY_FIELDS(F) F(Code, ::ptl::String<3>, "@s3", "The code")
#define TAWAY_KEYS(K) K(CodeKey, "TA:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TAWAY, TAWAY_FIELDS, TAWAY_KEYS)
PTL_DEFINE_RECORD(TAWAY, TAWAY_FIELDS, TAWAY_KEYS, {.label = "TAWAY", .prefix = "TA"})
} // namespace awaytest

using awaytest::TAWAY;

namespace {

class ListServerAwayTest : public ::testing::Test {
protected:
  void SetUp() override {
    server = test::OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    server->start();
    // A schema of the test's own: the server outlives the test.
    std::string schema =
        std::string("away_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(dir.str(), server->store(schema)));
    errors.setUserPort(&port);
    session.dataDir = dir.str();
    session.errors = &errors;
    for (const char* code : {"K1", "K2", "K3"}) {
      auto& f = session.access<TAWAY>();
      f.record.clear();
      f.record.Code = code;
      ASSERT_EQ(f.insert(), Level::Benign);
    }
  }
  void TearDown() override {
    if (server)
      server->start();
  }
  std::vector<std::string> shown(const RecordListModel& model) {
    std::vector<std::string> out;
    for (int r = 0; r < model.rowCount(); ++r)
      out.push_back(model.text(r, 0));
    return out;
  }

  test::OwnServer* server = nullptr;
  std::string why;
  test::TempDir dir{"ptl-list-away"};
  ScriptedUserPort port;
  ErrorHandler errors;
  Session session{&port};
};

} // namespace

TEST_F(ListServerAwayTest, AListReadAgainWhileTheServerIsAwayKeepsItsRows) {
  const FileDesc& d = TAWAY::desc();
  RecordListModel model(session.access<TAWAY>(),
                        {{"Code", "@s3", d.fieldIndex("Code"), 20, Qt::AlignLeft, {}}});
  SortOrder order;
  order.key = TAWAY::CodeKey;
  model.setOrder(order);
  model.reload();
  const std::vector<std::string> all{"K1", "K2", "K3"};
  ASSERT_EQ(shown(model), all);
  const std::int64_t second = model.position(1);

  ASSERT_TRUE(server->stop());
  model.reload();
  EXPECT_EQ(shown(model), all);
  model.reloadAround(second);
  EXPECT_EQ(shown(model), all);
  std::vector<char> key(d.recordSize);
  std::memcpy(key.data(), model.record(1), key.size());
  model.reloadAt(key.data());
  EXPECT_EQ(shown(model), all);

  // Back, the list reads what is stored again.
  ASSERT_TRUE(server->start());
  auto& f = session.access<TAWAY>();
  f.record.clear();
  f.record.Code = "K4";
  ASSERT_EQ(f.insert(), Level::Benign);
  model.reload();
  EXPECT_EQ(shown(model), (std::vector<std::string>{"K1", "K2", "K3", "K4"}));
}

// A list bound to a range (the lines of one record) shown for another range while the server is
// away: the reading fails, and the list shows none of the rows of the range before under the
// range chosen now. Read again for the same range it keeps its rows, as any list does.
TEST_F(ListServerAwayTest, AListOfAnotherRangeShowsNoneOfTheRowsBefore) {
  const FileDesc& d = TAWAY::desc();
  RecordListModel model(session.access<TAWAY>(),
                        {{"Code", "@s3", d.fieldIndex("Code"), 20, Qt::AlignLeft, {}}});
  std::string chosen = "K1";
  SortOrder order;
  order.key = TAWAY::CodeKey;
  order.rangeComponents = 1;
  order.range = [&chosen](void* low, void* high) {
    static_cast<TAWAY*>(low)->Code = chosen;
    static_cast<TAWAY*>(high)->Code = chosen;
  };
  model.setOrder(order);
  model.reload();
  ASSERT_EQ(shown(model), std::vector<std::string>{"K1"});
  const std::int64_t k1 = model.position(0);

  ASSERT_TRUE(server->stop());
  struct Read {
    const char* name;
    std::function<void()> read;
  };
  const Read reads[] = {
      {"from the top", [&] { model.reload(); }},
      {"around a record", [&] { model.reloadAround(k1); }},
      {"at a key",
       [&] {
         TAWAY key;
         key.clear();
         key.Code = chosen;
         model.reloadAt(&key);
       }},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    chosen = "K1";
    r.read();
    EXPECT_EQ(shown(model), std::vector<std::string>{"K1"}) << "the same range keeps its rows";
    chosen = "K2";
    r.read();
    EXPECT_EQ(shown(model), std::vector<std::string>{}) << "K1's row under K2";
    // Nothing shown, the list takes the range's rows once they can be read.
    ASSERT_TRUE(server->start());
    model.reload();
    EXPECT_EQ(shown(model), std::vector<std::string>{"K2"});
    chosen = "K1";
    model.reload();
    ASSERT_EQ(shown(model), std::vector<std::string>{"K1"});
    ASSERT_TRUE(server->stop());
  }
}

// A list opened while the server is away: its file cannot be opened, which is told once, and
// whatever still reads through the file's table (a search through the list, a count) reads
// nothing and hears why, rather than ending the program.
TEST_F(ListServerAwayTest, AFileThatCannotBeOpenedReadsNothing) {
  ASSERT_TRUE(server->stop());
  port.shown.clear();
  Session away{&port};
  away.dataDir = dir.str();
  away.errors = &errors;
  errors.newAction();
  auto& file = away.access<TAWAY>();
  RecordListModel model(file, {{"Code", "@s3", TAWAY::desc().fieldIndex("Code"), 20,
                                Qt::AlignLeft, {}}});
  SortOrder order;
  order.key = TAWAY::CodeKey;
  model.setOrder(order);
  model.reload();
  EXPECT_EQ(model.rowCount(), 0);
  std::vector<char> rec(TAWAY::desc().recordSize);
  Cursor search = model.cursor();
  const DbResult read = search.next(rec.data());
  EXPECT_EQ(read.status, DbStatus::Unreachable) << read.text;
  EXPECT_NE(read.text.find("cannot be reached"), std::string::npos) << read.text;
  EXPECT_EQ(file.table().count(), 0);
  EXPECT_EQ(file.table().fetch(TAWAY::CodeKey, rec.data()).status, DbStatus::Unreachable);
  EXPECT_EQ(model.reloadAround(1), -1);
  ASSERT_EQ(port.shown.size(), 1u) << "told once";
  EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos) << port.shown[0].text;

  // Back, the same manager opens the file and reads what is stored.
  ASSERT_TRUE(server->start());
  model.reload();
  EXPECT_EQ(shown(model), (std::vector<std::string>{"K1", "K2", "K3"}));
}

// A code looked up while the server is away is not taken for one that is not on file: the failed
// read is told once, as that, and a form's codes on OK stop there without telling any code as
// missing.
TEST_F(ListServerAwayTest, ACodeThatCannotBeReadIsNotTakenForMissing) {
  auto& file = session.access<TAWAY>();
  EXPECT_EQ(findCode(file, TAWAY::CodeKey, "K2"), CodeFound::OnFile);
  EXPECT_EQ(findCode(file, TAWAY::CodeKey, "K9"), CodeFound::NotOnFile);
  QLineEdit known, unknown;
  known.setText("K2");
  unknown.setText("K9");
  auto find = [&file](QLineEdit* e) {
    return findCode(file, TAWAY::CodeKey, e->text().toStdString());
  };
  port.shown.clear();
  EXPECT_FALSE(codesOnFile(session, {&known, &unknown}, find));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("\"K9\" is not on file"), std::string::npos)
      << port.shown[0].text;

  ASSERT_TRUE(server->stop());
  errors.newAction();
  port.shown.clear();
  EXPECT_EQ(findCode(file, TAWAY::CodeKey, "K2"), CodeFound::Unread);
  EXPECT_FALSE(codesOnFile(session, {&known, &unknown}, find));
  ASSERT_EQ(port.shown.size(), 1u) << "told once";
  EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos) << port.shown[0].text;
  EXPECT_EQ(port.shown[0].text.find("not on file"), std::string::npos) << port.shown[0].text;

  ASSERT_TRUE(server->start());
  EXPECT_EQ(findCode(file, TAWAY::CodeKey, "K2"), CodeFound::OnFile);
}
