#include "platform/records/set_replace.h"

#include "platform/base/message_texts.h"
#include "platform/base/replacing_file.h"
#include "platform/base/write_all.h"

#include "platform/records/postgres/connection.h"
#include "platform/records/server_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ptl {

namespace fs = std::filesystem;

namespace {

// One file of a replacement: whether the folder held it before (`old`) and whether the backup
// brings one of its name (`fresh`). A store's log, index or journal that neither held nor brings
// is named too, so that one found beside the old store when it comes back is taken away.
struct Entry {
  std::string name;
  bool old = false;
  bool fresh = false;
};

struct Plan {
  std::string staging; // the restore's own folder, by its name in the data set's folder
  std::string landing; // the mark of the server transaction it lands with; empty for none
  std::vector<Entry> entries;
};

// A landing's mark goes into a statement and a file of ours: letters and digits only.
bool plainMark(const std::string& mark) {
  return !mark.empty() && mark.size() <= 64 && std::all_of(mark.begin(), mark.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c));
  });
}

constexpr const char* kStoreSuffixes[] = {"", "-wal", "-shm", "-journal"};

bool there(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

void syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

DbResult failure(const fs::path& file, int error) {
  return {DbStatus::Error, file.string() + ": " + std::strerror(error), 0};
}

// One line for the staging folder, one for the landing's mark when there is one, then one per
// file: "on" held and brought, "o-" held only, "-n" brought only, "--" neither, a blank and the
// name.
std::string markerText(const Plan& plan) {
  std::string text = "S " + plan.staging + "\n";
  if (!plan.landing.empty())
    text += "L " + plan.landing + "\n";
  for (const Entry& e : plan.entries)
    text += std::string(e.old ? "o" : "-") + (e.fresh ? "n" : "-") + " " + e.name + "\n";
  return text;
}

// Whether `name` is a file a restore moves: the store with its log, index and journal, or a
// settings file.
bool restoresOwnFile(const std::string& name) {
  for (const char* suffix : kStoreSuffixes)
    if (name == std::string(kStoreFileName) + suffix)
      return true;
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
      name == kReplaceMarker || name == kDataSetLockFile)
    return false;
  std::string ext = fs::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".ini";
}

// Why a marker is not believed, in the user's language; `name` what it names that is not the
// restore's own, empty where it cannot be read as a restore's record at all.
std::string foreignMarker(const std::string& name) {
  if (name.empty())
    return userText("it is not a record that this program's restores write");
  return userText("it is not a record that this program's restores write: \"%1\" is neither a "
                  "restore's own folder in this folder nor a file of the data set's own",
                  {name});
}

// Reads the marker of `dir` and believes it only when everything it names is the restore's own:
// its own folder, there as a folder in `dir`, and the set's store and settings files. Otherwise
// `why` says what it names that is not (a marker is never a way to move or remove anything
// else).
bool readMarker(int fd, const fs::path& dir, Plan& plan, std::string& why) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      why = failure(dir / kReplaceMarker, errno).text;
      return false;
    }
    // No restore writes a record of this size.
    if (text.size() > (1u << 16)) {
      why = foreignMarker("");
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  why = foreignMarker("");
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.rfind("S ", 0) != 0 || line.size() < 3)
    return false;
  plan.staging = line.substr(2);
  while (std::getline(in, line)) {
    if (line.rfind("L ", 0) == 0 && plan.landing.empty() && plan.entries.empty()) {
      plan.landing = line.substr(2);
      if (!plainMark(plan.landing))
        return false;
      continue;
    }
    if (line.size() < 4 || line[2] != ' ' || (line[0] != 'o' && line[0] != '-') ||
        (line[1] != 'n' && line[1] != '-'))
      return false;
    plan.entries.push_back({line.substr(3), line[0] == 'o', line[1] == 'n'});
  }
  // The restore's folder, made with its folder for the old files before the marker was written.
  auto folderThere = [](const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (!isRestoreFolderName(plan.staging) || !folderThere(dir / plan.staging) ||
      !folderThere(dir / plan.staging / "old")) {
    why = foreignMarker(plan.staging);
    return false;
  }
  for (const Entry& e : plan.entries)
    if (!restoresOwnFile(e.name)) {
      why = foreignMarker(e.name);
      return false;
    }
  why.clear();
  return true;
}

// Puts the old files back from the restore's folder and takes the new ones out of the data set's
// folder. Each step can be taken again: an undo that is itself cut off is finished by the next.
DbResult undo(const fs::path& folder, const Plan& plan) {
  const fs::path staging = folder / plan.staging;
  for (const Entry& e : plan.entries) {
    const fs::path live = folder / e.name;
    const fs::path aside = staging / "old" / e.name;
    const bool asideThere = there(aside);
    // The file under the name is the new one when the old one stepped aside, or when the folder
    // held none of that name before.
    if (there(live) && (asideThere || !e.old) &&
        ::rename(live.c_str(), (staging / "files" / e.name).c_str()) != 0)
      return failure(live, errno);
    if (asideThere && ::rename(aside.c_str(), live.c_str()) != 0)
      return failure(aside, errno);
  }
  syncFolder(folder);
  return DbResult::ok();
}

// Whether `p` is a plain file of one name: what a program leaves, and nothing a user linked there.
bool plainFile(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Whether `p` is a store set aside: a plain file of one name that begins as a store does. Anything
// else under that name (an export saved there, say) never becomes the set's store.
bool isKeptStore(const fs::path& p) {
  if (!plainFile(p))
    return false;
  const GatedFile kept = GatedFile::openOwn(p.string(), O_RDONLY);
  static constexpr char kStoreHead[] = "SQLite format 3"; // with its closing zero, 16 bytes
  char head[sizeof kStoreHead] = {};
  return kept.isOpen() && ::pread(kept.fd(), head, sizeof head, 0) == sizeof head &&
         std::memcmp(head, kStoreHead, sizeof head) == 0;
}

// Whether this program holds the set of `folder` alone (taking it for the while when `hold` says
// so, in `alone`) and no other program has its store open: only then is anything of a restore
// cut off put right. `settled` says otherwise.
bool holdAlone(const fs::path& folder, SetHold hold, DataSetLock& alone, SettledReplace& settled) {
  if (hold == SetHold::Take) {
    alone = DataSetLock::exclusive(folder.string());
    if (alone.outcome() == DataSetLock::Outcome::Failed) {
      settled.outcome = CutOffReplace::Failed;
      settled.text = alone.error();
      return false;
    }
    if (!alone.held()) {
      settled.outcome = CutOffReplace::Held;
      return false;
    }
  }
  if (storeOpenElsewhere(folder.string())) {
    settled.outcome = CutOffReplace::Held;
    return false;
  }
  return true;
}

// The store an older backup program set aside and had not yet put back or replaced when it was
// cut off: it comes back while the folder has no store.
SettledReplace putBackOlderKeptStore(const fs::path& folder, SetHold hold) {
  SettledReplace settled;
  if (there(folder / kStoreFileName) || !isKeptStore(folder / kOlderKeptStore))
    return settled;
  DataSetLock alone;
  if (!holdAlone(folder, hold, alone, settled))
    return settled;
  for (const char* suffix : kStoreSuffixes) {
    const fs::path kept = folder / (std::string(kOlderKeptStore) + suffix);
    if (plainFile(kept) &&
        ::rename(kept.c_str(), (folder / (std::string(kStoreFileName) + suffix)).c_str()) != 0) {
      settled.outcome = CutOffReplace::Failed;
      settled.text = failure(kept, errno).text;
      return settled;
    }
  }
  syncFolder(folder);
  settled.outcome = CutOffReplace::Undone;
  return settled;
}

// Whether the server transaction that the replacement `plan` of `dir` lands with has landed, asked
// of the server the set is kept on (named by the folder's settings, or by either side's copy of
// them in the restore's folder, as the replacement may have left the settings file there), through
// a connection `server` left open.
DbResult askLanded(const fs::path& dir, const Plan& plan,
                   std::unique_ptr<detail::PgConnection>& server, bool& landed) {
  landed = false;
  std::optional<ServerStore> store;
  for (const fs::path& where : {dir, dir / plan.staging / "old", dir / plan.staging / "files"})
    if ((store = serverStoreOf(where.string())))
      break;
  if (!store)
    return {DbStatus::Error,
            "the restore was to land with the data set's server, which its settings no longer name",
            0};
  DbResult connected;
  // A program that has the set open on the server, the restore among them, keeps this out until
  // its transaction has landed or gone.
  server = detail::PgConnection::open(*store, &connected, false);
  if (!server)
    return connected;
  return server->landedWith(plan.landing, landed);
}

// The prefix of a marker being written, before it takes its name.
std::string unnamedMarkerPrefix() {
  return "." + std::string(kReplaceMarker) + "-";
}

// Removes the markers that replacements cut off before they named them: one still locked is
// being written by a replacement running now, and stays.
void removeUnnamedMarkers(const fs::path& dir) {
  removeUnlockedLeftovers(dir.string(), unnamedMarkerPrefix());
}

} // namespace

std::string newLandingMark() {
  std::random_device random;
  std::uniform_int_distribution<std::uint64_t> any;
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(any(random)),
                static_cast<unsigned long long>(any(random)));
  return text;
}

DbResult replaceSetFiles(const std::string& folder, const std::string& staging,
                         const std::vector<std::string>& names,
                         const std::function<void(int step)>& afterStep,
                         const ReplaceLanding* landing) {
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  const fs::path stage(staging);
  int step = 0;
  auto stepDone = [&] {
    if (afterStep)
      afterStep(++step);
  };
  Plan plan;
  plan.staging = stage.filename().string();
  // Only a marker that names the restore's own is ever believed, so none other is written.
  if (!isRestoreFolderName(plan.staging))
    return {DbStatus::Error, stage.string() + ": not a restore's own folder in " + dir.string(), 0};
  if (landing) {
    if (!plainMark(landing->mark))
      return {DbStatus::Error, "the mark of a restore must be letters and digits", 0};
    plan.landing = landing->mark;
  }
  std::set<std::string> seen;
  auto add = [&](const std::string& name, bool fresh) {
    if (seen.insert(name).second)
      plan.entries.push_back({name, there(dir / name), fresh});
  };
  for (const std::string& name : names)
    add(name, true);
  if (seen.count(kStoreFileName))
    for (const char* suffix : kStoreSuffixes)
      add(std::string(kStoreFileName) + suffix, false);

  const fs::path marker = dir / kReplaceMarker;
  if (there(marker))
    return {DbStatus::Busy,
            "an earlier restore of the data set in " + dir.string() + " has not been settled", 0};
  std::error_code ec;
  fs::create_directory(stage / "old", ec);
  if (ec)
    return {DbStatus::Error, (stage / "old").string() + ": " + ec.message(), 0};

  // The marker is written whole under a name of its own and locked before it takes its name: a
  // program that finds it finds it whole, and locked while this replacement runs.
  std::string pattern = (dir / (unnamedMarkerPrefix() + "XXXXXX")).string();
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return failure(dir, errno);
  struct Held {
    int fd;
    ~Held() { ::close(fd); }
  } held{fd};
  if (::flock(fd, LOCK_EX) != 0 || !writeAll(fd, markerText(plan)) || ::fsync(fd) != 0 ||
      ::rename(temporary.data(), marker.c_str()) != 0) {
    const DbResult why = failure(marker, errno);
    ::unlink(temporary.data());
    return why;
  }
  syncFolder(dir);
  stepDone();

  auto putBack = [&](DbResult why) {
    // The marker stays when the old files cannot all come back: the next program to open the set
    // finishes putting them back.
    if (undo(dir, plan)) {
      ::unlink(marker.c_str());
      syncFolder(dir);
    }
    return why;
  };
  for (const Entry& e : plan.entries) {
    if (!e.old)
      continue;
    if (::rename((dir / e.name).c_str(), (stage / "old" / e.name).c_str()) != 0)
      return putBack(failure(dir / e.name, errno));
    stepDone();
  }
  for (const Entry& e : plan.entries) {
    if (!e.fresh)
      continue;
    if (::rename((stage / "files" / e.name).c_str(), (dir / e.name).c_str()) != 0)
      return putBack(failure(dir / e.name, errno));
    stepDone();
  }
  syncFolder(dir);
  if (landing) {
    if (DbResult committed = landing->commit(); !committed) {
      // A connection lost while it committed leaves it unknown whether the server landed it: the
      // marker stays, and the next program asks the server.
      if (committed.status == DbStatus::Unreachable)
        return committed;
      return putBack(committed);
    }
    stepDone();
    // From here on the new set is the set: a marker that cannot go is finished by the next
    // program, which finds the server's mark.
    if (::unlink(marker.c_str()) != 0)
      return failure(marker, errno);
    syncFolder(dir);
    stepDone();
    return DbResult::ok();
  }
  // From here on the new set is the set.
  if (::unlink(marker.c_str()) != 0)
    return putBack(failure(marker, errno));
  syncFolder(dir);
  stepDone();
  return DbResult::ok();
}

bool isRestoreFolderName(const std::string& name) {
  const std::string prefix = kRestoreFolderPrefix;
  return name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

SettledReplace settleCutOffReplace(const std::string& folder, SetHold hold) {
  SettledReplace settled = detail::settleCutOffFileReplace(folder, hold);
  if (settled.outcome == CutOffReplace::Busy || settled.outcome == CutOffReplace::Failed ||
      settled.outcome == CutOffReplace::Held)
    return settled;
  const std::optional<ServerStore> server = serverStoreOf(folder.empty() ? "." : folder);
  if (!server)
    return settled;
  // A server that cannot be reached, or a schema that is missing, is told when the set is opened.
  DbResult connected;
  const auto c = detail::PgConnection::open(*server, &connected, false);
  if (connected.status == DbStatus::Busy)
    settled.outcome = CutOffReplace::Busy;
  else if (c && c->settledCutOffRestore())
    settled.outcome = CutOffReplace::Undone;
  return settled;
}

SettledReplace detail::settleCutOffFileReplace(const std::string& folder, SetHold hold) {
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  removeUnnamedMarkers(dir);
  const fs::path marker = dir / kReplaceMarker;
  SettledReplace settled;
  // Only a marker a restore wrote: a plain file of one name, never waited on as a pipe, never a
  // link to the store's files (closing that would cost this program its locks on them).
  const GatedFile held = GatedFile::openOwn(marker.string(), O_RDONLY);
  if (!held.isOpen()) {
    if (!held.refusedAs() && (held.error() == ENOENT || held.error() == ENOTDIR))
      return putBackOlderKeptStore(dir, hold);
    settled.outcome = CutOffReplace::Failed;
    settled.markerUnread = true;
    settled.text = held.refusedAs() ? held.refusal() : failure(marker, held.error()).text;
    return settled;
  }
  const int fd = held.fd();
  int rc;
  do
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    settled.outcome = CutOffReplace::Busy;
    return settled;
  }
  // Settled meanwhile by another program, or the replacement finished: the marker is gone.
  struct stat opened {
  }, named{};
  if (::fstat(fd, &opened) != 0 || ::lstat(marker.c_str(), &named) != 0 ||
      opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
    return settled;
  Plan plan;
  if (std::string why; !readMarker(fd, dir, plan, why)) {
    settled.outcome = CutOffReplace::Failed;
    settled.markerUnread = true;
    settled.text = why;
    return settled;
  }
  // Put right once, by the program that takes the set: never under another that holds it.
  DataSetLock alone;
  if (!holdAlone(dir, hold, alone, settled))
    return settled;
  std::unique_ptr<detail::PgConnection> server;
  if (!plan.landing.empty()) {
    bool landed = false;
    if (DbResult r = askLanded(dir, plan, server, landed); !r) {
      settled.outcome = r.status == DbStatus::Busy ? CutOffReplace::Busy : CutOffReplace::Failed;
      settled.text = r.text;
      return settled;
    }
    if (landed) {
      // The schema came with these files: the replacement is finished, not undone.
      ::unlink(marker.c_str());
      syncFolder(dir);
      std::error_code ec;
      fs::remove_all(dir / plan.staging, ec);
      server->markRestoring(false);
      settled.outcome = CutOffReplace::Finished;
      return settled;
    }
  }
  if (DbResult r = undo(dir, plan); !r) {
    settled.outcome = CutOffReplace::Failed;
    settled.text = r.text;
    return settled;
  }
  ::unlink(marker.c_str());
  syncFolder(dir);
  std::error_code ec;
  fs::remove_all(dir / plan.staging, ec);
  settled.outcome = CutOffReplace::Undone;
  return settled;
}

void removeRestoreLeftovers(const std::string& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  struct stat marker {};
  if (::lstat((dir / kReplaceMarker).c_str(), &marker) == 0 || errno != ENOENT)
    return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().filename().string().rfind(kRestoreFolderPrefix, 0) != 0 ||
        entry.is_symlink(ec) || !entry.is_directory(ec))
      continue;
    std::error_code removed;
    fs::remove_all(entry.path(), removed);
  }
}

bool storeOpenElsewhere(const std::string& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  // The store and its index, by their identity: stat opens neither.
  std::vector<std::pair<dev_t, ino_t>> files;
  for (const char* suffix : {"", "-shm"}) {
    struct stat st {};
    if (::stat((dir / (std::string(kStoreFileName) + suffix)).c_str(), &st) == 0)
      files.emplace_back(st.st_dev, st.st_ino);
  }
  if (files.empty())
    return false;
  // One line per lock: "1: POSIX  ADVISORY  READ 1234 fe:00:5678 128 128"; a lock waited for has
  // "->" after its number.
  std::ifstream locks("/proc/locks");
  const long self = static_cast<long>(::getpid());
  for (std::string line; std::getline(locks, line);) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
      if (field != "->")
        fields.push_back(field);
    if (fields.size() < 6)
      continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(fields[5].c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
      continue;
    const long pid = std::strtol(fields[4].c_str(), nullptr, 10);
    if (pid == self)
      continue;
    for (const auto& [device, number] : files)
      if (static_cast<unsigned long long>(number) == inode && ::major(device) == major &&
          ::minor(device) == minor)
        return true;
  }
  return false;
}

} // namespace ptl
