#pragma once
// The files a list of wildcard patterns names, as the checksum of several files reads them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// One file found by a wildcard listing, shaped like the directory queue the application uses.
struct WildFileEntry {
  std::string NAME;
  std::string SHORTNAME; // the first 13 characters of NAME
  int32_t DATE = 0;      // day number: 4 + days since 1801-01-01 (local time of last change)
  int32_t TIME = 0;      // hundredths of a second since midnight + 1
  int64_t SIZE = 0;
  int32_t ATTRIB = 0;
  std::string FULLNAME; // the pattern's folder part + NAME
};

// The ordinary files matching a list of wildcard patterns, pattern by pattern, each pattern's files
// sorted by name. Patterns are separated as CRC32WILDFILES describes.
std::vector<WildFileEntry> listWildFiles(std::string_view patterns);

} // namespace ptl
