#include "platform/base/replacing_file.h"

#include "platform/base/store_files.h"

#include <atomic>
#include <cctype>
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

// Whether `name` is one a writer's temporary file takes: `prefix` and six letters or digits, as
// the system makes them unique. A file the user named so by chance (".Ptl01.Zip-copy.csv") is not.
bool isLeftoverName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
    return false;
  for (const char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c)))
      return false;
  return true;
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
    GatedFile made = GatedFile::openOwn(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (made.isOpen()) {
      m_fd = made.release();
      m_temporary = path;
      return Attempt::done();
    }
    // Something of that name already there, whatever it is: the next name.
    if (!made.refusedAs() && made.error() != EEXIST)
      return failedSaying(made.error());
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
  {
    const GatedFile written = GatedFile::openOwn(m_temporary, O_RDONLY);
    if (!written.isOpen())
      return written.refusedAs() ? written.outcome() : failedSaying(written.error());
    if (::fsync(written.fd()) != 0)
      return failedSaying(errno);
  }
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
    const std::string name = entry.path().filename().string();
    if (!isLeftoverName(name, prefix))
      continue;
    // Only what a writer of ours leaves: a plain file of one name, of this user. Anything else
    // under such a name is not opened, nor taken away.
    struct stat named {};
    if (::lstat(entry.path().c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_nlink != 1 || named.st_uid != ::geteuid())
      continue;
    const GatedFile file = GatedFile::openOwn(entry.path().string(), O_RDONLY);
    if (!file.isOpen())
      continue;
    // Still the file looked at, and no writer of ours has it locked: gone by its name.
    struct stat opened {};
    if (::fstat(file.fd(), &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(file.fd(), LOCK_EX | LOCK_NB) == 0)
      ::unlink(entry.path().c_str());
  }
}

} // namespace ptl
