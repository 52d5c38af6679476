/*
 * Installs the shipped language and type texts into a program folder and checks what lands on
 * disk. Each test writes small source files into a temporary "lang" folder, installs them into
 * "prog", and reads the resulting type files back through the session's file managers. The checks
 * cover a first install, an identical repeat, an upgrade over records the yard has changed, an
 * emptied copy, damaged sources, and the install that program start-up performs. A separate test
 * parses the sources built into the program.
 */
#include "app/program.h"
#include "app/shipped_data.h"
#include "app/translator_hooks.h"
#include "data/dictionary.h"
#include "data/testing/library_reset.h"
#include "platform/access/access_control.h"
#include "platform/base/ini_file.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "ui/language_file.h"
#include "ui/testing/language_file_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

// Each section names a type file. Each line gives a code, its English text and its Afrikaans text,
// split by "|". The checks below find the English texts in the "e" copy and the Afrikaans texts in
// the "a" copy.
const char* kTypes = R"([FLT90]
1 = Purchase | Aankoop
6 = Feeding | Voeding
[FLA90]
1 = Sales income | Verkoopinkomste
3 = Animal purchases | Diereaankope
)";

class ShippedDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    fs::create_directories(sources);
    fs::create_directories(prog);
    write("languages.lang", "1 = English | Choose a Language | Language | &Choose | Close | Help\n"
                            "2 = Afrikaans | Kies Taal | Taal | &Kies | Klaar | Help\n");
    write("types.lang", kTypes);
    write("PTL05.lang", "[Camps QuickWindow]\n0 WINDOW Camps\n  text = Camps | Kampe\n");
    session.errors = &quiet;
  }
  void TearDown() override { resetForTests(); }

  void write(const char* name, const std::string& text) {
    std::ofstream(sources / name, std::ios::trunc) << text;
  }
  // The sources are read from the "lang" folder and installed into "prog" (passed for both folder
  // arguments). Any message goes to the scripted port.
  ShippedInstall install() {
    return installShippedData(readShippedSources(sources.string()), prog.string(), prog.string(),
                              &port);
  }

  // The rows of a type file: code -> text (and tag for the transaction types).
  template <class R> std::map<int, std::string> rows(const char* disk) {
    // The file is closed first so that the next open uses the new disk name. A file that fails to
    // open yields an empty map.
    auto& f = session.access<R>();
    f.close();
    std::string name = (prog / disk).string();
    f.setDiskNameSource([name] { return name; });
    std::map<int, std::string> out;
    if (f.open() != Level::Benign)
      return out;
    f.set();
    while (f.tryNext() == Level::Benign) {
      if constexpr (std::is_same_v<R, FLT90>)
        out[f.record.TrCode] = f.record.Description.str() + (f.record.Checked ? " (tagged)" : "");
      else
        out[f.record.AccType] = f.record.Description.str();
    }
    f.close();
    return out;
  }
  // Unlike `rows`, this leaves the file open for the caller to change, and a failed open fails the
  // test.
  template <class R> FileManagerT<R>& open(const char* disk) {
    auto& f = session.access<R>();
    f.close();
    std::string name = (prog / disk).string();
    f.setDiskNameSource([name] { return name; });
    EXPECT_EQ(f.open(), Level::Benign);
    return f;
  }

  test::TempDir dir{"ptl-shipped"};
  fs::path sources = dir / "lang";
  fs::path prog = dir / "prog";
  ScriptedUserPort port;
  ErrorHandler quiet;
  Session session;
};

TEST_F(ShippedDataTest, AFirstStartInstallsTheLanguageFileAndBothCopiesOfTheTypes) {
  ShippedInstall r = install();
  EXPECT_TRUE(r.languageFile);
  EXPECT_TRUE(r.typeFiles);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ((rows<FLT90>("FLT90e")), (std::map<int, std::string>{{1, "Purchase"}, {6, "Feeding"}}));
  EXPECT_EQ((rows<FLT90>("FLT90a")), (std::map<int, std::string>{{1, "Aankoop"}, {6, "Voeding"}}));
  EXPECT_EQ((rows<FLA90>("FLA90a")),
            (std::map<int, std::string>{{1, "Verkoopinkomste"}, {3, "Diereaankope"}}));

  // The translator finds both languages and the window.
  LanguageFile& file = LanguageFile::instance();
  test::resetLanguageFile(file);
  // Reading the installed language file, the translator comes up in language 2 and finds the
  // window definition written into PTL05.lang.
  file.init(prog.string(), "PTL", 1, 2, 1, 1);
  EXPECT_EQ(file.language(), 2);
  EXPECT_TRUE(file.findDefinition("PTL05", "Camps", "QuickWindow", 2).found);
  test::resetLanguageFile(file);

  // The same release again installs nothing.
  r = install();
  EXPECT_FALSE(r.languageFile);
  EXPECT_FALSE(r.typeFiles);
}

// On an upgrade, a transaction type takes the new wording and keeps its tag. An account type the
// yard renamed keeps the yard's text, while the newly shipped type 9 is added and the yard's own
// type 20 stays.
TEST_F(ShippedDataTest, AnUpgradeKeepsTheTagsAndTheYardsOwnAccountTypes) {
  ASSERT_TRUE(install().typeFiles);
  // The yard tagged feeding, renamed an account type and added one of its own.
  auto& t90 = open<FLT90>("FLT90e");
  t90.record.TrCode = 6;
  ASSERT_EQ(t90.tryFetch(FLT90::TrCodeKey), Level::Benign);
  t90.record.Checked = 1;
  ASSERT_EQ(t90.update(), Level::Benign);
  auto& a90 = open<FLA90>("FLA90e");
  a90.record.AccType = 3;
  ASSERT_EQ(a90.tryFetch(FLA90::AccTypeKey), Level::Benign);
  a90.record.Description = "Cattle bought";
  ASSERT_EQ(a90.update(), Level::Benign);
  a90.record.clear();
  a90.record.AccType = 20;
  a90.record.Description = "Lucerne";
  ASSERT_EQ(a90.insert(), Level::Benign);
  a90.close();
  t90.close();

  // The next release words feeding anew and ships a further account type.
  write("types.lang", R"([FLT90]
1 = Purchase | Aankoop
6 = Feeding (daily) | Voeding (daagliks)
[FLA90]
1 = Sales income | Verkoopinkomste
3 = Animal purchases | Diereaankope
9 = Transport costs | Vervoerkoste
)");
  ShippedInstall r = install();
  EXPECT_FALSE(r.languageFile);
  EXPECT_TRUE(r.typeFiles);
  EXPECT_EQ((rows<FLT90>("FLT90e")),
            (std::map<int, std::string>{{1, "Purchase"}, {6, "Feeding (daily) (tagged)"}}));
  EXPECT_EQ((rows<FLT90>("FLT90a")),
            (std::map<int, std::string>{{1, "Aankoop"}, {6, "Voeding (daagliks)"}}));
  EXPECT_EQ(
      (rows<FLA90>("FLA90e")),
      (std::map<int, std::string>{
          {1, "Sales income"}, {3, "Cattle bought"}, {9, "Transport costs"}, {20, "Lucerne"}}));
}

TEST_F(ShippedDataTest, AnEmptiedCopyIsInstalledAgainAndDamagedSourcesInstallNothing) {
  ASSERT_TRUE(install().typeFiles);
  // Every record of the English transaction types is removed, leaving the file empty. The next
  // install then fills it again.
  auto& t90 = open<FLT90>("FLT90e");
  t90.set();
  while (t90.tryNext() == Level::Benign)
    ASSERT_EQ(t90.remove(), Level::Benign);
  t90.close();
  EXPECT_TRUE(rows<FLT90>("FLT90e").empty());
  EXPECT_TRUE(install().typeFiles);
  EXPECT_EQ(rows<FLT90>("FLT90e").size(), 2u);

  // "GADGET" is not read as a control type. The language file is not installed and one message
  // names the file, the line and the expected form.
  write("PTL05.lang", "[Camps QuickWindow]\n0 GADGET Camps\n");
  ShippedInstall r = install();
  EXPECT_FALSE(r.languageFile);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The shipped texts are damaged:|PTL05.lang line 2: a control is "
                                "\"<number> <type> <name>\"");
}

// Program start-up, given the source folder in `shippedData`, installs the type files and records
// what it installed in Shipped.ini.
TEST_F(ShippedDataTest, TheProgramInstallsThemWhenItStarts) {
  translator() = Translator{};
  AccessControl access;
  StartEnvironment env;
  env.currentDir = prog.string();
  env.programFileDir = prog.string();
  env.computerName = "YARD-PC";
  env.userName = "anna";
  env.accessPath = prog.string();
  env.shippedData = sources.string();
  Program program(env, &port, access, LibraryEntries{});
  program.startUp();
  EXPECT_EQ(rows<FLT90>("FLT90a").size(), 2u);
  // Only the length of the recorded `TypeFiles` value is checked here.
  EXPECT_EQ(IniFile((prog / "Shipped.ini").string()).get("Shipped", "TypeFiles", "").size(), 8u);
  program.shutDown();
  translator() = Translator{};
}

} // namespace

namespace {

// The sources built into the program parse without errors into 2 languages, more than 60
// structures and 2 code tables.
TEST(ShippedData, TheProgramCarriesItsSources) {
  ShippedSources s = readShippedSources(kShippedSources);
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
  EXPECT_EQ(s.languages.size(), 2u);
  EXPECT_GT(s.structures.size(), 60u);
  EXPECT_EQ(s.codeTables.size(), 2u);
}

} // namespace
