/*
 * Works out where the backup program works and what it says. readBackupSettings finds the data
 * set's folder and the program folder from the settings files, and fills a BackupSettings with the
 * archives' base name, the zip programs and the language. Before any settings file is read, it
 * settles any restore that was cut off in either folder, and remembers what that did. BackupWords
 * turns a text's name into the message shown: a non-empty translation first, else the English of
 * backupTexts(), with the values put in. unfitHandedSet refuses a handed folder before anything is
 * done in it.
 */
#include "tools/backup/backup_settings.h"

#include "data/data_set_folder.h"
#include "data/language_number.h"
#include "platform/base/host.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/base/process.h"
#include "platform/records/set_replace.h"
#include "tools/backup/job_helpers.h"

#include <filesystem>

namespace ptl {

namespace fs = std::filesystem;

using backup_shared::absoluteDir;

// Each text the program shows, by name, with its English. It is built once, on the first call, and
// the same vector is returned after that. backupWords asks the translator for these texts in this
// order and pairs the answers with the entries by position, so the order ties each translation to
// its name.
const std::vector<BackupText>& backupTexts() {
  static const std::vector<BackupText> texts = {
      {"BackupCaption", "Backup"},
      {"RestoreCaption", "Restore"},
      {"InsertDiskBackup", "If not internal drive, insert disk/CD in drive %1 ..."},
      {"InsertDiskRestore", "If not internal drive, insert disk/CD in drive %1"},
      {"BackupRunning", "A backup of this data set is already running.|Back up again when it has "
                        "ended."},
      {"NoStore", "The data set in %1 has lost its store file %2: there is none of its data to "
                  "back up.|No backup was made, and every backup of it is kept as it was. "
                  "Restore the data set from its backups, or run the file integrity checker."},
      {"HandedNoFolder", "The backup program was started on the data set in %1, which is not a "
                         "folder of its own.|Nothing has been backed up or restored."},
      {"HandedNoSet", "The backup program was started on the data set in %1, which holds no "
                      "data set.|Nothing has been backed up or restored."},
      {"LocalFailed", "Error in ZIP file on harddisk %1"},
      {"ServerAway", "No backup was made: %1.|Back up again once the server can be reached."},
      {"TargetFailed", "Error with ZIP file on disk %1%2"},
      {"BackupDone", "Data backup was successful"},
      {"BackupDoneCopyKept", "Data backup was successful.|The copy %1 holds the backup of another "
                             "data set and has been kept: this backup was not copied there."},
      {"TemporaryFolder", "the temporary folder: %1"},
      {"StoreCopy", "%1, copied into %2: %3"},
      {"NotPacked", "%1: the zip program could not pack it (exit code %2)"},
      {"CopyTestFailed", "%1: the copy does not pass the zip program's test (exit code %2)"},
      {"InUse", "The data set is in use: another program has it open.|To restore it, leave this "
                "window open: exit the other program (File > Exit), or choose another data set "
                "there (File > Data Sets), then press Restore here again.|Nothing has been "
                "changed."},
      {"RestoreQuestion", "Restore the backup %1 of %2 %3?|It replaces %4."},
      {"RestoreOtherSet", "The backup %1 of %2 %3 holds another data set: %5.|Restore it all the "
                          "same? It replaces %4 with that set's data."},
      {"ReplacesFiles", "the data set's files in %1"},
      {"ReplacesSchema", "the data set kept on the server in schema %1 of database %2, and its "
                         "settings in %3"},
      {"RestoreDone", "Restore was successful"},
      {"RestoreFailed", "Error - Restore was unsuccessful%1"},
      {"Refused", "The archive %1 cannot be restored: %2.|Nothing has been changed."},
      {"NoRoom", "The archive %1 cannot be restored: it needs %2 to unpack, and the disk of the "
                 "data set has %3 free.|Nothing has been changed."},
      {"ArchiveEmpty", "it is empty"},
      {"ArchiveIsStoreFile", "it belongs to a store of records that the programs keep open"},
      {"StoreFileCopy", "%1 belongs to a store of records that the programs keep open"},
      {"ArchiveNotAFile", "it is not a file: it is a folder, a pipe or a device"},
      {"NotAFileCopy", "%1 is not a file: it is a folder, a pipe or a device"},
      {"ArchiveNotZip", "it is not a zip archive"},
      {"ArchiveCutShort", "it is cut short: its end is missing"},
      {"ArchiveDamaged", "what it holds does not agree with its own sizes and checksums: it is "
                         "damaged"},
      {"HoldsLink", "it holds the link \"%1\""},
      {"HoldsForeign", "it holds \"%1\", which a backup never writes"},
      {"HoldsTwice", "it holds \"%1\" twice"},
      {"HoldsTwoSpellings", "it holds \"%1\" and \"%2\", one settings file spelt two ways"},
      {"HoldsMoreThanListed", "it holds more in \"%1\" than the %2 bytes its own list gives: it "
                              "is damaged, or made to mislead"},
      {"HoldsStoreAndDump", "it holds a store and a server's dump"},
      {"HoldsNoStore", "it holds no store (%1)"},
      {"HoldsNoFiles", "it holds none of the data set's files"},
      {"LacksDataFile", "it does not hold the data file %1, which every backup of a data set "
                        "holds"},
      {"UnsoundStore", "its store is not a sound store of a data set"},
      {"FileBackupOnServer", "it is the backup of a data set kept in a file, and this one is kept "
                             "on a server"},
      {"ServerBackupInFile", "it is the backup of a data set kept on a server, and this one is "
                             "kept in a file"},
      {"NotListed", "%1: the zip program cannot list what it holds"},
      {"NotUnpacked", "%1: the zip program could not unpack it (exit code %2)"},
      {"NewerVersion", "it was made by version %1 of the program, and this program is version %2: "
                       "restore it with version %1 or later"},
      {"CutOffUndone", "A restore of this data set was cut off before it had finished.|The data "
                       "set's files as they were before it have been put back."},
      {"CutOffFinished", "A restore of this data set was cut off just before it had finished.|It "
                         "has now been finished: the data set is the one restored, its settings "
                         "included."},
      {"CutOffStuck", "A restore of this data set was cut off before it had finished, and its "
                      "files cannot all be put back as they were: %1"},
      {"MarkerUnread", "The record of a restore of this data set, %1, could not be read safely: "
                       "%2|Nothing has been changed."},
      {"SetOnServer", "the data set kept on the server in schema %1 of database %2"},
      {"SetIdentified", "%1, whose identity is %2"},
      {"SetUnnamed", "a data set that the backup does not name"},
      {"OlderServerBackup", "it was made by an older version of the backup program, whose backups "
                            "of a data set kept on a server this version does not load: restore it "
                            "with that version"},
      {"InTheArchive", "%1 in the archive"},
      {"ServerRefused", "the server could not load it: %1"},
      {"DumpNotOurs", "it is not a backup that this program made of a data set kept on a server"},
      {"DumpCutShort", "the backup of the data set's records in it is cut short"},
      {"DumpLineTooLong", "the backup of the data set's records in it holds a line longer than "
                          "any this program writes"},
      {"DumpGoesOn", "the backup of the data set's records in it goes on after its end"},
      {"DumpCountOfFiles", "the backup of the data set's records in it holds another number of "
                           "data files than it says"},
      {"DumpFileTwice", "it holds the data file %1 twice"},
      {"DumpCountOfRecords", "it holds another number of records of the data file %1 than it "
                             "says"},
      {"DumpTwoSets", "its parts name two different data sets"},
      {"DumpUnknownFile", "it holds a data file %1, which this program does not know"},
      {"DumpOtherLayout", "it holds the data file %1 in a record layout other than this "
                          "program's: it was made by another version"},
      {"DumpKeyTwice", "the data file %1 in it holds two records with one key"},
      {"DumpRecordsWrong", "the data file %1 in it holds a record with a value that does not fit "
                           "its field"},
      {"OtherSetsCopy", "The copy %1 holds the backup of another data set: %2.|Replace it with the "
                        "backup of this data set (%3)?"},
      {"ExtDrive", "Ext drive"},
      {"NoTarget", "Backup To: choose the drive or folder first (Drive)."},
      {"NoBackupTarget", "Backup To: type the drive or folder, or choose it (Drive)."},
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
  // An empty translation counts as none, so the English is shown rather than a blank message.
  if (auto it = m_translated.find(name); it != m_translated.end() && !it->second.empty()) {
    text = it->second;
  } else {
    // A name in neither the translation nor the table leaves the text empty, and only the values
    // are filled into nothing.
    for (const BackupText& t : backupTexts())
      if (name == t.name)
        text = t.english;
  }
  // For example, words("LocalFailed", {"/data"}) with no translation gives "Error in ZIP file on
  // harddisk /data".
  return fillValues(text, values);
}

// The runner without a window: the argument vector goes to runCommand as it stands, with no shell
// in between.
int runBackupCommand(const std::vector<std::string>& command, const std::string& workingDir) {
  return runCommand(command, workingDir);
}

BackupSettings readBackupSettings(const std::string& currentDir, const std::string& handedSet) {
  BackupSettings s;
  // Called for the set's folder and perhaps the data folder. The flags are OR-ed, so an undone or
  // finished restore in either folder is still told once the windows open.
  auto settle = [&](const std::string& folder) {
    const CutOffReplace settled = settleCutOffReplace(folder).outcome;
    s.restoreUndone |= settled == CutOffReplace::Undone;
    s.restoreFinished |= settled == CutOffReplace::Finished;
  };
  // A handed set is worked on wherever the program was started; without one, the folder it started
  // in stands for the set.
  const std::string setDir = handedSet.empty() ? currentDir : handedSet;
  // A folder handed over that is no set's is refused as the program starts, nothing done in it.
  const bool fit = handedSet.empty() || !unfitHandedSet(handedSet, {});
  // Settled before the settings file is read, so that the file read is the one the settled set now
  // holds.
  if (fit)
    settle(setDir);
  // An empty value means the settings name no program folder, or there are no settings at all.
  const std::string named = IniFile(settingsFileIn(setDir)).get("Specs", "Path", "");
  // Started by hand in a folder whose settings name no program folder: that is the program
  // folder, and the set chosen there last is the one worked on.
  const bool inProgramFolder = handedSet.empty() && named.empty();
  // A data set without settings names the folder "1", which holds none either: the defaults hold.
  const std::string path = inProgramFolder ? currentDir : named.empty() ? "1" : named;
  // A relative path is taken from the set's folder. For example, set "/sets/a" with Path "1" gives
  // "/sets/a/1", while an absolute Path is used as it is.
  fs::path programDir = fs::path(path).is_absolute() ? fs::path(path) : fs::path(setDir) / path;
  IniFile program(settingsFileIn(programDir.string()));
  s.programDir = programDir.string();
  // At most 7 characters are kept: "Accounts" becomes "Account". A "Prog" set to nothing gives "",
  // which the next line turns back into the default.
  s.baseName = program.get("USER", "Prog", "OvSys").substr(0, 7);
  if (s.baseName.empty())
    s.baseName = "OvSys";
  // Started in the program folder, the set worked on is the one chosen there last ("Datadrive"),
  // else that folder itself. Both sides are made absolute so the comparison below matches one
  // folder however it was spelt.
  s.dataDir = absoluteDir(inProgramFolder ? program.get("USER", "Datadrive", currentDir) : setDir);
  // Only a data folder that differs from the set's folder is settled again, so no folder is
  // settled twice.
  if (fit && s.dataDir != absoluteDir(setDir))
    settle(s.dataDir);
  // Names not given keep the defaults "zip" and "unzip", which are looked up as plain program
  // names.
  s.zip = program.get("EmailBackup", "ZipProgram", s.zip);
  s.unzip = program.get("EmailBackup", "UnzipProgram", s.unzip);
  // The language is kept per computer and login, so two users of one program folder may each have
  // their own.
  s.language = readLanguageNumber(program, perUserLanguageKey(hostName(), loginName()));
  return s;
}

std::optional<std::string> unfitHandedSet(const std::string& folder, const BackupWords& words) {
  // Errors go into `ec` instead of being thrown. A folder that cannot be examined gives a status
  // that is no directory, so it is refused as not being a folder.
  std::error_code ec;
  // A folder of its own, not a link to one elsewhere: the set's files are replaced in it.
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec)))
    return words("HandedNoFolder", {folder});
  // Only a real folder is then checked for a data set.
  if (!holdsDataSet(folder))
    return words("HandedNoSet", {folder});
  return std::nullopt;
}

std::string BackupSettings::helpFile() const {
  // Language 2 gets "Velmorn.Hlp"; every other number, the default 1 included, gets "Pastrel.Hlp",
  // always in the program folder.
  return (fs::path(programDir) / (language == 2 ? "Velmorn.Hlp" : "Pastrel.Hlp")).string();
}

} // namespace ptl
