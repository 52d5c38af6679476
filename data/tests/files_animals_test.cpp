/*
 * Checks the descriptors of FLA01, FLA02 and FLA03, then stores FLA01 records in a session on a
 * temporary directory. The descriptor tests pin field offsets, the field order of compound keys
 * and the key flags. The store tests check that widened totals keep values beyond their layout
 * digits. They also check that animal codes match without regard to case while breed codes do not.
 */
#include "data/files_animals.h"
#include "data/tests/round_trip.h"

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ptl;

// A field in the wrong place or of the wrong size shifts every later offset, which the total
// alone does not show when two fields trade places.
TEST(AnimalFiles, FieldsLieAtTheirLayoutOffsets) {
  // Each row names a field and the byte offset at which it must start within the record.
  const test::OffsetCase cases[] = {
      {FLA01::desc(), "PurchaseDate", 19},
      {FLA01::desc(), "OutDate", 43},
      {FLA01::desc(), "Sex", 61},
      {FLA01::desc(), "KgFeedIntake", 105},
      {FLA01::desc(), "AnimalVetCosts", 110},
      {FLA01::desc(), "CampCode", 114},
      {FLA01::desc(), "LastCampChangeDate", 125},
      {FLA01::desc(), "GradeDate", 140},
      {FLA01::desc(), "LastPDG", 152},
      {FLA02::desc(), "PDG", 18},
      {FLA03::desc(), "Dosage", 16},
      {FLA03::desc(), "Cost", 20},
  };
  for (const auto& c : cases)
    test::expectOffset(c);
}

// Components are listed in key order; the same fields in another order would make a different key.
TEST(AnimalFiles, CompoundKeysListTheirFieldsInOrder) {
  const test::ComponentsCase cases[] = {
      {FLA01::desc(), "AnimStatusKey", {"AnimalCode", "Status"}},
      {FLA01::desc(), "SaleSiteKey", {"SaleSiteCode", "AnimalCode"}},
      {FLA01::desc(), "OutCodeKey", {"OutCode", "AnimalCode"}},
      {FLA01::desc(), "SalesGroupKey", {"SalesGroup", "AnimalCode"}},
      {FLA01::desc(), "GradeCodeKey", {"GradeCode", "AnimalCode"}},
      {FLA01::desc(), "CampCodeKey", {"CampCode", "AnimalCode"}},
      {FLA01::desc(), "AnimCodeSexKey", {"AnimalCode", "Sex"}},
      {FLA02::desc(), "AnimalDateKey", {"AnimalCode", "WeighDate"}},
      {FLA03::desc(), "AnimalDateKey", {"AnimalCode", "TreatmentDate"}},
  };
  for (const auto& c : cases)
    test::expectComponents(c);
}

// In FLA01 only AnimalCodeKey is primary and unique, only BreedcodeKey and StatusKey compare case,
// and no key auto-increments. Each label is "A01:" followed by the key name. FLA02 and FLA03 have
// no unique or primary key at all.
TEST(AnimalFiles, OnlyTheAnimalCodeIsUniqueAndOnlyBreedAndStatusKeysAreCaseSensitive) {
  const FileDesc& d = FLA01::desc();
  for (const auto& k : d.keys) {
    bool isCode = k.name == "AnimalCodeKey";
    bool caseSensitive = k.name == "BreedcodeKey" || k.name == "StatusKey";
    EXPECT_EQ(k.primary, isCode) << k.name;
    EXPECT_EQ(k.unique, isCode) << k.name;
    EXPECT_EQ(k.nocase, !caseSensitive) << k.name;
    EXPECT_FALSE(k.autoInc) << k.name;
    EXPECT_EQ(k.label, "A01:" + k.name);
  }
  for (const FileDesc* other : {&FLA02::desc(), &FLA03::desc()})
    for (const auto& k : other->keys)
      EXPECT_FALSE(k.unique || k.primary) << other->label << ":" << k.name;
}

// dir is declared before session, so it is constructed first and destroyed last, outliving the
// session that SetUp points at it.
class AnimalStoreTest : public ::testing::Test {
protected:
  void SetUp() override { session.dataDir = dir.str(); }

  test::TempDir dir{"ptl-animals"};
  Session session;
};

// The running totals keep their layout size for the dictionary but hold what postings add up.
TEST_F(AnimalStoreTest, WidenedTotalsKeepLayoutBytesAndHoldMoreThanTheLayoutDigits) {
  struct Case {
    const char* field;
    int layoutBytes;
    const char* value; // past the most the layout's digits hold
  } cases[] = {
      {"AnimalVetCosts", 4, "123456.78"},
      {"KgFeedIntake", 5, "12345678.90"},
  };
  const FileDesc& d = FLA01::desc();
  auto& animals = session.access<FLA01>();
  animals.record.clear();
  animals.record.AnimalCode = "W00001";
  for (const auto& c : cases) {
    int f = d.fieldIndex(c.field);
    ASSERT_GE(f, 0) << c.field;
    // The dictionary still reports the layout sizes, 4 and 5 bytes, even though the values need
    // more digits.
    EXPECT_EQ(d.fields[f].bytes, c.layoutBytes) << c.field;
    // setFieldText writes the text into field f of the record and must accept a value wider than
    // the layout digits.
    ASSERT_TRUE(setFieldText(d, &animals.record, f, c.value)) << c.field;
  }
  ASSERT_EQ(animals.insert(), Level::Benign);

  animals.record.clear();
  animals.record.AnimalCode = "W00001";
  // Fetching by AnimalCodeKey reads the stored record back, and each total must come back as the
  // same text.
  ASSERT_EQ(animals.fetch(FLA01::AnimalCodeKey), Level::Benign);
  for (const auto& c : cases)
    EXPECT_EQ(fieldText(d, &animals.record, d.fieldIndex(c.field)), c.value) << c.field;

  // A posting adds to the total in place.
  animals.record.AnimalVetCosts = Number(animals.record.AnimalVetCosts) + Number(900000);
  // The stored 123456.78 plus 900000 must still be accepted by update.
  EXPECT_EQ(animals.update(), Level::Benign);
}

// After "AB00012" is stored, "ab00012" is the same code. Inserting it is refused, and fetching
// with it finds the stored record with its original capitals and breed.
TEST_F(AnimalStoreTest, AnimalCodesDifferingOnlyInCaseAreTheSameAnimal) {
  auto& animals = session.access<FLA01>();
  animals.record.clear();
  animals.record.AnimalCode = "AB00012";
  animals.record.Breedcode = "BRA";
  ASSERT_EQ(animals.insert(), Level::Benign);

  animals.record.clear();
  animals.record.AnimalCode = "ab00012";
  EXPECT_EQ(animals.tryInsert(), Level::Notify);

  animals.record.clear();
  animals.record.AnimalCode = "ab00012";
  ASSERT_EQ(animals.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(animals.record.AnimalCode, "AB00012");
  EXPECT_EQ(animals.record.Breedcode, "BRA");

  // The breed key compares case and all: "bra" is not the breed stored.
  animals.record.clear();
  animals.record.Breedcode = "bra";
  EXPECT_EQ(animals.tryFetch(FLA01::BreedcodeKey), Level::Notify);
}
