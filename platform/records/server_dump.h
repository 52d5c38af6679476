#pragma once
// The backup of a data set kept on a server: the records of its schema's tables, each written
// with the server's COPY from one snapshot into one file of this program's own, and loaded back
// as data only. A restore never runs a statement out of a backup: it makes the set's tables
// afresh from the record descriptions in a new schema, copies the backup's records into them,
// checks them against the backup's counts, and puts the new schema in place of the old one in one
// transaction, so that nothing outside the set's schema can change.
//
// The file, line by line: "PTLROWS", a tab and the format (1); "identity", a tab and the identity
// of the set it was made of (serverSetIdentity); then for each table "table", its name, layout
// version, layout signature and columns (comma-separated), tab-separated, its records as COPY's
// text writes them, a line "\." and "rows" with their count; and last "end" with the count of
// tables. The set's own settings in its schema travel as the table _ptl_settings.

#include "platform/records/descriptor.h"
#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// The name of the backup of a server's schema in an archive, where a data set kept in a file has
// its store file.
inline constexpr const char* kServerDumpFile = "pastrel.dump";

// The section of an archive's settings file that names the data set the archive was made of
// ("DataSet": its folder, or where on its server it is kept) and, for a set kept on a server, the
// set's own identity (serverSetIdentity). Every archive of a set names it so, whichever program
// made it; a restore never takes the section into the set's own settings.
inline constexpr const char* kBackupSection = "BACKUP";
inline constexpr const char* kBackupSetKey = "DataSet";
inline constexpr const char* kBackupIdentityKey = "SetIdentity";

// Writes the records of the schema of the data set in `folder` into `file` as they stood at one
// moment, and counts the records of `table` at that same moment (0 when there is no such table):
// a posting made while the backup runs is in neither. `identity` is set to the set's identity,
// which the file names (a set without one gets it now).
//
// `mark`, when given, writes into the schema what the backup is to hold of itself, in a
// transaction of its own before the moment is taken, given the count of `table` it is to go with:
// it is written again (given the new count) when a posting changed the count meanwhile, and the
// backup fails, rather than hold a count its records do not have, when postings never let the two
// agree. What it wrote stays in the schema: the caller takes it back should the backup not be
// kept. `eachTable`, when given, is called with each table's name before its records are written.
DbResult dumpServerStore(const std::string& folder, const std::string& file,
                         const std::string& table, std::int64_t& count, std::string& identity,
                         const std::function<DbResult(Database& db, std::int64_t count)>& mark = {},
                         const std::function<void(const std::string& table)>& eachTable = {});

// Whether the data set in `folder`, kept on a server, could be restored now: Busy while another
// program (on any computer) has it open, the server's failure when it cannot be reached.
DbResult serverStoreFree(const std::string& folder);

// The settings files a restore puts in the set's folder with its schema: `names`, in
// `staging`/files, where `staging` is a folder of the restore's own inside the set's folder
// (replaceSetFiles).
struct StagedSettings {
  std::string staging;
  std::vector<std::string> names;
};

// The record description of a table a backup holds; null for a table this program does not know.
using TableDescOf = std::function<const FileDesc*(const std::string& table)>;

// Why a backup of a set's schema was refused, as a clerk is told it: the name of the text (among
// the backup program's messages) and the values it names; no name when the backup was not found
// wanting (the server failed, say).
struct DumpRefusal {
  std::string reason;
  std::vector<std::string> values;
};

// Loads `file`, a backup of a set's schema, in place of the schema of the set in `folder`, and
// puts the settings files `settings` in place of the folder's with it. Refused, with nothing
// changed: a file this program did not write (OldLayout for one an older version wrote with the
// server's own dump program), one that names a set other than `identity` (when not empty), holds
// a table `descOf` does not know or in another layout than its description, or records that do
// not agree with its counts; and as Busy while another program has the data set open. The set
// keeps its own identity. The old schema gives way to the loaded one in one transaction on the
// server, which `accept` (looking at the loaded schema through the restore's own connection) ends:
// its reason when it refuses what was loaded, nothing when it takes it. The settings files take
// their place before that transaction commits, under a marker that the transaction's own mark on
// the schema decides: cut off or refused anywhere, the set is the one before, whole, its schema
// and settings files, or the one restored, whole. One cut off leaves a mark, by which the next
// program to open the set tells that a restore was undone, or finished (settleCutOffReplace).
// `afterStep`, when set, is called after each step with its number (1 the file read through, 2
// the schema marked, 3 the records loaded, then the steps of putting the settings files in place,
// the commit among them): a test stops the restore there. `refusal`, when given, is set to why the
// backup itself was refused.
DbResult restoreServerStore(const std::string& folder, const std::string& file,
                            const std::string& identity, const TableDescOf& descOf,
                            const std::function<std::optional<std::string>(Database&)>& accept,
                            const StagedSettings& settings,
                            const std::function<void(int step)>& afterStep = {},
                            DumpRefusal* refusal = nullptr);

} // namespace ptl
