#include "platform/base/store_files.h"

#include "platform/base/data_set_lock.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

namespace ptl {

namespace {

// The files a store keeps beside it, each named after the store.
constexpr const char* kBeside[] = {"-wal", "-shm", "-journal"};

bool isStoreName(const std::string& name) {
  if (name == kDataSetLockFile)
    return true;
  const std::string_view store = kStoreFileName;
  if (name.compare(0, store.size(), store) != 0)
    return false;
  const std::string_view rest = std::string_view(name).substr(store.size());
  if (rest.empty())
    return true;
  for (const char* beside : kBeside)
    if (rest == beside)
      return true;
  return false;
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

// The file `path` leads to, found without opening anything.
std::optional<Identity> identityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

struct Held {
  unsigned long id;
  std::string path; // absolute, so a change of the current folder does not lose it
  HeldStoreFile::Kind kind;
  std::optional<Identity> opened; // the file as it was when it was opened
};

struct HeldFiles {
  std::mutex mutex;
  std::vector<Held> files;
  unsigned long lastId = 0;
};

HeldFiles& held() {
  static HeldFiles files;
  return files;
}

// Whether `file` is one of the files this process holds open: the store or lock file itself as it
// was opened or lies now, and a store's log, index and journal as they lie now (the store makes
// them, and may make them again, while it is open).
bool isHeld(const Identity& file) {
  HeldFiles& all = held();
  std::lock_guard lock(all.mutex);
  for (const Held& h : all.files) {
    if (h.opened == file || identityOf(h.path) == file)
      return true;
    if (h.kind != HeldStoreFile::Kind::Store)
      continue;
    for (const char* beside : kBeside)
      if (identityOf(h.path + beside) == file)
        return true;
  }
  return false;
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
  if (!ec && isStoreName(target.filename().string()))
    return true;
  // A hard link has no name of its own to tell it by: only what it is.
  const std::optional<Identity> file = identityOf(path);
  return file && isHeld(*file);
}

std::optional<std::string> storeFileReason(const std::string& path) {
  if (isStoreFile(path))
    return kStoreFileText;
  return std::nullopt;
}

std::string storeFileRefusal(const std::string& path, bool afrikaans) {
  if (afrikaans)
    return path + " behoort aan 'n stoor van rekords wat die programme oop hou.|Kies 'n ander "
                  "lêer.";
  return path + " belongs to a store of records that the programs keep open.|Choose another file.";
}

HeldStoreFile::HeldStoreFile(const std::string& path, Kind kind) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec)
    absolute = path;
  HeldFiles& all = held();
  std::lock_guard lock(all.mutex);
  m_id = ++all.lastId;
  all.files.push_back({m_id, absolute.lexically_normal().string(), kind, identityOf(path)});
}

HeldStoreFile::~HeldStoreFile() {
  HeldFiles& all = held();
  std::lock_guard lock(all.mutex);
  std::erase_if(all.files, [this](const Held& h) { return h.id == m_id; });
}

} // namespace ptl
