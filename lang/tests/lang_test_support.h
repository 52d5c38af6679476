#pragma once
// Small things the language tests share: where their pictures go and text in capitals.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ptl::test {

// Where pictures for a person to look at go: the build's artifact folder, or one in the
// temporary folder.
inline std::filesystem::path artifacts() {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder =
      out ? std::filesystem::path(out) : std::filesystem::temp_directory_path() / "ptl-artifacts";
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::string upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

} // namespace ptl::test
