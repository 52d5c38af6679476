/*
 * Tests how a folder is judged to be on a network file system or not. isNetworkFileSystem
 * classifies a file-system type word and can also report a kind name. probeFolder inspects a path
 * that may not exist yet. folderPlace asks a probe it is given in place of the file system.
 */
#include "platform/base/folder_place.h"
#include "platform/base/testing/temp_dir.h"

#include <gtest/gtest.h>

using namespace ptl;

TEST(FolderPlace, NetworkFileSystemsAreKnownByTheirType) {
  struct Case {
    unsigned long type;
    bool network;
    const char* kind;
  };
  // Only the first six types are network file systems, each with its kind name; the rest must come
  // back as local with an empty kind.
  const Case cases[] = {
      {0x6969, true, "NFS"},          {0xFF534D42, true, "SMB/CIFS"}, {0xFE534D42, true, "SMB/CIFS"},
      {0x517B, true, "SMB/CIFS"},     {0x01021997, true, "9P"},       {0x00C36400, true, "Ceph"},
      {0xEF53, false, ""},            {0x01021994, false, ""},        {0x794C7630, false, ""},
      {0x9123683E, false, ""},        {0x58465342, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string kind;
    // The kernel's word is signed: a type with its top bit set arrives negative.
    EXPECT_EQ(isNetworkFileSystem(static_cast<long>(static_cast<int>(c.type)), &kind), c.network);
    // The same value passed without the signed narrowing must classify the same, so the sign the
    // word arrives with cannot matter.
    EXPECT_EQ(isNetworkFileSystem(static_cast<long>(c.type)), c.network);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(FolderPlace, AFolderStillToBeMadeLiesWhereItsParentDoes) {
  test::TempDir dir{"ptl-place"};
  EXPECT_FALSE(probeFolder(dir.str()).network);
  // This path does not exist yet, yet it still gets an answer: local, like the existing directory
  // above it.
  EXPECT_FALSE(probeFolder((dir / "not" / "yet").string()).network);
  // A probe handed in is asked instead of the file system.
  const FolderProbe always = [](const std::string&) { return FolderPlace{true, "SMB/CIFS"}; };
  EXPECT_TRUE(folderPlace(always, dir.str()).network);
  // An empty probe falls back to asking the real file system.
  EXPECT_FALSE(folderPlace({}, dir.str()).network);
}
