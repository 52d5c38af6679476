#include "platform/base/store_files.h"

#include <filesystem>
#include <string_view>

namespace ptl {

namespace {

bool isStoreName(const std::string& name) {
  const std::string_view store = kStoreFileName;
  if (name.compare(0, store.size(), store) != 0)
    return false;
  const std::string_view rest = std::string_view(name).substr(store.size());
  return rest.empty() || rest == "-wal" || rest == "-shm" || rest == "-journal";
}

} // namespace

bool isStoreFile(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty())
    return false;
  const fs::path given(path);
  if (isStoreName(given.filename().string()))
    return true;
  // A link of another name that leads to one is the file itself.
  std::error_code ec;
  const fs::path target = fs::canonical(given, ec);
  return !ec && isStoreName(target.filename().string());
}

std::optional<std::string> storeFileReason(const std::string& path) {
  if (isStoreFile(path))
    return kStoreFileText;
  return std::nullopt;
}

} // namespace ptl
