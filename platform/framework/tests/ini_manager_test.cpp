/*
 * Tests IniManager against real files in a fresh temporary directory, which is made for each test
 * and removed afterwards. Each test builds a manager on a path in that directory and writes
 * through update or updateWindow. It then checks the results either through the manager's own
 * fetch calls or by reading the file directly with IniFile. Section and key lookups ignore case,
 * an unchanged value leaves the file untouched, and a write into a missing directory reports
 * false.
 */
#include "platform/framework/ini_manager.h"

#include "platform/base/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

class IniManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ini_manager_test.XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer; if
    // it returns null, the test stops before any file is touched.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string file(const char* name) const { return (m_dir / name).string(); }

  // The file's inode: a write replaces the file, so a new inode means it was rewritten.
  static ino_t inode(const std::string& path) {
    struct stat st {};
    // A failed stat yields 0, so a missing file reads as inode 0.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  fs::path m_dir;
};

TEST_F(IniManagerTest, FetchGivesTheDefaultUntilAValueIsStored) {
  IniManager ini(file("app.ini"));
  EXPECT_EQ(ini.fetch("Paths", "Data", "none"), "none");
  ASSERT_TRUE(ini.update("Paths", "Data", "/srv/feedlot"));
  // Both the section and the key are matched without regard to case.
  EXPECT_EQ(ini.fetch("paths", "DATA", "none"), "/srv/feedlot");
}

TEST_F(IniManagerTest, AnUnchangedValueDoesNotRewriteTheFile) {
  IniManager ini(file("app.ini"));
  ASSERT_TRUE(ini.update("Paths", "Data", "/srv"));
  ASSERT_TRUE(ini.update("Paths", "Empty", ""));
  const ino_t before = inode(ini.path());
  EXPECT_TRUE(ini.update("Paths", "Data", "/srv"));
  EXPECT_TRUE(ini.update("Paths", "Empty", ""));
  // Neither repeated update, including the one storing an empty value, rewrote the file, though
  // both still returned true.
  EXPECT_EQ(inode(ini.path()), before);
  EXPECT_TRUE(ini.update("Paths", "Data", "/srv2"));
  EXPECT_EQ(ini.fetch("Paths", "Data"), "/srv2");
}

TEST_F(IniManagerTest, WindowPlaceRoundTripsUnderTheProcedureSection) {
  IniManager ini(file("app.ini"));
  const WindowPlace stored{12, -4, 640, 480, true};
  ASSERT_TRUE(ini.updateWindow("BrowseCattle", stored));

  // Reading the file directly shows the stored text: integers in decimal and the maximized flag as
  // "1".
  IniFile raw(ini.path());
  EXPECT_EQ(raw.get("BrowseCattle", "XPos"), "12");
  EXPECT_EQ(raw.get("BrowseCattle", "YPos"), "-4");
  EXPECT_EQ(raw.get("BrowseCattle", "Width"), "640");
  EXPECT_EQ(raw.get("BrowseCattle", "Height"), "480");
  EXPECT_EQ(raw.get("BrowseCattle", "Maximize"), "1");

  WindowPlace read;
  ASSERT_TRUE(ini.fetchWindow("browsecattle", read));
  EXPECT_EQ(read.x, 12);
  EXPECT_EQ(read.y, -4);
  EXPECT_EQ(read.width, 640);
  EXPECT_EQ(read.height, 480);
  EXPECT_TRUE(read.maximized);
}

TEST_F(IniManagerTest, MissingWindowKeysLeaveThePlaceAsItWas) {
  IniManager ini(file("app.ini"));
  WindowPlace place{1, 2, 3, 4, true};
  // With no keys for the section, fetchWindow returns false and the place keeps every value it
  // had.
  EXPECT_FALSE(ini.fetchWindow("UpdateCamp", place));
  EXPECT_EQ(place.x, 1);
  EXPECT_TRUE(place.maximized);

  // Only Width is written to the file, so fetchWindow succeeds but changes just the width; height
  // 4 and maximized stay from before.
  IniFile(ini.path()).put("UpdateCamp", "Width", "800");
  EXPECT_TRUE(ini.fetchWindow("UpdateCamp", place));
  EXPECT_EQ(place.width, 800);
  EXPECT_EQ(place.height, 4);
  EXPECT_TRUE(place.maximized);
}

TEST_F(IniManagerTest, SetPathMovesToAnotherFile) {
  IniManager ini(file("a.ini"));
  ini.update("S", "K", "a");
  ini.setPath(file("b.ini"));
  // After setPath, reads go to b.ini, which holds no value yet.
  EXPECT_EQ(ini.fetch("S", "K", "missing"), "missing");
  ini.update("S", "K", "b");
  EXPECT_EQ(IniFile(file("a.ini")).get("S", "K"), "a");
  EXPECT_EQ(IniFile(file("b.ini")).get("S", "K"), "b");
}

TEST_F(IniManagerTest, AnUnwritableFileReportsFailure) {
  // The directory does not exist, so both writes fail and return false.
  IniManager ini(file("no-such-dir/app.ini"));
  EXPECT_FALSE(ini.update("S", "K", "v"));
  EXPECT_FALSE(ini.updateWindow("W", WindowPlace{}));
}

} // namespace
} // namespace ptl
