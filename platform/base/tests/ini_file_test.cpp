/*
 * Exercises IniFile against real files in a fresh temporary directory for each test. Section and
 * key names are looked up without regard to case, and anything missing gives the default. Writes
 * change only the lines they must, keeping comments, stray text, line endings and file
 * permissions, and they refuse names or values that cannot sit on one line. A write replaces the
 * file whole, and concurrent writers in one process lose no updates. Each call works on the file
 * as it is on disk, so a file rewritten behind an existing object is what that object then reads
 * and changes. settingsFileIn picks among case spellings of the settings file's name.
 */
#include "platform/base/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ini_file_test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory, so the buffer holds the real
    // path afterwards; a null return stops the test.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    m_path = (m_dir / "station.ini").string();
  }
  void TearDown() override {
    // One test makes the directory read-only; giving the owner full rights back first lets
    // remove_all delete it even when that test ended early.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }

  // Binary mode writes \r\n exactly as given, which the line-ending test depends on.
  void write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
  std::string read() const {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_dir;
  std::string m_path;
};

TEST_F(IniFileTest, NamesMatchWithoutCaseAndKeepTheirSpelling) {
  write("[General]\nDataPath = /srv/yard \n");
  IniFile ini(m_path);
  // Spaces around the value are dropped, so " /srv/yard " reads back as "/srv/yard".
  EXPECT_EQ(ini.get("general", "DATAPATH"), "/srv/yard");
  EXPECT_EQ(ini.get("GENERAL", "datapath", "x"), "/srv/yard");

  ASSERT_TRUE(ini.put("GENERAL", "datapath", "/srv/other"));
  // The key line keeps the file's own spelling and the spaces around '=', and only the value is
  // replaced.
  EXPECT_EQ(read(), "[General]\nDataPath = /srv/other\n");
  ASSERT_TRUE(ini.put("general", "NewKey", "1"));
  EXPECT_EQ(ini.sections(), std::vector<std::string>{"General"});
  // A new key keeps the caller's spelling and comes after the section's existing keys.
  EXPECT_EQ(ini.keys("GENERAL"), (std::vector<std::string>{"DataPath", "NewKey"}));
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  IniFile ini(m_path);
  EXPECT_EQ(ini.get("General", "Key", "fallback"), "fallback");
  // With an int default the result is a number, and the default comes back when the key is absent.
  EXPECT_EQ(ini.get("General", "Key", 17), 17);
  EXPECT_TRUE(ini.sections().empty());
  EXPECT_TRUE(ini.keys("General").empty());

  write("[General]\nKey=1\n");
  EXPECT_EQ(ini.get("Other", "Key", "fallback"), "fallback");
  EXPECT_EQ(ini.get("General", "Missing", "fallback"), "fallback");
  EXPECT_EQ(ini.get("General", "Missing", -4), -4);
  EXPECT_TRUE(ini.keys("Other").empty());
  // A file that cannot be read counts as missing.
  EXPECT_EQ(IniFile(m_dir.string()).get("General", "Key", "fallback"), "fallback");
}

TEST_F(IniFileTest, ReadsValuesTheWayTheFileWritesThem) {
  write("Orphan=before any section\n"
        "[Values]\n"
        "Plain=abc\n"
        "  Spaced  =  two words  \n"
        "Equals=a=b\n"
        "Empty=\n"
        ";Commented=no\n"
        "not a key line\n"
        "Twice=first\n"
        "Twice=second\n"
        "Number= 42\n"
        "Negative=-7\n"
        "Trailing=12 head\n"
        "Word=many\n"
        "[Values2]\n"
        "Plain=other section\n");
  IniFile ini(m_path);
  struct Case {
    const char* key;
    const char* text;
  };
  // Only the first '=' splits a line. Key and value are trimmed. A line starting with ';' or
  // holding no '=' is not a key, a key before any section belongs to no section, and of a repeated
  // key the first wins.
  const Case texts[] = {
      {"Plain", "abc"},     {"Spaced", "two words"},      {"Equals", "a=b"},
      {"Empty", ""},        {"Twice", "first"},           {";Commented", "<none>"},
      {"Orphan", "<none>"}, {"not a key line", "<none>"},
  };
  for (const auto& c : texts)
    EXPECT_EQ(ini.get("Values", c.key, "<none>"), c.text) << c.key;

  struct IntCase {
    const char* key;
    int number;
  };
  // A number is read from its leading digits after spaces: "12 head" gives 12. A value with no
  // digits, such as "many" or an empty one, gives 0, and only a missing key gives the default 99.
  const IntCase numbers[] = {
      {"Number", 42}, {"Negative", -7}, {"Trailing", 12}, {"Word", 0}, {"Empty", 0}, {"None", 99},
  };
  for (const auto& c : numbers)
    EXPECT_EQ(ini.get("Values", c.key, 99), c.number) << c.key;

  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Values", "Values2"}));
  // keys() lists each name once in file order, so "Twice" appears once.
  EXPECT_EQ(ini.keys("Values"),
            (std::vector<std::string>{"Plain", "Spaced", "Equals", "Empty", "Twice", "Number",
                                      "Negative", "Trailing", "Word"}));
}

TEST_F(IniFileTest, WritingChangesOnlyWhatItMust) {
  write("; station settings\n"
        "[Yard]\n"
        "Name=North\n"
        "; pens are counted from the gate\n"
        "Pens=40\n"
        "stray text\n"
        "\n"
        "; printing\n"
        "[Print]\n"
        "Copies=2\n");
  IniFile ini(m_path);
  ASSERT_TRUE(ini.put("Yard", "Pens", "41"));
  // A new key goes right after the section's last key line, ahead of the stray text, the blank
  // line and the comment that precede the next section.
  ASSERT_TRUE(ini.put("Yard", "Scale", "Gate 2"));
  // Writing the value already stored still reports success.
  ASSERT_TRUE(ini.put("Print", "Copies", "2")); // unchanged value
  // An unknown section is appended at the end, after a blank line.
  ASSERT_TRUE(ini.put("Backup", "Target", "/media/usb"));
  EXPECT_EQ(read(), "; station settings\n"
                    "[Yard]\n"
                    "Name=North\n"
                    "; pens are counted from the gate\n"
                    "Pens=41\n"
                    "Scale=Gate 2\n"
                    "stray text\n"
                    "\n"
                    "; printing\n"
                    "[Print]\n"
                    "Copies=2\n"
                    "\n"
                    "[Backup]\n"
                    "Target=/media/usb\n");

  // Only the key's own line is deleted, the comment above it stays, and removing a key that is not
  // there still counts as success.
  ASSERT_TRUE(ini.removeKey("yard", "name"));
  ASSERT_TRUE(ini.removeKey("Yard", "NoSuchKey"));
  // The section header and its key lines go, while the comment and blank line before the next
  // section stay.
  ASSERT_TRUE(ini.removeSection("PRINT"));
  EXPECT_EQ(read(), "; station settings\n"
                    "[Yard]\n"
                    "; pens are counted from the gate\n"
                    "Pens=41\n"
                    "Scale=Gate 2\n"
                    "stray text\n"
                    "\n"
                    "; printing\n"
                    "\n"
                    "[Backup]\n"
                    "Target=/media/usb\n");
  EXPECT_EQ(ini.get("Print", "Copies", "gone"), "gone");
}

TEST_F(IniFileTest, RemovingGetsRidOfRepeatedNames) {
  write("[A]\nK=1\nK=2\n[B]\nX=1\n[a]\nK=3\n");
  IniFile ini(m_path);
  // Every repeat of the key in the section is removed, not only the first.
  ASSERT_TRUE(ini.removeKey("A", "K"));
  EXPECT_EQ(ini.get("A", "K", "gone"), "gone");
  // Names match regardless of case, so [a] goes together with [A], and its file content with it.
  ASSERT_TRUE(ini.removeSection("A"));
  EXPECT_EQ(ini.sections(), std::vector<std::string>{"B"});
  EXPECT_EQ(read(), "[B]\nX=1\n");

  // The file is rewritten behind the same object; the removal must act on what is on disk now.
  write("[A]\nK=1\n\n[B]\nX=1\n\n");
  ASSERT_TRUE(ini.removeSection("b"));
  // Removing the last section also drops the blank lines before and after it.
  EXPECT_EQ(read(), "[A]\nK=1\n");
}

TEST_F(IniFileTest, KeepsTheLineEndsTheFileHad) {
  struct Case {
    const char* original;
    const char* expected;
  };
  // A file that uses \r\n gets \r\n on every line it gains; a \n file or an empty file gets \n.
  const Case cases[] = {
      {"[A]\r\nX=1\r\n", "[A]\r\nX=2\r\nY=3\r\n\r\n[B]\r\nZ=4\r\n"},
      {"[A]\nX=1\n", "[A]\nX=2\nY=3\n\n[B]\nZ=4\n"},
      {"", "[A]\nX=2\nY=3\n\n[B]\nZ=4\n"},
  };
  for (const auto& c : cases) {
    write(c.original);
    IniFile ini(m_path);
    // The empty file holds no X, so the default "?" comes back.
    EXPECT_EQ(ini.get("A", "X", "?"), std::string(c.original).empty() ? "?" : "1");
    ASSERT_TRUE(ini.put("A", "X", "2"));
    ASSERT_TRUE(ini.put("A", "Y", "3"));
    ASSERT_TRUE(ini.put("B", "Z", "4"));
    EXPECT_EQ(read(), c.expected) << c.original;
  }
}

TEST_F(IniFileTest, RefusesWhatCannotBeStoredOnOneLine) {
  write("[A]\nX=1\n");
  IniFile ini(m_path);
  // Each of these would break the one-line format: a newline in the value, '=' in a key, ']' in a
  // section name, an empty section or a blank key. All must be refused, and the file must stay
  // untouched.
  EXPECT_FALSE(ini.put("A", "X", "two\nlines"));
  EXPECT_FALSE(ini.put("A", "Key=", "v"));
  EXPECT_FALSE(ini.put("A]", "X", "v"));
  EXPECT_FALSE(ini.put("", "X", "v"));
  EXPECT_FALSE(ini.put("A", " ", "v"));
  EXPECT_EQ(read(), "[A]\nX=1\n");
}

TEST_F(IniFileTest, AWriteReplacesTheFileWhole) {
  write("[A]\nX=1\n");
  ::chmod(m_path.c_str(), 0640);
  IniFile ini(m_path);
  ASSERT_TRUE(ini.put("A", "X", "2"));
  // Only the file itself is left behind, with the permissions it had.
  std::vector<fs::path> entries{fs::directory_iterator(m_dir), fs::directory_iterator()};
  EXPECT_EQ(entries, std::vector<fs::path>{fs::path(m_path)});
  struct stat info {};
  ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Neither a path that is no file nor a directory that does not exist can be written.
  EXPECT_FALSE(IniFile(m_dir.string()).put("A", "X", "1"));
  // The failed put must not have replaced or removed the directory at that path.
  EXPECT_TRUE(fs::is_directory(m_dir));
  EXPECT_FALSE(IniFile((m_dir / "missing" / "x.ini").string()).put("A", "X", "1"));
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFile) {
  write("[A]\nX=1\n");
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  const bool written = IniFile(m_path).put("A", "X", "2");
  fs::permissions(m_dir, fs::perms::owner_all);
  // A user who can write into a read-only directory leaves nothing to check, so the test is
  // skipped.
  if (written) GTEST_SKIP() << "read-only directories are writable for this user";
  EXPECT_EQ(read(), "[A]\nX=1\n");
}

TEST_F(IniFileTest, WritersInOneProcessLoseNoUpdates) {
  constexpr int kThreads = 8;
  constexpr int kKeysEach = 20;
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      IniFile ini(m_path); // one object per thread, as separate windows would have
      for (int k = 0; k < kKeysEach; ++k)
        ini.put("S", "K" + std::to_string(t) + "_" + std::to_string(k), std::to_string(k));
    });
  // Clearing the vector joins every jthread before the file is read back.
  threads.clear();
  IniFile ini(m_path);
  // 8 threads times 20 keys makes 160 distinct keys, all of which must be present, so no put may
  // overwrite another thread's update.
  EXPECT_EQ(ini.keys("S").size(), std::size_t(kThreads * kKeysEach));
  EXPECT_EQ(ini.get("S", "K7_19", -1), 19);
}

TEST_F(IniFileTest, TheSettingsFileIsFoundInAnyCase) {
  struct Case {
    const char* what;
    std::vector<std::string> present; // settings files already in the folder
    std::string taken;
  };
  // With no file present kSettingsFile is chosen. An exact "Orvan.ini" beats other spellings, and
  // otherwise the spelling already there is used.
  const Case cases[] = {
      {"none yet: the one name", {}, kSettingsFile},
      {"written by this version", {"Orvan.ini"}, "Orvan.ini"},
      {"written by an older install", {"Orvan.Ini"}, "Orvan.Ini"},
      {"upper case", {"ORVAN.INI"}, "ORVAN.INI"},
      {"the one name wins over other spellings", {"ORVAN.INI", "Orvan.ini"}, "Orvan.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = m_dir / "set";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& name : c.present)
      std::ofstream(folder / name) << "[SPECS]\nPath=" << name << "\n";
    const std::string file = settingsFileIn(folder.string());
    EXPECT_EQ(file, (folder / c.taken).string());
    if (!c.present.empty()) {
      EXPECT_EQ(IniFile(file).get("SPECS", "Path", ""), c.taken);
    }
    // A write goes to the file found, never to a second spelling beside it.
    ASSERT_TRUE(IniFile(settingsFileIn(folder.string())).put("SPECS", "Version", "2.0c"));
    EXPECT_EQ(IniFile(settingsFileIn(folder.string())).get("SPECS", "Version", ""), "2.0c");
    // The file count stays at max(present, 1): the write created a file only when none existed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(std::max<std::size_t>(c.present.size(), 1)));
  }
}

} // namespace
} // namespace ptl
