#include "platform/base/data_set_lock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ptl {

DataSetLock::~DataSetLock() {
  release();
}

DataSetLock::DataSetLock(DataSetLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folderFd(std::exchange(other.m_folderFd, -1)),
      m_held(std::move(other.m_held)),
      m_outcome(std::exchange(other.m_outcome, Outcome::None)),
      m_folder(std::move(other.m_folder)), m_error(std::move(other.m_error)) {}

DataSetLock& DataSetLock::operator=(DataSetLock&& other) noexcept {
  if (this != &other) {
    release();
    m_fd = std::exchange(other.m_fd, -1);
    m_folderFd = std::exchange(other.m_folderFd, -1);
    m_held = std::move(other.m_held);
    m_outcome = std::exchange(other.m_outcome, Outcome::None);
    m_folder = std::move(other.m_folder);
    m_error = std::move(other.m_error);
  }
  return *this;
}

DataSetLock DataSetLock::shared(const std::string& folder) {
  return take(folder, false);
}

DataSetLock DataSetLock::exclusive(const std::string& folder) {
  return take(folder, true);
}

namespace {

// The lock file's bytes: the set's hold, shared by every program that has the set open or taken
// alone; and the mark of a program on its way to holding the set alone, which newcomers respect.
// Locks of the open file description (not the process): closing another descriptor of the file
// in this process never drops them, and one lock's change from shared to alone either happens
// whole or leaves the shared lock as it was, with no moment between.
constexpr off_t kHoldByte = 0;
constexpr off_t kPendingByte = 1;

// A lock of `type` (F_RDLCK, F_WRLCK, F_UNLCK) on one byte set (F_OFD_SETLK) or asked about
// (F_OFD_GETLK) by `command`, without waiting: 0, or the error. `lock` holds the system's answer.
int oneByte(int fd, int command, short type, off_t byte, struct flock& lock) {
  lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int rc;
  do
    rc = ::fcntl(fd, command, &lock);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// A lock of `type` on one byte, without waiting: 0, or the error.
int lockByte(int fd, short type, off_t byte) {
  struct flock lock {};
  return oneByte(fd, F_OFD_SETLK, type, byte, lock);
}

bool heldByAnother(int error) {
  return error == EAGAIN || error == EACCES;
}

// Whether another holder (another program, or another lock of this one) has the folder `fd` held:
// 0, or the error. The folder is held shared only: it is asked, as a lock alone would conflict.
int folderHeldElsewhere(int fd, bool& held) {
  struct flock lock {};
  if (const int error = oneByte(fd, F_OFD_GETLK, F_WRLCK, kHoldByte, lock))
    return error;
  held = lock.l_type != F_UNLCK;
  return 0;
}

} // namespace

DataSetLock DataSetLock::take(const std::string& folder, bool alone) {
  DataSetLock lock;
  lock.m_folder = folder;
  const std::string dir = folder.empty() ? "." : folder;
  // The folder itself holds the set, whatever becomes of the files in it. Open file description
  // locks, as on the lock file; they never meet the whole-file locks (flock) that the backup
  // program takes on the folder for its own turn.
  GatedFile openedFolder = GatedFile::openFolder(dir);
  if (!openedFolder.isOpen()) {
    lock.m_outcome = Outcome::Failed;
    lock.m_error = dir + ": " + std::strerror(openedFolder.error());
    return lock;
  }
  const std::string file = (std::filesystem::path(dir) / kDataSetLockFile).string();
  // The set's own file, never a link to another nor a pipe (closing a descriptor of a store's file
  // would cost its program the locks on it; a pipe would be waited on). Not handed to the programs
  // we start, or they would hold the set open after we let go of it.
  GatedFile opened = GatedFile::openOwn(file, O_RDWR | O_CREAT, 0666);
  bool readOnlyFolder = false;
  if (!opened.isOpen() && !opened.refusedAs() &&
      (opened.error() == EACCES || opened.error() == EROFS)) {
    opened = GatedFile::openOwn(file, O_RDONLY); // a shared lock needs no write access
    // A folder this program cannot write to, without a lock file: the folder alone holds the set.
    readOnlyFolder = !opened.isOpen() && !opened.refusedAs() && opened.error() == ENOENT;
  }
  if (!opened.isOpen() && !readOnlyFolder) {
    lock.m_outcome = Outcome::Failed;
    lock.m_error =
        opened.refusedAs() ? opened.refusal() : file + ": " + std::strerror(opened.error());
    return lock;
  }
  const int fd = opened.isOpen() ? opened.release() : -1;
  const int folderFd = openedFolder.release();
  int error = 0;
  if (fd >= 0) {
    // A program on its way to holding the set alone keeps newcomers out while it is.
    error = lockByte(fd, F_RDLCK, kPendingByte);
    if (error == 0) {
      error = lockByte(fd, alone ? F_WRLCK : F_RDLCK, kHoldByte);
      lockByte(fd, F_UNLCK, kPendingByte);
    }
  }
  // Held first and asked after: of two taking the set alone at once, neither misses the other.
  if (error == 0)
    error = lockByte(folderFd, F_RDLCK, kHoldByte);
  bool others = false;
  if (error == 0 && alone)
    error = folderHeldElsewhere(folderFd, others);
  if (error == 0 && others)
    error = EAGAIN;
  if (error != 0) {
    if (fd >= 0)
      ::close(fd);
    ::close(folderFd);
    lock.m_outcome = heldByAnother(error) ? Outcome::InUse : Outcome::Failed;
    if (!heldByAnother(error))
      lock.m_error = file + ": " + std::strerror(error);
    return lock;
  }
  lock.m_fd = fd;
  lock.m_folderFd = folderFd;
  if (fd >= 0)
    lock.m_held = std::make_unique<HeldStoreFile>(file, HeldStoreFile::Kind::Lock);
  lock.m_outcome = Outcome::Held;
  return lock;
}

DataSetLock::Outcome DataSetLock::holdAlone() {
  if (m_folderFd < 0)
    return m_outcome;
  int error = 0;
  if (m_fd >= 0) {
    // Newcomers wait outside while the set is taken alone; another on the same way goes first.
    error = lockByte(m_fd, F_WRLCK, kPendingByte);
    if (error == 0) {
      // Changed whole or not at all: refused, the shared lock stays as it was.
      error = lockByte(m_fd, F_WRLCK, kHoldByte);
      lockByte(m_fd, F_UNLCK, kPendingByte);
    }
  }
  // A program that holds the set through another lock file (this one renamed in between) is
  // found by the folder.
  bool others = false;
  if (error == 0)
    error = folderHeldElsewhere(m_folderFd, others);
  if (error == 0 && !others)
    return Outcome::Held;
  if (error == 0 || heldByAnother(error)) {
    if (error == 0)
      shareAgain();
    return Outcome::InUse;
  }
  m_error = std::string(kDataSetLockFile) + ": " + std::strerror(error);
  shareAgain();
  return Outcome::Failed;
}

void DataSetLock::shareAgain() {
  if (m_fd < 0)
    return;
  // Lets others in beside us again; a lock made less never waits, so the hold stays.
  lockByte(m_fd, F_RDLCK, kHoldByte);
}

void DataSetLock::release() {
  if (m_fd >= 0) {
    ::close(m_fd); // closing the only descriptor of the open file lets go of its lock
    m_fd = -1;
    m_held.reset();
  }
  if (m_folderFd >= 0) {
    ::close(m_folderFd);
    m_folderFd = -1;
  }
  if (m_outcome == Outcome::Held)
    m_outcome = Outcome::None;
}

} // namespace ptl
