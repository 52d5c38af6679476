#include "data/dictionary.h"
#include "data/library_frame.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/testing/store_edits.h"
#include "tools/integrity/checker_window.h"
#include "tools/integrity/integrity_checker.h"

#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace ptl;

namespace oldlayout {
// The camps file as an older program kept it: a narrower description, no tag flag, and no unique
// key on the code.
#define OLDC10_FIELDS(F)                                                                           \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(CampDesc, ::ptl::String<20>, "@s20", "")
#define OLDC10_KEYS(K) K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyDup, CampCode)
PTL_DECLARE_RECORD(OLDC10, OLDC10_FIELDS, OLDC10_KEYS)
PTL_DEFINE_RECORD(OLDC10, OLDC10_FIELDS, OLDC10_KEYS, {.label = "FLC10", .prefix = "C10"})
} // namespace oldlayout

namespace newlayout {
// The camps file as a later program keeps it: a field this program does not know ...
#define NEWC10_FIELDS(F)                                                                           \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(CampDesc, ::ptl::String<25>, "@s25", "")                                                       \
  F(Checked, ::ptl::BYTE, "@n3", "")                                                               \
  F(Hectares, ::ptl::LONG, "@n6", "")
#define NEWC10_KEYS(K)                                                                             \
  K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
PTL_DECLARE_RECORD(NEWC10, NEWC10_FIELDS, NEWC10_KEYS)
PTL_DEFINE_RECORD(NEWC10, NEWC10_FIELDS, NEWC10_KEYS, {.label = "FLC10", .prefix = "C10"})
// ... or a narrower description under a later layout version.
#define LATERC10_FIELDS(F)                                                                         \
  F(CampCode, ::ptl::String<3>, "@s3", "")                                                         \
  F(CampDesc, ::ptl::String<20>, "@s20", "")                                                       \
  F(Checked, ::ptl::BYTE, "@n3", "")
#define LATERC10_KEYS(K)                                                                           \
  K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
PTL_DECLARE_RECORD(LATERC10, LATERC10_FIELDS, LATERC10_KEYS)
PTL_DEFINE_RECORD(LATERC10, LATERC10_FIELDS, LATERC10_KEYS,
                  {.label = "FLC10", .prefix = "C10", .layoutVersion = 2})
} // namespace newlayout

namespace {

class IntegrityTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    std::filesystem::create_directories(data());
    std::filesystem::create_directories(prog());
  }
  std::string data() const { return (dir / "data").string(); }
  std::string prog() const { return (dir / "prog").string(); }
  std::string storeBytes() const {
    std::ifstream in(dir / "data" / kStoreFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void oldCamps(std::initializer_list<const char*> codes) {
    auto db = Database::open(data());
    Table old(db, oldlayout::OLDC10::desc(), "FLC10");
    ASSERT_TRUE(old.create());
    for (const char* code : codes) {
      oldlayout::OLDC10 r;
      r.clear();
      r.CampCode = code;
      r.CampDesc = std::string("Camp ") + code;
      ASSERT_TRUE(old.insert(&r));
    }
  }

  // A few camps in the current layout, so that the store has pages of rows.
  void oldCampsRows() {
    auto db = Database::open(data());
    Table camps(db, FLC10::desc(), "FLC10");
    for (int i = 0; i < 200; ++i) {
      FLC10 r;
      r.clear();
      r.CampCode = std::to_string(i);
      r.CampDesc = "Camp number " + std::to_string(i);
      ASSERT_TRUE(camps.insert(&r));
    }
  }

  test::TempDir dir{"ptl-conv"};
};

} // namespace

TEST_F(IntegrityTest, ACurrentDataSetIsLeftUntouched) {
  IntegrityChecker first(data(), prog());
  ASSERT_TRUE(first.run()) << "an empty data set gets every file";
  std::string before = storeBytes();
  IntegrityChecker again(data(), prog());
  ASSERT_TRUE(again.run());
  for (const auto& f : again.files())
    EXPECT_FALSE(f.converted) << f.label;
  EXPECT_TRUE(again.report().empty());
  EXPECT_EQ(storeBytes(), before);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(prog()) / kStoreFileName));
}

TEST_F(IntegrityTest, AnOlderLayoutIsBroughtUpKeepingEveryRecord) {
  oldCamps({"K1", "K2"});
  IntegrityChecker checker(data(), prog());
  ASSERT_TRUE(checker.run());
  ASSERT_EQ(checker.report().size(), 1u);
  EXPECT_EQ(checker.report()[0], "FLC10: brought to the current layout");

  auto db = Database::open(data());
  Table camps(db, FLC10::desc(), "FLC10");
  EXPECT_TRUE(camps.check());
  EXPECT_EQ(camps.count(), 2);
  FLC10 c;
  c.clear();
  c.CampCode = "K2";
  ASSERT_TRUE(camps.fetch(FLC10::CampCodeKey, &c));
  EXPECT_EQ(c.CampDesc, "Camp K2");
  EXPECT_EQ(c.Checked, 0) << "an added field starts blank";
}

TEST_F(IntegrityTest, AConversionThatCannotBeMadeLeavesTheOldTable) {
  oldCamps({"K1", "k1"}); // one code under the new case-insensitive unique key
  IntegrityChecker checker(data(), prog());
  EXPECT_FALSE(checker.run());
  ASSERT_FALSE(checker.report().empty());
  EXPECT_EQ(checker.report()[0].rfind("FLC10: ", 0), 0u);

  auto db = Database::open(data());
  Table old(db, oldlayout::OLDC10::desc(), "FLC10");
  EXPECT_TRUE(old.check()) << "still the old layout";
  EXPECT_EQ(old.count(), 2);
}

TEST_F(IntegrityTest, ANewerLayoutIsNeverConvertedDown) {
  struct Case {
    const char* what;
    const FileDesc* desc;
    const char* reason;
  };
  const Case cases[] = {
      {"a field this program does not know", &newlayout::NEWC10::desc(), "Hectares"},
      {"a later layout version", &newlayout::LATERC10::desc(), "layout 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
    {
      auto db = Database::open(data());
      ASSERT_TRUE(test::dropTable(*db, "FLC10"));
      Table later(db, *c.desc, "FLC10");
      ASSERT_TRUE(later.create());
      std::vector<char> rec(c.desc->recordSize);
      clearRecord(*c.desc, rec.data());
      setFieldText(*c.desc, rec.data(), 0, "K1");
      ASSERT_TRUE(later.insert(rec.data()));
    }
    const std::string before = storeBytes();
    IntegrityChecker checker(data(), prog());
    EXPECT_FALSE(checker.run()) << "the checker ends with an error";
    const auto report = checker.report();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].rfind("FLC10: written by a newer version of the program", 0), 0u)
        << report[0];
    EXPECT_NE(report[0].find(c.reason), std::string::npos) << report[0];
    EXPECT_EQ(storeBytes(), before) << "nothing in the store is changed";
  }
}

TEST_F(IntegrityTest, DamageIsFoundAndNeverPassesAsCurrent) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dataDir)> damage;
    const char* finding;
    bool storeKept; // the damaged store is left byte for byte
  };
  const Case cases[] = {
      {"a dropped table",
       [](const std::string& d) { ASSERT_TRUE(test::dropTable(*Database::open(d), "FLC10")); },
       "FLC10: the file was missing; it has been made again, empty", false},
      {"a zero-length store",
       [](const std::string& d) {
         std::filesystem::resize_file(std::filesystem::path(d) / kStoreFileName, 0);
       },
       "is empty", true},
      {"corrupted pages",
       [](const std::string& d) {
         const auto store = std::filesystem::path(d) / kStoreFileName;
         const auto size = std::filesystem::file_size(store);
         std::fstream f(store, std::ios::in | std::ios::out | std::ios::binary);
         // Every page but the first (the header) overwritten with a pattern.
         f.seekp(4096);
         for (std::uintmax_t i = 4096; i < size; ++i)
           f.put(static_cast<char>(0xA5 ^ (i * 7)));
       },
       "damaged", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
    oldCampsRows();
    c.damage(data());
    const std::string before = storeBytes();
    IntegrityChecker checker(data(), prog());
    EXPECT_FALSE(checker.run()) << "damage ends the checker with an error";
    std::string all;
    for (const auto& line : checker.report())
      all += line + "\n";
    EXPECT_NE(all.find(c.finding), std::string::npos) << all;
    if (c.storeKept) {
      EXPECT_EQ(storeBytes(), before);
    }
  }
  // Made again, the lost file passes the next check.
  std::filesystem::remove_all(data());
  std::filesystem::create_directories(data());
  ASSERT_TRUE(IntegrityChecker(data(), prog()).run());
  ASSERT_TRUE(test::dropTable(*Database::open(data()), "FLC10"));
  EXPECT_FALSE(IntegrityChecker(data(), prog()).run());
  IntegrityChecker again(data(), prog());
  EXPECT_TRUE(again.run());
  EXPECT_TRUE(again.report().empty());
}

TEST_F(IntegrityTest, FoldersComeFromTheSettingsFiles) {
  // As the main program writes them, and as an older install left them.
  for (const char* spelling : {"Orvan.ini", "Orvan.Ini"}) {
    SCOPED_TRACE(spelling);
    std::filesystem::remove(dir / "data" / "Orvan.ini");
    std::filesystem::remove(dir / "data" / "Orvan.Ini");
    std::filesystem::remove(dir / "prog" / "Orvan.ini");
    std::filesystem::remove(dir / "prog" / "Orvan.Ini");
    std::ofstream(dir / "data" / spelling) << "[SPECS]\r\nPath=" << prog() << "\r\n";
    std::ofstream(dir / "prog" / spelling) << "[USER]\r\nDatadrive=" << data() << "\r\n";
    CheckerFolders f = checkerFolders(data());
    EXPECT_EQ(f.programDir, prog());
    EXPECT_EQ(f.dataDir, data());
  }
}

TEST_F(IntegrityTest, TheWindowSaysWhatWasDone) {
  oldCamps({"K1"});
  IntegrityChecker checker(data(), prog());
  bool ok = checker.run();
  auto window = makeCheckerWindow(checker, ok);
  EXPECT_EQ(window->windowTitle(), "Pastrel File Integrity Checker");
  auto* report = window->findChild<QLabel*>("?Report");
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->text().contains("FLC10: brought to the current layout"));
  window->resize(480, 200);
  window->show();
  if (const char* out = std::getenv("PTL_ARTIFACT_DIR")) {
    std::filesystem::create_directories(out);
    window->grab().save(QString::fromStdString(std::string(out) + "/ptlconv.png"));
  }

  // A damaged store: the window says what was found and that nothing was changed.
  std::filesystem::resize_file(std::filesystem::path(data()) / kStoreFileName, 0);
  IntegrityChecker damaged(data(), prog());
  ASSERT_FALSE(damaged.run());
  auto failed = makeCheckerWindow(damaged, false);
  auto* findings = failed->findChild<QLabel*>("?Report");
  ASSERT_TRUE(findings);
  EXPECT_TRUE(findings->text().contains("is empty: its contents are lost"));
  EXPECT_TRUE(findings->text().contains("Nothing in it has been changed"));
  failed->resize(480, 200);
  failed->show();
  if (const char* out = std::getenv("PTL_ARTIFACT_DIR"))
    failed->grab().save(QString::fromStdString(std::string(out) + "/ptlconv_damaged.png"));
}
