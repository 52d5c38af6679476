/*
 * Checks the checksum helpers of PROUTILCLASS against crcOf, a plain whole-buffer CRC. The helpers
 * covered are strings with trailing spaces trimmed, running values built byte by byte or record by
 * record, letter-only name checksums, single files, and files listed by wildcard patterns. File
 * tests write their content into a TempDir that is deleted afterwards. Pattern tests without a
 * folder part run inside that folder through CurrentDir. Anything the utility would show goes to a
 * ScriptedUserPort, whose shown list lets each test check that nothing, or exactly one worded
 * refusal, was reported.
 */
#include "ui/proutil_class.h"

#include "data/globals.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/user_language.h"
#include "platform/framework/scripted_user_port.h"
#include "ui/wild_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

// Reference value: the checksum of every byte of s, spaces included, so each helper can be
// compared with a plain whole-buffer result.
int32_t crcOf(const std::string& s) {
  return PROUTILCLASS::CRC32BYTE(s.data(), s.size());
}

// A fresh folder under the system temporary directory, removed afterwards.
class TempDir {
public:
  TempDir() {
    // mkdtemp rewrites the XXXXXX tail in place, so it needs the writable buffer of a local
    // string.
    std::string tmpl = (fs::temp_directory_path() / "checksums_test_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

// Runs the rest of a test inside `dir`, for patterns without a folder part.
class CurrentDir {
public:
  // The current folder is saved before switching, so the destructor can go back to it.
  explicit CurrentDir(const fs::path& dir) : m_previous(fs::current_path()) {
    fs::current_path(dir);
  }
  ~CurrentDir() {
    // Restoring through an error_code keeps a failure from throwing out of the destructor.
    std::error_code ec;
    fs::current_path(m_previous, ec);
  }

private:
  fs::path m_previous;
};

void writeFile(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

// Bytes that are not all the same, so a skipped or repeated block changes the checksum.
std::string patterned(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed;
  for (char& c : s) {
    // Linear congruential step; bits 16 to 23 of the new state become the byte. For seed 7 the
    // first state is 3429651764, x >> 16 is 52332, and the first byte is 108.
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

TEST(ProUtilCrc, KnownValuesAndTrailingSpaces) {
  // "123456789" gives the common CRC-32 check value, and an empty buffer gives 0.
  EXPECT_EQ(static_cast<uint32_t>(crcOf("abc")), 0x352441C2u);
  EXPECT_EQ(static_cast<uint32_t>(crcOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(crcOf(""), 0);

  struct Case {
    const char* text;
    uint32_t strCrc; // without trailing spaces, blank = 0
  };
  // CRC32STR drops trailing spaces before summing, so a blank or all-space text sums nothing and
  // gives 0.
  const Case cases[] = {
      {"abc", 0x352441C2u}, {"abc   ", 0x352441C2u}, {"123456789 ", 0xCBF43926u}, {"", 0},
      {"    ", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(PROUTILCLASS::CRC32STR(c.text)), c.strCrc)
        << "text='" << c.text << "'";
  // Leading spaces are part of the text.
  EXPECT_EQ(PROUTILCLASS::CRC32STR("  abc "), crcOf("  abc"));
}

TEST(ProUtilCrc, StepsAndRecordsAgreeWithWholeBuffer) {
  const std::string text = patterned(300, 7);
  // A running value starts with all bits set and must be inverted at the end. CALCCRC does
  // neither, which is why the final ^ -1 is needed to match crcOf.
  int32_t running = -1;
  for (char ch : text)
    running = PROUTILCLASS::CALCCRC(static_cast<unsigned char>(ch), running);
  EXPECT_EQ(running ^ -1, crcOf(text));

  // Each record fills the whole buffer; its full length counts.
  std::vector<std::byte> buffer(100);
  std::size_t next = 0;
  auto readNext = [&] {
    if (next >= text.size())
      return false;
    std::memcpy(buffer.data(), text.data() + next, buffer.size());
    next += buffer.size();
    return true;
  };
  EXPECT_EQ(PROUTILCLASS::CRC32FILERECORDS(readNext, buffer), crcOf(text));
  // A reader that reports no record at all yields 0, as an empty buffer would.
  EXPECT_EQ(PROUTILCLASS::CRC32FILERECORDS([] { return false; }, buffer), 0);
}

TEST(ProUtilNameCrc, ReversedUpperCaseLettersInSpaceFilledBuffer) {
  // Only letters count; they are upper-cased and stored back to front into 64 spaces. "Ab-c" keeps
  // A, b and c and becomes "CBA" followed by 61 spaces. Unlike CRC32STR, an empty name still sums
  // 64 spaces rather than giving 0.
  EXPECT_EQ(PROUTILCLASS::NAMECRC("Ab-c"), crcOf("CBA" + std::string(61, ' ')));
  EXPECT_EQ(PROUTILCLASS::NAMECRC(""), crcOf(std::string(64, ' ')));
  EXPECT_EQ(PROUTILCLASS::NAMECRC("x 1y.Z"), PROUTILCLASS::NAMECRC("XYZ"));
  EXPECT_NE(PROUTILCLASS::NAMECRC("XYZ"), PROUTILCLASS::NAMECRC("ZYX"));

  // Only the last 64 letters fit; the earlier ones are lost.
  std::string letters;
  // The 70 letters cycle A..Z, A..Z, A..R. Stored back to front, the last 64 fill the buffer and
  // the first six, A..F, drop out.
  for (int i = 0; i < 70; ++i)
    letters += static_cast<char>('A' + i % 26);
  std::string expected(letters.rbegin(), letters.rbegin() + 64);
  EXPECT_EQ(PROUTILCLASS::NAMECRC(letters), crcOf(expected));
}

TEST(ProUtilFile, CrcOfFileSpanningSeveralBlocks) {
  TempDir dir;
  // 66770 bytes: two spans of 32768 plus a 1234-byte tail, so a reader working in such spans ends
  // on a partial one.
  const std::string content = patterned(32768 * 2 + 1234, 3);
  const fs::path file = dir.path() / "big.bin";
  writeFile(file, content);

  ScriptedUserPort port;
  PROUTILCLASS util(&port);
  EXPECT_EQ(util.CRC32FILE(file.string()), crcOf(content));
  // Names come padded from fixed-width fields.
  EXPECT_EQ(util.CRC32FILE(file.string() + "   "), crcOf(content));
  writeFile(dir.path() / "empty", "");
  EXPECT_EQ(util.CRC32FILE((dir.path() / "empty").string()), 0);
  EXPECT_TRUE(port.shown.empty());

  // A running value carries across files.
  uint32_t running = 0xFFFFFFFFu;
  util.CALCFILECRC32(file.string(), running);
  util.CALCFILECRC32(file.string(), running);
  EXPECT_EQ(static_cast<int32_t>(running ^ 0xFFFFFFFFu), crcOf(content + content));
}

// A store's file is never opened for its checksum: the refusal is told in the user's language and
// the running checksum stays as it was.
TEST(ProUtilFile, AStoresFileIsRefusedInTheUsersLanguage) {
  TempDir dir;
  const std::string store = (dir.path() / "pastrel.db-wal").string();
  std::ofstream(store) << "log";
  ScriptedUserPort port;
  PROUTILCLASS util(&port);
  // tellUserLanguage changes shared state, so language 0 is put back after the loop for later
  // tests.
  for (SHORT language : {1, 2}) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    port.shown.clear();
    uint32_t running = 0x12345678u;
    util.CALCFILECRC32(store, running);
    EXPECT_EQ(running, 0x12345678u);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(store, language == 2));
    EXPECT_EQ(port.shown[0].caption, "CalcFileCrc32");
  }
  tellUserLanguage(0);
}

TEST(ProUtilFile, MissingFileIsReportedAndGivesZero) {
  TempDir dir;
  const std::string missing = (dir.path() / "nothere.dat").string();
  ScriptedUserPort port;
  PROUTILCLASS util(&port);

  // The trailing spaces are trimmed before opening, which is why the expected message names the
  // path without them.
  EXPECT_EQ(util.CRC32FILE(missing + "  "), 0);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "message");
  EXPECT_EQ(port.shown[0].text, "Open " + missing + "|" + std::strerror(ENOENT));
  EXPECT_EQ(port.shown[0].caption, "CalcFileCrc32");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);

  uint32_t running = 0x12345678u;
  util.CALCFILECRC32(missing, running);
  EXPECT_EQ(running, 0x12345678u);

  // Without a port to report to, a missing file still gives 0.
  PROUTILCLASS silent(nullptr);
  EXPECT_EQ(silent.CRC32FILE(missing), 0);
}

class ProUtilWildFiles : public ::testing::Test {
protected:
  // Files are written out of name order (a2 before a1, c2 before c1), so a sorted result is not
  // just the order of writing.
  void SetUp() override {
    const fs::path root = m_dir.path();
    fs::create_directory(root / "sub");
    fs::create_directory(root / "sub" / "c9.log"); // a folder, not a file: never listed
    writeFile(root / "a2.txt", "second a ");
    writeFile(root / "a1.txt", "first a ");
    writeFile(root / "b.dat", "not matched ");
    writeFile(root / "sub" / "c2.log", patterned(40000, 5));
    writeFile(root / "sub" / "c1.log", "first c ");
    // c10.log has two characters where c?.log allows one, so it must not match.
    writeFile(root / "sub" / "c10.log", "too long for ? ");
    writeFile(root / "sub" / "a_very_long_file_name.txt", "long");
  }

  std::string content(const std::string& relative) {
    std::ifstream in(m_dir.path() / relative, std::ios::binary);
    // Reads the whole file as bytes, to build the expected concatenations.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::vector<std::string> fullNames(const std::string& patterns) {
    std::vector<std::string> names;
    for (const WildFileEntry& e : listWildFiles(patterns))
      names.push_back(e.FULLNAME);
    return names;
  }

  TempDir m_dir;
};

TEST_F(ProUtilWildFiles, CrcOfContentsInPatternOrderKeepingFolderPart) {
  CurrentDir inside(m_dir.path());
  ScriptedUserPort port;
  PROUTILCLASS util(&port);

  const std::vector<std::string> cOrder = {"sub/c1.log", "sub/c2.log"};
  const std::vector<std::string> aOrder = {"a1.txt", "a2.txt"};
  std::string aThenC, cThenA;
  for (const auto& n : aOrder)
    aThenC += content(n);
  for (const auto& n : cOrder)
    aThenC += content(n);
  for (const auto& n : cOrder)
    cThenA += content(n);
  for (const auto& n : aOrder)
    cThenA += content(n);

  // Patterns are taken in the order written, and matches within a pattern by name. Swapping the
  // two patterns therefore swaps the two blocks of content and changes the checksum.
  EXPECT_EQ(util.CRC32WILDFILES("a*.txt,sub/c?.log"), crcOf(aThenC));
  EXPECT_EQ(util.CRC32WILDFILES("sub/c?.log;a*.txt"), crcOf(cThenA));
  // A pattern that matches nothing gives 0 and shows no message.
  EXPECT_EQ(util.CRC32WILDFILES("nomatch*.xyz"), 0);
  EXPECT_TRUE(port.shown.empty());

  // Every separator, with spaces around the patterns, lists the same files.
  const std::vector<std::string> expected = {"a1.txt", "a2.txt", "sub/c1.log", "sub/c2.log"};
  for (const char* patterns : {"a*.txt,sub/c?.log", "a*.txt , sub/c?.log", "a*.txt;sub/c?.log",
                               "a*.txt|sub/c?.log", "a*.txt sub/c?.log", "a*.txt  sub/c?.log  "}) {
    // FULLNAME keeps the folder part as the pattern gave it, "sub/" here, rather than an absolute
    // path.
    EXPECT_EQ(fullNames(patterns), expected) << patterns;
  }
}

TEST_F(ProUtilWildFiles, EntriesDescribeTheFiles) {
  const std::string folder = m_dir.path().string() + "/sub/";
  const fs::path c1 = m_dir.path() / "sub" / "c1.log";

  // A known local modification time: 2 January 2020, 03:04:05.67.
  std::tm local{};
  local.tm_year = 2020 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 3;
  local.tm_min = 4;
  local.tm_sec = 5;
  // tm_isdst = -1 lets mktime decide whether daylight saving applies on that date.
  local.tm_isdst = -1;
  // The 670000000 nanoseconds are 67 hundredths of a second; the same time is set for access and
  // for modification.
  const timespec times[2] = {{std::mktime(&local), 670000000}, {std::mktime(&local), 670000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, c1.c_str(), times, 0), 0);

  const std::vector<WildFileEntry> entries = listWildFiles(folder + "*");
  // "*" finds four entries because the folder c9.log is left out. Names sort character by
  // character, so c10.log comes before c2.log.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].NAME, "a_very_long_file_name.txt");
  // SHORTNAME keeps the first 13 characters of a long name; c1.log is short enough to stay whole.
  EXPECT_EQ(entries[0].SHORTNAME, "a_very_long_f");
  EXPECT_EQ(entries[0].FULLNAME, folder + "a_very_long_file_name.txt");

  const WildFileEntry& e = entries[1];
  EXPECT_EQ(e.NAME, "c1.log");
  EXPECT_EQ(e.SHORTNAME, "c1.log");
  EXPECT_EQ(e.FULLNAME, folder + "c1.log");
  // "first c " is 8 bytes.
  EXPECT_EQ(e.SIZE, 8);
  EXPECT_EQ(e.ATTRIB, 0);
  // The 219 years from 1801 to 2020 hold 53 leap days, so 1 January 2020 is 4 + 79935 + 53 = 79992
  // and the next day is 79993.
  EXPECT_EQ(e.DATE, 79993); // 1 January 1801 is day 4
  // TIME counts hundredths of a second since midnight, plus one: 1080000 + 24000 + 500 + 67 + 1 =
  // 1104568.
  EXPECT_EQ(e.TIME, 3 * 360000 + 4 * 6000 + 5 * 100 + 67 + 1);

  EXPECT_EQ(entries[2].NAME, "c10.log");
  EXPECT_EQ(entries[3].NAME, "c2.log");
  EXPECT_EQ(entries[3].SIZE, 40000);
}

} // namespace
} // namespace ptl
