#pragma once
// Restoring a backup, without its windows: the list of the archives to restore from, and the
// restore of one, tested, unpacked and checked before it replaces the data set's files.

#include "tools/backup/backup_settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// One row of the restore list, as the backup register OVSY01 holds it.
struct RegisterRow {
  int number = 0;
  std::string name;      // the archive's file name, or "Ext drive"
  std::int32_t date = 0; // day number of the file's time; 0 for "Ext drive"
  std::int32_t time = 0; // time of day of the file's time; 0 for "Ext drive"
  std::int64_t size = 0;
};

inline constexpr const char* kExtDriveRow = "Ext drive";

// The ".zip" files of `dir` (any case), sorted by name, then the "Ext drive" row.
std::vector<RegisterRow> listArchives(const std::string& dir);
// Empties OVSY01 of `dataDir` and writes `rows` into it; false when the store cannot be written
// or is not there (no store is made for the list).
bool rebuildRegister(const std::string& dataDir, const std::vector<RegisterRow>& rows);

enum class RestoreOutcome {
  NoTarget,  // the outside row without a drive: nothing happened
  Cancelled, // the user did not confirm: nothing happened
  InUse,     // another program has the data set open: nothing happened
  Refused,   // the archive or its store is not a sound backup of a data set: nothing happened
  Failed,    // the archive could not be read or put in place: the data set is as it was
  Done,
};

// One entry of an archive, as the zip program lists it.
struct ArchiveEntry {
  std::string mode; // "-rw-r--r--": the first letter tells a file ('-'), link ('l'), folder ('d')
  std::string name; // as stored, with any path in it
  std::int64_t size = 0; // the bytes it unpacks to, as the archive says
};

// The entries of `archive`, listed by the unzip program `unzip` (run by argument vector). False
// when it cannot be listed.
bool listArchiveEntries(const std::vector<std::string>& unzip, const std::string& archive,
                        std::vector<ArchiveEntry>& entries);

// Why the entries are not those of a backup (nothing when they are), in `words`: a backup holds
// the store and settings files, each a plain file by its bare name, and nothing else - no link,
// folder, path, and no name twice.
std::optional<std::string> unlikeABackup(const std::vector<ArchiveEntry>& entries,
                                         const BackupWords& words = {});

// The bytes a restore of an archive of `entries` needs free on the data set's disk, with `more`
// besides (the archive's own copy): what the entries unpack to (a server's dump once, as for any
// entry), with a margin for the file system.
std::int64_t restoreRoomNeeded(const std::vector<ArchiveEntry>& entries, std::int64_t more);

class BackupRestorer {
public:
  BackupRestorer(BackupSettings settings, UserPort* port, BackupRunner run = runBackupCommand,
                 BackupWaiter wait = {});

  // The archive a restore reads: the row's archive in the data folder; for the "Ext drive" row
  // the copy in `target` (empty without a target). A target chosen on that row never turns the
  // restore of a generation into one of the drive's copy.
  std::string sourceArchive(const RegisterRow& row, const std::string& target) const;

  // "Restore": refused (Refused, after telling the user) when the data folder lies on a network
  // file system. Lists the archive's own directory, refusing one that needs more room to unpack
  // than the data set's disk has free, then tests the archive, refusing one that fails the test
  // with its reason (empty, not a zip archive, cut short, or damaged); takes the data set for itself alone, undoes a restore
  // found cut off (telling the user), and refuses (InUse) while another program has the set open
  // - by its lock file, and by the locks on its store, whatever became of the lock file - before
  // it asks the user to confirm, naming the archive and its date; unpacks a copy of it into a
  // fresh folder, refusing an archive that holds anything a backup never writes, that needs more
  // room than the data set's disk has free, or that a newer program made; checks the unpacked
  // store (SQLite's integrity check and the layouts); and only then puts its store and settings
  // files in place of the data set's, as one step that a crash cannot split (replaceSetFiles).
  // The set keeps its own server settings whatever the archive's say. A set kept on a server is
  // asked about as another set's when the archive names another identity than the set's own; its
  // archive is loaded as records into tables the program makes itself (restoreServerStore).
  RestoreOutcome restore(const RegisterRow& row, const std::string& target);

  // Called after each step of putting the new files in place, with its number (on a server, the
  // steps of loading its dump come first): a test stops the restore there.
  void onSwapStep(std::function<void(int step)> hook);

private:
  // With the set held alone: undoes a restore cut off earlier (telling the user), refuses a set
  // that another program has open, and asks the user to confirm. Done when the restore goes on.
  RestoreOutcome settleAndAsk(const std::string& archive);
  // Failed with `why` when the archive could not be read or put in place.
  RestoreOutcome unpackCheckAndSwap(const std::string& archive, std::string& why);
  // A data set kept on a server: the dump in `files` loaded in place of its schema, then the
  // settings put in place.
  RestoreOutcome loadOnServer(const std::string& archive, const std::filesystem::path& files,
                              std::string& why);
  // Tells the user that another program has the set open.
  RestoreOutcome inUse();
  // Tells the user why (in the user's language) the archive is refused.
  RestoreOutcome refuse(const std::string& archive, const std::string& why);
  // Refused (after telling the user) when the entries, with a margin, and `more` bytes besides
  // need more room than the data folder's disk has free.
  bool roomFor(const std::string& archive, const std::vector<ArchiveEntry>& entries,
               std::int64_t more);
  std::vector<std::string> tool(const std::string& program) const;

  BackupSettings m_settings;
  UserPort* m_port;
  BackupRunner m_run;
  BackupWaiter m_wait;
  std::function<void(int step)> m_swapStep;
  // The identity of the set on a server that the archive names, as the user was asked about it:
  // the backup it unpacks must name the same.
  std::string m_archivedIdentity;
};

} // namespace ptl
