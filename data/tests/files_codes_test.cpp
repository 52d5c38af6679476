/*
 * Checks the code files: their key layout and flags, the FLA10A alias of the accounts file, and
 * where FLA90 and FLA10 lie. It then stores records through a RoundTrip to check every field, the
 * alias, numbered interest rates and the mix-treatment key. Codes in the store compare without
 * regard to case, so a code that differs only in capitals counts as taken.
 */
#include "data/files_codes.h"
#include "data/tests/round_trip.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ptl;

namespace {

// Each row gives the file, the key name, its components in order and its four flags in the order
// expectKey takes them.
TEST(FilesCodesTest, KeysNameTheirLabelsComponentsAndAttributes) {
  const test::KeyCase cases[] = {
      {FLA10::desc(), "AccCodeKey", {"AccCode"}, true, true, true, false},
      {FLA10::desc(), "AccTypeKey", {"AccType"}, false, true, false, false},
      {FLA10A::desc(), "AccCodeKey", {"AccCode"}, true, true, true, false},
      {FLA90::desc(), "TypeDescKey", {"Description"}, true, true, false, false},
      {FLP02::desc(), "KeyProcess", {"ProcessCode"}, false, true, false, false},
      {FLP02::desc(), "KeyProcessComp", {"ProcessCode", "TreatCode"}, true, true, true, false},
      {FLR01::desc(), "KeyBreedCode", {"BreedCode"}, true, true, true, false},
      {FLS90::desc(), "RateNumberKey", {"RateNumber"}, true, true, true, true},
      {FLS90::desc(), "PercAccUniqueKey", {"InterestRate", "AccCode"}, true, true, false, false},
      {FLS90::desc(), "RateKey", {"InterestRate"}, false, true, false, false},
  };
  for (const auto& c : cases)
    test::expectKey(c);
}

// FLA10A has FLA10's disk name and identical fields, so both read one file, but FLA10A has its own
// message name and prefix. FLA90 lies in the program directory as FLA90e, while FLA10 lies in the
// data set.
TEST(FilesCodesTest, AliasAndAccountTypesLieWhereTheirNamesSay) {
  const FileDesc& acc = FLA10::desc();
  const FileDesc& alias = FLA10A::desc();
  EXPECT_EQ(alias.diskName, acc.diskName);
  EXPECT_EQ(alias.messageName, "FLA10A");
  EXPECT_EQ(alias.prefix, "A10A");
  ASSERT_EQ(alias.fields.size(), acc.fields.size());
  for (std::size_t i = 0; i < acc.fields.size(); ++i) {
    EXPECT_EQ(alias.fields[i].name, acc.fields[i].name);
    EXPECT_EQ(alias.fields[i].type, acc.fields[i].type);
    EXPECT_EQ(alias.fields[i].bytes, acc.fields[i].bytes);
    EXPECT_EQ(alias.fields[i].picture, acc.fields[i].picture);
  }
  EXPECT_EQ(FLA90::desc().home, FileHome::ProgramDir);
  EXPECT_EQ(FLA90::desc().diskName, "FLA90e");
  EXPECT_EQ(acc.home, FileHome::DataSet);
}

// trip is declared first because session and port are bound to it; members are initialised in
// declaration order.
class FilesCodesStoreTest : public ::testing::Test {
protected:
  test::RoundTrip trip{"ptl-codes"};
  Session& session = trip.session();
  ScriptedUserPort& port = trip.port();
};

// Each check writes a record of that type and reads it back; none of them may show a message.
TEST_F(FilesCodesStoreTest, EveryFieldSurvivesTheStore) {
  trip.check<FLA10>();
  trip.check<FLA90>();
  trip.check<FLB01>();
  trip.check<FLC01>();
  trip.check<FLC10>();
  trip.check<FLG01>();
  trip.check<FLO01>();
  trip.check<FLS01>();
  trip.check<FLV01>();
  trip.check<FLP01>();
  trip.check<FLP02>();
  trip.check<FLR01>();
  trip.check<FLU01>();
  trip.check<FLS90>();
  EXPECT_TRUE(port.shown.empty());

  // The account just written is found through the alias, whole, and a second one with the same
  // code is refused there: both names are the one file.
  const FLA10 written = session.buffer<FLA10>();
  auto& alias = session.access<FLA10A>();
  alias.record.clear();
  alias.record.AccCode = "zaaa"; // codes compare without regard to case
  ASSERT_EQ(alias.fetch(FLA10A::AccCodeKey), Level::Benign);
  EXPECT_EQ(alias.record.AccCode, written.AccCode);
  EXPECT_EQ(alias.record.AccType, written.AccType);
  EXPECT_EQ(alias.record.Description, written.Description);
  EXPECT_EQ(alias.tryInsert(), Level::Notify);
}

// The unique key is rate plus account, compared without case, so "int" at 15.5 repeats the first
// row. Rows one and two get numbers 1 and 2. The third is primed with 3 and refused, and
// cancelAutoInc gives 3 back. The fourth then takes 3, leaving three records.
TEST_F(FilesCodesStoreTest, RatesAreNumberedAndARateIsUniquePerAccount) {
  auto& rates = session.access<FLS90>();
  struct Row {
    float rate;
    const char* account;
    Level expected;
  };
  const Row rows[] = {
      {15.5f, "INT", Level::Benign},
      {15.5f, "BANK", Level::Benign},
      {15.5f, "int", Level::Notify}, // the same rate and account
      {12.0f, "INT", Level::Benign},
  };
  int expectedNumber = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.rate) + " " + r.account);
    ASSERT_EQ(rates.primeRecord(), Level::Benign);
    EXPECT_EQ(rates.record.RateNumber, expectedNumber);
    rates.record.InterestRate = r.rate;
    rates.record.AccCode = r.account;
    if (r.expected == Level::Benign) {
      EXPECT_EQ(rates.tryInsert(), Level::Benign);
      ++expectedNumber;
    } else {
      EXPECT_EQ(rates.tryInsert(), Level::Notify);
      rates.cancelAutoInc();
    }
  }
  EXPECT_EQ(rates.records(), 3);
}

// "mix1" with "vac" repeats "MIX1" with "VAC" apart from case and is refused, while VAC in MIX2 is
// a different pair and is accepted.
TEST_F(FilesCodesStoreTest, ATreatmentOccursOnceInAMix) {
  auto& comp = session.access<FLP02>();
  struct Row {
    const char* mix;
    const char* treatment;
    Level expected;
  };
  const Row rows[] = {
      {"MIX1", "VAC", Level::Benign},
      {"MIX1", "DIP", Level::Benign},
      {"mix1", "vac", Level::Notify},
      {"MIX2", "VAC", Level::Benign},
  };
  for (const auto& r : rows) {
    comp.record.clear();
    comp.record.ProcessCode = r.mix;
    comp.record.TreatCode = r.treatment;
    EXPECT_EQ(comp.tryInsert(), r.expected) << r.mix << " " << r.treatment;
  }
}

} // namespace
