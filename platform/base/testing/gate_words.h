#pragma once
// The words the store gate (platform/base/store_files.h) refuses a file in, as a user reads them:
// what a test expects a window or a job to show when the gate refused the file it was given.

#include <string>

namespace ptl::test {

// A store's file, its log or index, a lock file, or a file this process holds open.
inline std::string storeFileWords(const std::string& path, bool afrikaans) {
  if (afrikaans)
    return path +
           " behoort aan 'n stoor van rekords wat die programme oop hou.|Kies 'n ander lêer.";
  return path + " belongs to a store of records that the programs keep open.|Choose another file.";
}

// Under a name of the programs' own, what they never make there.
inline std::string notOwnWords(const std::string& path, bool afrikaans) {
  if (afrikaans)
    return path + " is nie 'n lêer wat die programme vir hulself gemaak het nie: dit is 'n skakel, "
                  "'n pyp, 'n vouer of 'n lêer wat ook 'n ander naam het.|Verwyder dit, of vra wie "
                  "dit daar gesit het.";
  return path + " is not a file the programs made for themselves: it is a link, a pipe, a folder "
                "or a file that has another name as well.|Take it away, or ask whoever put it "
                "there.";
}

} // namespace ptl::test
