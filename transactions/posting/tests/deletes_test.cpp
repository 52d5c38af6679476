// The deletes of what was posted - a weighing or treatment row, a treatment mix - that the store
// refuses: everything stays as it was, the result is Failed, and the user hears of it exactly once
// when the window shows the result, whether the file's handler told it on the way or the store's
// text comes with the result.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/treatments/mix_postings.h"
#include "transactions/treatments/single_treatments.h"
#include "transactions/weighing/weighings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

using namespace ptl;
using namespace ptl::test;

namespace {

// After the animals' camp changes and purchases: no posting asks the date check.
const LONG kPosted = march(20);

struct Delete {
  const char* name;
  // Posts what is then deleted; gives its line's position or its document's number.
  std::function<std::int64_t(Session&)> post;
  std::function<PostingResult(Session&, std::int64_t)> remove;
};

const Delete kDeletes[] = {
    {"weighing row",
     [](Session& s) {
       return postWeighingRow(s, {"BULL", 0, kPosted, num("320")}).position;
     },
     [](Session& s, std::int64_t at) { return deleteWeighingLine(s, at); }},
    {"treatment row",
     [](Session& s) {
       return postTreatmentRow(s, {"BULL", 0, kPosted, "VET", "DIP", num("2")}).position;
     },
     [](Session& s, std::int64_t at) { return deleteTreatmentLine(s, at); }},
    {"treatment mix",
     [](Session& s) {
       return static_cast<std::int64_t>(
           postTreatmentMix(s, {true, kPosted, "INTAKE"}).documentNumber);
     },
     [](Session& s, std::int64_t document) {
       return deleteTreatmentMix(s, static_cast<ULONG>(document), false);
     }},
};

class DeletesTest : public DataFolderTest {
protected:
  std::unique_ptr<Session> seeded(const std::string& folder) {
    auto s = newSession(folder);
    addIntakeMix(*s);
    addAnimal(*s, "BULL", "C1", march(1), "300");
    return s;
  }
};

} // namespace

TEST_F(DeletesTest, ADeleteTheStoreRefusesIsFailedChangesNothingAndIsToldOnce) {
  int folder = 0;
  for (const Delete& d : kDeletes) {
    SCOPED_TRACE(d.name);
    auto s = seeded("set" + std::to_string(++folder));
    const std::int64_t posted = d.post(*s);
    ASSERT_NE(posted, 0);
    const std::int64_t lines = recordsOf(*s, FLT10::desc());
    const std::int64_t documents = recordsOf(*s, FLT01::desc());
    const FLA01 before = animalOf(*s, "BULL");
    port.shown.clear();

    PostingResult r;
    {
      auto& t10 = s->access<FLT10>();
      ASSERT_EQ(t10.useFile(), Level::Benign);
      FailWrites refused(t10.table(), Write::Delete);
      r = d.remove(*s, posted);
      EXPECT_GT(refused.failed(), 0);
    }
    EXPECT_EQ(r.outcome, PostingResult::Outcome::Failed) << r.message;
    showPostingResult(s->userPort(), r); // as the window does
    EXPECT_EQ(port.shown.size(), 1u);

    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines);
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), documents);
    const FLA01 after = animalOf(*s, "BULL");
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "the animal's figures changed";

    // Once the store takes it, the same delete lands.
    EXPECT_TRUE(d.remove(*s, posted).isPosted());
    EXPECT_EQ(recordsOf(*s, FLT10::desc()), lines - 1);
  }
}
