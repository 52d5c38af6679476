/*
 * Drives KeyBuild, the rebuild of a table's keys, against a FLA01 table of three records, using a
 * scripted user port and a recorded progress display. Each test checks the outcome run() returns,
 * the messages shown on the port with their captions and icons, and the display's events. It also
 * checks that the table is afterwards open shared, as often as before, with its records intact.
 * The failing cases hold the table open elsewhere, keep the store busy from another session, press
 * stop, or drop a key's index; the last test checks the progress bar's values alone.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/framework/session.h"
#include "platform/records/testing/store_edits.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "tablebrowser/columns/build_keys.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// The progress window as the rebuild drives it.
struct RecordedDisplay : KeyBuild::Display {
  void start() override { events.push_back("start"); }
  void finish() override { events.push_back("finish"); }
  void showKey(const std::string& text) override { events.push_back(text); }
  void showBar(int percent) override { bars.push_back(percent); }
  // Never stops while stopAfter is -1. Otherwise the first stopAfter questions answer false and
  // later ones true, so stopAfter 1 stops at the second question.
  bool stopPressed() override { return stopAfter >= 0 && ++asked > stopAfter; }

  std::vector<std::string> events;
  std::vector<int> bars;
  int stopAfter = -1;
  int asked = 0;
};

class KeyBuildTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    auto& a01 = session->access<FLA01>();
    ASSERT_EQ(a01.open(), Level::Benign); // the browse window's opening
    // Inserted out of key order, so the ordered read after a rebuild shows the key at work.
    for (const char* code : {"B200", "A100", "C300"}) {
      a01.record.clear();
      a01.record.AnimalCode = code;
      ASSERT_EQ(a01.insert(), Level::Benign);
    }
    dictionary.BUILDKEYQ(FLA01::desc(), keys, 1, 1);
  }
  void TearDown() override {
    // The session, and the table it opened, are let go before the base fixture's teardown runs.
    session.reset();
    DataFolderTest::TearDown();
  }

  // The caption of each message the port showed, in order.
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& s : port.shown)
      out.push_back(s.caption);
    return out;
  }

  std::unique_ptr<Session> session;
  PRODICTIONARYCLASS dictionary;
  KeyQueue keys;
};

const char* const kConfirm =
    "Build keys for file||- This is not supported by all the drivers||- The file requires "
    "exclusive access|";
const char* const kMaybeElsewhere = "||The file may be opened by another user or on another thread";

TEST_F(KeyBuildTest, EveryKeyIsRebuiltWithItsProgressAndTheFileIsOpenAgainAsBefore) {
  auto& a01 = session->access<FLA01>();
  port.answerButton(ButtonYes);
  RecordedDisplay display;
  EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::Built);

  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, kConfirm);
  EXPECT_EQ(port.shown[0].caption, "Confirm");
  EXPECT_EQ(port.shown[0].icon, Icon::Question);
  EXPECT_EQ(port.shown[1].text, "Build completed");
  EXPECT_EQ(port.shown[1].caption, "Build");
  EXPECT_EQ(port.shown[1].icon, Icon::Information);

  // One "Key: " line per key, in key order, between the window's opening and closing.
  std::vector<std::string> expected{"start", "Key:"};
  for (const KEYQTYPE& k : keys)
    expected.push_back("Key: " + std::string(k.KEYLABEL.clip()));
  expected.push_back("finish");
  EXPECT_EQ(display.events, expected);
  ASSERT_FALSE(display.bars.empty());
  EXPECT_EQ(display.bars.back(), 100);

  // Shared again, once, as the browse had it; the records are all there, in key order.
  EXPECT_EQ(a01.openCount(), 1);
  EXPECT_FALSE(a01.openedExclusive());
  a01.set(FLA01::AnimalCodeKey);
  std::vector<std::string> codes;
  while (a01.next() == Level::Benign)
    codes.push_back(a01.record.AnimalCode.str());
  EXPECT_EQ(codes, (std::vector<std::string>{"A100", "B200", "C300"}));
}

// With no answer queued the port gives the question's default. Neither that default nor an
// explicit No starts the rebuild, and the progress window never opens.
TEST_F(KeyBuildTest, OnlyYesGoesOn) {
  auto& a01 = session->access<FLA01>();
  RecordedDisplay display;
  // No is the default.
  EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::Declined);
  port.answerButton(ButtonNo);
  EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::Declined);
  EXPECT_EQ(captions(), (std::vector<std::string>{"Confirm", "Confirm"}));
  EXPECT_TRUE(display.events.empty());
  EXPECT_EQ(a01.openCount(), 1);
}

TEST_F(KeyBuildTest, TheTableOpenElsewhereIsRefusedAndLeftOpenAsItWas) {
  auto& a01 = session->access<FLA01>();
  struct Case {
    const char* what;
    std::function<void()> hold, release;
    int openCount;
  };
  auto other = newSession();
  auto& theirs = other->access<FLA01>();
  // In the second case this session opens the table a second time, so it is open twice during the
  // run. Each case's release closes what its hold opened, so the next case starts from a single
  // open.
  const Case cases[] = {
      {"another session's browse", [&] { theirs.open(); }, [&] { theirs.close(); }, 1},
      {"a second browse of this session", [&] { a01.open(); }, [&] { a01.close(); }, 2},
  };
  for (const Case& c : cases) {
    port.shown.clear();
    c.hold();
    port.answerButton(ButtonYes);
    RecordedDisplay display;
    EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::NotExclusive) << c.what;
    ASSERT_EQ(port.shown.size(), 2u) << c.what;
    EXPECT_EQ(port.shown[1].text,
              std::string("the file is open in another window of this program") + kMaybeElsewhere);
    EXPECT_EQ(port.shown[1].caption, "Cannot open exclusively");
    EXPECT_EQ(port.shown[1].icon, Icon::Exclamation);
    EXPECT_TRUE(display.events.empty()) << c.what;
    EXPECT_EQ(a01.openCount(), c.openCount) << c.what;
    EXPECT_FALSE(a01.openedExclusive());
    c.release();
  }
}

TEST_F(KeyBuildTest, AnotherProgramWritingToTheDataSetKeepsTheRebuildOut) {
  auto& a01 = session->access<FLA01>();
  auto other = newSession();
  auto writer = other->database(other->dataDir);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->begin());
  // A short busy wait makes the exclusive open give up quickly while the other session's
  // transaction holds the store.
  session->database(session->dataDir)->setBusyTimeout(50);
  port.answerButton(ButtonYes);
  port.answerButton(ButtonCancel); // the session's "try again?" while the store stays busy
  RecordedDisplay display;
  EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::NotExclusive);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Cannot open exclusively");
  EXPECT_NE(port.shown.back().text.find(kMaybeElsewhere), std::string::npos);
  EXPECT_EQ(a01.openCount(), 1);
  // Ends the other session's transaction so the store is free again.
  writer->rollback();
}

TEST_F(KeyBuildTest, StopClosesTheWindowAndChangesNothing) {
  auto& a01 = session->access<FLA01>();
  port.answerButton(ButtonYes);
  RecordedDisplay display;
  // The first stop question answers false and the second true, so the run stops after it has
  // begun. The display is finished, no completion message follows the confirmation, and the three
  // records remain.
  display.stopAfter = 1;
  EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::Stopped);
  EXPECT_EQ(captions(), (std::vector<std::string>{"Confirm"}));
  EXPECT_EQ(display.events.back(), "finish");
  EXPECT_EQ(a01.openCount(), 1);
  EXPECT_EQ(a01.records(), 3);
}

TEST_F(KeyBuildTest, ARebuildThatFailsIsReportedAndTheFileIsOpenAgainAsBefore) {
  // A key whose index is lost cannot be rebuilt.
  ASSERT_TRUE(test::dropKeyIndex(*session->database(session->dataDir), "FLA01", "CampCodeKey"));
  auto& a01 = session->access<FLA01>();
  port.answerButton(ButtonYes);
  RecordedDisplay display;
  EXPECT_EQ(KeyBuild(a01, keys, &port).run(display), KeyBuild::Outcome::Failed);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].caption, "Build File");
  EXPECT_EQ(port.shown[1].icon, Icon::Exclamation);
  EXPECT_FALSE(port.shown[1].text.empty());
  EXPECT_EQ(display.events.back(), "finish");
  EXPECT_EQ(a01.openCount(), 1);
  EXPECT_FALSE(a01.openedExclusive());
  EXPECT_EQ(a01.records(), 3);
}

TEST(KeyBuildBar, WithoutAPercentageTheBarCyclesFromZeroTo99) {
  test::TempDir dir{"ptl-bar"};
  Session s;
  s.dataDir = dir.str();
  KeyQueue none;
  // An empty key queue and no port: only barFor is exercised here.
  KeyBuild b(s.access<FLA01>(), none, nullptr);
  // A given percentage comes back unchanged and does not move the cycle: the first zero after it
  // still yields 1.
  EXPECT_EQ(b.barFor(40), 40);
  std::vector<int> bars;
  // Each zero steps the cycle through 1 to 99, then 0, then 1 again, so the 100th call gives 0 and
  // the 101st gives 1.
  for (int i = 0; i < 101; ++i)
    bars.push_back(b.barFor(0));
  EXPECT_EQ(bars[0], 1);
  EXPECT_EQ(bars[98], 99);
  EXPECT_EQ(bars[99], 0);
  EXPECT_EQ(bars[100], 1);
  EXPECT_EQ(b.barFor(75), 75);
}

} // namespace
