#include "platform/base/replacing_file.h"

#include "platform/base/store_files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ptl {

namespace {

// The system's own words for an error number, as a failure.
Attempt failedSaying(int error) {
  return Attempt::failedWith(std::generic_category().message(error ? error : EIO));
}

} // namespace

std::optional<std::string> readOnlyReason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  // The owner's write bit is the file's read-only mark: the supervisor's account, which the
  // system lets write anything, must keep to it as well.
  if ((st.st_mode & S_IWUSR) == 0)
    return kReadOnlyFileText;
  if (::access(path.c_str(), W_OK) != 0 && errno == EACCES)
    return kReadOnlyFileText;
  return std::nullopt;
}

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
  if (m_fd >= 0)
    ::close(m_fd);
  if (!m_temporary.empty() && !m_committed)
    ::unlink(m_temporary.c_str());
}

Attempt ReplacingFile::create() {
  namespace fs = std::filesystem;
  const fs::path target(m_target);
  if (target.filename().empty())
    return Attempt::failedWith("the name has no file name");
  if (std::optional<GateRefusal> why = gateRefusal(m_target))
    return Attempt::refusedWith(std::move(why->text));
  if (std::optional<std::string> why = readOnlyReason(m_target))
    return Attempt::failedWith(std::move(*why));
  static std::atomic<unsigned> counter{0};
  // Hidden and unique per process and call; the name is tried a few times in case a file of
  // that name was left by a process that had our id before.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) +
                             "." + std::to_string(counter++) + ".part";
    const std::string path = (target.parent_path() / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temporary = path;
      return Attempt::done();
    }
    if (errno != EEXIST)
      return failedSaying(errno);
  }
  return failedSaying(EEXIST);
}

Attempt ReplacingFile::write(std::string_view bytes) {
  if (m_fd < 0)
    return Attempt::failedWith("the file is not open");
  while (!bytes.empty()) {
    const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return failedSaying(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Attempt::done();
}

Attempt ReplacingFile::commit() {
  if (m_temporary.empty())
    return Attempt::failedWith("nothing was written");
  if (m_fd >= 0) {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
      return failedSaying(errno);
  }
  // Opened afresh: a writer that made the file itself may have put a new one in its place.
  const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return failedSaying(errno);
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced)
    return failedSaying(syncError);
  // Made read-only while it was being written: it stays as the user has it.
  if (std::optional<std::string> why = readOnlyReason(m_target))
    return Attempt::failedWith(std::move(*why));
  struct stat old {};
  if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::chmod(m_temporary.c_str(), old.st_mode & 07777) != 0)
    return failedSaying(errno);
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
    return failedSaying(errno);
  m_committed = true;
  return Attempt::done();
}

void removeUnlockedLeftovers(const std::string& folder, std::string_view prefix) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0)
      continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

} // namespace ptl
