#include "tools/backup/backup_job.h"

#include "data/dictionary.h"
#include "platform/base/ini_file.h"
#include "platform/base/process.h"
#include "platform/base/replacing_file.h"
#include "platform/base/store_files.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/snapshot.h"
#include "platform/records/table.h"
#include "tools/backup/job_helpers.h"
#include "tools/integrity/store_check.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace fs = std::filesystem;

namespace {

using namespace backup_shared;

// The caption of the messages, by its name in backupTexts().
constexpr const char* kBackupCaption = "BackupCaption";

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
  if (const GatedFile folder = GatedFile::openFolder(dir.string()); folder.isOpen())
    ::fsync(folder.fd());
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
    std::string name = (final.parent_path() / (temporaryPrefix(final) + "XXXXXX")).string();
    GatedFile made = GatedFile::makeUnique(name);
    if (!made.isOpen()) {
      m_error = systemWords(final.parent_path(), made.error());
      return;
    }
    m_fd = made.release();
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    m_path = name;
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
  removeUnlockedLeftovers(final.parent_path().string(), temporaryPrefix(final));
}

// The folders a backup packs in under the temporary folder: "ptl-backup-<process>-XXXXXX".
constexpr std::string_view kStagingPrefix = "ptl-backup-";

// Takes the lock of `folder` without waiting; the descriptor that holds it, or -1 when another
// process holds it (or the folder cannot be opened). The lock goes with the descriptor, and with
// the process when that dies however it dies.
int lockFolder(const fs::path& folder) {
  const int fd = GatedFile::openFolder(folder.string(), true).release();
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
  explicit BackupTurn(const std::string& dir) : m_fd(GatedFile::openFolder(dir).release()) {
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

} // namespace

BackupMaker::BackupMaker(BackupSettings settings, UserPort* port, BackupRunner run)
    : m_settings(jobSettings(std::move(settings))), m_port(port), m_run(jobRunner(std::move(run))) {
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

bool BackupMaker::mayReplaceCopy(const std::string& target) {
  const std::string copy = targetArchive(target);
  if (!present(copy))
    return true;
  const std::string held = archivedDataSet(m_settings, copy);
  const std::string ours = dataSetName(m_settings);
  if (held.empty() || held == ours)
    return true;
  return m_port && m_port->message(m_settings.words("OtherSetsCopy", {copy, held, ours}),
                                   m_settings.words(kBackupCaption), Icon::Question,
                                   ButtonYes | ButtonNo, ButtonNo) == ButtonYes;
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
  std::string identity;
  if (serverStoreOf(m_settings.dataDir)) {
    // Kept on a server: the records of its schema, written from one snapshot.
    // The count goes into the schema just before the snapshot, so the records hold it too.
    const auto mark = [&](Database& db, std::int64_t count) {
      // Every data file of the set goes into its backup, one never made as an empty one: a
      // restore refuses a backup that lacks any.
      for (const StoreTable& t : dataSetTables()) {
        Table table(db.shared_from_this(), *t.desc, t.table);
        if (table.check().status != DbStatus::Missing)
          continue;
        if (DbResult made = table.create(); !made)
          return made;
      }
      return writeLineCount(db, count, &m_countBefore);
    };
    if (DbResult r = dumpServerStore(m_settings.dataDir, (files / kServerDumpFile).string(),
                                     FLT10::desc().diskName, lines, identity, mark,
                                     m_serverTable);
        !r) {
      // A write fails alike when the server goes away as it runs: a new connection tells
      // whether it did.
      DbResult reached;
      if (r.status != DbStatus::Unreachable &&
          !Database::open(m_settings.dataDir, &reached, {}, MissingStore::Refuse) &&
          reached.status == DbStatus::Unreachable)
        r = reached;
      if (r.status == DbStatus::Unreachable)
        m_serverAway = r.text;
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
    if (!copyFile(fs::path(m_settings.dataDir) / name, files / name, false, m_settings.words, why))
      return false;
    members.push_back(name);
  }
  // The archive names the data set it holds, so that no other set's backup replaces it unasked.
  IniFile named(settingsFileIn(files.string()));
  const bool madeNew = !present(named.path());
  const std::optional<ServerStore> server = serverStoreOf(m_settings.dataDir);
  if (!named.put(kBackupSection, kBackupSetKey, dataSetName(m_settings)) ||
      (!identity.empty() && !named.put(kBackupSection, kBackupIdentityKey, identity)) ||
      (server && (!named.put(kBackupSection, kBackupSchemaKey, server->schema) ||
                  !named.put(kBackupSection, kBackupDatabaseKey, server->database)))) {
    why = named.path() + ": " + std::strerror(errno);
    return false;
  }
  if (madeNew)
    members.push_back(fs::path(named.path()).filename().string());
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
  if (!copyFile(staged, archive, true, m_settings.words, why))
    return false;
  std::vector<std::string> test = tool(m_settings.unzip);
  test.insert(test.end(), {"-tqq", archive});
  if (const int code = m_run(test, m_settings.dataDir); code != 0) {
    why = m_settings.words("CopyTestFailed", {archive, std::to_string(code)});
    return false;
  }
  return true;
}

void settleCutOffBackup(const BackupSettings& settings) {
  BackupMaker(settings, nullptr).settleCutOff();
}

void BackupMaker::settleCutOff() {
  const BackupTurn turn(m_settings.dataDir);
  if (!turn.inUse())
    settleGenerations();
}

BackupOutcome BackupMaker::make(const std::string& target) {
  if (target.empty())
    return BackupOutcome::NoTarget;
  if (refusedOnNetwork(m_settings, m_port, kBackupCaption))
    return BackupOutcome::LocalFailed;
  // A set that lost its store has nothing to back up: its generations and the drive's copy stay
  // as they are, the only copies of its data.
  if (const fs::path store = fs::path(m_settings.dataDir) / kStoreFileName;
      !serverStoreOf(m_settings.dataDir) && !present(store)) {
    if (m_port)
      m_port->message(m_settings.words("NoStore", {m_settings.dataDir, store.string()}),
                      m_settings.words(kBackupCaption), Icon::Exclamation);
    return BackupOutcome::LocalFailed;
  }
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
  // Another set's copy the user keeps: this set's own generations are made all the same.
  const bool keepCopy = !mayReplaceCopy(target);

  BackupOutcome outcome = BackupOutcome::Done;
  m_countBefore.reset();
  m_serverAway.clear();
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
      std::optional<TempBeside> drive;
      if (!keepCopy)
        drive.emplace(targetArchive(target));
      if (drive && (!drive->made(why) || !placeAndTest(staged, drive->path(), why) ||
                    !drive->moveTo(targetArchive(target), why))) {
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
  const bool made = outcome == BackupOutcome::Done;
  if (made && keepCopy)
    outcome = BackupOutcome::Kept;
  // A failed backup leaves no record claiming it was made.
  if (!made)
    takeBackLineCount();
  const std::string reason = why.empty() ? "" : "|" + why;
  if (m_port) {
    const std::string caption = m_settings.words(kBackupCaption);
    if (outcome != BackupOutcome::Done && !m_serverAway.empty())
      m_port->message(m_settings.words("ServerAway", {m_serverAway}), caption, Icon::Exclamation);
    else if (outcome == BackupOutcome::LocalFailed)
      m_port->message(m_settings.words("LocalFailed", {reason}), caption, Icon::Exclamation);
    else if (outcome == BackupOutcome::TargetFailed)
      m_port->message(m_settings.words("TargetFailed", {target, reason}), caption,
                      Icon::Exclamation);
    else if (outcome == BackupOutcome::Kept)
      m_port->message(m_settings.words("BackupDoneCopyKept", {targetArchive(target)}), caption,
                      Icon::Information);
    else
      m_port->message(m_settings.words("BackupDone"), caption, Icon::Information);
  }
  if (made) {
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
    // An empty file gets a record of the count alone, numbered as no program: the built-in
    // programs are still seeded into the file, the first of them taking the count over.
    rec.clear();
    rec.ProgNumber = 0;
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
  // A backup the server's going away stopped tells that once, with its end.
  if (result.status == DbStatus::Unreachable && !m_serverAway.empty())
    return;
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

} // namespace ptl
