/*
 * Helpers shared by the backup and restore jobs. They cover filesystem calls that swallow their
 * errors, a byte copy through the store gate that leaves a message in `why` when it fails, a probe
 * for free room, and readers of a backup's settings straight out of its archive through the unzip
 * tool. BackupSettings supplies the data folder, the tool names, the program folder and the
 * messages; jobSettings makes the data folder absolute before a job relies on it.
 */
#include "tools/backup/job_helpers.h"

#include "platform/base/ini_file.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl::backup_shared {

namespace fs = std::filesystem;

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

void renameQuietly(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
}

std::string systemWords(const fs::path& file, int error) {
  return file.string() + ": " + std::strerror(error);
}

// Returns false with `why` set. The target gets the source's permission bits, or 0644 when fstat
// fails, and `through` forces the data to disk before closing.
bool copyFile(const fs::path& from, const fs::path& to, bool through, const BackupWords& words,
              std::string& why) {
  // A store's file, under its own name or a link's, is opened by the record layer alone; a pipe
  // or a device is no file to copy. The gate says which, in the backup's words.
  auto notOpened = [&](const GatedFile& file, const fs::path& path) {
    if (!file.refusedAs())
      why = systemWords(path, file.error());
    else
      why =
          words(file.refusedAs() == GateRefusal::Kind::StoreFile ? "StoreFileCopy" : "NotAFileCopy",
                {path.string()});
    return false;
  };
  GatedFile source = GatedFile::open(from.string(), O_RDONLY);
  if (!source.isOpen())
    return notOpened(source, from);
  // release() hands the descriptor over, so from here on this function closes `in` itself on every
  // path.
  const int in = source.release();
  struct stat st {};
  // Only the permission bits are kept, e.g. st_mode 0100755 gives 0755.
  const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
  GatedFile target = GatedFile::open(to.string(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (!target.isOpen()) {
    ::close(in);
    return notOpened(target, to);
  }
  const int out = target.release();
  auto fail = [&](const fs::path& file, int error) {
    why = systemWords(file, error);
    return false;
  };
  // The mode given to open is masked by the umask and ignored for a file that already exists, so
  // it is set again explicitly.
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
    // Short writes are resumed from where they stopped: a read of 65536 bytes with a first write
    // of 40000 leaves 25536 for the next write.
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
  // A failing close is reported only when nothing failed earlier, so `why` keeps the first error.
  if (::close(out) != 0 && ok)
    ok = fail(to, errno);
  ::close(in);
  return ok;
}

// Reserves the bytes in a scratch file that is removed again. Only out-of-space errors yield a
// message; any other failure to create or reserve answers nullopt, treating the folder as not
// full.
std::optional<std::string> noRoomIn(const fs::path& folder, std::int64_t bytes) {
  std::string name = (folder / ".ptl-room-XXXXXX").string();
  GatedFile made = GatedFile::makeUnique(name);
  if (!made.isOpen()) {
    if (made.error() == ENOSPC || made.error() == EDQUOT)
      return systemWords(folder, made.error());
    return std::nullopt;
  }
  const int fd = made.release();
  // At least one byte is reserved, so 0 bytes still tests that a block can be had. posix_fallocate
  // returns its error instead of setting errno.
  const int error = ::posix_fallocate(fd, 0, std::max<off_t>(static_cast<off_t>(bytes), 1));
  ::close(fd);
  ::unlink(name.data());
  if (error == ENOSPC || error == EDQUOT || error == EFBIG)
    return systemWords(folder, error);
  return std::nullopt;
}

// True means the job must stop. The message is in language 2 only when that is the setting,
// otherwise in language 1.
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

std::string dataSetName(const BackupSettings& s) {
  if (const std::optional<ServerStore> server = serverStoreOf(s.dataDir))
    return s.words("SetOnServer", {server->schema, server->database});
  std::error_code ec;
  // When canonicalisation fails, the folder is named as it was given.
  const fs::path canonical = fs::weakly_canonical(s.dataDir, ec);
  return ec ? s.dataDir : canonical.string();
}

std::string archivedDataSet(const BackupSettings& s, const std::string& archive) {
  // A schema key marks a set kept on a server. Without it, the stored set name is used, which is
  // empty when the archive cannot be read.
  const std::string schema = archivedBackupValue(s, archive, kBackupSchemaKey);
  if (!schema.empty())
    return s.words("SetOnServer", {schema, archivedBackupValue(s, archive, kBackupDatabaseKey)});
  return archivedBackupValue(s, archive, kBackupSetKey);
}

std::string archivedBackupValue(const BackupSettings& s, const std::string& archive,
                                const std::string& key) {
  // Its settings file, read out of the archive (any spelling of its name) without unpacking it.
  // Not out of what the store gate refuses: the zip program would wait on a pipe, and the copy
  // refuses it in its turn.
  if (gateRefusal(archive))
    return {};
  std::vector<std::string> unzip = toolCommand(s, s.unzip);
  RunOptions options;
  options.captureOutput = true;
  // The first element of the command is the program and the rest are arguments. -p writes the
  // member to standard output, and -C matches its name regardless of case.
  std::vector<std::string> args(unzip.begin() + 1, unzip.end());
  args.insert(args.end(), {"-p", "-C", archive, kSettingsFile});
  const RunResult r = runAndWait(unzip.front(), args, options);
  if (!r.started || r.exitCode != 0)
    return {};
  std::istringstream in(r.output);
  bool inSection = false;
  auto trimmed = [](const std::string& t) {
    const std::size_t b = t.find_first_not_of(" \t\r");
    return b == std::string::npos ? std::string()
                                  : t.substr(b, t.find_last_not_of(" \t\r") - b + 1);
  };
  auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  // A plain INI scan: header lines switch the section, and keys compare trimmed and case-blind.
  // The first match wins, e.g. " Set = /data " in that section answers "/data".
  for (std::string line; std::getline(in, line);) {
    line = trimmed(line);
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      inSection = same(trimmed(line.substr(1, line.size() - 2)), kBackupSection);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inSection && equals != std::string::npos &&
        same(trimmed(line.substr(0, equals)), key))
      return trimmed(line.substr(equals + 1));
  }
  return {};
}

std::vector<std::string> settingsFiles(const fs::path& dir) {
  return iniFilesIn(dir.string());
}

std::vector<std::string> toolCommand(const BackupSettings& s, const std::string& program) {
  std::string found = findProgram(program, s.programDir);
  // When the program is not found, its bare name is kept.
  return {found.empty() ? program : found};
}

std::string absoluteDir(const std::string& dir) {
  std::error_code ec;
  // An empty folder stands for the current one. lexically_normal drops "." and ".." parts without
  // touching the disk.
  fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  return p.lexically_normal().string();
}

BackupSettings jobSettings(BackupSettings settings) {
  settings.dataDir = absoluteDir(settings.dataDir);
  return settings;
}

BackupRunner jobRunner(BackupRunner run) {
  // An empty runner falls back to runBackupCommand.
  return run ? run : runBackupCommand;
}

} // namespace ptl::backup_shared
