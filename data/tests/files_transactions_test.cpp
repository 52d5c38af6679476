/*
 * Checks the transaction files FLT01, FLT10, FLT02, FLT90, FLM01 and FLH01, first through their
 * descriptors and then in a store on a temporary directory. The descriptor tests pin field
 * offsets, key components, the flags of the FLT10 line keys and where each file lies. The store
 * tests check the widened document kilograms, that each unique key refuses a second record, and
 * that identical lines are all kept. A typed suite round-trips every animal and transaction file.
 */
#include "data/files_animals.h"
#include "data/files_transactions.h"
#include "data/tests/round_trip.h"

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ptl;

// ---- the declarations ----

TEST(TransactionFiles, FieldsLieAtTheirLayoutOffsets) {
  // Each row gives the byte offset at which the field must start.
  const test::OffsetCase cases[] = {
      {FLT01::desc(), "Description", 9},    {FLT01::desc(), "NumberAnimals", 81},
      {FLT01::desc(), "KgFeed", 104},       {FLT01::desc(), "TrNumber", 121},
      {FLT01::desc(), "AnimOutCount", 126}, {FLT10::desc(), "DocumentNumber", 16},
      {FLT10::desc(), "TrCode", 49},        {FLT10::desc(), "CampChangedFrom", 72},
      {FLT10::desc(), "Removable", 87},     {FLT02::desc(), "LookUpDate", 17},
      {FLT02::desc(), "Amount", 27},        {FLT90::desc(), "Checked", 26},
      {FLH01::desc(), "ClosedOff", 12},
  };
  for (const auto& c : cases)
    test::expectOffset(c);
}

// Components are given in key order, with names spelled as the descriptors spell them.
TEST(TransactionFiles, CompoundKeysListTheirFieldsInOrder) {
  const test::ComponentsCase cases[] = {
      {FLT01::desc(), "AccCodeDateKey", {"AccCode", "LookUpdate"}},
      {FLT01::desc(), "MonthDescKey", {"MonthDesc", "LookUpdate"}},
      {FLT01::desc(), "AnimalCodeKey", {"AnimalCode", "LookUpdate"}},
      {FLT01::desc(), "PurchaseGroupKey", {"PurchaseGroup", "LookUpdate"}},
      {FLT01::desc(), "SalesgrLookupKey", {"SalesGroup", "LookUpdate"}},
      {FLT01::desc(), "TrCodeKey", {"TrCode", "LookUpdate"}},
      {FLT01::desc(), "TrNumberDocNo", {"DocumentNumber", "TrNumber"}},
      {FLT10::desc(), "AnimDateKey", {"AnimalCode", "Date"}},
      {FLT10::desc(), "AnimDocKey", {"AnimalCode", "DocumentNumber"}},
      {FLT10::desc(), "AnimDateDocKey", {"AnimalCode", "Date", "DocumentNumber"}},
      {FLT10::desc(), "SalegrAnimTrcdKey", {"SalesGroup", "AnimalCode", "TrCode"}},
      {FLT10::desc(), "DateAnimalTrcodeKey", {"Date", "AnimalCode", "TrCode"}},
      {FLT10::desc(), "AnimalTrCodeDateKey", {"AnimalCode", "TrCode", "Date"}},
      {FLT10::desc(), "RemableKey", {"Removable", "Date"}},
      {FLT10::desc(), "CampDateAnimalKey", {"CampCode", "Date", "AnimalCode"}},
      {FLT10::desc(), "AnimDateTrCodeKey", {"AnimalCode", "Date", "TrCode"}},
      {FLT10::desc(), "CampDateTrCodeAnimalKey", {"CampCode", "Date", "TrCode", "AnimalCode"}},
      {FLT02::desc(), "AnimalDateKey", {"AnimalCode", "LookUpDate"}},
  };
  for (const auto& c : cases)
    test::expectComponents(c);
}

// No FLT10 key is unique, primary or auto-numbered, which is why identical lines can all be
// stored. Only DateKey, RemableKey and AnimDateTrCodeKey compare case.
TEST(TransactionFiles, LineKeysAllowDuplicatesAndThreeCompareCase) {
  for (const auto& k : FLT10::desc().keys) {
    bool caseSensitive =
        k.name == "DateKey" || k.name == "RemableKey" || k.name == "AnimDateTrCodeKey";
    EXPECT_FALSE(k.unique || k.primary || k.autoInc) << k.name;
    EXPECT_EQ(k.nocase, !caseSensitive) << k.name;
  }
}

// FLT90 lies in the program directory as FLT90e; every other transaction file lies in the data set
// with its label as its disk name.
TEST(TransactionFiles, TransactionTypesLieInTheProgramDirectory) {
  const FileDesc& d = FLT90::desc();
  EXPECT_EQ(d.home, FileHome::ProgramDir);
  EXPECT_EQ(d.diskName, "FLT90e");
  for (const FileDesc* other :
       {&FLT01::desc(), &FLT10::desc(), &FLT02::desc(), &FLM01::desc(), &FLH01::desc()}) {
    EXPECT_EQ(other->home, FileHome::DataSet) << other->label;
    EXPECT_EQ(other->diskName, other->label);
  }
}

// ---- in the store ----

class TransactionStoreTest : public ::testing::Test {
protected:
  // dir is declared before session, so it outlives the session that SetUp points at it.
  void SetUp() override { session.dataDir = dir.str(); }

  test::TempDir dir{"ptl-transactions"};
  Session session;
};

// A feeding document's kilograms are a total over every animal and day of the feeding.
TEST_F(TransactionStoreTest, DocumentKilogramsHoldMoreThanTheLayoutDigits) {
  const FileDesc& d = FLT01::desc();
  int f = d.fieldIndex("KgFeed");
  EXPECT_EQ(d.fields[f].bytes, 4);

  auto& docs = session.access<FLT01>();
  docs.record.clear();
  docs.record.DocumentNumber = 1;
  // 600 × 12 × 31 = 223200 kg is stored in a field of 4 layout bytes and must read back as
  // "223200.00", with two places.
  docs.record.KgFeed = Number(600) * Number(12) * Number(31); // 600 head, 12 kg, a month
  ASSERT_EQ(docs.insert(), Level::Benign);
  docs.record.clear();
  docs.record.DocumentNumber = 1;
  ASSERT_EQ(docs.fetch(FLT01::DocumentNoKey), Level::Benign);
  EXPECT_EQ(fieldText(d, &docs.record, f), "223200.00");
}

// Each case adds a record, then a second one that collides on a unique key; the first must be
// Benign and the second Notify. All cases share one session and run in the order listed.
TEST_F(TransactionStoreTest, UniqueKeysRefuseASecondRecord) {
  struct Case {
    const char* what;
    std::function<Level(bool second)> add;
  } cases[] = {
      {"a transaction type text differing only in case",
       [&](bool second) {
         auto& types = session.access<FLT90>();
         types.record.clear();
         // The second type has a new code but the same text in capitals, so the clash is on the
         // description.
         types.record.TrCode = second ? 2 : 1;
         types.record.Description = second ? "FEEDING" : "Feeding";
         return types.tryInsert();
       }},
      {"a month booked twice",
       [&](bool) {
         auto& months = session.access<FLM01>();
         // The record is not cleared, so both calls insert the same month.
         months.record.MonthDesc = "2024-03";
         return months.tryInsert();
       }},
      {"a document number and running number taken",
       [&](bool second) {
         auto& docs = session.access<FLT01>();
         docs.record.clear();
         docs.record.DocumentNumber = 7;
         docs.record.TrNumber = 3;
         // Only the type code changes; document number 7 and running number 3 stay the same.
         docs.record.TrCode = second ? 5 : 4;
         return docs.tryInsert();
       }},
      {"a year-end number taken",
       [&](bool second) {
         auto& closings = session.access<FLH01>();
         closings.record.clear();
         closings.record.YearEndNumber = 1;
         // Only ClosedOff changes; year-end number 1 stays the same.
         closings.record.ClosedOff = second ? 1 : 0;
         return closings.tryInsert();
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.add(false), Level::Benign) << c.what;
    EXPECT_EQ(c.add(true), Level::Notify) << c.what;
  }
}

// Three identical lines must all be accepted, because no FLT10 key is unique.
TEST_F(TransactionStoreTest, IdenticalLinesAreAllKept) {
  auto& lines = session.access<FLT10>();
  for (int i = 0; i < 3; ++i) {
    lines.record.clear();
    lines.record.AnimalCode = "AB00012";
    lines.record.Date = 80000;
    lines.record.TrCode = 3;
    lines.record.Debit = Number(125);
    ASSERT_EQ(lines.insert(), Level::Benign) << "line " << i;
  }
  EXPECT_EQ(lines.records(), 3);
}

// Each file of the animal and transaction groups keeps every field whole through the store,
// read back by a session of its own.
template <class R> class RoundTripTest : public ::testing::Test {};
using RoundTripFiles =
    ::testing::Types<FLA01, FLA02, FLA03, FLT01, FLT10, FLT02, FLT90, FLM01, FLH01>;
TYPED_TEST_SUITE(RoundTripTest, RoundTripFiles);

// Runs once for each type in RoundTripFiles, each time with a RoundTrip of its own.
TYPED_TEST(RoundTripTest, EveryFieldSurvivesTheStore) {
  test::RoundTrip trip{"ptl-roundtrip"};
  trip.check<TypeParam>();
}
