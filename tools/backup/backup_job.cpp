#include "tools/backup/backup_job.h"

#include "data/dictionary.h"
#include "data/language_number.h"
#include "platform/base/data_set_lock.h"
#include "platform/base/date_time.h"
#include "platform/base/host.h"
#include "platform/base/ini_file.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/snapshot.h"
#include "platform/records/store.h"
#include "tools/integrity/store_check.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace fs = std::filesystem;

const std::vector<BackupText>& backupTexts() {
  static const std::vector<BackupText> texts = {
      {"BackupCaption", "Backup"},
      {"RestoreCaption", "Restore"},
      {"InsertDiskBackup", "If not internal drive, insert disk/CD in drive %1 ..."},
      {"InsertDiskRestore", "If not internal drive, insert disk/CD in drive %1"},
      {"BackupRunning", "A backup of this data set is already running.|Back up again when it has "
                        "ended."},
      {"LocalFailed", "Error in ZIP file on harddisk %1"},
      {"TargetFailed", "Error with ZIP file on disk %1%2"},
      {"BackupDone", "Data backup was successful"},
      {"TemporaryFolder", "the temporary folder: %1"},
      {"StoreCopy", "%1, copied into %2: %3"},
      {"NotPacked", "%1: the zip program could not pack it (exit code %2)"},
      {"CopyTestFailed", "%1: the copy does not pass the zip program's test (exit code %2)"},
      {"InUse", "The data set is in use: another program has it open.|Close it there, or choose "
                "another data set there, and restore again.|Nothing has been changed."},
      {"RestoreQuestion", "Restore the backup %1 of %2 %3?|It replaces %4."},
      {"ReplacesFiles", "the data set's files in %1"},
      {"ReplacesSchema", "the data set kept on the server in schema %1 of database %2, and its "
                         "settings in %3"},
      {"RestoreDone", "Restore was successful"},
      {"RestoreFailed", "Error - Restore was unsuccessful%1"},
      {"Refused", "The archive %1 cannot be restored: %2.|Nothing has been changed."},
      {"NoRoom", "The archive %1 cannot be restored: it needs %2 to unpack, and the disk of the "
                 "data set has %3 free.|Nothing has been changed."},
      {"ArchiveEmpty", "it is empty"},
      {"ArchiveNotZip", "it is not a zip archive"},
      {"ArchiveCutShort", "it is cut short: its end is missing"},
      {"ArchiveDamaged", "what it holds does not agree with its own sizes and checksums: it is "
                         "damaged"},
      {"HoldsLink", "it holds the link \"%1\""},
      {"HoldsForeign", "it holds \"%1\", which a backup never writes"},
      {"HoldsTwice", "it holds \"%1\" twice"},
      {"HoldsStoreAndDump", "it holds a store and a server's dump"},
      {"HoldsNoStore", "it holds no store (%1)"},
      {"HoldsNoFiles", "it holds none of the data set's files"},
      {"UnsoundStore", "its store is not a sound store of a data set"},
      {"FileBackupOnServer", "it is the backup of a data set kept in a file, and this one is kept "
                             "on a server"},
      {"ServerBackupInFile", "it is the backup of a data set kept on a server, and this one is "
                             "kept in a file"},
      {"NotListed", "%1: the zip program cannot list what it holds"},
      {"NotUnpacked", "%1: the zip program could not unpack it (exit code %2)"},
      {"ExtDrive", "Ext drive"},
      {"FindDirectory", "Find Directory"},
      {"LookIn", "Look in:"},
      {"DirectoryName", "Directory:"},
      {"Choose", "&Choose"},
      {"Cancel", "Cancel"},
  };
  return texts;
}

std::string BackupWords::operator()(std::string_view name,
                                    const std::vector<std::string>& values) const {
  std::string text;
  if (auto it = m_translated.find(name); it != m_translated.end() && !it->second.empty()) {
    text = it->second;
  } else {
    for (const BackupText& t : backupTexts())
      if (name == t.name)
        text = t.english;
  }
  // One pass, so that a value holding "%2" stays as it is.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
    if (text[i] == '%' && n < 9 && n < values.size()) {
      out += values[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// The captions of the messages, by their names in backupTexts().
constexpr const char* kBackupCaption = "BackupCaption";
constexpr const char* kRestoreCaption = "RestoreCaption";
constexpr const char* kKeptStore = "pastrel.db.before-restore";
// The folders a restore unpacks in, beside the store.
constexpr const char* kUnpackPrefix = ".ptl-restore-";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// The file operations of settling the generations and of a failed restore: a failure leaves
// the file where it is.
void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

void renameQuietly(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
}

// A new folder of our own under `root`: nobody else's file is in it.
fs::path freshFolder(const fs::path& root, const std::string& prefix) {
  std::string pattern = (root / (prefix + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    return {};
  return fs::path(name.data());
}

// Removes a staging folder when the scope ends, whatever happened in it.
class FolderGuard {
public:
  explicit FolderGuard(fs::path p) : m_path(std::move(p)) {}
  ~FolderGuard() {
    std::error_code ec;
    if (!m_path.empty())
      fs::remove_all(m_path, ec);
  }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

private:
  fs::path m_path;
};

// What the system says of the failure `error`.
std::string systemWords(const fs::path& file, int error) {
  return file.string() + ": " + std::strerror(error);
}

// Copies `from` into `to` (made, or emptied when it is there, with the permissions of `from`),
// and with `through` writes it through to its medium, so that a full or failing disk shows up
// now. Why not, in the system's own words ("No space left on device"), when it fails.
bool copyFile(const fs::path& from, const fs::path& to, bool through, std::string& why) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = systemWords(from, errno);
    return false;
  }
  struct stat st {};
  const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    why = systemWords(to, errno);
    ::close(in);
    return false;
  }
  auto fail = [&](const fs::path& file, int error) {
    why = systemWords(file, error);
    return false;
  };
  bool ok = ::fchmod(out, mode) == 0 || fail(to, errno);
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      ok = got == 0 || fail(from, errno);
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR)
        continue;
      // A write that takes nothing of a regular file has found no room.
      if (put <= 0)
        ok = fail(to, put < 0 ? errno : ENOSPC);
      else
        done += put;
    }
  }
  if (ok && through && ::fsync(out) != 0)
    ok = fail(to, errno);
  if (::close(out) != 0 && ok)
    ok = fail(to, errno);
  ::close(in);
  return ok;
}

// Whether the disk of `folder` has room for `bytes` more, asked of the file system itself by
// reserving them in a file of its own there (given back at once). Why not, in the system's words,
// when it has not; nothing when it has, or when it cannot tell.
std::optional<std::string> noRoomIn(const fs::path& folder, std::int64_t bytes) {
  const std::string pattern = (folder / ".ptl-room-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOSPC || errno == EDQUOT)
      return systemWords(folder, errno);
    return std::nullopt;
  }
  const int error = ::posix_fallocate(fd, 0, std::max<off_t>(static_cast<off_t>(bytes), 1));
  ::close(fd);
  ::unlink(name.data());
  if (error == ENOSPC || error == EDQUOT || error == EFBIG)
    return systemWords(folder, error);
  return std::nullopt;
}

// The bytes of the files in `folder`.
std::int64_t bytesIn(const fs::path& folder) {
  std::int64_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec))
      total += static_cast<std::int64_t>(entry.file_size(ec));
  return total;
}

// Why the zip program, asked to pack the files of `files` into `archive`, did not: the disk that
// had no room for it, when that is so, else the code it ended with.
std::string packingFailure(int code, const fs::path& files, const fs::path& archive,
                           const BackupWords& words) {
  // Whatever it had written it took away again: room for all it packs, plus a margin for its own
  // records, is room enough for the archive.
  const std::int64_t bytes = bytesIn(files);
  if (std::optional<std::string> full = noRoomIn(archive.parent_path(), bytes + bytes / 10 + 65536))
    return *full;
  return words("NotPacked", {archive.string(), std::to_string(code)});
}

// Makes the renames in a folder last through a power cut.
void syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The hidden name prefix of the temporary files that become `final`.
std::string temporaryPrefix(const fs::path& final) {
  return "." + final.filename().string() + "-";
}

// A file of our own beside `final`, under a hidden name that no other run takes and the restore
// list never shows, locked for as long as we work on it. Removed when the scope ends, unless it
// took its place.
class TempBeside {
public:
  explicit TempBeside(const fs::path& final) {
    const std::string pattern =
        (final.parent_path() / (temporaryPrefix(final) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
      m_error = systemWords(final.parent_path(), errno);
      return;
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    m_path = name.data();
  }
  ~TempBeside() {
    if (!m_path.empty())
      removeQuietly(m_path);
    if (m_fd >= 0)
      ::close(m_fd);
  }
  TempBeside(const TempBeside&) = delete;
  TempBeside& operator=(const TempBeside&) = delete;

  // Whether the file was made; why not when it was not.
  bool made(std::string& why) const {
    if (m_path.empty())
      why = m_error;
    return !m_path.empty();
  }
  std::string path() const { return m_path.string(); }
  // Takes the name `final` in one step, replacing the file of that name.
  bool moveTo(const fs::path& final, std::string& why) {
    std::error_code ec;
    fs::rename(m_path, final, ec);
    if (ec) {
      why = final.string() + ": " + ec.message();
      return false;
    }
    syncFolder(final.parent_path());
    m_path.clear();
    return true;
  }
  // It took its place by other hands.
  void placed() { m_path.clear(); }

private:
  int m_fd = -1;
  fs::path m_path;
  std::string m_error;
};

// Removes the temporary files that become `final` which nobody works on any more: those of a
// backup that was cut off. One still locked belongs to a backup running now (of another data set
// to the same drive, say) and stays.
void removeLeftovers(const fs::path& final) {
  const std::string prefix = temporaryPrefix(final);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(final.parent_path(), ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0)
      continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      removeQuietly(entry.path());
    ::close(fd);
  }
}

// The folders a backup packs in under the temporary folder: "ptl-backup-<process>-XXXXXX".
constexpr std::string_view kStagingPrefix = "ptl-backup-";

// Takes the lock of `folder` without waiting; the descriptor that holds it, or -1 when another
// process holds it (or the folder cannot be opened). The lock goes with the descriptor, and with
// the process when that dies however it dies.
int lockFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return -1;
  int rc;
  do
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the process `pid` is still running (under whatever user).
bool processRuns(pid_t pid) {
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The folder a backup packs the snapshot in: made fresh under the temporary folder, named after
// this process and locked for as long as it lives, so that the next backup can tell one whose
// backup was cut off (see removeStagingLeftovers). Removed with what is in it when it ends.
class StagingFolder {
public:
  explicit StagingFolder(const fs::path& root) {
    const std::string pattern =
        (root / (std::string(kStagingPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
      m_error = systemWords(root, errno);
      return;
    }
    m_path = name.data();
    m_lock = lockFolder(m_path);
  }
  ~StagingFolder() {
    std::error_code ec;
    if (!m_path.empty())
      fs::remove_all(m_path, ec);
    if (m_lock >= 0)
      ::close(m_lock);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Whether the folder was made; why not when it was not.
  bool made(std::string& why) const {
    if (m_path.empty())
      why = m_error;
    return !m_path.empty();
  }
  const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
  int m_lock = -1;
  std::string m_error;
};

// Removes the folders under the temporary folder `root` that backups left when they were cut off
// (killed, or the computer switched off), each a copy of a store. A folder is left alone while
// the process it is named after still runs or while it is locked: another backup, of another data
// set say, is packing in it. Only this user's own folders are looked at. A folder of an older
// version of the program carries no process and no lock: nothing packs in it any more.
void removeStagingLeftovers(const fs::path& root) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kStagingPrefix, 0) != 0)
      continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    const std::string rest = name.substr(kStagingPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash != std::string::npos && dash > 0 &&
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                    [](unsigned char c) { return std::isdigit(c); }) &&
        processRuns(static_cast<pid_t>(std::strtol(rest.c_str(), nullptr, 10))))
      continue;
    const int lock = lockFolder(entry.path());
    if (lock < 0)
      continue;
    std::error_code removed;
    fs::remove_all(entry.path(), removed);
    ::close(lock);
  }
}

// One backup of a data set at a time: an advisory lock on the data set's folder itself (no file
// is added for it), held while the backup runs; it goes with the process, also when that dies.
class BackupTurn {
public:
  explicit BackupTurn(const std::string& dir)
      : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A folder that cannot be opened: the backup's own steps say what is wrong with it.
    if (m_fd < 0)
      return;
    int rc;
    do
      rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    m_inUse = rc != 0 && errno == EWOULDBLOCK;
  }
  ~BackupTurn() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  BackupTurn(const BackupTurn&) = delete;
  BackupTurn& operator=(const BackupTurn&) = delete;

  bool inUse() const { return m_inUse; }

private:
  int m_fd;
  bool m_inUse = false;
};

// A data set on a network file system is neither backed up nor restored: its store is not safe
// there, and the user is told what to do instead. True when refused.
bool refusedOnNetwork(const BackupSettings& s, UserPort* port, const std::string& caption) {
  const FolderPlace place = folderPlace(s.probeFolder, s.dataDir);
  // A data set kept on a server keeps no store file in its folder, which may lie anywhere.
  if (!place.network || serverStoreOf(s.dataDir))
    return false;
  if (port)
    port->message(networkFolderMessage(s.dataDir, place, s.language == 2 ? 2 : 1), s.words(caption),
                  Icon::Exclamation);
  return true;
}

// The settings files of a folder (".ini" in any case), sorted.
std::vector<std::string> settingsFiles(const fs::path& dir) {
  return iniFilesIn(dir.string());
}

std::vector<std::string> toolCommand(const BackupSettings& s, const std::string& program) {
  std::string found = findProgram(program, s.programDir);
  return {found.empty() ? program : found};
}

// The day and time of day a file was last written, as the register keeps them.
void fileStamp(const fs::path& file, std::int32_t& date, std::int32_t& time) {
  std::error_code ec;
  date = 0;
  time = 0;
  const auto written = fs::last_write_time(file, ec);
  if (ec)
    return;
  const std::time_t t =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  if (::localtime_r(&t, &local)) {
    date = dateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    time = timeFromHms(local.tm_hour, local.tm_min, local.tm_sec);
  }
}

std::string absoluteDir(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  return p.lexically_normal().string();
}

} // namespace

int runBackupCommand(const std::vector<std::string>& command, const std::string& workingDir) {
  return runCommand(command, workingDir);
}

BackupSettings readBackupSettings(const std::string& currentDir) {
  BackupSettings s;
  // A data set without settings names the folder "1", which holds none either: the defaults hold.
  std::string path = IniFile(settingsFileIn(currentDir)).get("Specs", "Path", "1");
  fs::path programDir = fs::path(path).is_absolute() ? fs::path(path) : fs::path(currentDir) / path;
  IniFile program(settingsFileIn(programDir.string()));
  s.programDir = programDir.string();
  s.baseName = program.get("USER", "Prog", "OvSys").substr(0, 7);
  if (s.baseName.empty())
    s.baseName = "OvSys";
  s.dataDir = absoluteDir(program.get("USER", "Datadrive", currentDir));
  s.zip = program.get("EmailBackup", "ZipProgram", s.zip);
  s.unzip = program.get("EmailBackup", "UnzipProgram", s.unzip);
  s.language = readLanguageNumber(program, perUserLanguageKey(hostName(), loginName()));
  return s;
}

std::string BackupSettings::helpFile() const {
  return (fs::path(programDir) / (language == 2 ? "Velmorn.Hlp" : "Pastrel.Hlp")).string();
}

// ---------------------------------------------------------------------------------------------
// Making a backup

BackupMaker::BackupMaker(BackupSettings settings, UserPort* port, BackupRunner run)
    : m_settings(std::move(settings)), m_port(port), m_run(std::move(run)) {
  m_settings.dataDir = absoluteDir(m_settings.dataDir);
  if (!m_run)
    m_run = runBackupCommand;
}

std::vector<std::string> BackupMaker::tool(const std::string& program) const {
  return toolCommand(m_settings, program);
}

std::string BackupMaker::generation(int n) const {
  return (fs::path(m_settings.dataDir) / (m_settings.baseName + "0" + std::to_string(n) + ".Zip"))
      .string();
}

std::string BackupMaker::targetArchive(const std::string& target) const {
  return (fs::path(target) / (m_settings.baseName + ".Zip")).string();
}

// The oldest generation while the generations move along: not a ".zip", so the restore list
// never offers it.
std::string BackupMaker::aside() const {
  return fs::path(generation(3)).replace_extension(".Old").string();
}

void BackupMaker::settleGenerations() {
  // The oldest generation still aside: that backup was cut off between its renames (see
  // moveGenerationsAlong). The first free name shows how far it got; the renames are made back.
  if (!present(aside()))
    return;
  int gap = 1;
  while (gap <= 3 && present(generation(gap)))
    ++gap;
  if (gap > 3) {
    // Every rename was made: the new archive is in place and the aside one was on its way out.
    removeQuietly(aside());
    return;
  }
  for (int n = gap; n < 3; ++n)
    renameQuietly(generation(n + 1), generation(n));
  renameQuietly(aside(), generation(3));
}

bool BackupMaker::moveGenerationsAlong(const std::string& fresh, std::string& why) {
  // Each step is a rename in the data folder, atomic, onto a name that is free at that moment,
  // made oldest first: 03 steps aside (to 03.Old), 02 becomes 03, 01 becomes 02, and only then
  // does the new, tested archive become 01. Wherever a crash cuts this off, every former
  // generation lies whole under one name - its own, the next one's, or 03.Old - and the new
  // archive under its temporary name; the next backup makes the renames back
  // (settleGenerations) before it starts. Newest first would overwrite a good generation before
  // it had moved on. A missing generation ends the move: the older ones keep their places.
  int gap = 1;
  while (gap <= 3 && present(generation(gap)))
    ++gap;
  std::vector<std::pair<fs::path, fs::path>> made;
  auto move = [&](const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
      why = from.string() + ": " + ec.message();
      return false;
    }
    made.emplace_back(from, to);
    return true;
  };
  bool moved = true;
  if (gap > 3) {
    moved = move(generation(3), aside());
    gap = 3;
  }
  for (int n = gap - 1; moved && n >= 1; --n)
    moved = move(generation(n), generation(n + 1));
  moved = moved && move(fresh, generation(1));
  if (!moved) {
    // Made back in the reverse order: the generations are as they were.
    for (auto step = made.rbegin(); step != made.rend(); ++step)
      renameQuietly(step->second, step->first);
    return false;
  }
  syncFolder(m_settings.dataDir);
  removeQuietly(aside());
  return true;
}

bool BackupMaker::packStaging(const std::string& staging, std::int64_t& lines, std::string& why) {
  const fs::path files = fs::path(staging) / "files";
  std::error_code ec;
  if (!fs::create_directory(files, ec)) {
    why = files.string() + ": " + ec.message();
    return false;
  }
  // The store as it stood at one moment, never the live file another program may be writing,
  // and its transaction lines counted in that same copy: a line posted while the backup runs is
  // neither in the archive nor in the count.
  std::vector<std::string> members;
  if (serverStoreOf(m_settings.dataDir)) {
    // Kept on a server: its schema, dumped by the server's own program at one moment.
    const ProgramRunner run = [&](const std::vector<std::string>& command) {
      return m_run(command, files.string());
    };
    // The count goes into the schema just before the dump, so the dump holds it too.
    const auto mark = [&](Database& db, std::int64_t count) {
      return writeLineCount(db, count, &m_countBefore);
    };
    if (DbResult r = dumpServerStore(m_settings.dataDir, (files / kServerDumpFile).string(),
                                     FLT10::desc().diskName, lines, run, mark);
        !r) {
      why = std::string(kServerDumpFile) + ": " + r.text;
      return false;
    }
    members.push_back(kServerDumpFile);
  } else if (DbResult r = snapshotStore(
                 m_settings.dataDir, (files / kStoreFileName).string(), FLT10::desc().diskName,
                 lines,
                 // The copy holds the count of its own lines; the live store gets it once the
                 // backup has succeeded.
                 [&](Database& copy) { return writeLineCount(copy, lines, nullptr); });
             !r) {
    // The copy is made in the temporary folder: a full one is named with its reason.
    why = m_settings.words("StoreCopy", {kStoreFileName, files.string(), r.text});
    return false;
  } else {
    members.push_back(kStoreFileName);
  }
  for (const std::string& name : settingsFiles(m_settings.dataDir)) {
    if (!copyFile(fs::path(m_settings.dataDir) / name, files / name, false, why))
      return false;
    members.push_back(name);
  }
  // The members are named one by one: no shell expands a pattern, whatever the names hold.
  const fs::path archive = fs::path(staging) / "backup.zip";
  std::vector<std::string> zip = tool(m_settings.zip);
  zip.insert(zip.end(), {"-q", "-X", archive.string()});
  zip.insert(zip.end(), members.begin(), members.end());
  if (const int code = m_run(zip, files.string()); code != 0) {
    why = packingFailure(code, files, archive, m_settings.words);
    return false;
  }
  return true;
}

bool BackupMaker::placeAndTest(const std::string& staged, const std::string& archive,
                               std::string& why) {
  // On the medium and tested where it lies, so a full or bad medium shows up now rather than at
  // the restore.
  if (!copyFile(staged, archive, true, why))
    return false;
  std::vector<std::string> test = tool(m_settings.unzip);
  test.insert(test.end(), {"-tqq", archive});
  if (const int code = m_run(test, m_settings.dataDir); code != 0) {
    why = m_settings.words("CopyTestFailed", {archive, std::to_string(code)});
    return false;
  }
  return true;
}

BackupOutcome BackupMaker::make(const std::string& target) {
  if (target.empty())
    return BackupOutcome::NoTarget;
  if (refusedOnNetwork(m_settings, m_port, kBackupCaption))
    return BackupOutcome::LocalFailed;
  BackupTurn turn(m_settings.dataDir);
  if (turn.inUse()) {
    if (m_port)
      m_port->message(m_settings.words("BackupRunning"), m_settings.words(kBackupCaption),
                      Icon::Exclamation);
    return BackupOutcome::InUse;
  }
  settleGenerations();
  removeLeftovers(generation(1));
  removeLeftovers(targetArchive(target));
  std::error_code tempError;
  const fs::path temporary = fs::temp_directory_path(tempError);
  if (!tempError)
    removeStagingLeftovers(temporary);
  if (m_port)
    m_port->message(m_settings.words("InsertDiskBackup", {target}),
                    m_settings.words(kBackupCaption), Icon::Information);

  BackupOutcome outcome = BackupOutcome::Done;
  m_countBefore.reset();
  std::int64_t lines = 0;
  std::string why;
  {
    std::optional<StagingFolder> staging;
    if (tempError)
      why = m_settings.words("TemporaryFolder", {tempError.message()});
    else
      staging.emplace(temporary);
    const std::string staged = staging ? (staging->path() / "backup.zip").string() : "";
    // The new archive is made and tested beside each place it goes to, under a temporary name;
    // a failure removes that file alone.
    TempBeside local(generation(1));
    if (!staging || !staging->made(why) || !local.made(why) ||
        !packStaging(staging->path().string(), lines, why) ||
        !placeAndTest(staged, local.path(), why)) {
      outcome = BackupOutcome::LocalFailed;
    } else {
      TempBeside drive(targetArchive(target));
      if (!drive.made(why) || !placeAndTest(staged, drive.path(), why) ||
          !drive.moveTo(targetArchive(target), why)) {
        outcome = BackupOutcome::TargetFailed;
      } else if (!moveGenerationsAlong(local.path(), why)) {
        // Only the renames in the data folder can fail here, which they all but never do; the
        // copy on the drive is then already the new one.
        outcome = BackupOutcome::LocalFailed;
      } else {
        local.placed();
      }
    }
  }
  // A failed backup leaves no record claiming it was made.
  if (outcome != BackupOutcome::Done)
    takeBackLineCount();
  const std::string reason = why.empty() ? "" : "|" + why;
  if (m_port) {
    const std::string caption = m_settings.words(kBackupCaption);
    if (outcome == BackupOutcome::LocalFailed)
      m_port->message(m_settings.words("LocalFailed", {reason}), caption, Icon::Exclamation);
    else if (outcome == BackupOutcome::TargetFailed)
      m_port->message(m_settings.words("TargetFailed", {target, reason}), caption,
                      Icon::Exclamation);
    else
      m_port->message(m_settings.words("BackupDone"), caption, Icon::Information);
  }
  if (outcome == BackupOutcome::Done) {
    m_countBefore.reset();
    recordTransactionCount(lines);
  }
  return outcome;
}

DbResult BackupMaker::writeLineCount(Database& db, std::int64_t lines,
                                     std::optional<LineCountBefore>* before) {
  Table flw90(db.shared_from_this(), FLW90::desc(), FLW90::desc().diskName);
  Transaction tx(db);
  if (!tx.began())
    return tx.began();
  DbResult result = flw90.check();
  if (result.status == DbStatus::Missing)
    result = flw90.create();
  if (!result)
    return result;
  FLW90 rec;
  rec.clear();
  LineCountBefore was;
  Cursor first(flw90, -1);
  first.toStart();
  if (DbResult read = first.next(&rec); read) {
    was.position = first.position();
    was.lines = rec.LastTransaction;
    rec.LastTransaction = static_cast<LONG>(lines);
    result = flw90.update(first.position(), &rec);
  } else if (read.status != DbStatus::NotFound) {
    return read;
  } else {
    // An empty file gets its first record.
    rec.clear();
    rec.ProgNumber = 1;
    rec.LastTransaction = static_cast<LONG>(lines);
    was.added = true;
    result = flw90.insert(&rec, &was.position);
  }
  if (result)
    result = tx.commit();
  if (result && before && !*before)
    *before = was;
  return result;
}

void BackupMaker::takeBackLineCount() {
  if (!m_countBefore)
    return;
  const LineCountBefore was = *m_countBefore;
  m_countBefore.reset();
  DbResult result;
  if (auto db = Database::open(m_settings.dataDir, &result, {}, MissingStore::Refuse)) {
    Table flw90(db, FLW90::desc(), FLW90::desc().diskName);
    Transaction tx(*db);
    result = tx.began();
    FLW90 rec;
    rec.clear();
    if (result)
      result = flw90.read(was.position, &rec);
    if (result && was.added) {
      result = flw90.remove(was.position);
    } else if (result) {
      rec.LastTransaction = was.lines;
      result = flw90.update(was.position, &rec);
    }
    if (result)
      result = tx.commit();
    // Removed meanwhile by other hands: nothing of this backup is left to take back.
    if (result.status == DbStatus::NotFound)
      result = DbResult::ok();
  }
  if (!result && m_port)
    m_port->stop("FLW90: " + result.text);
}

bool BackupMaker::recordTransactionCount(std::int64_t lines) {
  DbResult result;
  // The store just backed up: a set that lost it meanwhile gets no empty one.
  if (auto db = Database::open(m_settings.dataDir, &result, {}, MissingStore::Refuse))
    result = writeLineCount(*db, lines, nullptr);
  if (!result && m_port)
    m_port->stop("FLW90: " + result.text);
  return static_cast<bool>(result);
}

// ---------------------------------------------------------------------------------------------
// Restoring a backup

std::vector<RegisterRow> listArchives(const std::string& dir) {
  std::vector<RegisterRow> rows;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec) || lower(entry.path().extension().string()) != ".zip")
      continue;
    RegisterRow row;
    row.name = entry.path().filename().string();
    row.size = static_cast<std::int64_t>(entry.file_size(ec));
    fileStamp(entry.path(), row.date, row.time);
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end(),
            [](const RegisterRow& a, const RegisterRow& b) { return a.name < b.name; });
  rows.push_back({0, kExtDriveRow, 0, 0, 0});
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i].number = static_cast<int>(i + 1);
  return rows;
}

bool rebuildRegister(const std::string& dataDir, const std::vector<RegisterRow>& rows) {
  // A set that lost its store gets no empty one for the list: the restore puts its store back.
  auto db = Database::open(dataDir, nullptr, {}, MissingStore::Refuse);
  if (!db)
    return false;
  Table reg(db, OVSY01::desc(), OVSY01::desc().diskName);
  DbResult r = reg.check();
  if (r.status == DbStatus::Missing)
    r = reg.create();
  if (!r)
    return false;
  // One transaction: the list is either the old one or the new one.
  Transaction tx(*db);
  if (!tx.began() || !reg.removeAll())
    return false;
  for (const RegisterRow& row : rows) {
    OVSY01 rec;
    rec.clear();
    rec.BACKUPNUMBER = static_cast<USHORT>(row.number);
    rec.BACKUPNAME = row.name;
    rec.BACKUPDATE = row.date;
    rec.BACKUPTIME = row.time;
    rec.SIZE = static_cast<LONG>(row.size);
    rec.BACKUPSUCCESS = 0;
    if (!reg.insert(&rec))
      return false;
  }
  return static_cast<bool>(tx.commit());
}

BackupRestorer::BackupRestorer(BackupSettings settings, UserPort* port, BackupRunner run)
    : m_settings(std::move(settings)), m_port(port), m_run(std::move(run)) {
  m_settings.dataDir = absoluteDir(m_settings.dataDir);
  if (!m_run)
    m_run = runBackupCommand;
}

std::vector<std::string> BackupRestorer::tool(const std::string& program) const {
  return toolCommand(m_settings, program);
}

std::string BackupRestorer::sourceArchive(const RegisterRow& row, const std::string& target) const {
  if (row.name != kExtDriveRow)
    return (fs::path(m_settings.dataDir) / row.name).string();
  if (target.empty())
    return {};
  return (fs::path(target) / (m_settings.baseName + ".Zip")).string();
}

bool listArchiveEntries(const std::vector<std::string>& unzip, const std::string& archive,
                        std::vector<ArchiveEntry>& entries) {
  entries.clear();
  if (unzip.empty())
    return false;
  // The zip program's own listing ("-Z"): a header of two lines, then one line per entry with
  // seven fields (mode, version, system, size unpacked, type, method, and the time as one number
  // because of "-T") and the name after one blank; control characters in a name are shown as
  // "^X".
  RunOptions options;
  options.captureOutput = true;
  std::vector<std::string> args(unzip.begin() + 1, unzip.end());
  args.insert(args.end(), {"-Z", "-s", "-T", archive});
  RunResult r = runAndWait(unzip.front(), args, options);
  if (!r.started || r.exitCode != 0)
    return false;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  constexpr std::string_view kCount = "number of entries: ";
  const auto at = lines.size() > 1 ? lines[1].find(kCount) : std::string::npos;
  if (at == std::string::npos)
    return false;
  const long count = std::strtol(lines[1].c_str() + at + kCount.size(), nullptr, 10);
  if (count < 0 || lines.size() < 2 + static_cast<std::size_t>(count))
    return false;
  for (long i = 0; i < count; ++i) {
    const std::string& line = lines[2 + static_cast<std::size_t>(i)];
    std::size_t pos = 0;
    std::string fields[7];
    for (std::string& field : fields) {
      const std::size_t begin = line.find_first_not_of(' ', pos);
      if (begin == std::string::npos)
        return false;
      pos = line.find(' ', begin);
      if (pos == std::string::npos)
        return false;
      field = line.substr(begin, pos - begin);
    }
    const std::string& size = fields[3];
    if (size.empty() ||
        !std::all_of(size.begin(), size.end(), [](unsigned char c) { return std::isdigit(c); }))
      return false;
    errno = 0;
    const long long bytes = std::strtoll(size.c_str(), nullptr, 10);
    entries.push_back({fields[0], line.substr(pos + 1),
                       errno == ERANGE ? std::numeric_limits<std::int64_t>::max()
                                       : static_cast<std::int64_t>(bytes)});
  }
  return true;
}

std::optional<std::string> unlikeABackup(const std::vector<ArchiveEntry>& entries,
                                         const BackupWords& words) {
  std::set<std::string> seen;
  for (const ArchiveEntry& e : entries) {
    const std::string& name = e.name;
    if (!e.mode.empty() && e.mode.front() == 'l')
      return words("HoldsLink", {name});
    const bool plainName =
        !name.empty() && name.front() != '.' && std::none_of(name.begin(), name.end(), [](char c) {
          return c == '/' || c == '\\' || c == '^' || static_cast<unsigned char>(c) < 0x20 ||
                 c == 0x7f;
        });
    const bool ours = name == kStoreFileName || name == kServerDumpFile ||
                      lower(fs::path(name).extension().string()) == ".ini";
    if (e.mode.empty() || e.mode.front() != '-' || !plainName || !ours)
      return words("HoldsForeign", {name});
    if (!seen.insert(name).second)
      return words("HoldsTwice", {name});
  }
  // A data set's store file, or the dump of its schema on a server: one or the other.
  if (seen.count(kStoreFileName) == seen.count(kServerDumpFile))
    return seen.count(kStoreFileName) ? words("HoldsStoreAndDump")
                                      : words("HoldsNoStore", {kStoreFileName});
  return std::nullopt;
}

namespace {

// Why an archive that does not pass the zip program's test is no archive to restore, told from
// its own bytes: a zip archive begins with the header of its first member (or, empty, with its
// end record) and ends with the record of where its members lie. The name of its text in
// backupTexts().
const char* archiveFault(const std::string& archive) {
  std::ifstream in(archive, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size <= 0)
    return "ArchiveEmpty";
  std::string head(4, '\0');
  in.seekg(0);
  in.read(head.data(), 4);
  head.resize(static_cast<std::size_t>(in.gcount()));
  // The end record is the last 22 bytes, followed by a comment of at most 65,535.
  const std::streamoff tailSize = std::min<std::streamoff>(size, 22 + 65535);
  std::string tail(static_cast<std::size_t>(tailSize), '\0');
  in.clear();
  in.seekg(size - tailSize);
  in.read(tail.data(), tailSize);
  tail.resize(static_cast<std::size_t>(in.gcount()));
  const std::string member("PK\x03\x04", 4), end("PK\x05\x06", 4);
  const bool begins = head == member || head == end;
  const std::size_t at = tail.rfind(end);
  if (!begins && at == std::string::npos)
    return "ArchiveNotZip";
  // Its end record missing, or there but not whole.
  if (at == std::string::npos || at + 22 > tail.size())
    return "ArchiveCutShort";
  return "ArchiveDamaged";
}

// Removes the folders that restores cut off (killed, or the computer switched off) left in the
// data set's folder, each with a copy of an archive and what it unpacked. Only while the data set
// is held for a restore alone: then no other restore is at work in one.
void removeUnpackLeftovers(const std::string& dataDir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
    if (entry.path().filename().string().rfind(kUnpackPrefix, 0) != 0 || !entry.is_directory(ec) ||
        entry.is_symlink(ec))
      continue;
    std::error_code removed;
    fs::remove_all(entry.path(), removed);
  }
}

// Why a store seen is not a sound store of a data set; nothing when it is.
std::optional<std::string> unsoundStore(const StoreCheck& store, const BackupWords& words) {
  std::vector<std::string> problems = store.problems();
  if (problems.empty() && !store.any(TableState::Current) && !store.any(TableState::Older))
    problems.push_back(words("HoldsNoFiles"));
  if (problems.empty())
    return std::nullopt;
  std::string why = words("UnsoundStore");
  const std::size_t shown = std::min<std::size_t>(problems.size(), 3);
  for (std::size_t i = 0; i < shown; ++i)
    why += "|" + problems[i];
  if (problems.size() > shown)
    why += "|...";
  return why;
}

} // namespace

RestoreOutcome BackupRestorer::loadOnServer(const std::string& archive, const fs::path& files) {
  const ProgramRunner run = [&](const std::vector<std::string>& command) {
    return m_run(command, files.string());
  };
  // The loaded schema is looked at as an unpacked store file is, before the old one is dropped.
  std::optional<std::string> refused;
  const DbResult r = restoreServerStore(
      m_settings.dataDir, (files / kServerDumpFile).string(), run, [&](Database& db) {
        refused = unsoundStore(
            checkServerStore(db, dataSetTables(), std::string(kServerDumpFile) + " in the archive"),
            m_settings.words);
        return refused;
      });
  if (r.status == DbStatus::Busy) {
    if (m_port)
      m_port->message(m_settings.words("InUse"), m_settings.words(kRestoreCaption),
                      Icon::Exclamation);
    return RestoreOutcome::InUse;
  }
  if (!r)
    return refuse(archive, refused.value_or(r.text));
  for (const std::string& name : settingsFiles(files))
    renameQuietly(files / name, fs::path(m_settings.dataDir) / name);
  return RestoreOutcome::Done;
}

RestoreOutcome BackupRestorer::refuse(const std::string& archive, const std::string& why) {
  if (m_port)
    m_port->message(m_settings.words("Refused", {archive, why}), m_settings.words(kRestoreCaption),
                    Icon::Exclamation);
  return RestoreOutcome::Refused;
}

bool BackupRestorer::roomFor(const std::string& archive, const std::vector<ArchiveEntry>& entries,
                             std::int64_t more) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMegabyte = 1024 * 1024;
  auto add = [&](std::int64_t a, std::int64_t b) { return b > kMost - a ? kMost : a + b; };
  std::int64_t total = std::max<std::int64_t>(more, 0);
  for (const ArchiveEntry& e : entries)
    total = add(total, std::max<std::int64_t>(e.size, 0));
  // A tenth and a megabyte more: the file system's own blocks, and the journal that checking the
  // unpacked store may write beside it.
  const std::int64_t needed = add(add(total, total / 10), kMegabyte);
  std::error_code ec;
  const fs::space_info space = fs::space(m_settings.dataDir, ec);
  // A disk that does not tell: the unpacking itself finds out, and the data set stays as it was.
  if (ec || space.available >= static_cast<std::uintmax_t>(needed))
    return true;
  const auto free = static_cast<std::int64_t>(
      std::min<std::uintmax_t>(space.available, static_cast<std::uintmax_t>(kMost)));
  // Megabytes with one decimal: what is needed rounded up, what is free rounded down.
  auto megabytes = [&](std::int64_t bytes, bool up, char point) {
    const std::int64_t tenths =
        bytes / (kMegabyte / 10) + (up && bytes % (kMegabyte / 10) != 0 ? 1 : 0);
    return std::to_string(tenths / 10) + point + std::to_string(tenths % 10) + " MB";
  };
  // The decimal mark of the user's language.
  const char point = m_settings.language == 2 ? ',' : '.';
  if (m_port)
    m_port->message(m_settings.words("NoRoom", {archive, megabytes(needed, true, point),
                                                megabytes(free, false, point)}),
                    m_settings.words(kRestoreCaption), Icon::Exclamation);
  return false;
}

RestoreOutcome BackupRestorer::unpackCheckAndSwap(const std::string& archive, std::string& why) {
  // Nothing is unpacked, nor even copied, unless the data set's disk has room for it all: a
  // small archive can unpack to far more than its own size.
  std::vector<ArchiveEntry> entries;
  std::error_code ec;
  const std::string unlisted = m_settings.words("NotListed", {archive});
  if (!listArchiveEntries(tool(m_settings.unzip), archive, entries)) {
    why = unlisted;
    return RestoreOutcome::Failed;
  }
  const auto archiveSize = fs::file_size(archive, ec);
  if (!roomFor(archive, entries, ec ? 0 : static_cast<std::int64_t>(archiveSize)))
    return RestoreOutcome::Refused;

  // Unpacked beside the store, so that putting it in place is a rename on one file system.
  const fs::path dataDir(m_settings.dataDir);
  const fs::path fresh = freshFolder(dataDir, kUnpackPrefix);
  if (fresh.empty()) {
    why = systemWords(dataDir, errno);
    return RestoreOutcome::Failed;
  }
  FolderGuard guard(fresh);
  // A copy of our own: the archive that is listed is the one that is unpacked, whatever happens
  // to the original meanwhile.
  const fs::path copy = fresh / "archive.zip";
  const fs::path files = fresh / "files";
  if (!copyFile(archive, copy, false, why))
    return RestoreOutcome::Failed;
  if (!fs::create_directory(files, ec)) {
    why = files.string() + ": " + ec.message();
    return RestoreOutcome::Failed;
  }

  if (!listArchiveEntries(tool(m_settings.unzip), copy.string(), entries)) {
    why = unlisted;
    return RestoreOutcome::Failed;
  }
  if (std::optional<std::string> unlike = unlikeABackup(entries, m_settings.words))
    return refuse(archive, *unlike);
  // Again for the copy, in case the archive changed after it was first listed.
  if (!roomFor(archive, entries, 0))
    return RestoreOutcome::Refused;

  std::vector<std::string> unpack = tool(m_settings.unzip);
  unpack.insert(unpack.end(), {"-qq", "-o", copy.string(), "-d", files.string()});
  if (const int code = m_run(unpack, m_settings.dataDir); code != 0) {
    std::int64_t bytes = 0;
    for (const ArchiveEntry& e : entries)
      bytes += std::max<std::int64_t>(e.size, 0);
    why = noRoomIn(dataDir, bytes)
              .value_or(m_settings.words("NotUnpacked", {archive, std::to_string(code)}));
    return RestoreOutcome::Failed;
  }
  // What came out must be just the files listed, each a plain file.
  std::set<std::string> listed;
  for (const ArchiveEntry& e : entries)
    listed.insert(e.name);
  for (const auto& entry : fs::directory_iterator(files, ec)) {
    const std::string name = entry.path().filename().string();
    if (!listed.count(name) || !fs::is_regular_file(fs::symlink_status(entry.path(), ec)))
      return refuse(archive, m_settings.words("HoldsForeign", {name}));
  }

  const bool onServer = serverStoreOf(m_settings.dataDir).has_value();
  if (onServer != (listed.count(kServerDumpFile) > 0))
    return refuse(archive,
                  m_settings.words(onServer ? "FileBackupOnServer" : "ServerBackupInFile"));
  if (onServer)
    return loadOnServer(archive, files);

  // The store is looked at before it replaces anything: sound, of this program's layouts or
  // older, and holding the data set's files.
  const StoreCheck store =
      checkStore(files.string(), dataSetTables(), std::string(kStoreFileName) + " in the archive");
  if (std::optional<std::string> unsound = unsoundStore(store, m_settings.words))
    return refuse(archive, *unsound);

  // The old store, with its write-ahead log, steps aside and comes back when the new one cannot
  // take its place.
  const std::vector<std::string> suffixes = {"", "-wal", "-shm"};
  const fs::path live = dataDir / kStoreFileName;
  const fs::path kept = dataDir / kKeptStore;
  for (const auto& s : suffixes) {
    removeQuietly(kept.string() + s);
    if (present(live.string() + s) && (fs::rename(live.string() + s, kept.string() + s, ec), ec)) {
      why = live.string() + s + ": " + ec.message();
      return RestoreOutcome::Failed;
    }
  }
  fs::rename(files / kStoreFileName, live, ec);
  if (ec) {
    why = live.string() + ": " + ec.message();
    for (const auto& s : suffixes)
      renameQuietly(kept.string() + s, live.string() + s);
    return RestoreOutcome::Failed;
  }
  for (const auto& s : suffixes)
    removeQuietly(kept.string() + s);

  for (const std::string& name : settingsFiles(files))
    renameQuietly(files / name, dataDir / name);
  return RestoreOutcome::Done;
}

RestoreOutcome BackupRestorer::restore(const RegisterRow& row, const std::string& target) {
  const std::string archive = sourceArchive(row, target);
  if (archive.empty())
    return RestoreOutcome::NoTarget;
  if (refusedOnNetwork(m_settings, m_port, kRestoreCaption))
    return RestoreOutcome::Refused;
  if (row.name == kExtDriveRow && m_port)
    m_port->message(m_settings.words("InsertDiskRestore", {target}),
                    m_settings.words(kRestoreCaption), Icon::Information);

  RestoreOutcome outcome = RestoreOutcome::Failed;
  std::string why;
  std::vector<std::string> test = tool(m_settings.unzip);
  test.insert(test.end(), {"-tqq", archive});
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  const int openError = errno;
  if (fd >= 0)
    ::close(fd);
  if (fd < 0) {
    // Nothing to test: the drive without the archive, say.
    why = systemWords(archive, openError);
  } else if (m_run(test, m_settings.dataDir) != 0) {
    return refuse(archive, m_settings.words(archiveFault(archive)));
  } else {
    // Held until the new files are in place: no program opens the set halfway.
    DataSetLock alone = DataSetLock::exclusive(m_settings.dataDir);
    if (alone.outcome() == DataSetLock::Outcome::InUse) {
      if (m_port)
        m_port->message(m_settings.words("InUse"), m_settings.words(kRestoreCaption),
                        Icon::Exclamation);
      return RestoreOutcome::InUse;
    }
    // A lock file that cannot be made: the folder cannot take the new files either.
    if (alone.held()) {
      std::int32_t date = 0, time = 0;
      fileStamp(archive, date, time);
      // A set on a server is shared by every computer that uses it: the user is told so.
      const std::optional<ServerStore> server = serverStoreOf(m_settings.dataDir);
      const BackupWords& words = m_settings.words;
      const std::string replaced =
          server ? words("ReplacesSchema", {server->schema, server->database, m_settings.dataDir})
                 : words("ReplacesFiles", {m_settings.dataDir});
      if (m_port && m_port->message(words("RestoreQuestion", {archive, formatDate("@d17", date),
                                                              formatTime("@t1", time), replaced}),
                                    words(kRestoreCaption), Icon::Question, ButtonYes | ButtonNo,
                                    ButtonNo) != ButtonYes)
        return RestoreOutcome::Cancelled;
      // What a restore cut off left beside the store: nobody else restores while we hold it.
      removeUnpackLeftovers(m_settings.dataDir);
      outcome = unpackCheckAndSwap(archive, why);
      if (outcome == RestoreOutcome::Refused)
        return outcome;
    }
  }
  if (m_port) {
    const std::string caption = m_settings.words(kRestoreCaption);
    if (outcome == RestoreOutcome::Done)
      m_port->message(m_settings.words("RestoreDone"), caption, Icon::Information);
    else
      m_port->message(m_settings.words("RestoreFailed", {why.empty() ? "" : "|" + why}), caption,
                      Icon::Exclamation);
  }
  return outcome;
}

} // namespace ptl
