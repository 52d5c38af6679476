#pragma once
// Replacing a data set's files (its store, with its log and index, and its settings files) with
// those of a backup as one step that a crash cannot split: at any moment the folder holds either
// the whole old set or the whole new one.
//
// Before the first rename a marker (kReplaceMarker, platform/base/data_set_lock.h) is written into
// the folder, naming the files on their way and the folder of the restore's own they move through;
// it goes only after the last rename. The program that takes a data set settles a replacement it
// finds marked and cut off (settleCutOffReplace; Database::open does so too): the old files come
// back and the new ones go. It does so only while it holds the set alone, and only when the marker
// names nothing but the restore's own: its own folder (kRestoreFolderPrefix and six letters or
// digits) in the set's folder, and the set's store and settings files. Anything else under the
// marker's name is told and left exactly as it is.
// While the replacement runs, its marker is locked: a program that finds it locked leaves the set
// alone, as one being restored.
//
// And whether another program has a store open: SQLite keeps its locks on the store file and on
// its index for as long as a connection is open, so the system's list of locks tells of every
// program that has the store open, whatever happened to the data set's lock file.

#include "platform/base/data_set_lock.h"
#include "platform/records/database.h"

#include <functional>
#include <string>
#include <vector>

namespace ptl {

// A replacement that lands with a transaction of the server the set is kept on: `commit` commits
// it once every new file is in place, before the marker goes, and the marker names `mark`, which
// that transaction leaves on the set's schema (PgConnection::markLanded). A replacement found cut
// off is then finished when the schema carries its mark (the transaction landed), and undone when
// it does not, so that the set's files always go with its schema.
struct ReplaceLanding {
  std::string mark;
  std::function<DbResult()> commit;
};

// A new mark for a ReplaceLanding: letters and digits, different at every call.
std::string newLandingMark();

// Moves the files `names` of `staging`/files into `folder` in place of the files of those names
// (a store's log, index and journal go with it), each old file first stepping aside into
// `staging`/old. `staging` is a folder of the caller's own inside `folder`; the caller removes it
// afterwards. A rename that fails puts every file back as it was and tells why. `afterStep`, when
// set, is called after each step with its number (1 the marker written, then the renames, the
// landing's commit, and the last the marker's removal): a test stops the replacement there.
// With a `landing` whose commit fails, the files go back as they were, except where the server
// could not tell whether it committed (its connection lost): then the marker stays for the next
// program, which asks the server.
DbResult replaceSetFiles(const std::string& folder, const std::string& staging,
                         const std::vector<std::string>& names,
                         const std::function<void(int step)>& afterStep = {},
                         const ReplaceLanding* landing = nullptr);

enum class CutOffReplace {
  None,   // nothing was cut off
  Undone, // a replacement was cut off: the old files are back in place
  // A replacement was cut off after its server's transaction had landed: the new files are in
  // place now, with the schema they came with.
  Finished,
  Busy,  // a replacement is running now: the set is left alone
  // A replacement's marker is there while another program holds the set (or its store is open
  // elsewhere): only a program holding the set alone settles it, so nothing was changed.
  Held,
  Failed // one was cut off and could not be undone; see the text
};
struct SettledReplace {
  CutOffReplace outcome = CutOffReplace::None;
  std::string text; // why it failed
  // Failed before anything was known of a restore: the restore's record in the folder (its
  // marker) could not be read safely (refused by the store gate, or not opened), or it names
  // anything that is not the restore's own; nothing was undone or changed.
  bool markerUnread = false;
};

// Who holds the set while a replacement cut off is settled.
enum class SetHold {
  Take,     // the settling takes the set alone for the while; held by another, nothing is changed
  HeldAlone // the caller holds the set alone already (a restore)
};

// Undoes a replacement of the files of `folder` that was cut off (killed, or the computer switched
// off), and puts back the store an older backup program set aside before it was cut off. A set
// kept on a server has what a restore cut off left on the server put right too (Undone when it
// had), and is Busy while a restore runs there; a replacement whose server transaction landed
// before it was cut off is finished (Finished). A server that cannot tell is Failed, with its
// reason.
SettledReplace settleCutOffReplace(const std::string& folder, SetHold hold = SetHold::Take);

namespace detail {
// The folder's files alone: a store opened on a server settles the server's side as it connects.
SettledReplace settleCutOffFileReplace(const std::string& folder, SetHold hold = SetHold::Take);
} // namespace detail

// The folders a restore unpacks an archive in, beside the store (named with this and six letters).
inline constexpr const char* kRestoreFolderPrefix = ".ptl-restore-";

// Whether `name` is the name of a restore's own folder: the prefix and six letters or digits.
bool isRestoreFolderName(const std::string& name);

// Removes what restores cut off (killed, or the computer switched off) left in `folder`: their
// unpacking folders, each with a copy of an archive and what it unpacked. Only by a program that
// holds the set, after it has settled a replacement cut off (whose marker names the folder its
// old files wait in: while a marker is there, nothing is removed).
void removeRestoreLeftovers(const std::string& folder);

// Whether a process other than this one has the store of `folder` open (false for a folder
// without a store file, or where the system does not tell).
bool storeOpenElsewhere(const std::string& folder);

} // namespace ptl
