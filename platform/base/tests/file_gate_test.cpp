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
#include <string>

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

} // namespace
} // namespace ptl
