#pragma once
// The backup program's settings, for its windows and both its jobs (backup_job.h, restore_job.h):
// where it works (read from the settings files), its messages in the user's language, and how it
// runs the outside zip programs, always through an argument vector and never a shell, so the
// user's paths reach them verbatim.

#include "platform/base/folder_place.h"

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

// What a runner answers for a command the user stopped (the busy window's Cancel): the job ends
// as if it had not been asked for, with nothing changed.
inline constexpr int kCommandCancelled = -1000;

// Runs `work`, which asks the user nothing, and waits until it has ended: a window's keeps the
// window drawn meanwhile (the long load of a server's backup). Unset: `work` runs there and then.
using BackupWaiter = std::function<void(const std::function<void()>& work)>;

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
  // A restore of the folders read was cut off half-way, and has been undone as they were read.
  bool restoreUndone = false;
  // One was cut off just after its data had landed, and has been finished as they were read.
  bool restoreFinished = false;

  // The help file in the program folder: "Velmorn.Hlp" in Afrikaans, else "Pastrel.Hlp".
  std::string helpFile() const;
};

// The settings as the main program leaves them, for the data set the program works on: the set
// `handedSet` names (the folder of the set chosen in the main program that started it, whichever
// set another main program chose since), or, started by hand without one, the set of the folder
// it is started in, `currentDir`, as the integrity checker takes it: a set's folder (its
// settings name the program folder, "Path" of "Specs") is its own set; any other folder is taken
// for the program folder, whose set chosen last ("Datadrive" of "USER", else that folder) is
// worked on. The program folder's settings file gives the base name ("Prog" of "USER"), may name
// the zip programs ("ZipProgram", "UnzipProgram" of "EmailBackup", as the e-mail backup reads
// them), and keeps the language the main program speaks to this user on this computer.
BackupSettings readBackupSettings(const std::string& currentDir,
                                  const std::string& handedSet = "");

// Why the folder `folder`, handed to the program as its data set's, is no data set's folder to
// work on: not a folder of its own (gone, a file, a link), or showing no data set (no settings,
// store or backups of one); nothing when it is one. In the words of `words`.
std::optional<std::string> unfitHandedSet(const std::string& folder, const BackupWords& words);

} // namespace ptl
