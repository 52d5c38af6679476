#pragma once
// Choosing a data set: its folder (made when missing), the settings that record the choice, the
// frame's set title, the version check that runs the integrity checker and the data upgrades,
// and the default units of a new set. Nothing here changes the process's current directory:
// every file is named by its full path.

#include "app/data_set_services.h"
#include "data/data_version.h"
#include "data/files_control.h"
#include "platform/base/data_set_lock.h"
#include "platform/framework/error_handler.h"
#include "platform/records/store.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class Session;
class UserPort;

// Makes the folder with every missing parent. True when the folder exists afterwards.
bool makeFolder(const std::string& folder);

// Makes the folder and the empty store of a data set just added, or opens the store already
// there. A folder that holds a data set without its store gets none: it is restored from its
// backups. False when the folder or store cannot be made; `why` says why, in the user's language.
bool makeNewDataSet(const std::string& folder, std::string* why = nullptr);
// What the user is told when a new set's folder or store in `folder` cannot be made for `why`, in
// the user's language: the set is not added.
std::string newDataSetRefusal(const std::string& folder, const std::string& why);

// The folder offered to a new set: the program directory, "/DATA" and a three-digit number,
// counting from the number of registered sets (the new one included) up to the first folder no
// set uses and that holds nothing: a set deleted from the list keeps its folder and its files, which
// a new set must never open as its own.
std::string proposeFolder(const std::string& programDir, int count,
                          const std::vector<std::string>& usedFolders);

// A stored version text read as a number is 2 or less ("1", "2.0b", blank).
bool isOldVersion(const std::string& versionText);

// The data set the program has open: its lock, held until another set is chosen, so that no
// restore replaces the files under the program's feet.
DataSetLock& openDataSetLock();

enum class VersionOutcome {
  Current,        // the set was last opened by this version
  Checked,        // the checker ran (and the upgrades where due); the version is recorded
  CheckerMissing, // no checker in the program directory: nothing recorded
  CheckerFailed,  // it could not start or ended with an error: nothing recorded
  UpgradeMissing, // an upgrade the set needs is not in the program: nothing recorded
  UpgradeFailed,  // an upgrade failed (and said why): nothing recorded, it runs again next time
  Newer,          // written by a newer version of the program: not opened, nothing changed
  Unreachable,    // kept on a server that cannot be reached (or not opened there): nothing changed
};

// What the version check found, with what it has to tell (none when nothing kept the version
// from being recorded), for its caller to show once.
struct VersionCheck {
  VersionOutcome outcome = VersionOutcome::Current;
  std::string message, caption; // "|" for a new line, as a message box takes it
};

// What choosing a data set came to, for its caller to show once (showSetChoice).
struct SetChoice {
  enum class Outcome {
    Chosen,  // the set is open; a message is a notice (it can be read, not saved)
    Refused, // not opened, and the message says why; nothing else has changed
    Kept,    // not opened, with nothing more to tell: a window of the open set stayed open, or
             // the user answered the offer to restore the set
  };
  Outcome outcome = Outcome::Chosen;
  std::string message, caption; // "|" for a new line, as a message box takes it
  bool serverAway = false;      // refused because the set's server cannot be reached
  bool chosen() const { return outcome == Outcome::Chosen; }
};

// Shows the choice's message, when it has one, through `port`.
void showSetChoice(UserPort* port, const SetChoice& choice);

class DataSetChoice {
public:
  explicit DataSetChoice(DataSetServices services);

  // Opens the set's folder, records the choice and checks the version. Refused when the folder
  // is not there, when it lies on a network file system (where its store would be damaged by
  // two computers at once), when its store file is missing or is no store of data (the user is
  // offered its restore first), when a newer version of the program wrote the set, or while the
  // backup program restores it: nothing else has changed then. Kept when a window of the open set
  // stays open (closeWindows): the open set stays chosen. Nothing is ever made in place of a
  // missing folder or store: a new set gets both when it is added (makeNewDataSet). A set whose
  // store cannot be written is chosen with the notice that it can be read, not saved. What the
  // version check that follows a choice finds comes in the message after that notice; the notice
  // that a restore cut off half-way was undone comes before both.
  SetChoice choose(const OVS90& set);
  // The folder a set names, made absolute against the program directory.
  std::string folderOf(const OVS90& set) const;

  bool openFolder(const std::string& folder);
  void recordChoice(const OVS90& set, const std::string& folder);
  // Runs the integrity checker and the upgrades a set not yet brought up to this version needs,
  // and records the version once they succeeded. Tells nothing: what kept the version from being
  // recorded comes back in the result.
  VersionCheck checkVersion(const std::string& folder);

  VersionOutcome lastOutcome() const { return m_outcome; }
  // Whether the set last chosen can be read but not saved.
  bool readOnly() const { return m_readOnly; }

private:
  // The version the set was last brought up to date by ("1" when none is recorded). A set kept
  // on a server keeps it in its schema; one whose schema keeps none yet takes its folder's, once.
  // Fails when the server cannot be reached or the set cannot be opened there.
  // `keep`, when given, keeps the store opened on a server (null for a store file).
  DbResult storedVersion(const std::string& folder, std::string& version,
                         std::shared_ptr<Database>* keep = nullptr);
  // Records this program's version as the set's.
  DbResult recordVersion(const std::string& folder);
  // Whether `folder` is the set the program has open now.
  bool isOpenSet(const std::string& folder) const;
  // Why a set kept on a server cannot be used now.
  std::string serverFailure(const DbResult& why) const;
  // Why the set is not opened when it was last opened by a newer version (`stored`).
  std::optional<std::string> newerRefusal(const std::string& stored) const;
  // Why the set is not opened when its folder lies on a network file system.
  std::optional<std::string> networkFolderRefusal(const std::string& folder) const;
  // Why the set is not opened when its folder is not there.
  std::optional<std::string> missingFolderRefusal(const std::string& folder) const;
  // Undoes a restore of the set's files cut off half-way, with the notice of it in `undone`;
  // why the set is not opened when that restore is running now or cannot be undone.
  std::optional<SetChoice> cutOffRestore(const std::string& folder, std::string& undone);
  // The choice of a set in `folder` once nothing of a restore is left half-way.
  SetChoice chooseSettled(const OVS90& set, const std::string& folder);
  // Opens the set's store file to see that it is there and is a store: what came of it when it
  // is not (the restore offered, or why it is not opened). Notes whether it can be written.
  std::optional<SetChoice> lostStore(const std::string& folder);
  // The notice that the set can be read, not saved.
  std::string readOnlyNotice(const std::string& folder) const;
  // Asks, with why the set's store cannot be used, whether to restore it from its backups now,
  // and starts the restore when asked to.
  SetChoice offerRestore(const std::string& folder, const std::string& why);
  // A refusal with `message`, under the program's title.
  SetChoice refused(std::string message) const;

  DataSetServices m_services;
  VersionOutcome m_outcome = VersionOutcome::Current;
  bool m_readOnly = false;
};

// Adds the three default units to the unit table of the session's data folder when it holds none
// (a failed write is told and adds none). Returns how many were added.
int seedDefaultUnits(Session& session);

} // namespace ptl
