/*
 * Checks the control files OVS90, OVSY01, FLW90, FLW01 and FLW02: where each lies, which driver
 * reads it, its disk and message names, its keys and its widened fields. The store tests write
 * each record type through a RoundTrip. They also check that scale programs and data sets are
 * numbered from 1, and that set names are unique whatever their case.
 */
#include "data/files_control.h"
#include "data/tests/round_trip.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptl {
namespace {

// Only OVS90 lies in the program directory and only FLW02 is read as text. OVSY01's message name
// differs from its disk name in capitals.
TEST(ControlFiles, WhereTheyLieAndHowTheyAreRead) {
  struct Case {
    const FileDesc& file;
    FileHome home;
    Driver driver;
    const char* diskName;
    const char* messageName;
  };
  const Case cases[] = {
      {OVS90::desc(), FileHome::ProgramDir, Driver::Record, "OVS90", "OVS90"},
      {OVSY01::desc(), FileHome::DataSet, Driver::Record, "OVSY01", "Ovsy01"},
      {FLW90::desc(), FileHome::DataSet, Driver::Record, "FLW90", "FLW90"},
      {FLW01::desc(), FileHome::DataSet, Driver::Record, "FLW01", "FLW01"},
      {FLW02::desc(), FileHome::DataSet, Driver::Text, "FLW02", "FLW02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.label);
    EXPECT_EQ(c.file.home, c.home);
    EXPECT_EQ(c.file.driver, c.driver);
    EXPECT_EQ(c.file.diskName, c.diskName);
    EXPECT_EQ(c.file.messageName, c.messageName);
  }
  // The import file is one line of text per record.
  ASSERT_EQ(FLW02::desc().fields.size(), 1u);
  EXPECT_EQ(FLW02::desc().fields[0].type, FieldType::String);
  EXPECT_EQ(FLW02::desc().fields[0].width, 250);
  EXPECT_TRUE(FLW02::desc().keys.empty());
  EXPECT_TRUE(OVSY01::desc().keys.empty());
  // The program name keeps 128 characters before its zero byte.
  EXPECT_EQ(FLW90::desc().fields[FLW90::desc().fieldIndex("ProgName")].width, 128);
}

// Each row gives the components in key order and the four flags in the order expectKey takes them.
TEST(ControlFiles, KeysHaveTheirComponentsInOrderAndTheirAttributes) {
  const test::KeyCase cases[] = {
      {OVS90::desc(), "DataSetNumberKey", {"DataSetNumber"}, true, true, true, true},
      {OVS90::desc(), "SetNameKey", {"SetName"}, true, true, false, false},
      {FLW90::desc(), "ProgNumberKey", {"ProgNumber"}, true, false, true, true},
      {FLW01::desc(), "AccCodeKey", {"AccCode", "TrDate"}, false, true, false, false},
      {FLW01::desc(),
       "MonthDescKey",
       {"MonthDesc", "AccCode", "TrDate"},
       false,
       true,
       false,
       false},
      {FLW01::desc(),
       "MonthTypeAccKey",
       {"MonthDesc", "AccType", "AccCode"},
       false,
       true,
       false,
       false},
      {FLW01::desc(), "ClientsCodeKey", {"ClientsCode", "TrDate"}, false, true, false, false},
  };
  for (const auto& c : cases)
    test::expectKey(c);
}

// The values are set and read on a cleared FLW01 in memory, with no store involved, so only the
// field conversion is tested.
TEST(ControlFiles, WidenedWorkFieldsKeepTheirLayoutBytesAndHoldLargerValues) {
  struct Case {
    const char* field;
    int layoutBytes;
    const char* pastOldLimit;
  };
  // Veterinary costs summed over a month's animals; a long stay's feed intake against its mass.
  const Case cases[] = {{"AnimalVetCosts", 4, "1234567.89"}, {"DMPerc", 3, "1234.56"}};
  const FileDesc& d = FLW01::desc();
  FLW01 rec;
  rec.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    int f = d.fieldIndex(c.field);
    ASSERT_GE(f, 0);
    // The layout sizes stay 4 and 3 bytes even though the values need more digits.
    EXPECT_EQ(d.fields[f].bytes, c.layoutBytes);
    ASSERT_TRUE(setFieldText(d, &rec, f, c.pastOldLimit));
    EXPECT_EQ(fieldText(d, &rec, f), c.pastOldLimit);
  }
}

// Each check writes one record of the type and reads it back through the store.
TEST(ControlFiles, RecordsSurviveAStoreRoundTrip) {
  test::RoundTrip trip;
  trip.check<OVS90>();
  trip.check<OVSY01>();
  trip.check<FLW90>();
  trip.check<FLW01>();
}

// The three primed programs get 1, 2 and 3. A data set primed as 1 is stored, and the next is
// primed as 2. "MAIN YARD" repeats "Main Yard" apart from case and is refused; cancelAutoInc gives
// number 2 back, leaving one set.
TEST(ControlFiles, DataSetsAndScaleProgramsAreNumberedAndSetNamesAreUniqueInAnyCase) {
  test::RoundTrip trip;
  auto& progs = trip.session().access<FLW90>();
  std::vector<int> numbers;
  for (const char* desc : {"Scale A", "Scale B", "Scale C"}) {
    ASSERT_EQ(progs.primeRecord(), Level::Benign);
    numbers.push_back(progs.record.ProgNumber);
    progs.record.ProgDescription = desc;
    ASSERT_EQ(progs.insert(), Level::Benign);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));

  auto& sets = trip.session().access<OVS90>();
  ASSERT_EQ(sets.primeRecord(), Level::Benign);
  EXPECT_EQ(sets.record.DataSetNumber, 1);
  sets.record.SetName = "Main Yard";
  ASSERT_EQ(sets.insert(), Level::Benign);
  ASSERT_EQ(sets.primeRecord(), Level::Benign);
  EXPECT_EQ(sets.record.DataSetNumber, 2);
  sets.record.SetName = "MAIN YARD";
  EXPECT_EQ(sets.tryInsert(), Level::Notify);
  sets.cancelAutoInc();
  EXPECT_EQ(sets.records(), 1);
}

} // namespace
} // namespace ptl
