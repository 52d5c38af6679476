/*
 * Checks that SETCONTROLFILES derives the control-file variables from PROGRAMDIR and the user
 * language and writes Secwin.Ini in the program directory. Each test works in a fresh temporary
 * directory, with the library reset before and after, and sets the program through setProgram
 * before each call.
 */
#include "data/control_files.h"

#include "data/globals.h"
#include "data/testing/library_reset.h"
#include "platform/base/ini_file.h"
#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

class ControlFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    std::string pattern = (fs::temp_directory_path() / "control_files_test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then names the directory made; it returns
    // null on failure.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // Reset before the directory goes, so the next test meets no variable naming it.
    resetForTests();
    fs::remove_all(m_dir);
  }

  void setProgram(const std::string& dir, SHORT language) {
    globals().update([&](Globals& g) { g.PROGRAMDIR = dir; });
    // Only sets the inputs; the control-file names are derived when SETCONTROLFILES runs after it.
    tellUserLanguage(language);
  }

  fs::path m_dir;
};

struct LanguageCase {
  SHORT language;
  const char* a90;
  const char* t90;
  const char* help;
  const char* languageFile;
};

TEST_F(ControlFilesTest, ControlFilesFollowTheLanguage) {
  // Only language 2 gives the Afrikaans names; 0, 1 and 3 all give the English ones.
  const LanguageCase cases[] = {
      {0, "/FLA90e", "/FLT90e", "/Pastrel.Hlp", "Eng.Irf"},
      {1, "/FLA90e", "/FLT90e", "/Pastrel.Hlp", "Eng.Irf"},
      {2, "/FLA90a", "/FLT90a", "/Velmorn.Hlp", "Afrik.Irf"},
      {3, "/FLA90e", "/FLT90e", "/Pastrel.Hlp", "Eng.Irf"},
  };
  const std::string dir = m_dir.string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    setProgram(dir, c.language);
    SETCONTROLFILES();
    Globals g = globals().snapshot();
    EXPECT_EQ(g.A90.str(), dir + c.a90);
    EXPECT_EQ(g.T90.str(), dir + c.t90);
    EXPECT_EQ(g.OV90.str(), dir + "/OVS90");
    EXPECT_EQ(g.W01.str(), "FLW01");
    EXPECT_EQ(g.HELPFILE.str(), dir + c.help);

    IniFile secwin(dir + "/Secwin.Ini");
    // Exactly these three keys, in this order, in the SecWin section.
    EXPECT_EQ(secwin.keys("SecWin"),
              (std::vector<std::string>{"Path", "LanguageFile", "LanguagePath"}));
    EXPECT_EQ(secwin.get("SecWin", "Path"), "HERE");
    EXPECT_EQ(secwin.get("SecWin", "LanguageFile"), c.languageFile);
    EXPECT_EQ(secwin.get("SecWin", "LanguagePath"), "HERE");
  }
}

TEST_F(ControlFilesTest, ControlFilesIgnoreTrailingSpacesAndKeepLongDirectoriesWhole) {
  // Three trailing spaces that must not reach the derived names.
  std::string padded = m_dir.string() + "   ";
  setProgram(padded, 0);
  SETCONTROLFILES();
  EXPECT_EQ(globals().snapshot().A90.str(), m_dir.string() + "/FLA90e");
  EXPECT_TRUE(fs::exists(m_dir / "Secwin.Ini"));

  // Three 60-character levels put the path past 128 characters, so the names must not be cut at
  // that length.
  fs::path deep = m_dir / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
  fs::create_directories(deep);
  ASSERT_GT(deep.string().size(), 128u);
  setProgram(deep.string(), 2);
  SETCONTROLFILES();
  Globals g = globals().snapshot();
  EXPECT_EQ(g.A90.str(), deep.string() + "/FLA90a");
  EXPECT_EQ(g.HELPFILE.str(), deep.string() + "/Velmorn.Hlp");
  EXPECT_EQ(IniFile((deep / "Secwin.Ini").string()).get("SecWin", "LanguageFile"), "Afrik.Irf");
}

TEST_F(ControlFilesTest, ControlFilesRewriteTheSettingsOnlyWhenAValueChanges) {
  const std::string secwin = (m_dir / "Secwin.Ini").string();
  // The file's inode, or 0 when it cannot be read; an unchanged inode after the second call shows
  // the file was not replaced.
  auto inode = [&] {
    struct stat st {};
    return ::stat(secwin.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  setProgram(m_dir.string(), 0);
  SETCONTROLFILES();
  const ino_t written = inode();
  SETCONTROLFILES();
  EXPECT_EQ(inode(), written);
}

TEST_F(ControlFilesTest, AnUnwritableSettingsFileStillSetsTheVariables) {
  const std::string missing = (m_dir / "not-there").string();
  // A program directory that does not exist, so the settings file cannot be written there.
  setProgram(missing, 2);
  SETCONTROLFILES();
  EXPECT_EQ(globals().snapshot().T90.str(), missing + "/FLT90a");
  EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace ptl
