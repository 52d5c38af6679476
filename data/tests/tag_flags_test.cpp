#include "data/tag_flags.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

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

namespace {

// A data set of its own, its messages going to a scripted port.
struct TagFile {
  test::TempDir dir{"ptl-tag"};
  ScriptedUserPort port;
  ErrorHandler errors;
  Session s{&port};
  TagFile() {
    errors.setUserPort(&port);
    s.dataDir = dir.str();
    s.errors = &errors;
  }
  // Adds a record of each code; their positions.
  std::vector<std::int64_t> add(std::initializer_list<const char*> codes) {
    auto& f = s.access<TTAG>();
    std::vector<std::int64_t> positions;
    for (const char* code : codes) {
      f.record.clear();
      f.record.Code = code;
      EXPECT_EQ(f.insert(), Level::Benign);
      positions.push_back(f.position());
    }
    return positions;
  }
};

} // namespace

TEST(TagFlags, TagsOneRecordOrAllOfThemInOneGo) {
  TagFile t;
  auto& [dir, port, errors, s] = t;
  auto& f = s.access<TTAG>();
  const std::vector<std::int64_t> positions = t.add({"A", "B", "C"});
  TagFlags tags(f, TTAG::desc().fieldIndex("Checked"));
  EXPECT_EQ(tags.toggle(positions[1]).flag, 1);
  EXPECT_EQ(tags.toggle(positions[1]).flag, 0);
  EXPECT_EQ(tags.toggle(positions[1]).flag, 1);

  ASSERT_TRUE(tags.setAll(1));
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
  const FilePosting removed = tags.setAll(0);
  EXPECT_EQ(removed.posting.outcome, PostingResult::Outcome::Failed);
  // The list tells it once, as not posted, to be tried again: no fault of the file.
  port.shown.clear();
  showFilePosting(&port, f, removed);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown.back().kind, "message");
  EXPECT_EQ(port.shown.back().caption, productTitle());
  EXPECT_EQ(port.shown.back().text, "Nothing was posted or changed: another user was writing to "
                                    "the data set and had not finished in time.|Try again in a "
                                    "moment.");
  hold.rollback();
  EXPECT_EQ(count(1), 3);
  ASSERT_TRUE(tags.setAll(0));
  EXPECT_EQ(count(0), 3);
}

// A file that cannot be read to its end is not tagged in part, nor reported as done.
TEST(TagFlags, TagAllThatCannotReadTheFileSaysSo) {
  TagFile t;
  auto& [dir, port, errors, s] = t;
  auto& f = s.access<TTAG>();
  t.add({"A"});
  // Another program converts the file to a layout without the flag.
  auto store = Database::open(dir.str());
  Table converted(store, tagtest::TTAGN::desc(), "TTAG");
  ASSERT_TRUE(converted.upgrade());

  TagFlags tags(f, TTAG::desc().fieldIndex("Checked"));
  const FilePosting tagged = tags.setAll(1);
  EXPECT_EQ(tagged.posting.outcome, PostingResult::Outcome::Failed);
  showFilePosting(&port, f, tagged);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Record Retrieval Error");
}

// A tag that cannot be turned over is never taken for a flag: a record not on file is refused
// without a word, one that cannot be read or written has failed, told once by the file's error
// handler. The result carries no text, so the tag list has nothing more to tell; the stored flag
// is as it was.
TEST(TagFlags, AToggleThatCannotBeDoneIsRefusedOrFailedAndTellsNothingMore) {
  TagFile t;
  auto& [dir, port, errors, s] = t;
  auto& f = s.access<TTAG>();
  const std::vector<std::int64_t> positions = t.add({"A", "B"});
  ASSERT_EQ(f.table().remove(positions[1]).status, DbStatus::Ok);
  TagFlags tags(f, TTAG::desc().fieldIndex("Checked"));
  Session other(&port);
  other.dataDir = dir.str();

  struct Case {
    const char* what;
    std::function<TagToggle()> toggle;
    PostingResult::Outcome outcome;
    std::size_t told; // messages shown by the file manager
  };
  const Case cases[] = {
      {"a record gone since the list was read", [&] { return tags.toggle(positions[1]); },
       PostingResult::Outcome::Refused, 0},
      {"a code not on file",
       [&] {
         f.record.clear();
         f.record.Code = "Z";
         return tags.toggleFound(f.tryFetch(tagtest::TTAG::CodeKey));
       },
       PostingResult::Outcome::Refused, 0},
      {"a write while another writer holds the store",
       [&] {
         auto& g = other.access<TTAG>();
         g.useFile();
         Transaction hold(g.database());
         EXPECT_TRUE(hold.began());
         return tags.toggle(positions[0]);
       },
       PostingResult::Outcome::Failed, 2}, // "Data Set In Use", not retried; "Record Update Error"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.shown.clear();
    const TagToggle toggled = c.toggle();
    EXPECT_EQ(toggled.posting.outcome, c.outcome);
    EXPECT_TRUE(toggled.posting.message.empty());
    EXPECT_EQ(port.shown.size(), c.told);
    EXPECT_EQ(f.record.Checked, 0) << "the buffer as the file has it";
    ASSERT_EQ(f.reget(positions[0]), Level::Benign);
    EXPECT_EQ(f.record.Checked, 0);
  }
  // Then, with the store free, the same record turns over.
  EXPECT_EQ(tags.toggle(positions[0]).flag, 1);
}
