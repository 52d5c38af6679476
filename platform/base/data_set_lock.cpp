#include "platform/base/data_set_lock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ptl {

DataSetLock::~DataSetLock() {
  release();
}

DataSetLock::DataSetLock(DataSetLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_held(std::move(other.m_held)),
      m_outcome(std::exchange(other.m_outcome, Outcome::None)),
      m_folder(std::move(other.m_folder)), m_error(std::move(other.m_error)) {}

DataSetLock& DataSetLock::operator=(DataSetLock&& other) noexcept {
  if (this != &other) {
    release();
    m_fd = std::exchange(other.m_fd, -1);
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

DataSetLock DataSetLock::take(const std::string& folder, bool alone) {
  DataSetLock lock;
  lock.m_folder = folder;
  const std::string file =
      (std::filesystem::path(folder.empty() ? "." : folder) / kDataSetLockFile).string();
  // Never through a link: the lock must be the set's own file. Not handed to the programs we
  // start, or they would hold the set open after we let go of it.
  const int flags = O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(file.c_str(), O_RDONLY | flags); // a lock needs no write access
  if (fd < 0) {
    lock.m_outcome = Outcome::Failed;
    lock.m_error = file + ": " + std::strerror(errno);
    return lock;
  }
  int rc;
  do
    rc = ::flock(fd, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    ::close(fd);
    lock.m_outcome = error == EWOULDBLOCK ? Outcome::InUse : Outcome::Failed;
    if (error != EWOULDBLOCK)
      lock.m_error = file + ": " + std::strerror(error);
    return lock;
  }
  lock.m_fd = fd;
  lock.m_held = std::make_unique<HeldStoreFile>(file, HeldStoreFile::Kind::Lock);
  lock.m_outcome = Outcome::Held;
  return lock;
}

DataSetLock::Outcome DataSetLock::holdAlone() {
  if (m_fd < 0)
    return m_outcome;
  int rc;
  do
    rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0)
    return Outcome::Held;
  const int error = errno;
  // A conversion refused has let go of the shared lock already: it is taken again.
  shareAgain();
  if (error == EWOULDBLOCK)
    return Outcome::InUse;
  m_error = std::string(kDataSetLockFile) + ": " + std::strerror(error);
  return Outcome::Failed;
}

void DataSetLock::shareAgain() {
  if (m_fd < 0)
    return;
  int rc;
  do
    rc = ::flock(m_fd, LOCK_SH | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  // Taken alone by another in the moment between: the set is no longer ours to hold.
  if (rc != 0)
    release();
}

void DataSetLock::release() {
  if (m_fd >= 0) {
    ::close(m_fd); // closing the only descriptor of the open file lets go of its lock
    m_fd = -1;
    m_held.reset();
  }
  if (m_outcome == Outcome::Held)
    m_outcome = Outcome::None;
}

} // namespace ptl
