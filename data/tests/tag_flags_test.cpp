#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "data/tag_flags.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace ptl;

namespace tagtest {
#define TTAG_FIELDS(F)                                                                             \
  F(Code, ::ptl::String<3>, "@s3", "")                                                             \
  F(Checked, ::ptl::BYTE, "@n3", "")
#define TTAG_KEYS(K) K(CodeKey, "TG:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TTAG, TTAG_FIELDS, TTAG_KEYS)
PTL_DEFINE_RECORD(TTAG, TTAG_FIELDS, TTAG_KEYS, {.label = "TTAG", .prefix = "TG"})
// The same file without its flag.
#define TTAGN_FIELDS(F) F(Code, ::ptl::String<3>, "@s3", "")
#define TTAGN_KEYS(K)
PTL_DECLARE_RECORD(TTAGN, TTAGN_FIELDS, TTAGN_KEYS)
PTL_DEFINE_RECORD(TTAGN, TTAGN_FIELDS, TTAGN_KEYS, {.label = "TTAGN", .prefix = "TN"})
} // namespace tagtest

using tagtest::TTAG;

TEST(TagFlags, TagsOneRecordOrAllOfThemInOneGo) {
  test::TempDir dir("ptl-tag");
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  Session s(&port);
  s.dataDir = dir.str();
  s.errors = &errors;
  auto& f = s.access<TTAG>();
  std::vector<std::int64_t> positions;
  for (const char* code : {"A", "B", "C"}) {
    f.record.clear();
    f.record.Code = code;
    ASSERT_EQ(f.insert(), Level::Benign);
    positions.push_back(f.position());
  }
  TagFlags tags(f, TTAG::desc().fieldIndex("Checked"));
  EXPECT_EQ(tags.toggle(positions[1]), 1);
  EXPECT_EQ(tags.toggle(positions[1]), 0);
  EXPECT_EQ(tags.toggle(positions[1]), 1);

  ASSERT_EQ(tags.setAll(1), Level::Benign);
  auto count = [&](BYTE flag) {
    int n = 0;
    f.set();
    while (f.next() == Level::Benign)
      n += f.record.Checked == flag;
    return n;
  };
  EXPECT_EQ(count(1), 3);

  // While another writer holds the store, Remove all changes nothing and says why.
  Session other(&port);
  other.dataDir = dir.str();
  auto& g = other.access<TTAG>();
  g.useFile();
  Transaction hold(g.database());
  ASSERT_TRUE(hold.began());
  EXPECT_NE(tags.setAll(0), Level::Benign);
  EXPECT_EQ(port.shown.back().caption, "Transaction cancelled");
  hold.rollback();
  EXPECT_EQ(count(1), 3);
  ASSERT_EQ(tags.setAll(0), Level::Benign);
  EXPECT_EQ(count(0), 3);
}

// A file that cannot be read to its end is not tagged in part, nor reported as done.
TEST(TagFlags, TagAllThatCannotReadTheFileSaysSo) {
  test::TempDir dir("ptl-tag");
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  Session s(&port);
  s.dataDir = dir.str();
  s.errors = &errors;
  auto& f = s.access<TTAG>();
  f.record.clear();
  f.record.Code = "A";
  ASSERT_EQ(f.insert(), Level::Benign);
  // Another program converts the file to a layout without the flag.
  auto store = Database::open(dir.str());
  Table converted(store, tagtest::TTAGN::desc(), "TTAG");
  ASSERT_TRUE(converted.upgrade());

  TagFlags tags(f, TTAG::desc().fieldIndex("Checked"));
  EXPECT_NE(tags.setAll(1), Level::Benign);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Record Retrieval Error");
}
