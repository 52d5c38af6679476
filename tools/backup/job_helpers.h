#pragma once
// The steps the backup job (backup_job.cpp) and the restore job (restore_job.cpp) both take with
// files and folders, and how both read their settings (the settings themselves are in
// backup_settings.h, which reads a folder as the jobs do).

#include "tools/backup/backup_settings.h"

#include "platform/records/server_dump.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class UserPort;

namespace backup_shared {

bool present(const std::filesystem::path& p);

// The file operations of settling the generations and of a failed restore: a failure leaves
// the file where it is.
void removeQuietly(const std::filesystem::path& p);
void renameQuietly(const std::filesystem::path& from, const std::filesystem::path& to);

// What the system says of the failure `error`.
std::string systemWords(const std::filesystem::path& file, int error);

// Copies `from` into `to` (made, or emptied when it is there, with the permissions of `from`),
// and with `through` writes it through to its medium, so that a full or failing disk shows up
// now. Why not, in the system's own words ("No space left on device"), when it fails; either
// file refused by the store gate (a store's file, or no file) is refused unopened, in `words`.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool through,
              const BackupWords& words, std::string& why);

// Whether the disk of `folder` has room for `bytes` more, asked of the file system itself by
// reserving them in a file of its own there (given back at once). Why not, in the system's words,
// when it has not; nothing when it has, or when it cannot tell.
std::optional<std::string> noRoomIn(const std::filesystem::path& folder, std::int64_t bytes);

// A data set on a network file system is neither backed up nor restored: its store is not safe
// there, and the user is told what to do instead. True when refused.
bool refusedOnNetwork(const BackupSettings& s, UserPort* port, const std::string& caption);

// How a data set is named in its backups: the schema and database it is kept in on a server,
// else its folder.
std::string dataSetName(const BackupSettings& s);

// Where on its server the set an archive holds was kept, in the archive's settings file beside
// the name of the set (kBackupSetKey), which is written in the language of the backup: the
// restore names the set from these in its user's own.
inline constexpr const char* kBackupSchemaKey = "Schema";
inline constexpr const char* kBackupDatabaseKey = "Database";

// The data set an archive holds, as its settings file names it (read out of the archive with the
// unzip program, without unpacking it), in the user's language where the archive tells where on
// its server the set was kept; empty when it names none.
std::string archivedDataSet(const BackupSettings& s, const std::string& archive);
// The value of `key` in that section of the archive's settings file; empty when it has none.
std::string archivedBackupValue(const BackupSettings& s, const std::string& archive,
                                const std::string& key);

// The settings files of a folder (".ini" in any case), sorted.
std::vector<std::string> settingsFiles(const std::filesystem::path& dir);

// The command of one of the zip programs: found in the program folder first, else by its name.
std::vector<std::string> toolCommand(const BackupSettings& s, const std::string& program);

// The folder as an absolute path, "." for none.
std::string absoluteDir(const std::string& dir);

// What a job works with: the settings with the data folder as an absolute path, and the runner
// given or, for none, runBackupCommand.
BackupSettings jobSettings(BackupSettings settings);
BackupRunner jobRunner(BackupRunner run);

} // namespace backup_shared
} // namespace ptl
