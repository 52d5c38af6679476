#include "tools/backup/restore_job.h"

#include "data/data_version.h"
#include "data/dictionary.h"
#include "platform/base/data_set_lock.h"
#include "platform/base/date_time.h"
#include "platform/base/ini_file.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"
#include "platform/records/store.h"
#include "tools/backup/job_helpers.h"
#include "tools/integrity/store_check.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace fs = std::filesystem;

namespace {

using namespace backup_shared;

// The caption of the messages, by its name in backupTexts().
constexpr const char* kRestoreCaption = "RestoreCaption";
// The sections and keys of a settings file that name a set and its user, and its program folder.
constexpr const char* kUserSection = "USER";
constexpr const char* kSpecsSection = "SPECS";
constexpr const char* kPathKey = "Path";
// The folders a restore unpacks in, beside the store.
constexpr const char* kUnpackPrefix = kRestoreFolderPrefix;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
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
  // Left in place: it holds what a restore cut off needs to be undone.
  void keep() { m_path.clear(); }

private:
  fs::path m_path;
};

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

} // namespace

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
  const auto record = [](const RegisterRow& row) {
    OVSY01 rec;
    rec.clear();
    rec.BACKUPNUMBER = static_cast<USHORT>(row.number);
    rec.BACKUPNAME = row.name;
    rec.BACKUPDATE = row.date;
    rec.BACKUPTIME = row.time;
    rec.SIZE = static_cast<LONG>(row.size);
    rec.BACKUPSUCCESS = 0;
    return rec;
  };
  // The listing it holds already is not written again: opening the list changes nothing then.
  {
    Cursor c(reg, -1);
    c.toStart();
    bool same = true;
    for (const RegisterRow& row : rows) {
      OVSY01 held;
      const OVSY01 wanted = record(row);
      if (!c.next(&held) || held.BACKUPNUMBER != wanted.BACKUPNUMBER ||
          held.BACKUPNAME != wanted.BACKUPNAME || held.BACKUPDATE != wanted.BACKUPDATE ||
          held.BACKUPTIME != wanted.BACKUPTIME || held.SIZE != wanted.SIZE ||
          held.BACKUPSUCCESS != wanted.BACKUPSUCCESS) {
        same = false;
        break;
      }
    }
    OVSY01 more;
    if (same && c.next(&more).status == DbStatus::NotFound)
      return true;
  }
  // One transaction: the list is either the old one or the new one.
  Transaction tx(*db);
  if (!tx.began() || !reg.removeAll())
    return false;
  for (const RegisterRow& row : rows) {
    OVSY01 rec = record(row);
    if (!reg.insert(&rec))
      return false;
  }
  return static_cast<bool>(tx.commit());
}

BackupRestorer::BackupRestorer(BackupSettings settings, UserPort* port, BackupRunner run,
                               BackupWaiter wait)
    : m_settings(jobSettings(std::move(settings))), m_port(port), m_run(jobRunner(std::move(run))),
      m_wait(std::move(wait)) {}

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
  // The settings files by their name in small letters: a set holds one of each, however spelt.
  std::map<std::string, std::string> spelt;
  for (const ArchiveEntry& e : entries) {
    const std::string& name = e.name;
    if (!e.mode.empty() && e.mode.front() == 'l')
      return words("HoldsLink", {name});
    const bool plainName =
        !name.empty() && name.front() != '.' && std::none_of(name.begin(), name.end(), [](char c) {
          return c == '/' || c == '\\' || c == '^' || static_cast<unsigned char>(c) < 0x20 ||
                 c == 0x7f;
        });
    const bool settings = lower(fs::path(name).extension().string()) == ".ini";
    const bool ours = name == kStoreFileName || name == kServerDumpFile || settings;
    if (e.mode.empty() || e.mode.front() != '-' || !plainName || !ours)
      return words("HoldsForeign", {name});
    if (!seen.insert(name).second)
      return words("HoldsTwice", {name});
    if (const auto [first, added] = spelt.emplace(lower(name), name); settings && !added)
      return words("HoldsTwoSpellings", {first->second, name});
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
// backupTexts(). `in` is the archive as the restore opened it.
const char* archiveFault(const GatedFile& in) {
  struct stat st {};
  const off_t size = in.isOpen() && ::fstat(in.fd(), &st) == 0 ? st.st_size : 0;
  if (size <= 0)
    return "ArchiveEmpty";
  auto bytesAt = [&](off_t at, off_t count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const ssize_t got = ::pread(in.fd(), bytes.data(), bytes.size(), at);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  };
  const std::string head = bytesAt(0, 4);
  // The end record is the last 22 bytes, followed by a comment of at most 65,535.
  const off_t tailSize = std::min<off_t>(size, 22 + 65535);
  const std::string tail = bytesAt(size - tailSize, tailSize);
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

// `command` run so that it can write no file of more than `bytes` (the system's limit on the
// size of the files a program writes, set by the util-linux program that starts it): a write
// beyond it fails, and the program ends there.
std::vector<std::string> boundedTo(std::int64_t bytes, const std::vector<std::string>& command) {
  const std::string limit = std::to_string(std::max<std::int64_t>(bytes, 0));
  const std::string prlimit = findProgram("prlimit");
  std::vector<std::string> bounded = {prlimit.empty() ? std::string("prlimit") : prlimit,
                                      "--fsize=" + limit + ":" + limit};
  bounded.insert(bounded.end(), command.begin(), command.end());
  return bounded;
}

// An entry's name as the zip program matches it against the archive's: its own wildcards taken
// as the letters they are.
std::string unzipPattern(const std::string& name) {
  std::string pattern;
  for (const char c : name)
    if (c == '*' || c == '?' || c == '[')
      pattern += std::string("[") + c + "]";
    else
      pattern += c;
  return pattern;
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

// The settings a restored set keeps of its own, whatever the archive's settings file says: the
// server, database and schema it is kept in, its name and user, the program folder it belongs
// to, and nothing of the set the archive was made of. The archive's settings file, however
// spelt, takes the spelling of the one the set reads, so that it takes that file's place and
// the set never holds two.
bool adoptOwnSettings(const fs::path& files, const std::string& dataDir) {
  const std::string own = fs::path(settingsFileIn(dataDir)).filename().string();
  for (const std::string& name : settingsFiles(files))
    if (name != own && lower(name) == lower(own) && !present(files / own))
      renameQuietly(files / name, files / own);
  IniFile restored(settingsFileIn(files.string()));
  if (!present(restored.path()))
    return true;
  if (!restored.removeSection(kServerSection) || !restored.removeSection(kBackupSection) ||
      !restored.removeSection(kUserSection))
    return false;
  const IniFile live(settingsFileIn(dataDir));
  // Where the set is kept, and its name and user: the set's own, whichever set the archive holds.
  for (const char* section : {kServerSection, kUserSection})
    for (const std::string& key : live.keys(section))
      if (!restored.put(section, key, live.get(section, key)))
        return false;
  // The program folder the set belongs to.
  const std::string path = live.get(kSpecsSection, kPathKey, "");
  if (!(path.empty() ? restored.removeKey(kSpecsSection, kPathKey)
                     : restored.put(kSpecsSection, kPathKey, path)))
    return false;
  // Made by the backup only to name the set: a set without settings gets none.
  if (restored.sections().empty() && !present(live.path()))
    removeQuietly(restored.path());
  return true;
}

// Why the archive's settings say that a newer program made it; nothing when they do not.
std::optional<std::string> newerProgram(const std::string& version, const BackupWords& words) {
  const std::string v = version.substr(0, version.find_last_not_of(' ') + 1);
  if (v.empty() || compareVersions(v, FCVERSION()) <= 0)
    return std::nullopt;
  return words("NewerVersion", {v, FCVERSION()});
}

} // namespace

void BackupRestorer::onSwapStep(std::function<void(int step)> hook) {
  m_swapStep = std::move(hook);
}

RestoreOutcome BackupRestorer::inUse() {
  if (m_port)
    m_port->message(m_settings.words("InUse"), m_settings.words(kRestoreCaption),
                    Icon::Exclamation);
  return RestoreOutcome::InUse;
}

RestoreOutcome BackupRestorer::loadOnServer(const std::string& archive, const fs::path& files,
                                            std::string& why) {
  // The loaded schema is looked at as an unpacked store file is, before the old one is dropped:
  // sound, and not of a newer program.
  std::optional<std::string> refused;
  DumpRefusal dumpRefusal;
  const std::vector<StoreTable> tables = dataSetTables();
  DbResult r;
  // The load takes long for a large set: the window stays drawn while it runs. It cannot be
  // stopped halfway - it lands whole or not at all - so the busy window offers no Cancel.
  const auto load = [&] {
    r = restoreServerStore(
        m_settings.dataDir, (files / kServerDumpFile).string(), m_archivedIdentity,
        [&](const std::string& name) -> const FileDesc* {
          for (const StoreTable& t : tables)
            if (t.table == name)
              return t.desc;
          return nullptr;
        },
        [&](Database& db) {
          const StoreCheck loaded = checkServerStore(
              db, tables, m_settings.words("InTheArchive", {kServerDumpFile}), m_settings.language);
          refused = unsoundStore(loaded, m_settings.words);
          // A backup holds every data file of the set, those it never wrote into too: one left out
          // would leave the set without its records, and the files that name them pointing nowhere.
          for (const TableCheck& t : loaded.tables)
            if (!refused && t.state == TableState::New)
              refused = m_settings.words("LacksDataFile", {t.file.table});
          std::optional<std::string> version;
          if (!refused && readServerVersion(db, version) && version)
            refused = newerProgram(*version, m_settings.words);
          return refused;
        },
        {files.parent_path().string(), settingsFiles(files)},
        [&](int step) {
          if (m_swapStep)
            m_swapStep(step);
        },
        &dumpRefusal);
  };
  if (m_wait)
    m_wait(load);
  else
    load();
  if (r.status == DbStatus::OldLayout)
    return refuse(archive, m_settings.words("OlderServerBackup"));
  if (r.status == DbStatus::Busy)
    return inUse();
  if (r.status == DbStatus::Unreachable) {
    why = r.text;
    return RestoreOutcome::Failed;
  }
  // Settings files that landed with the schema and a marker that could not go: the next program
  // finishes the restore.
  if (!r && present(fs::path(m_settings.dataDir) / kReplaceMarker)) {
    why = r.text;
    return RestoreOutcome::Failed;
  }
  if (!r)
    return refuse(archive,
                  refused.value_or(dumpRefusal.reason.empty()
                                       ? m_settings.words("ServerRefused", {r.text})
                                       : m_settings.words(dumpRefusal.reason, dumpRefusal.values)));
  return RestoreOutcome::Done;
}

RestoreOutcome BackupRestorer::refuse(const std::string& archive, const std::string& why) {
  if (m_port)
    m_port->message(m_settings.words("Refused", {archive, why}), m_settings.words(kRestoreCaption),
                    Icon::Exclamation);
  return RestoreOutcome::Refused;
}

namespace {
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMegabyte = 1024 * 1024;
} // namespace

std::int64_t restoreRoomNeeded(const std::vector<ArchiveEntry>& entries, std::int64_t more) {
  auto add = [&](std::int64_t a, std::int64_t b) { return b > kMost - a ? kMost : a + b; };
  std::int64_t total = std::max<std::int64_t>(more, 0);
  // A server's dump takes its own size once, as any entry: it is loaded line by line.
  for (const ArchiveEntry& e : entries)
    total = add(total, std::max<std::int64_t>(e.size, 0));
  // A tenth and a megabyte more: the file system's own blocks, and the journal that checking the
  // unpacked store may write beside it.
  return add(add(total, total / 10), kMegabyte);
}

bool BackupRestorer::roomFor(const std::string& archive, const std::vector<ArchiveEntry>& entries,
                             std::int64_t more) {
  const std::int64_t needed = restoreRoomNeeded(entries, more);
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
  if (!copyFile(archive, copy, false, m_settings.words, why))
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

  // Each entry is unpacked alone, by a zip program that may write no file beyond the size the
  // archive's directory gives it: one whose directory understates what it holds is stopped there,
  // having written no more than the room checked for it.
  for (const ArchiveEntry& e : entries) {
    std::vector<std::string> unpack = boundedTo(e.size, tool(m_settings.unzip));
    unpack.insert(unpack.end(),
                  {"-qq", "-o", copy.string(), unzipPattern(e.name), "-d", files.string()});
    const int code = m_run(unpack, m_settings.dataDir);
    if (code == 0)
      continue;
    if (code == kCommandCancelled)
      return RestoreOutcome::Cancelled;
    const std::uintmax_t written = fs::file_size(files / e.name, ec);
    if (!ec && written >= static_cast<std::uintmax_t>(std::max<std::int64_t>(e.size, 0)))
      return refuse(archive,
                    m_settings.words("HoldsMoreThanListed", {e.name, std::to_string(e.size)}));
    std::int64_t bytes = 0;
    for (const ArchiveEntry& listed : entries)
      bytes += std::max<std::int64_t>(listed.size, 0);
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
  // The whole archive is looked at before anything is replaced: a newer program's settings
  // would leave a set that this program cannot open.
  if (std::optional<std::string> newer = newerProgram(
          IniFile(settingsFileIn(files.string())).get("SPECS", "Version", ""), m_settings.words))
    return refuse(archive, *newer);
  if (!adoptOwnSettings(files, m_settings.dataDir)) {
    why = settingsFileIn(files.string()) + ": " + std::strerror(errno);
    return RestoreOutcome::Failed;
  }
  // Nothing is replaced under a program that has the set open, whatever became of its lock file.
  if (!onServer && storeOpenElsewhere(m_settings.dataDir))
    return inUse();
  if (onServer) {
    const RestoreOutcome loaded = loadOnServer(archive, files, why);
    if (present(dataDir / kReplaceMarker))
      guard.keep();
    return loaded;
  }

  // The store is looked at before it replaces anything: sound, of this program's layouts or
  // older, and holding the data set's files.
  const StoreCheck store =
      checkStore(files.string(), dataSetTables(),
                 m_settings.words("InTheArchive", {kStoreFileName}), m_settings.language);
  if (std::optional<std::string> unsound = unsoundStore(store, m_settings.words))
    return refuse(archive, *unsound);

  // The store and the settings files take the place of the set's as one step: the folder holds
  // the whole old set or the whole new one, whenever the restore is cut off.
  std::vector<std::string> names = {kStoreFileName};
  for (const std::string& name : settingsFiles(files))
    names.push_back(name);
  if (DbResult swapped = replaceSetFiles(m_settings.dataDir, fresh.string(), names, m_swapStep);
      !swapped) {
    why = swapped.text;
    // What could not be put back stays for the next program that opens the set.
    if (present(dataDir / kReplaceMarker))
      guard.keep();
    return RestoreOutcome::Failed;
  }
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
  // A store's file under an archive's name (a link) is not opened, not even to be tested: only
  // the record layer opens it. Nor is a pipe or device, which the test would wait on.
  const GatedFile opened = GatedFile::open(archive, O_RDONLY);
  if (opened.refusedAs())
    return refuse(archive, m_settings.words(opened.refusedAs() == GateRefusal::Kind::StoreFile
                                                ? "ArchiveIsStoreFile"
                                                : "ArchiveNotAFile"));
  if (!opened.isOpen()) {
    // Nothing to test: the drive without the archive, say.
    why = systemWords(archive, opened.error());
  } else if (std::vector<ArchiveEntry> entries;
             !listArchiveEntries(tool(m_settings.unzip), archive, entries)) {
    return refuse(archive, m_settings.words(archiveFault(opened)));
  } else if (std::error_code ec;
             // What it unpacks to, as its own directory says, against the room on the disk:
             // before the test, which reads every byte it unpacks to.
             !roomFor(archive, entries, [&] {
               const auto size = fs::file_size(archive, ec);
               return ec ? std::int64_t{0} : static_cast<std::int64_t>(size);
             }())) {
    return RestoreOutcome::Refused;
  } else if (const int tested = m_run(test, m_settings.dataDir); tested != 0) {
    // Stopped by the user: nothing was asked, nothing changed.
    if (tested == kCommandCancelled)
      return RestoreOutcome::Cancelled;
    return refuse(archive, m_settings.words(archiveFault(opened)));
  } else {
    // Held until the new files are in place: no program opens the set halfway.
    DataSetLock alone = DataSetLock::exclusive(m_settings.dataDir);
    if (alone.outcome() == DataSetLock::Outcome::InUse)
      return inUse();
    // A lock file that cannot be made: the folder cannot take the new files either.
    if (!alone.held())
      why = alone.error();
    if (alone.held()) {
      outcome = settleAndAsk(archive);
      if (outcome != RestoreOutcome::Done)
        return outcome;
      // What a restore cut off left beside the store: nobody else restores while we hold it.
      removeRestoreLeftovers(m_settings.dataDir);
      outcome = unpackCheckAndSwap(archive, why);
      if (outcome == RestoreOutcome::Refused || outcome == RestoreOutcome::InUse ||
          outcome == RestoreOutcome::Cancelled)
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

RestoreOutcome BackupRestorer::settleAndAsk(const std::string& archive) {
  const BackupWords& words = m_settings.words;
  const std::string caption = words(kRestoreCaption);
  // A restore cut off earlier is undone first: its old files come back, and the user hears of it.
  const SettledReplace settled = settleCutOffReplace(m_settings.dataDir, SetHold::HeldAlone);
  if (settled.outcome == CutOffReplace::Busy || settled.outcome == CutOffReplace::Held)
    return inUse();
  if (settled.outcome == CutOffReplace::Failed) {
    if (m_port)
      m_port->message(
          settled.markerUnread
              ? words("MarkerUnread",
                      {(fs::path(m_settings.dataDir) / kReplaceMarker).string(), settled.text})
              : words("RestoreFailed", {"|" + words("CutOffStuck", {settled.text})}),
          caption, Icon::Exclamation);
    return RestoreOutcome::Failed;
  }
  if (settled.outcome == CutOffReplace::Undone && m_port)
    m_port->message(words("CutOffUndone"), caption, Icon::Information);
  if (settled.outcome == CutOffReplace::Finished && m_port)
    m_port->message(words("CutOffFinished"), caption, Icon::Information);

  // Any program that has the set open keeps it from being replaced: asked before the user is.
  const std::optional<ServerStore> server = serverStoreOf(m_settings.dataDir);
  if (server) {
    // A program on another computer that has just closed the set leaves its session on the
    // server for a moment.
    DbResult free = serverStoreFree(m_settings.dataDir);
    for (int tries = 1; free.status == DbStatus::Busy && tries < 6; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      free = serverStoreFree(m_settings.dataDir);
    }
    if (free.status == DbStatus::Busy)
      return inUse();
    if (!free) {
      if (m_port)
        m_port->message(words("RestoreFailed", {"|" + free.text}), caption, Icon::Exclamation);
      return RestoreOutcome::Failed;
    }
  } else if (storeOpenElsewhere(m_settings.dataDir)) {
    return inUse();
  }

  std::int32_t date = 0, time = 0;
  fileStamp(archive, date, time);
  // A set on a server is shared by every computer that uses it: the user is told so.
  const std::string replaced =
      server ? words("ReplacesSchema", {server->schema, server->database, m_settings.dataDir})
             : words("ReplacesFiles", {m_settings.dataDir});
  // The backup of another set (copied here, or on the drive) is named as such: restored, it
  // takes the place of this set's data. A set kept on a server is known by its identity, never
  // by its schema's or folder's name, which another set can share.
  std::string held = archivedDataSet(m_settings, archive);
  bool another = !held.empty() && held != dataSetName(m_settings);
  m_archivedIdentity.clear();
  if (server) {
    m_archivedIdentity = archivedBackupValue(m_settings, archive, kBackupIdentityKey);
    std::string own;
    DbResult opened;
    if (auto db = Database::open(m_settings.dataDir, &opened, {}, MissingStore::Refuse))
      opened = serverSetIdentity(*db, own, false);
    if (!opened) {
      if (m_port)
        m_port->message(words("RestoreFailed", {"|" + opened.text}), caption, Icon::Exclamation);
      return RestoreOutcome::Failed;
    }
    another = m_archivedIdentity.empty() || m_archivedIdentity != own;
    if (held.empty())
      held = words("SetUnnamed");
    if (!m_archivedIdentity.empty())
      held = words("SetIdentified", {held, m_archivedIdentity});
  }
  const std::vector<std::string> values = {archive, formatDate("@d17", date),
                                           formatTime("@t1", time), replaced, held};
  if (m_port &&
      m_port->message(words(another ? "RestoreOtherSet" : "RestoreQuestion", values), caption,
                      Icon::Question, ButtonYes | ButtonNo, ButtonNo) != ButtonYes)
    return RestoreOutcome::Cancelled;
  return RestoreOutcome::Done;
}

} // namespace ptl
