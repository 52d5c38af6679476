// The one gate every open outside the record layer passes (platform/base/store_files.h) refuses
// what is no file: a pipe, which a read or write would wait on until someone writes to it, a
// folder and a device, under their own names or through a link, in the user's language, before
// anything is opened or waited on; what reads or writes a file through the gate then neither hangs
// nor changes it.
#include "platform/base/ini_file.h"
#include "platform/base/replacing_file.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {
namespace {

namespace fs = std::filesystem;

TEST(FileGate, WhatIsNoFileIsRefusedBeforeAnythingOpensOrWaitsOnIt) {
  test::TempDir dir{"ptl-file-gate"};
  const fs::path pipe = dir.path() / "scale.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(dir.path() / "Ptl.Zip");
  fs::create_symlink(pipe, dir.path() / "PTLAPP.INI");
  const struct Case {
    fs::path path;
    int language;
    std::string told;
  } cases[] = {
      {pipe, kEnglish,
       pipe.string() + " is not a file that can be read or written: it is a folder, a pipe or a "
                       "device.|Choose another file."},
      {dir.path() / "Ptl.Zip", kEnglish,
       (dir.path() / "Ptl.Zip").string() +
           " is not a file that can be read or written: it is a folder, a pipe or a device.|Choose "
           "another file."},
      {dir.path() / "PTLAPP.INI", kAfrikaans,
       (dir.path() / "PTLAPP.INI").string() +
           " is nie 'n lêer wat gelees of geskryf kan word nie: dit is 'n vouer, 'n pyp of 'n "
           "toestel.|Kies 'n ander lêer."},
      {"/dev/zero", kAfrikaans,
       "/dev/zero is nie 'n lêer wat gelees of geskryf kan word nie: dit is 'n vouer, 'n pyp of "
       "'n toestel.|Kies 'n ander lêer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    tellUserLanguage(c.language);
    const fs::file_type was = fs::symlink_status(c.path).type();
    const std::optional<GateRefusal> refused = gateRefusal(c.path.string());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, GateRefusal::Kind::NotAFile);
    EXPECT_EQ(refused->text, c.told);
    // Each way in gives the one refusal, and none waits.
    const GatedRead read = readThroughGate(c.path.string());
    EXPECT_FALSE(read.bytes);
    EXPECT_EQ(read.outcome(), Attempt::refusedWith(c.told));
    const GatedFile written = GatedFile::open(c.path.string(), O_WRONLY | O_TRUNC);
    EXPECT_FALSE(written.isOpen());
    EXPECT_EQ(written.refusedAs(), GateRefusal::Kind::NotAFile);
    ReplacingFile document(c.path.string());
    EXPECT_EQ(document.create(), Attempt::refusedWith(c.told));
    // A settings file that cannot be read is never written over.
    IniFile settings(c.path.string());
    EXPECT_EQ(settings.get("USER", "LastUsed", "none"), "none");
    EXPECT_FALSE(settings.put("USER", "LastUsed", "2"));
    EXPECT_EQ(fs::symlink_status(c.path).type(), was);
  }
  tellUserLanguage(kEnglish);

  // A file passes and is read whole; nothing there yet passes, and is told as not there.
  std::ofstream(dir.path() / "weights.txt") << "A1,450\n";
  EXPECT_FALSE(gateRefusal((dir.path() / "weights.txt").string()));
  EXPECT_EQ(readThroughGate((dir.path() / "weights.txt").string()).bytes, "A1,450\n");
  EXPECT_FALSE(gateRefusal((dir.path() / "new.csv").string()));
  const GatedRead missing = readThroughGate((dir.path() / "new.csv").string());
  EXPECT_FALSE(missing.bytes);
  EXPECT_TRUE(missing.refusal.empty());
  EXPECT_EQ(missing.error, ENOENT);
}

// Every open of a file in the programs' sources is made by the gate (platform/base/store_files.cpp)
// or the record layer (platform/records): a raw open anywhere else is how the programs once
// dropped their locks on a live store (a link of another name closed again) or hung on a pipe.
// Not read: tests and their helpers (tests/, testing/), which make the files the cases need, and
// the developer's tools beside the programs (lang/, bench/). Allowed below by name, each with its
// reason, and nothing else.
TEST(FileGate, NoSourceOpensAFileButTheGateAndTheRecordLayer) {
  const fs::path root = PTL_SOURCE_DIR;
  const struct Allowed {
    const char* file; // relative to the source tree; a folder ends in '/'
    const char* what; // the opening allowed there; empty for any
  } allowed[] = {
      {"platform/base/store_files.cpp", ""}, // the gate
      {"platform/records/", ""},             // the record layer
      // The program's own resources only (a path starting with ':'); a file on the disk is read
      // through the gate.
      {"app/shipped_data.cpp", "QFile"},
      // The library writes the temporary file the gate made (ReplacingFile), which takes the
      // document's name once whole.
      {"platform/reporting/docx_writer.cpp", "zip_open"},
      {"platform/reporting/xlsx_writer.cpp", "workbook_new"},
  };
  // What opens a file by its name; a Qt resource (":/...") is inside the program.
  const std::regex opening(
      R"((^|[^\w:.>])(::)?(open|openat|open64|creat)\s*\([^;]*\bO_[A-Z]+\b)"
      R"(|(^|[^\w>])::(open|openat|open64|creat)\s*\()"
      R"(|\bf(re)?open\s*\(|\btmpfile\s*\(|\bmk(o)?s?temps?\s*\()"
      R"(|\b(i|o)?fstream\b|\bQ(File|SaveFile|TemporaryFile|LockFile|Settings)\b)"
      R"(|\bzip_open\s*\(|\bworkbook_new(_opt)?\s*\(|\bsqlite3_open)");
  std::vector<std::string> found;
  std::size_t read = 0;
  for (const char* folder : {"app", "platform", "data", "ui", "masters", "transactions", "reports",
                             "tablebrowser", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c"))
        continue;
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (name.find("/tests/") != std::string::npos || name.find("/testing/") != std::string::npos)
        continue;
      ++read;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (const std::size_t comment = line.find("//"); comment != std::string::npos)
          line.erase(comment);
        if (line.rfind("#include", 0) == 0 || line.find("\":/") != std::string::npos)
          continue;
        std::smatch match;
        if (!std::regex_search(line, match, opening))
          continue;
        bool excused = false;
        for (const Allowed& a : allowed) {
          const std::string_view file = a.file;
          const bool here = file.back() == '/' ? name.rfind(file, 0) == 0 : name == file;
          excused = excused || (here && match.str().find(a.what) != std::string::npos);
        }
        if (!excused)
          found.push_back(name + ":" + std::to_string(number) + ": " + match.str());
      }
    }
  }
  EXPECT_GT(read, 100u) << "the sources were not found in " << root;
  std::string list;
  for (const std::string& f : found)
    list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "files opened outside the store gate (GatedFile):" << list;
}

} // namespace
} // namespace ptl
