// Lists that follow what is committed to their file: by another window, by a posting, or by the
// window itself, keeping the record the user selected.
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace ptl;

namespace cnwtest {
#define TSEEN_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<4>, "@s4", "The code")                                                     \
  F(Amount, ::ptl::LONG, "@n6", "The amount")
#define TSEEN_KEYS(K) K(CodeKey, "TS:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TSEEN, TSEEN_FIELDS, TSEEN_KEYS)
PTL_DEFINE_RECORD(TSEEN, TSEEN_FIELDS, TSEEN_KEYS, {.label = "TSEEN", .prefix = "TS"})
} // namespace cnwtest

using cnwtest::TSEEN;

namespace {

class ChangeNoticesWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    errors.setUserPort(&port);
    for (Session* s : {&first, &second, &posting}) {
      s->dataDir = dir.str();
      s->errors = &errors;
    }
    windowServices().iniManager = [this] { return &ini; };
    windowServices().errorHandler = [this] { return &errors; };
    for (const char* code : {"B", "D", "F", "H"})
      ASSERT_EQ(add(posting, code, 1), Level::Benign);
  }
  void TearDown() override {
    one.reset();
    two.reset();
    windowServices() = {};
  }
  static Level add(Session& s, const char* code, LONG amount) {
    auto& f = s.access<TSEEN>();
    f.record.clear();
    f.record.Code = code;
    f.record.Amount = amount;
    return f.tryInsert();
  }
  std::unique_ptr<BrowseWindow> open(Session& s, std::function<bool(const void*)> filter = {}) {
    ListColumn code{"Code", "@s4", 0, 20, Qt::AlignLeft, {}};
    ListColumn amount{"Amount", "@n6", 1, 30, Qt::AlignRight, {}};
    auto w = std::make_unique<BrowseWindow>(
        s, WindowIdentity{"SeenTest", "Seen Test", "QuickWindow", "PTLTEST", ""}, s.access<TSEEN>(),
        std::vector<ListColumn>{code, amount},
        std::vector<BrowseOrder>{
            tabOrder("", TSEEN::CodeKey, LocatorKind::None, -1, std::move(filter))});
    w->open(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  static std::string shown(BrowseWindow& w) {
    std::string rows;
    for (int r = 0; r < w.model()->rowCount(); ++r)
      rows += w.model()->text(r, 0) + "=" + w.model()->text(r, 1) + " ";
    return rows;
  }
  static std::string selected(BrowseWindow& w) {
    int row = w.currentRow();
    return row < 0 ? "" : w.model()->text(row, 0);
  }
  // Lets the lists take what was posted to them while nothing is awaited.
  static void settle() { test::letTimersDueWithin(20); }

  test::TempDir dir{"ptl-seen"};
  ScriptedUserPort port;
  ErrorHandler errors;
  IniManager ini{(dir.path() / "PTLTEST.INI").string()};
  Session first{&port}, second{&port}, posting{&port};
  std::unique_ptr<BrowseWindow> one, two;
};

} // namespace

// Two lists of one file: what is written through one shows in the other, whose selected record
// stays selected though rows came and went above it.
TEST_F(ChangeNoticesWindowTest, AWriteThroughOneListShowsInTheOther) {
  one = open(first);
  two = open(second);
  two->selectRow(2);
  ASSERT_EQ(selected(*two), "F");
  QSignalSpy reread(ListFollower::of(two->model()), &ListFollower::readAgain);

  // The first window deletes its top row (confirmed), and a record is added and one changed
  // through its session.
  one->selectRow(0);
  port.answerButton(ButtonYes);
  one->deleteRecord();
  ASSERT_EQ(add(first, "A", 7), Level::Benign);
  ASSERT_EQ(add(first, "C", 3), Level::Benign);
  auto& f = first.access<TSEEN>();
  f.record.Code = "F";
  ASSERT_EQ(f.fetch(TSEEN::CodeKey), Level::Benign);
  f.record.Amount = 42;
  ASSERT_EQ(first.relate<TSEEN>().update(), Level::Benign);

  const std::string now = "A=7 C=3 D=1 F=42 H=1 ";
  ASSERT_TRUE(test::waitUntil([&] { return shown(*two) == now; })) << shown(*two);
  EXPECT_EQ(selected(*two), "F");
  EXPECT_EQ(reread.count(), 1) << "the notices that came meanwhile are read once";
  // The window that wrote shows the same, with its own selection kept as well.
  EXPECT_EQ(shown(*one), now);
}

// A posting that writes many records while a list is open: the list is read once when it commits,
// and its selected record stays selected. One that fails half-way tells no list anything.
TEST_F(ChangeNoticesWindowTest, APostingShowsInAnOpenListOnceItCommits) {
  two = open(second);
  two->selectRow(1);
  ASSERT_EQ(selected(*two), "D");
  QSignalSpy reread(ListFollower::of(two->model()), &ListFollower::readAgain);
  auto& f = posting.access<TSEEN>();
  {
    test::FailWrites full(f.table(), test::Write::Insert, 10);
    Transaction tx(f.database());
    for (int i = 0; i < 20; ++i)
      if (add(posting, ("A" + std::to_string(i)).c_str(), i) != Level::Benign)
        break;
  }
  settle();
  EXPECT_EQ(reread.count(), 0);
  EXPECT_FALSE(ListFollower::of(two->model())->stale());

  {
    Transaction tx(f.database());
    for (int i = 0; i < 500; ++i)
      ASSERT_EQ(add(posting, ("C" + std::to_string(i)).c_str(), 2), Level::Benign);
    f.record.Code = "D";
    ASSERT_EQ(f.fetch(TSEEN::CodeKey), Level::Benign);
    f.record.Amount = 9;
    ASSERT_EQ(f.update(), Level::Benign);
    ASSERT_TRUE(tx.commit());
  }
  ASSERT_TRUE(test::waitUntil([&] { return reread.count() > 0; }));
  settle();
  EXPECT_EQ(reread.count(), 1);
  EXPECT_EQ(selected(*two), "D");
  EXPECT_EQ(two->model()->text(two->currentRow(), 1), "9");
  EXPECT_EQ(two->model()->text(two->currentRow() - 1, 0), "C99") << "the rows before it, in order";
}

// A window that reads its list right after its own write catches the list up: the notices apply
// at once, before the event loop runs. A record the list's filter no longer takes gives its place
// to the next, which is selected.
TEST_F(ChangeNoticesWindowTest, CatchingUpAppliesTheNoticesAtOnce) {
  two = open(second, [](const void* r) { return static_cast<const TSEEN*>(r)->Amount < 100; });
  two->selectRow(1);
  ASSERT_EQ(selected(*two), "D");
  QSignalSpy reread(ListFollower::of(two->model()), &ListFollower::readAgain);

  auto& f = second.access<TSEEN>();
  f.record.Code = "D";
  ASSERT_EQ(f.fetch(TSEEN::CodeKey), Level::Benign);
  f.record.Amount = 500;
  ASSERT_EQ(f.update(), Level::Benign);
  ASSERT_EQ(add(second, "E", 5), Level::Benign);
  EXPECT_EQ(shown(*two), "B=1 D=1 F=1 H=1 ") << "told, not yet read";
  EXPECT_TRUE(ListFollower::of(two->model())->stale());

  ListFollower::catchUp(two->model());
  EXPECT_EQ(shown(*two), "B=1 E=5 F=1 H=1 ");
  EXPECT_EQ(selected(*two), "E");
  EXPECT_EQ(reread.count(), 1);
  // Nothing new: nothing is read, now or later.
  ListFollower::catchUp(two->model());
  settle();
  EXPECT_EQ(reread.count(), 1);
  // A list that follows nothing has nothing to catch up.
  RecordListModel plain(second.access<TSEEN>(), {});
  ListFollower::catchUp(&plain);
  ListFollower::catchUp(nullptr);
}
