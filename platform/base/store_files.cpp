#include "platform/base/store_files.h"

#include "platform/base/data_set_lock.h"
#include "platform/base/message_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace ptl {

namespace {

// The files a store keeps beside it, each named after the store.
constexpr const char* kBeside[] = {"-wal", "-shm", "-journal"};

// The store's name or the one a restore gives the store it sets aside, alone or with the name of
// a file the store keeps beside it.
bool isStoreName(const std::string& name) {
  if (name == kDataSetLockFile || name == kReplaceMarker)
    return true;
  for (const std::string_view store : {kOlderKeptStore, kStoreFileName}) {
    if (name.compare(0, store.size(), store) != 0)
      continue;
    const std::string_view rest = std::string_view(name).substr(store.size());
    if (rest.empty())
      return true;
    for (const char* beside : kBeside)
      if (rest == beside)
        return true;
  }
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
// them, and may make them again, while it is open). Without `locksToo`, the stores' files alone:
// a lock file's locks belong to the open file, not the process, so that closing another
// descriptor of it costs nothing.
bool isHeld(const Identity& file, bool locksToo = true) {
  HeldFiles& all = held();
  std::lock_guard lock(all.mutex);
  for (const Held& h : all.files) {
    if (!locksToo && h.kind == HeldStoreFile::Kind::Lock)
      continue;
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

// Whether `file` is the store of `folder` (under its own name or the one a restore gives the
// store it sets aside), or its log, index or journal, whichever program holds them: found by
// what the names there lead to, without opening anything.
bool isStoreIn(const std::filesystem::path& folder, const Identity& file) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  for (const char* store : {kStoreFileName, kOlderKeptStore}) {
    const std::string base = (dir / store).string();
    if (identityOf(base) == file)
      return true;
    for (const char* beside : kBeside)
      if (identityOf(base + beside) == file)
        return true;
  }
  return false;
}

// Whether `path` must not be opened by anything but the record layer: a store's file or a lock
// file by name in any folder, a symbolic link to one, the very file of one this process holds,
// or another name in a set's folder for that set's store, log, index or journal.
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
  // A hard link has no name of its own to tell it by: only what it is. Another program's store
  // is known by the names beside it, in the folder of the link and of what a link leads to.
  const std::optional<Identity> file = identityOf(path);
  return file && (isHeld(*file) || isStoreIn(given.parent_path(), *file) ||
                  (!ec && isStoreIn(target.parent_path(), *file)));
}

std::string notAFileRefusal(const std::string& path) {
  return userText("%1 is not a file that can be read or written: it is a folder, a pipe or a "
                  "device.|Choose another file.",
                  {path});
}

std::string storeFileRefusal(const std::string& path) {
  return userText("%1 belongs to a store of records that the programs keep open.|Choose another "
                  "file.",
                  {path});
}

std::string notOwnRefusal(const std::string& path) {
  return userText("%1 is not a file the programs made for themselves: it is a link, a pipe, a "
                  "folder or a file that has another name as well.|Take it away, or ask whoever "
                  "put it there.",
                  {path});
}

// Descriptors of a store's file opened by a race between the gate and the open: closing one would
// drop this process's locks on the store, so they stay open until the process ends.
void keepOpen(int fd) {
  static std::mutex mutex;
  static std::vector<int> kept;
  std::lock_guard lock(mutex);
  kept.push_back(fd);
}

// Whether the file at `path`, `st` as opened, is another name of a store, its log or its index that
// some program may have open: a file of more than one name that starts as one of them. Only a hard
// link gives a file a second name, and only the record layer opens a store by its own name; a file
// of one name that merely looks like a store (an older backup's copy) is no program's. It is read
// through a descriptor of its own, as one opened to write only cannot be read: this process holds
// no lock on it (the gate has refused every file it holds), so closing that costs nothing, unless
// the name was made to lead to one of this process's files in between.
bool isLinkedStore(const std::string& path, const struct stat& st) {
  if (st.st_nlink < 2)
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  unsigned char head[52] = {};
  struct stat read {};
  const bool same = ::fstat(fd, &read) == 0 && read.st_dev == st.st_dev && read.st_ino == st.st_ino;
  const ssize_t got = same ? ::pread(fd, head, sizeof head, 0) : -1;
  // A file of this process's own put in its place meanwhile is kept open, so that its locks stay.
  if (!same && isHeld(Identity{read.st_dev, read.st_ino}))
    keepOpen(fd);
  else
    ::close(fd);
  static constexpr char kStoreHead[] = "SQLite format 3"; // with its closing zero, 16 bytes
  if (got >= 16 && std::memcmp(head, kStoreHead, sizeof kStoreHead) == 0)
    return true;
  if (got < 32) // a log's header is 32 bytes
    return false;
  const std::uint32_t logMagic = std::uint32_t(head[0]) << 24 | std::uint32_t(head[1]) << 16 |
                                 std::uint32_t(head[2]) << 8 | head[3];
  if (logMagic == 0x377f0682 || logMagic == 0x377f0683)
    return true;
  // The log's index starts with two copies of its header, each led by the index's version.
  if (got < static_cast<ssize_t>(sizeof head))
    return false;
  constexpr std::uint32_t kIndexVersion = 3007000;
  std::uint32_t first = 0, second = 0;
  std::memcpy(&first, head, sizeof first);
  std::memcpy(&second, head + 48, sizeof second);
  return first == kIndexVersion && second == kIndexVersion;
}

// A descriptor opened without waiting made ready for its reads and writes: it waits again like any
// file, and is emptied when the open asked for that. 0, or why not (the descriptor then closed).
int readyForUse(int fd, bool truncate) {
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
      (truncate && ::ftruncate(fd, 0) != 0)) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  return 0;
}

} // namespace

std::optional<GateRefusal> gateRefusal(const std::string& path) {
  using Kind = GateRefusal::Kind;
  if (isStoreFile(path))
    return GateRefusal{Kind::StoreFile, storeFileRefusal(path)};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return GateRefusal{Kind::NotAFile, notAFileRefusal(path)};
  return std::nullopt;
}

GatedFile GatedFile::open(const std::string& path, int flags, mode_t mode) {
  GatedFile file;
  if (std::optional<GateRefusal> why = gateRefusal(path)) {
    file.m_refusal = std::move(why->text);
    file.m_refusedAs = why->kind;
    return file;
  }
  // Without waiting on a pipe, and cutting a file back only once it is known to be one to cut.
  const bool truncate = (flags & O_TRUNC) != 0;
  const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) {
    file.m_error = errno;
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.m_error = errno;
    ::close(fd);
    return file;
  }
  if (isHeld(Identity{st.st_dev, st.st_ino})) {
    keepOpen(fd);
    file.m_refusal = storeFileRefusal(path);
    file.m_refusedAs = GateRefusal::Kind::StoreFile;
    return file;
  }
  // Made a link to its folder's store between the gate and the open: no lock of ours is on it.
  if (isStoreIn(std::filesystem::path(path).parent_path(), Identity{st.st_dev, st.st_ino})) {
    ::close(fd);
    file.m_refusal = storeFileRefusal(path);
    file.m_refusedAs = GateRefusal::Kind::StoreFile;
    return file;
  }
  // Written into, another program's store reached through a hard link would be damaged under it.
  if ((flags & O_ACCMODE) != O_RDONLY && S_ISREG(st.st_mode) && isLinkedStore(path, st)) {
    ::close(fd);
    file.m_refusal = storeFileRefusal(path);
    file.m_refusedAs = GateRefusal::Kind::StoreFile;
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    file.m_refusal = notAFileRefusal(path);
    file.m_refusedAs = GateRefusal::Kind::NotAFile;
    return file;
  }
  if (const int error = readyForUse(fd, truncate)) {
    file.m_error = error;
    return file;
  }
  file.m_fd = fd;
  return file;
}

GatedFile GatedFile::openOwn(const std::string& path, int flags, mode_t mode) {
  GatedFile file;
  auto refuse = [&](GateRefusal::Kind kind) {
    file.m_refusedAs = kind;
    file.m_refusal =
        kind == GateRefusal::Kind::StoreFile ? storeFileRefusal(path) : notOwnRefusal(path);
  };
  // Looked at before anything is opened: what the programs never make under their own names is
  // left as it is, and a store's file of this process's is not opened at all.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
      refuse(GateRefusal::Kind::NotOwn);
      return file;
    }
    if (isHeld(Identity{st.st_dev, st.st_ino}, false)) {
      refuse(GateRefusal::Kind::StoreFile);
      return file;
    }
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    file.m_error = errno;
    return file;
  }
  // Something put in its place meanwhile is told by what was opened.
  const bool truncate = (flags & O_TRUNC) != 0;
  const int fd =
      ::open(path.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, mode);
  if (fd < 0) {
    if (errno == ELOOP)
      refuse(GateRefusal::Kind::NotOwn);
    else
      file.m_error = errno;
    return file;
  }
  if (::fstat(fd, &st) != 0) {
    file.m_error = errno;
    ::close(fd);
    return file;
  }
  if (isHeld(Identity{st.st_dev, st.st_ino}, false)) {
    keepOpen(fd);
    refuse(GateRefusal::Kind::StoreFile);
    return file;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    ::close(fd);
    refuse(GateRefusal::Kind::NotOwn);
    return file;
  }
  if (const int error = readyForUse(fd, truncate)) {
    file.m_error = error;
    return file;
  }
  file.m_fd = fd;
  return file;
}

GatedFile GatedFile::makeUnique(std::string& pattern) {
  GatedFile file;
  // Made anew, never through a link: nothing that was there before is opened.
  file.m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file.m_fd < 0)
    file.m_error = errno;
  return file;
}

GatedFile GatedFile::makeUnnamed(const std::string& folder) {
  GatedFile file;
#ifdef O_TMPFILE
  file.m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file.m_fd >= 0)
    return file;
#endif
  std::string name = (std::filesystem::path(folder) / ".ptl-temporary-XXXXXX").string();
  file = makeUnique(name);
  if (file.isOpen())
    ::unlink(name.c_str());
  return file;
}

GatedFile GatedFile::openFolder(const std::string& path, bool noFollow) {
  GatedFile file;
  // A folder only: anything else is refused by the system before it is opened.
  file.m_fd = ::open(path.empty() ? "." : path.c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  if (file.m_fd < 0)
    file.m_error = errno;
  return file;
}

GatedFile::~GatedFile() {
  if (m_fd >= 0)
    ::close(m_fd);
}

GatedFile::GatedFile(GatedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error),
      m_refusal(std::move(other.m_refusal)), m_refusedAs(other.m_refusedAs) {}

GatedFile& GatedFile::operator=(GatedFile&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_error = other.m_error;
    m_refusal = std::move(other.m_refusal);
    m_refusedAs = other.m_refusedAs;
  }
  return *this;
}

namespace {

Attempt outcomeOf(const std::string& refusal, int error) {
  if (!refusal.empty())
    return Attempt::refusedWith(refusal);
  if (error != 0)
    return Attempt::failedWith(std::generic_category().message(error));
  return Attempt::done();
}

} // namespace

Attempt GatedFile::outcome() const {
  return outcomeOf(m_refusal, m_error);
}

Attempt GatedRead::outcome() const {
  return outcomeOf(refusal, error);
}

GatedRead readThroughGate(const std::string& path) {
  GatedRead read;
  GatedFile file = GatedFile::open(path, O_RDONLY);
  if (!file.isOpen()) {
    read.refusal = file.refusal();
    read.error = file.error();
    return read;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      read.error = errno;
      return read;
    }
    if (n == 0)
      break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  read.bytes = std::move(bytes);
  return read;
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
