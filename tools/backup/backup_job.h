#pragma once
// The backup program without its windows: where it works (read from the settings files), making a
// backup into three rotating generations in the data set's folder plus a copy on a chosen drive or
// folder, and restoring one. Archives are made and tested with the outside zip programs, always
// through an argument vector and never a shell, so the user's paths reach them verbatim.

#include "platform/base/folder_place.h"
#include "platform/records/store.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class UserPort;

// Runs one command (program and arguments) in a folder and returns its exit code; a program that
// cannot be started answers a code other than 0.
using BackupRunner =
    std::function<int(const std::vector<std::string>& command, const std::string& workingDir)>;

// Runs the command and waits, without a window.
int runBackupCommand(const std::vector<std::string>& command, const std::string& workingDir);

// The backup program's messages and the texts of its folder dialog, each kept in the language
// file under a name of its own (a single text of kBackupTextsProcedure), so that they speak the
// user's language. A value stands in a text as %1, %2, ...
struct BackupText {
  const char* name;
  const char* english;
};
inline constexpr const char* kBackupTextsProcedure = "Messages";
const std::vector<BackupText>& backupTexts();

// The texts of backupTexts() in the user's language; a text the translation lacks is English.
class BackupWords {
public:
  BackupWords() = default;
  // Translations by name.
  explicit BackupWords(std::map<std::string, std::string, std::less<>> translated)
      : m_translated(std::move(translated)) {}
  // The text kept under `name` with `values` in place of %1, %2, ...
  std::string operator()(std::string_view name, const std::vector<std::string>& values = {}) const;

private:
  std::map<std::string, std::string, std::less<>> m_translated;
};

struct BackupSettings {
  std::string dataDir;            // the data set's folder: the generations lie here
  std::string baseName = "OvSys"; // the archives' base name, at most 7 characters
  std::string programDir;         // searched first for the zip programs
  std::string zip = "zip";        // Info-ZIP zip
  std::string unzip = "unzip";    // Info-ZIP unzip
  int language = 1;               // the windows' language and help file (2 Afrikaans)
  BackupWords words;              // the messages in that language (the windows translate them)
  // Tells whether the data folder lies on a network file system, where no store is kept safely
  // and none is backed up or restored. Unset: the file system is asked.
  FolderProbe probeFolder;

  // The help file in the program folder: "Velmorn.Hlp" in Afrikaans, else "Pastrel.Hlp".
  std::string helpFile() const;
};

// The settings as the main program leaves them: the settings file (kSettingsFile) of `currentDir`
// names the program folder ("Path" of "Specs"); the program folder's settings file gives the base
// name ("Prog" of "USER") and the data folder ("Datadrive" of "USER", else `currentDir`), may
// name the zip programs ("ZipProgram", "UnzipProgram" of "EmailBackup", as the e-mail backup reads
// them), and keeps the language the main program speaks to this user on this computer.
BackupSettings readBackupSettings(const std::string& currentDir);

enum class BackupOutcome { NoTarget, InUse, LocalFailed, TargetFailed, Done };

class BackupMaker {
public:
  BackupMaker(BackupSettings settings, UserPort* port, BackupRunner run = runBackupCommand);

  // The generation `n` (1 newest .. 3 oldest) in the data folder.
  std::string generation(int n) const;
  // The copy in the chosen folder `target`.
  std::string targetArchive(const std::string& target) const;

  // "Backup": refused (LocalFailed, after telling the user) when the data folder lies on a
  // network file system. Packs a snapshot of the store and the settings files, and makes and tests
  // the new archive under a temporary name beside the generations and beside the copy in `target`;
  // only when both tested good does the copy in `target` take its name and the generations move
  // along. Any failure removes the temporary files alone: the generations and the copy in `target`
  // stay byte for byte as they were. The number of transaction lines in the snapshot is stored in
  // the scale-program record, which the archive holds as well: written into the copy of a store
  // file, and into a server's schema just before its dump, where a failed backup puts back what
  // the record held. One backup of a data set at a time: a second one is refused while the first
  // runs (InUse).
  BackupOutcome make(const std::string& target);

  // Stores `lines` in W90:LastTransaction of FLW90's first record (the record is added when the
  // file is empty). False, after telling the user, when it cannot be written.
  bool recordTransactionCount(std::int64_t lines);

private:
  // What the first scale-program record held before a backup wrote its count there.
  struct LineCountBefore {
    bool added = false;        // the file had no record: the backup added this one
    std::int64_t position = 0; // the record's
    std::int32_t lines = 0;    // its W90:LastTransaction
  };
  // Stores `lines` in W90:LastTransaction of FLW90's first record of `db` in a transaction of its
  // own (an empty file gets its first record); `before`, when given and still empty, receives
  // what the record held.
  DbResult writeLineCount(Database& db, std::int64_t lines, std::optional<LineCountBefore>* before);
  // Puts back what the backup wrote into the live schema's record, when it did.
  void takeBackLineCount();
  bool packStaging(const std::string& staging, std::int64_t& lines, std::string& why);
  bool placeAndTest(const std::string& staged, const std::string& archive, std::string& why);
  bool moveGenerationsAlong(const std::string& fresh, std::string& why);
  void settleGenerations();
  std::string aside() const;
  std::vector<std::string> tool(const std::string& program) const;

  BackupSettings m_settings;
  UserPort* m_port;
  BackupRunner m_run;
  std::optional<LineCountBefore> m_countBefore; // set while the live record holds this backup's
};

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

class BackupRestorer {
public:
  BackupRestorer(BackupSettings settings, UserPort* port, BackupRunner run = runBackupCommand);

  // The archive a restore reads: the row's archive in the data folder; for the "Ext drive" row
  // the copy in `target` (empty without a target). A target chosen on that row never turns the
  // restore of a generation into one of the drive's copy.
  std::string sourceArchive(const RegisterRow& row, const std::string& target) const;

  // "Restore": refused (Refused, after telling the user) when the data folder lies on a network
  // file system. Tests the archive, refusing one that fails the test with its reason (empty, not
  // a zip archive, cut short, or damaged); takes the data set for itself alone (refused while
  // another program has it open) and asks the user to confirm, naming the archive and its date;
  // unpacks a copy of it into a fresh folder, refusing an archive that holds anything a backup
  // never writes or that needs more room than the data set's disk has free; checks the unpacked
  // store (SQLite's integrity check and the layouts); and only then puts its store and settings
  // files in place of the data set's. The replaced store steps aside until the new one is in place,
  // and comes back when that fails, so a failed restore loses nothing.
  RestoreOutcome restore(const RegisterRow& row, const std::string& target);

private:
  // Failed with `why` when the archive could not be read or put in place.
  RestoreOutcome unpackCheckAndSwap(const std::string& archive, std::string& why);
  // A data set kept on a server: the dump in `files` loaded in place of its schema.
  RestoreOutcome loadOnServer(const std::string& archive, const std::filesystem::path& files);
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
};

} // namespace ptl
