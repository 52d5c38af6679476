// A posting whose files cannot be opened is told once, by the file's own error handler: the
// posting's result carries nothing more to tell.

#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "platform/framework/session.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/feeding/feeding.h"
#include "transactions/out/animals_out.h"
#include "transactions/purchases/purchases.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ptl;

namespace {

// Adds nothing to DataSetTest: the sessions, the shared port and the data folder all come from it.
class ToldOnceTest : public test::DataSetTest {};

} // namespace

// Every posting here runs in a second session while the first holds the animals file exclusively;
// each must come back not posted and leave exactly one message on the shared port.
TEST_F(ToldOnceTest, FilesThatCannotBeOpenedAreToldOnceByEveryPosting) {
  const LONG day = dateFromYmd(2026, 3, 10);
  // Another window holds the animals file alone: no posting here can open it.
  auto holder = newSession();
  std::string why;
  // holder lives to the end of the test, so the exclusive open covers every posting in the loop
  // below.
  ASSERT_EQ(holder->access<FLA01>().openExclusive(&why), Level::Benign) << why;
  auto s = newSession();

  // The inputs carry ordinary form values, so what each posting reports must be the file that
  // cannot be opened, checked below by the word "exclusively".
  FLB10 group;
  group.clear();
  group.PurchaseDate = day;
  group.NumberAnimals = 1;
  group.GroupMass = Number(300);
  group.PurchasePrice = Number(100);
  group.GroupGender = "2";
  group.Camp = "C1";
  group.AutoPrefix = "AB";
  group.AutoStartNumber = 1;
  group.PriceSplit = "2";
  // The eight per-animal flags are set through pointers to their fields, all to 1.
  for (BYTE* flag : {&group.MassPer, &group.PricePer, &group.AddCostPer, &group.SexPer,
                     &group.CampPer, &group.BreedPer, &group.PrefixPer, &group.NumberPer})
    *flag = 1;
  FeedingInput feeding;
  feeding.startDate = feeding.endDate = day;
  feeding.rationCode = "R1";
  feeding.feedSpec = kFeedKgPerDay;
  feeding.kgFeed = Number(100);
  AdditionalInput additional;
  additional.splitOption = kSplitByNumber;
  additional.trCode = kTrAdditionalDebit;
  additional.date = day;
  additional.debit = Number(100);
  InterestPosting interest;
  interest.date = day;
  interest.rate = Number(10);
  AnimalsOutInput out;
  out.group.clear();
  out.group.SalesGroup = 1;
  out.group.OutDate = day;
  out.group.OutType = kOutLeftHerd;
  out.group.OutCode = "D";

  // Each lambda captures the session and the inputs by reference; some postings return a larger
  // result, and only its PostingResult is kept.
  const std::pair<const char*, std::function<PostingResult()>> postings[] = {
      {"camp change", [&] { return changeAnimalCamp(*s, "A1", day, "C1").posting; }},
      {"group camp change", [&] { return changeTaggedAnimalsCamp(*s, day, "C1").posting; }},
      {"camp change taken back", [&] { return takeBackCampChange(*s, "A1", day); }},
      {"interest", [&] { return postInterest(*s, interest).posting; }},
      {"interest recalculated", [&] { return recalculateInterest(*s); }},
      {"animals out", [&] { return postAnimalsOut(*s, out).posting; }},
      {"previous transactions deleted", [&] { return deletePreviousTransactions(*s, 1).posting; }},
      {"sales group deleted", [&] { return deleteSalesGroup(*s, 1).posting; }},
      {"moved back for grading", [&] { return moveBackForGrading(*s, 1); }},
      {"purchase", [&] { return postPurchase(*s, {group, true, {}}).posting; }},
      {"feeding", [&] { return postFeeding(*s, feeding).posting; }},
      {"additional", [&] { return postAdditional(*s, additional, {}).posting; }},
  };
  for (const auto& [name, post] : postings) {
    SCOPED_TRACE(name);
    // Cleared per posting, so the count below holds only what this one posting told.
    port.shown.clear();
    const PostingResult r = post();
    EXPECT_FALSE(r.isPosted());
    // The file's own error handler has already put its message on port; the result must add
    // nothing more.
    showPostingResult(&port, r); // as the window does
    ASSERT_EQ(port.shown.size(), 1u) << port.shown.back().text;
    EXPECT_NE(port.shown[0].text.find("exclusively"), std::string::npos) << port.shown[0].text;
  }
}
