/*
 * Checks FCCLEARW01 with two sessions on one data set: s fills, reads and clears the work file,
 * while other counts its rows and once holds a transaction open. The file must end empty with a
 * blank buffer, or, while held, stay whole with the user told.
 */
#include "data/clear_work_file.h"
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ptl;

namespace {

class ClearWorkFileTest : public test::DataSetTest {
protected:
  void SetUp() override {
    // The base set-up loads the library and sets the control files, so it runs before any session
    // is made.
    DataFolderTest::SetUp();
    s = newSession();
    other = newSession();
  }

  void addRows(int n) {
    auto& w01 = s->access<FLW01>();
    ASSERT_EQ(w01.useFile(), Level::Benign);
    Transaction tx(w01.database());
    for (int i = 0; i < n; ++i) {
      w01.record.clear();
      w01.record.AnimalCode = "A" + std::to_string(i);
      ASSERT_EQ(w01.insert(), Level::Benign);
    }
    ASSERT_TRUE(tx.commit());
  }
  // Counted through the other session, so the count is the store's and not s's window's.
  std::int64_t rows() { return other->access<FLW01>().records(); }

  std::unique_ptr<Session> s;
  std::unique_ptr<Session> other;
};

} // namespace

TEST_F(ClearWorkFileTest, EveryRowGoesAndTheBufferIsBlank) {
  // The second pass adds its 500 rows to the file the first pass left empty.
  for (int n : {0, 500}) {
    SCOPED_TRACE(n);
    addRows(n);
    auto& w01 = s->access<FLW01>();
    w01.set();
    if (n > 0) {
      ASSERT_EQ(w01.next(), Level::Benign) << "the window was reading the file";
    }
    FCCLEARW01(*s);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(w01.record.AnimalCode.blank());
    EXPECT_NE(w01.next(), Level::Benign) << "nothing is left to read";
  }
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(ClearWorkFileTest, AWorkFileHeldByAnotherWriterIsLeftWholeAndTheUserTold) {
  addRows(20);
  {
    auto& w01 = other->access<FLW01>();
    Transaction held(w01.database());
    ASSERT_TRUE(held.began());
    // The clear runs while other's transaction is open; held ends at the closing brace.
    FCCLEARW01(*s);
  }
  EXPECT_EQ(rows(), 20) << "no row is deleted without the transaction";
  // The user is asked whether to try again first, and gives up.
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown.front().caption, "Data Set In Use");
  const auto& m = port.shown.back();
  EXPECT_EQ(m.text.rfind("Transaction Error - ", 0), 0u) << m.text;
  EXPECT_EQ(m.text.size(), std::string("Transaction Error - ").size() + 32)
      << "the error text is shown in a fixed width";
  EXPECT_EQ(m.caption, "");
  EXPECT_EQ(m.icon, Icon::None);

  // Once the other writer is done the work file empties.
  port.shown.clear();
  FCCLEARW01(*s);
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(port.shown.empty());
}
