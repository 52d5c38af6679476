#pragma once
// Making a backup, without its windows: three rotating generations in the data set's folder plus
// a copy on a chosen drive or folder, each archive made and tested with the outside zip programs.

#include "platform/records/store.h"
#include "tools/backup/backup_settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// Kept: the copy in the chosen folder holds another data set's backup, and the user kept it; the
// set's own generations were made.
enum class BackupOutcome { NoTarget, InUse, LocalFailed, TargetFailed, Kept, Done };

// Puts right the generations of `settings`' data set that a backup cut off between its renames
// left (as the next backup would), unless a backup runs now: the restore list then offers each.
void settleCutOffBackup(const BackupSettings& settings);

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
  // file, and into a server's schema just before its records are written from one snapshot, where
  // a failed backup puts back what the record held. A server's archive names the set's identity. One backup of a data set at a time: a second one is refused while the first
  // runs (InUse). The archive names the data set it holds (in its settings file); a copy in
  // `target` that holds another data set's is replaced only when the user says so, asked naming
  // that set (Kept when not, with the generations made all the same).
  BackupOutcome make(const std::string& target);

  // Stores `lines` in W90:LastTransaction of FLW90's first record (the record is added when the
  // file is empty). False, after telling the user, when it cannot be written.
  bool recordTransactionCount(std::int64_t lines);

  // settleCutOffBackup.
  void settleCutOff();

  // Called with each table's name as the records of a set kept on a server are written: a test
  // stops the server there.
  void onServerTable(std::function<void(const std::string& table)> hook) {
    m_serverTable = std::move(hook);
  }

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
  // False when the copy in `target` holds another data set's backup and the user keeps it.
  bool mayReplaceCopy(const std::string& target);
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
  // Why the data set's server could not be reached, when that stopped the backup: told as that
  // alone, once, never as a fault of the disk.
  std::string m_serverAway;
  std::function<void(const std::string& table)> m_serverTable;
};

} // namespace ptl
