/*
 * Checks the file dictionary in two ways. A plain test compares each described file, by position,
 * with the kFiles table and checks its keys. Fixture tests open files through a session on a fresh
 * program directory and data set. They cover creating files on first open, language-specific code
 * files, defaults set by primeRecord, code lookups in other files, and auto-numbered interest
 * rates. Tests that switch language close the file before the switch and reopen it after.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace ptl;

namespace {

// Expected values for one file: its label, its layout size in bytes as recordBytes() reports it,
// and its counts of fields and keys.
struct FileRow {
  const char* label;
  int recordBytes;
  int fields;
  int keys;
};

// The file list with each file's layout size and its numbers of fields and keys.
const FileRow kFiles[] = {
    {"FLA01", 156, 36, 15}, {"FLA02", 22, 5, 2},    {"FLA03", 28, 5, 2},     {"FLT01", 130, 24, 13},
    {"FLT10", 88, 19, 20},  {"FLT02", 31, 7, 2},    {"FLT90", 27, 3, 2},     {"FLM01", 7, 1, 1},
    {"FLH01", 13, 4, 1},    {"FLB10", 102, 30, 8},  {"FLS10", 108, 19, 7},   {"FLA10", 30, 3, 2},
    {"FLA10A", 30, 3, 2},   {"FLA90", 26, 2, 2},    {"FLB01", 188, 10, 1},   {"FLC01", 180, 10, 1},
    {"FLC10", 29, 3, 1},    {"FLG01", 34, 3, 1},    {"FLO01", 31, 3, 1},     {"FLS01", 51, 3, 1},
    {"FLV01", 45, 5, 1},    {"FLP01", 42, 4, 2},    {"FLP02", 20, 4, 3},     {"FLR01", 23, 2, 1},
    {"FLU01", 32, 3, 1},    {"FLS90", 9, 3, 4},     {"FLF01", 72, 11, 2},    {"FLF02", 81, 13, 1},
    {"FLF03", 57, 12, 2},   {"FLF10", 41, 11, 4},   {"FLHT01", 134, 25, 14}, {"FLHT10", 92, 20, 16},
    {"FLHB10", 100, 30, 7}, {"FLHS10", 111, 19, 8}, {"OVS90", 310, 8, 2},    {"OVSY01", 28, 6, 0},
    {"FLW90", 193, 13, 1},  {"FLW01", 215, 42, 8},  {"FLW02", 250, 1, 0},
};

// A program directory and a data set with the library loaded on them.
class DictionaryTest : public test::DataSetTest {
protected:
  // The language is chosen before the session is created; any later language switch happens inside
  // a test.
  void SetUp() override {
    DataFolderTest::SetUp();
    setLanguage(1);
    session = newSession();
  }

  std::unique_ptr<Session> session;
};

} // namespace

// Rows are matched by position, so kFiles must list the files in the order dictionaryFiles()
// returns them. A size mismatch stops the test before any row is indexed.
TEST(Dictionary, EveryFileHasTheLayoutOfTheFileList) {
  const auto& files = dictionaryFiles();
  ASSERT_EQ(files.size(), std::size(kFiles));
  int fields = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileDesc& d = *files[i];
    SCOPED_TRACE(d.label);
    EXPECT_EQ(d.label, kFiles[i].label);
    EXPECT_EQ(d.recordBytes(), kFiles[i].recordBytes);
    EXPECT_EQ(static_cast<int>(d.fields.size()), kFiles[i].fields);
    EXPECT_EQ(static_cast<int>(d.keys.size()), kFiles[i].keys);
    fields += static_cast<int>(d.fields.size());
    for (const KeyDesc& k : d.keys) {
      // Each key label must start with the file's prefix and a colon; for example, a prefix of
      // "A01" requires labels beginning "A01:".
      EXPECT_EQ(k.label.substr(0, d.prefix.size() + 1), d.prefix + ":") << k.name;
      // Components are field indices, so each must be below the file's field count.
      for (int c : k.components)
        EXPECT_LT(c, static_cast<int>(d.fields.size())) << k.name;
    }
  }
  // 425 is the sum of the fields column of kFiles (36 + 5 + 5 + 24 + ... + 42 + 1), so the
  // descriptors' total must agree with the table as well as each row.
  EXPECT_EQ(fields, 425);
}

// Opening a file that does not exist yet must return Benign and leave it empty. Only record-driver
// files have a table to check; the text-driver FLW02 is checked afterwards as a plain file in the
// data directory.
TEST_F(DictionaryTest, OpeningEveryFileInAnEmptyDataSetCreatesIt) {
  for (const FileDesc* d : dictionaryFiles()) {
    FileManager& fm = session->manager(*d);
    EXPECT_EQ(fm.open(), Level::Benign) << d->label;
    EXPECT_EQ(fm.records(), 0) << d->label;
    if (d->driver == Driver::Record) {
      EXPECT_TRUE(fm.table().check()) << d->label;
    }
    fm.close();
  }
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "prog" / kStoreFileName));
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "FLW02"));
  // The program directory holds only the per-language code files and the data-set register.
  auto prog = Database::open((dir / "prog").string());
  // These are disk names, so FLA90 and FLT90 appear as FLA90e and FLT90e.
  EXPECT_EQ(prog->tableNames(), (std::vector<std::string>{"FLA90e", "FLT90e", "OVS90"}));
}

// A record added to FLA90 under language 2 must be invisible under language 1 and must be back
// once language 2 is chosen again.
TEST_F(DictionaryTest, CodeFilesFollowTheLanguage) {
  setLanguage(2);
  auto& types = session->access<FLA90>();
  types.open();
  types.record.clear();
  types.record.AccType = 1;
  types.record.Description = "Bates";
  ASSERT_EQ(types.insert(), Level::Benign);
  types.close();

  setLanguage(1);
  types.open();
  EXPECT_EQ(types.records(), 0) << "the English file is another file";
  types.close();
  setLanguage(2);
  types.open();
  EXPECT_EQ(types.records(), 1);
}

// primeRecord overwrites values rather than only filling blanks: CompType is set to 9 first and
// must come back as 0.
TEST_F(DictionaryTest, NewRecordsArePrimedWithTheirDefaults) {
  auto& groups = session->access<FLB10>();
  ASSERT_EQ(groups.primeRecord(), Level::Benign);
  EXPECT_EQ(groups.record.PriceSplit, "2");
  for (BYTE flag : {groups.record.MassPer, groups.record.PricePer, groups.record.AddCostPer,
                    groups.record.SexPer, groups.record.CampPer, groups.record.BreedPer,
                    groups.record.PrefixPer, groups.record.NumberPer})
    EXPECT_EQ(flag, 1);
  auto& sales = session->access<FLS10>();
  ASSERT_EQ(sales.primeRecord(), Level::Benign);
  EXPECT_EQ(sales.record.OutType, 1);
  EXPECT_EQ(sales.record.PricePer, 1);
  auto& rations = session->access<FLF02>();
  rations.record.CompType = 9;
  ASSERT_EQ(rations.primeRecord(), Level::Benign);
  EXPECT_EQ(rations.record.CompType, 0);
}

// Field 5 of FLF10 is checked against FLF02, which holds only "R1". A blank code passes, "r1"
// passes because the lookup ignores case, and "ZZ" fails with exactly one message.
TEST_F(DictionaryTest, CodesMustBeBlankOrFoundInTheirFiles) {
  auto& ration = session->access<FLF02>();
  ration.record.clear();
  ration.record.RationCode = "R1";
  ASSERT_EQ(ration.insert(), Level::Benign);

  struct Case {
    const char* code;
    bool passes;
  } cases[] = {{"", true}, {"R1", true}, {"r1", true}, {"ZZ", false}};
  auto& feeding = session->access<FLF10>();
  for (const auto& c : cases) {
    port.shown.clear();
    feeding.record.RationCode = c.code;
    Level l = feeding.validateField(5);
    EXPECT_EQ(l == Level::Benign, c.passes) << c.code;
    if (!c.passes) {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, "Field contents error");
      EXPECT_EQ(port.shown[0].text,
                "The value of Which Ration Code must be found in the Rations file.");
    }
  }
  // Without handling errors the failure comes back quietly.
  port.shown.clear();
  // With false, the failure is still returned but nothing is shown to the user.
  EXPECT_NE(feeding.validateField(5, false), Level::Benign);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(ration.record.RationCode, "R1") << "the looked-up file's buffer is restored";

  // No account was stored, so any code in field 3 of FLS90 fails, and the message names the
  // Accounts file.
  auto& rates = session->access<FLS90>();
  rates.record.AccCode = "BANK";
  EXPECT_NE(rates.validateField(3), Level::Benign);
  EXPECT_EQ(port.shown.back().text,
            "The value of The interest charged account code must be found in the Accounts file.");
}

// Rates 11, 12 and 13 get numbers 1, 2 and 3. remove() deletes the buffered record, number 3, and
// the next prime gives 3 again: one past the highest number left.
TEST_F(DictionaryTest, InterestRatesAreNumberedFromTheHighest) {
  auto& rates = session->access<FLS90>();
  std::vector<int> numbers;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(rates.primeRecord(), Level::Benign);
    rates.record.InterestRate = static_cast<SREAL>(10 + i);
    ASSERT_EQ(rates.insert(), Level::Benign);
    numbers.push_back(rates.record.RateNumber);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(rates.remove(), Level::Benign);
  ASSERT_EQ(rates.primeRecord(), Level::Benign);
  EXPECT_EQ(rates.record.RateNumber, 3);
}
