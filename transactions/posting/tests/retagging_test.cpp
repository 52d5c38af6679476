#include "transactions/posting/retagging.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "data/transaction_codes.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/tests/books_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ptl;

namespace {

// Whatever a scenario posts, the books must still agree.
class RetaggingTest : public test::BooksChecked<test::DataSetTest> {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    for (FileManager* f : {static_cast<FileManager*>(&s->access<FLA01>()),
                           static_cast<FileManager*>(&s->access<FLT01>()),
                           static_cast<FileManager*>(&s->access<FLT10>()),
                           static_cast<FileManager*>(&s->access<FLB10>())})
      ASSERT_EQ(f->open(), Level::Benign);
  }

  void animal(const char* code, BYTE status, BYTE checked = 0) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.Status = status;
    a.record.Checked = checked;
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  void document(ULONG number, BYTE code, LONG outCount = 0) {
    auto& d = s->access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    d.record.TrCode = code;
    d.record.TrDate = 1;
    d.record.AnimOutCount = outCount;
    ASSERT_EQ(d.insert(), Level::Benign);
  }
  void line(const char* animal, ULONG document, LONG date, BYTE code, BYTE removable = 0) {
    auto& l = s->access<FLT10>();
    l.record.clear();
    l.record.AnimalCode = animal;
    l.record.DocumentNumber = document;
    l.record.Date = date;
    l.record.TrCode = code;
    l.record.Removable = removable;
    ASSERT_EQ(l.insert(), Level::Benign);
  }
  void group(ULONG number, ULONG document) {
    auto& g = s->access<FLB10>();
    g.record.clear();
    g.record.PurchaseGroup = number;
    g.record.DocumentNumber = document;
    ASSERT_EQ(g.insert(), Level::Benign);
  }

  std::map<std::string, int> tags() {
    std::map<std::string, int> out;
    auto& a = s->access<FLA01>();
    a.set(FLA01::AnimalCodeKey);
    while (a.tryNext() == Level::Benign)
      out[a.record.AnimalCode.str()] = a.record.Checked;
    return out;
  }
  LONG documentOutCount(ULONG number) {
    auto& d = s->access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    EXPECT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
    return d.record.AnimOutCount;
  }
  // The Removable flags of an animal's lines, in date order.
  std::string removable(const char* animal) {
    std::string flags;
    auto& l = s->access<FLT10>();
    l.set(FLT10::AnimDateKey);
    while (l.tryNext() == Level::Benign)
      if (l.record.AnimalCode == animal)
        flags += std::to_string(l.record.Removable);
    return flags;
  }

  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(RetaggingTest, ADocumentsAnimalsAreTaggedAgainAndOnlyThey) {
  animal("A", kInHerd, 0);
  animal("B", kInHerd, 1); // tagged, but not of the document
  animal("C", kOutOfHerd, 0);
  animal("D", kInHerd, 0);
  document(7, kTrFeeding);
  for (LONG day = 1; day <= 3; ++day) {
    line("A", 7, day, kTrFeeding);
    line("C", 7, day, kTrFeeding);
  }
  document(8, kTrFeeding);
  line("D", 8, 1, kTrFeeding);

  const RetagResult retagged = REMARKPREVANIMALS(*s, 7);
  ASSERT_TRUE(retagged.posting);
  EXPECT_EQ(tags(), (std::map<std::string, int>{{"A", 1}, {"B", 0}, {"C", 0}, {"D", 0}}));
  // The out animal is warned of once per line, for the window to show.
  EXPECT_EQ(retagged.warnings, std::vector<std::string>(3, "Animal marked that is Out!"));
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(RetaggingTest, OutCountsRemovableLinesAndTagsFollowTheAnimals) {
  animal("A", kOutOfHerd, 1);
  animal("B", kAwaitingGrading, 0);
  animal("C", kInHerd, 1);
  // A feeding of 10 days for three animals, two of which have left.
  document(1, kTrFeeding);
  for (LONG day = 1; day <= 10; ++day)
    for (const char* a : {"A", "B", "C"})
      line(a, 1, day, kTrFeeding);
  // The purchase of the three, and a group without a document.
  document(2, kTrPurchase, 5);
  for (const char* a : {"A", "B", "C"})
    line(a, 2, 0, kTrPurchase);
  group(1, 2);
  group(2, 0);
  // C came back into the herd: its lines were removable.
  line("C", 0, 11, kTrWeighing, 1);

  ASSERT_TRUE(RESETCOUNTERS(*s));
  EXPECT_EQ(documentOutCount(1), 2);
  EXPECT_EQ(documentOutCount(2), 2);
  EXPECT_EQ(removable("A"), std::string(11, '1'));
  EXPECT_EQ(removable("C"), std::string(12, '0'));
  EXPECT_EQ(tags(), (std::map<std::string, int>{{"A", 0}, {"B", 0}, {"C", 1}}));
  auto& g = s->access<FLB10>();
  g.record.clear();
  g.record.PurchaseGroup = 1;
  ASSERT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  EXPECT_EQ(g.record.AnimOutCount, 2);
  g.record.PurchaseGroup = 2;
  ASSERT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  EXPECT_EQ(g.record.AnimOutCount, 0);
}

// More records to change than one batch of the recount's writes: every one of them changed, those
// around the batches' edges included, and no other.
TEST_F(RetaggingTest, OutCountsHoldOverManyAnimalsOutSomeBack) {
  constexpr int kAnimals = 1300;
  constexpr int kLinesEach = 2;
  // By the animal's number: out and tagged, awaiting grading and untagged, or back in the herd
  // and tagged, with its lines still marked removable from when it was out.
  auto statusOf = [](int i) {
    return i % 3 == 0 ? kOutOfHerd : i % 3 == 1 ? kAwaitingGrading : kInHerd;
  };
  auto codeOf = [](int i) { return "N" + std::to_string(10000 + i); };
  {
    Transaction tx(s->access<FLA01>().database());
    document(1, kTrFeeding, 5);
    group(1, 1);
    for (int i = 0; i < kAnimals; ++i) {
      const BYTE status = statusOf(i);
      animal(codeOf(i).c_str(), status, status == kAwaitingGrading ? 0 : 1);
      for (int day = 1; day <= kLinesEach; ++day)
        line(codeOf(i).c_str(), 1, day, kTrFeeding, status == kInHerd ? 1 : 0);
    }
    ASSERT_TRUE(tx.commit());
  }

  ASSERT_TRUE(RESETCOUNTERS(*s));
  int outAnimals = 0;
  std::map<std::string, int> wantTags;
  std::map<std::string, std::string> wantRemovable;
  for (int i = 0; i < kAnimals; ++i) {
    const bool out = statusOf(i) != kInHerd;
    outAnimals += out ? 1 : 0;
    wantTags[codeOf(i)] = out ? 0 : 1;
    wantRemovable[codeOf(i)] = std::string(kLinesEach, out ? '1' : '0');
  }
  EXPECT_EQ(tags(), wantTags);
  std::map<std::string, std::string> gotRemovable;
  auto& l = s->access<FLT10>();
  l.set(FLT10::AnimDateKey);
  while (l.tryNext() == Level::Benign)
    gotRemovable[l.record.AnimalCode.str()] += std::to_string(l.record.Removable);
  EXPECT_EQ(gotRemovable, wantRemovable);
  EXPECT_EQ(documentOutCount(1), outAnimals);
  auto& g = s->access<FLB10>();
  g.record.clear();
  g.record.PurchaseGroup = 1;
  ASSERT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  EXPECT_EQ(g.record.AnimOutCount, outAnimals * kLinesEach);
}
