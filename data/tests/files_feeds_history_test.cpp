/*
 * Checks the feed files FLF01 to FLF10 and the history files FLHT01, FLHT10, FLHB10 and FLHS10.
 * The descriptor tests pin key components and flags and the history files' naming rule. They also
 * check that each history field can hold whatever its live field of the same name holds. The store
 * tests round-trip every file and check that a feed appears only once in a ration.
 */
#include "data/files_feeds_history.h"
#include "data/files_groups.h"
#include "data/files_transactions.h"
#include "data/tests/round_trip.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace ptl {
namespace {

// Rows list the components in key order and the flags in the order expectKey takes them.
TEST(FeedsHistoryFiles, KeysHaveTheirComponentsInOrderAndTheirAttributes) {
  const test::KeyCase cases[] = {
      {FLF03::desc(), "RationCodeKey", {"RationCode", "FeedCode"}, true, true, false, false},
      {FLF10::desc(), "FeedingNoKey", {"FeedingNo"}, true, true, true, true},
      {FLF10::desc(), "AccCodeKey", {"AccCode", "LookUpDate"}, false, true, false, false},
      {FLHT01::desc(), "TRNUMBERDOCNO", {"DOCUMENTNUMBER", "TRNUMBER"}, true, true, false, false},
      {FLHT10::desc(),
       "ANIMDATEDOCKEY",
       {"ANIMALCODE", "DATE", "DOCUMENTNUMBER"},
       false,
       true,
       false,
       false},
      {FLHT10::desc(),
       "DATEANIMALTRCODEKEY",
       {"DATE", "ANIMALCODE", "TRCODE"},
       false,
       true,
       false,
       false},
      // Case-insensitive here, unlike the live file's date key.
      {FLHT10::desc(), "DATEKEY", {"DATE"}, false, true, false, false},
      {FLHB10::desc(),
       "SALESITEDATEKEY",
       {"SALESITECODE", "PURCHASEDATE"},
       false,
       true,
       false,
       false},
      {FLHB10::desc(), "YearEndKey", {"YearEndNumber"}, false, false, false, false},
      {FLHS10::desc(), "CLIENTSDATEKEY", {"CLIENTSCODE", "OUTDATE"}, false, true, false, false},
  };
  for (const auto& c : cases)
    test::expectKey(c);
}

// Returns true when s has no lowercase letter, so digits, colons and the empty string all pass.
// The cast keeps a negative char away from std::islower, which does not accept one.
bool allCapitals(const std::string& s) {
  for (char ch : s)
    if (std::islower(static_cast<unsigned char>(ch)))
      return false;
  return true;
}

// In each history file, every key and field except the last is named in capitals. The last ones
// are the mixed-case YearEndKey and YearEndNumber, and history fields carry no description.
TEST(FeedsHistoryFiles, HistoryNamesAreCapitalsButTheYearEndOnes) {
  for (const FileDesc* d : {&FLHT01::desc(), &FLHT10::desc(), &FLHB10::desc(), &FLHS10::desc()}) {
    SCOPED_TRACE(d->label);
    // Guards keys.back() below, which would be undefined on an empty list.
    ASSERT_FALSE(d->keys.empty());
    // i + 1 < size skips the last entry, the year-end one, which is checked separately.
    for (std::size_t i = 0; i + 1 < d->keys.size(); ++i) {
      EXPECT_TRUE(allCapitals(d->keys[i].name)) << d->keys[i].name;
      EXPECT_EQ(d->keys[i].label, d->prefix + ":" + d->keys[i].name);
    }
    const KeyDesc& last = d->keys.back();
    EXPECT_EQ(last.label, d->prefix + ":YearEndKey");
    EXPECT_EQ(test::componentNames(*d, last), std::vector<std::string>{"YearEndNumber"});

    for (std::size_t i = 0; i + 1 < d->fields.size(); ++i) {
      EXPECT_TRUE(allCapitals(d->fields[i].name)) << d->fields[i].name;
      EXPECT_EQ(d->fields[i].description, "");
    }
    EXPECT_EQ(d->fields.back().name, "YearEndNumber");
  }
}

// A closing copies every field of a live record into its history twin: the twin's field of the
// same name must take any value the live field can hold.
TEST(FeedsHistoryFiles, HistoryFieldsHoldEverythingTheirLiveTwinsHold) {
  struct Twin {
    const FileDesc& live;
    const FileDesc& history;
    const char* liveOnly; // the live tag flag, which the history file does not keep
  };
  const Twin twins[] = {{FLT01::desc(), FLHT01::desc(), ""},
                        {FLT10::desc(), FLHT10::desc(), ""},
                        {FLB10::desc(), FLHB10::desc(), "Mark"},
                        {FLS10::desc(), FLHS10::desc(), "Checked"}};
  for (const auto& t : twins) {
    // Each live field is looked up by name in the history file, and only the named live-only field
    // may be missing. For FLT01 and FLT10 liveOnly is empty, so every field needs a twin.
    for (const FieldDesc& f : t.live.fields) {
      SCOPED_TRACE(t.live.prefix + ":" + f.name);
      int h = t.history.fieldIndex(f.name);
      if (f.name == t.liveOnly) {
        EXPECT_LT(h, 0);
        continue;
      }
      ASSERT_GE(h, 0);
      const FieldDesc& hf = t.history.fields[h];
      EXPECT_EQ(hf.type, f.type);
      EXPECT_EQ(hf.use, f.use);
      EXPECT_EQ(hf.places, f.places);
      // Digits and width may grow in the history file but never shrink, while type, use and places
      // must match.
      EXPECT_GE(hf.digits, f.digits);
      EXPECT_GE(hf.width, f.width);
      // Strings and decimals may take more bytes in the history file; every other type must match
      // byte for byte.
      if (f.type != FieldType::String && f.type != FieldType::Decimal) {
        EXPECT_EQ(hf.bytes, f.bytes);
      }
    }
  }
}

struct WideCase {
  const FileDesc& file;
  const char* field;
  int layoutBytes;
  const char* pastOldLimit;
};

TEST(FeedsHistoryFiles, WidenedFieldsKeepTheirLayoutBytesAndHoldLargerValues) {
  const WideCase cases[] = {
      {FLHB10::desc(), "GROUPMASS", 4, "123456.78"},
      {FLHB10::desc(), "AUTOPREFIX", 1, "ABC"},
      {FLHT01::desc(), "KGFEED", 4, "250000.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.label + ":" + c.field);
    int f = c.file.fieldIndex(c.field);
    ASSERT_GE(f, 0);
    EXPECT_EQ(c.file.fields[f].bytes, c.layoutBytes);
    // The record is a plain byte buffer of recordSize bytes, cleared through the descriptor before
    // the field is set.
    std::vector<char> rec(c.file.recordSize);
    clearRecord(c.file, rec.data());
    ASSERT_TRUE(setFieldText(c.file, rec.data(), f, c.pastOldLimit));
    EXPECT_EQ(fieldText(c.file, rec.data(), f), c.pastOldLimit);
  }
}

TEST(FeedsHistoryFiles, RecordsSurviveAStoreRoundTrip) {
  test::RoundTrip trip;
  trip.check<FLF01>();
  trip.check<FLF02>();
  trip.check<FLF03>();
  trip.check<FLF10>();
  trip.check<FLHT01>();
  trip.check<FLHT10>();
  trip.check<FLHB10>();
  trip.check<FLHS10>();
}

TEST(FeedsHistoryFiles, AFeedOccursOnceInARation) {
  test::RoundTrip trip;
  // The lines' rations are on file: where the program's relations are registered, a line needs
  // its ration.
  auto& rations = trip.session().access<FLF02>();
  for (const char* code : {"R1", "R2"}) {
    rations.record.clear();
    rations.record.RationCode = code;
    ASSERT_EQ(rations.tryInsert(), Level::Benign);
  }
  auto& comp = trip.session().access<FLF03>();
  // Clears the record each time so that only the two codes differ between inserts, and returns the
  // insert's level.
  auto add = [&](const char* ration, const char* feed) {
    comp.record.clear();
    comp.record.RationCode = ration;
    comp.record.FeedCode = feed;
    return comp.tryInsert();
  };
  EXPECT_EQ(add("R1", "MAIZ"), Level::Benign);
  EXPECT_EQ(add("R1", "HAY"), Level::Benign);
  EXPECT_EQ(add("R2", "MAIZ"), Level::Benign);
  // Refused because it matches R1 with MAIZ apart from case.
  EXPECT_EQ(add("r1", "maiz"), Level::Notify);
}

} // namespace
} // namespace ptl
