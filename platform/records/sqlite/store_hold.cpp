#include "platform/records/sqlite/store_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace ptl::detail {

namespace {

using Identity = std::pair<unsigned long long, unsigned long long>; // device, inode

struct Holds {
  std::mutex mutex;
  std::map<Identity, std::weak_ptr<StoreHold>> byFile;
};

Holds& holds() {
  static Holds all;
  return all;
}

} // namespace

std::shared_ptr<StoreHold> StoreHold::take(const std::string& path) {
  Holds& all = holds();
  std::lock_guard lock(all.mutex);
  // Found by stat, which opens nothing: a second descriptor opened only to be closed again would
  // drop the locks of the connections already on the file.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    if (auto it = all.byFile.find({st.st_dev, st.st_ino}); it != all.byFile.end())
      if (std::shared_ptr<StoreHold> held = it->second.lock())
        return held;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  std::shared_ptr<StoreHold> hold(new StoreHold);
  hold->m_fd = fd;
  if (::fstat(fd, &st) == 0) {
    hold->m_device = st.st_dev;
    hold->m_inode = st.st_ino;
  }
  int rc;
  do
    rc = ::flock(fd, LOCK_SH | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  all.byFile[{hold->m_device, hold->m_inode}] = hold;
  return hold;
}

StoreHold::~StoreHold() {
  Holds& all = holds();
  std::lock_guard lock(all.mutex);
  if (auto it = all.byFile.find({m_device, m_inode});
      it != all.byFile.end() && it->second.expired())
    all.byFile.erase(it);
  // The last connection of the process to the file has closed: no lock of SQLite's is left on it.
  ::close(m_fd);
}

int openHeld(const std::string& path, int flags, HeldSqlite& out) {
  // Only a plain file is a store: a pipe in its place would be waited on.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    out.reset();
    return SQLITE_CANTOPEN;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  out.reset(raw);
  if (rc == SQLITE_OK)
    out.get_deleter().hold = StoreHold::take(path);
  return rc;
}

} // namespace ptl::detail
