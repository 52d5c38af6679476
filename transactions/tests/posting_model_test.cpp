/*
 * Tests the posting model on a test data set. One test checks which animals a group posting takes,
 * with all animals or with only the tagged ones. The other checks the shared values: date text,
 * product title, language and add-or-change mode.
 */
#include "transactions/posting_model.h"

#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"

#include <gtest/gtest.h>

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
  // Only A1, C3 and b1 are in the herd. B2 is left out although tagged, and D4 is awaiting
  // grading. With tagged animals only, A1 drops out.
  for (const Animal& x :
       {Animal{"C3", kInHerd, 1}, Animal{"A1", kInHerd, 0}, Animal{"B2", kOutOfHerd, 1},
        Animal{"D4", kAwaitingGrading, 0}, Animal{"b1", kInHerd, 1}}) {
    a.record.clear();
    a.record.AnimalCode = x.code;
    a.record.Status = x.status;
    a.record.Checked = x.checked;
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  auto chosen = [&s](bool all) {
    std::vector<std::string> codes;
    EXPECT_TRUE(chosenAnimals(*s, all, codes));
    return codes;
  };
  // The expected order puts b1 between A1 and C3, so the codes are not ordered with capitals
  // before lower case.
  EXPECT_EQ(chosen(true), (std::vector<std::string>{"A1", "b1", "C3"}));
  EXPECT_EQ(chosen(false), (std::vector<std::string>{"b1", "C3"}));
  EXPECT_TRUE(a.opened()); // the caller's open file stays open
}

TEST_F(PostingModelTest, SharedValues) {
  // A date gives its digits as year, month and day. kNoDate gives empty text.
  EXPECT_EQ(lookUpdateText(dateFromYmd(2026, 3, 7)), "20260307");
  EXPECT_EQ(lookUpdateText(kNoDate), "");
  EXPECT_EQ(productTitle(), "Pastrel");
  // Language 2 changes the product title and makes afrikaans() report true.
  setLanguage(2);
  EXPECT_EQ(productTitle(), "Velmoraan");
  EXPECT_TRUE(afrikaans());
  setAddOrChange(PostingMode::Change);
  EXPECT_EQ(addOrChange(), PostingMode::Change);
  // The test ends with the mode set back to Add.
  setAddOrChange(PostingMode::Add);
}
