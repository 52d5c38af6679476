/*
 * Checks the application-number queue kept in the globals: qAdd puts APPNUM at the front of
 * AppNumQueue and leaves APPNUM2 in APPNUMV2, qGet copies the current entry into APPNUM and
 * APPNUMV2 into APPNUM2, and qDelete removes the current entry once. LibraryTest calls
 * resetForTests before and after each test.
 */
#include "data/globals.h"

#include "data/tests/library_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace ptl {
namespace {

class LogInQueueTest : public LibraryTest {};

TEST_F(LogInQueueTest, GetFromAnEmptyQueueKeepsTheBufferAndStillRestoresAppNum2) {
  globals().update([](Globals& g) {
    g.APPNUM = 41;
    g.APPNUM2 = 5;
    g.APPNUMV2 = 9;
  });
  // Nothing is queued, so APPNUM keeps 41 while APPNUM2 still takes 9 from APPNUMV2.
  qGet();
  Globals g = globals().snapshot();
  EXPECT_EQ(g.APPNUM, 41);
  EXPECT_EQ(g.APPNUM2, 9);
  qDelete();
  EXPECT_TRUE(globals().snapshot().AppNumQueue.empty());
}

TEST_F(LogInQueueTest, QueueAddsInFrontAndDeletesTheCurrentEntryOnce) {
  auto add = [](LONG appNum, LONG appNum2) {
    globals().update([&](Globals& g) {
      g.APPNUM = appNum;
      g.APPNUM2 = appNum2;
    });
    qAdd();
  };
  add(100, 1);
  add(200, 2);
  Globals g = globals().snapshot();
  EXPECT_EQ(g.AppNumQueue, (std::vector<LONG>{200, 100}));
  EXPECT_EQ(g.APPNUMV2, 2);

  globals().update([](Globals& g) {
    g.APPNUM = 0;
    g.APPNUM2 = 0;
  });
  qGet();
  g = globals().snapshot();
  EXPECT_EQ(g.APPNUM, 200);
  EXPECT_EQ(g.APPNUM2, 2);

  qDelete();
  qDelete(); // nothing is current after a delete
  EXPECT_EQ(globals().snapshot().AppNumQueue, (std::vector<LONG>{100}));
  qGet();
  qDelete();
  EXPECT_TRUE(globals().snapshot().AppNumQueue.empty());
}

} // namespace
} // namespace ptl
