// The layers of the sources hold by what each file includes, not by convention: the platform
// names nothing of the yard's system above it, and inside the data library the dictionary and
// its managers (data/) sit below the translation and window services (ui/), which sit below the
// table browser (tablebrowser/). A file that includes a layer above its own ties the lower layer
// to the upper one's windows and rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace ptl {
namespace {

namespace fs = std::filesystem;

// What the files of `folder` must not include, by the first folder of the included path.
struct Layer {
  const char* folder;
  std::vector<std::string> above;
};

TEST(SourceLayers, NoFileIncludesALayerAboveItsOwn) {
  const fs::path root = PTL_SOURCE_DIR;
  const std::vector<std::string> system = {"data/",    "ui/",           "tablebrowser/",
                                           "masters/", "transactions/", "reports/",
                                           "app/",     "tools/",        "lang/"};
  const Layer layers[] = {
      {"platform", system},
      {"data",
       {"ui/", "tablebrowser/", "masters/", "transactions/", "reports/", "app/", "tools/",
        "lang/"}},
      {"ui", {"tablebrowser/", "masters/", "transactions/", "reports/", "app/", "tools/", "lang/"}},
      {"tablebrowser", {"masters/", "transactions/", "reports/", "app/", "tools/", "lang/"}},
  };
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> found;
  std::size_t read = 0;
  for (const Layer& layer : layers) {
    for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
        continue;
      const std::string name = fs::relative(entry.path(), root).generic_string();
      // A test may bring up what it tests with the layers above it.
      if (name.find("/tests/") != std::string::npos || name.find("/testing/") != std::string::npos)
        continue;
      ++read;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include))
          continue;
        const std::string included = m[1];
        for (const std::string& above : layer.above)
          if (included.rfind(above, 0) == 0)
            found.push_back(name + ":" + std::to_string(number) + ": " + included);
      }
    }
  }
  EXPECT_GT(read, 100u) << "the sources were not found in " << root;
  std::string list;
  for (const std::string& f : found)
    list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "includes of a layer above the file's own:" << list;
}

} // namespace
} // namespace ptl
