#include "transactions/lists/type_pickers.h"

#include "platform/records/testing/fail_writes.h"
#include "transactions/lists/tests/type_pickers_fixture.h"

#include <gtest/gtest.h>

using namespace ptl;
using namespace ptl::test::types;

namespace {

TEST_F(TypePickersTest, TypesAreTaggedOneAtATimeOrAllInOneGo) {
  TransactionTypeTags tags(*s);
  EXPECT_EQ(tags.tagOne(9).flag, 1); // 7 is no tag
  EXPECT_EQ(tags.tagOne(6).flag, 1);
  EXPECT_EQ(tags.tagOne(6).flag, 0); // twice: as it was
  EXPECT_EQ(tags.tagOne(4).posting.outcome, PostingResult::Outcome::Refused) << "no such type";
  EXPECT_EQ(flags(), (Flags{{1, 1}, {2, 0}, {6, 0}, {9, 1}}));
  EXPECT_TRUE(tags.tagAll());
  EXPECT_EQ(flags(), (Flags{{1, 1}, {2, 1}, {6, 1}, {9, 1}}));
  EXPECT_TRUE(tags.removeAll());
  EXPECT_EQ(flags(), (Flags{{1, 0}, {2, 0}, {6, 0}, {9, 0}}));

  // A refused write leaves every type as it was and is told once.
  auto& t = s->access<FLT90>();
  ASSERT_EQ(t.open(), Level::Benign);
  test::FailWrites refuse(t.table(),
                          {.write = test::Write::Update, .field = "TrCode", .value = "9"});
  t.close();
  port.shown.clear();
  const FilePosting tagged = tags.tagAll();
  EXPECT_EQ(tagged.posting.outcome, PostingResult::Outcome::Failed);
  showFilePosting(&port, t, tagged); // as the tag list shows it
  EXPECT_EQ(flags(), (Flags{{1, 0}, {2, 0}, {6, 0}, {9, 0}}));
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos);
}

} // namespace
