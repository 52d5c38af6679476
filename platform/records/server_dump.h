#pragma once
// The backup of a data set kept on a server: its schema written whole by the server's own dump
// program (pg_dump) into one file, and loaded back in its place (pg_restore). The programs are
// run with an argument vector, never through a shell, and find the server as the programs do
// (the service and database the data set's settings name, libpq's environment and password
// file).

#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// The name of the dump in a backup, where a data set kept in a file has its store file.
inline constexpr const char* kServerDumpFile = "pastrel.dump";

// Runs one program with its arguments and waits; its exit code (not 0 when it cannot start).
using ProgramRunner = std::function<int(const std::vector<std::string>& command)>;

// Writes the schema of the data set in `folder` into `file` as it stood at one moment, and counts
// the records of `table` at that same moment (0 when there is no such table): a posting made
// while the dump runs is in neither.
//
// `mark`, when given, writes into the schema what the dump is to hold of itself, in a transaction
// of its own before the moment is taken, given the count of `table` it is to go with: it is
// written again (given the new count) when a posting changed the count meanwhile, so that the
// dump holds it with the count the dump has. What it wrote stays in the schema: the caller takes
// it back should the dump not be kept.
DbResult
dumpServerStore(const std::string& folder, const std::string& file, const std::string& table,
                std::int64_t& count, const ProgramRunner& run,
                const std::function<DbResult(Database& db, std::int64_t count)>& mark = {});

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

// Loads `file`, a dump of this data set's schema, in place of the schema, and puts the settings
// files `settings` in place of the folder's with it. Refused, with nothing changed, when the dump
// holds another schema, and as busy while another program has the data set open. The old schema
// gives way to the loaded one in one transaction on the server, which `accept` (looking at the
// loaded schema through the restore's own connection) ends: its reason when it refuses what was
// loaded, nothing when it takes it. The settings files take their place before that transaction
// commits, under a marker that the transaction's own mark on the schema decides: cut off or
// refused anywhere, the set is the one before, whole, its schema and settings files, or the one
// restored, whole. One cut off leaves a mark, by which the next program to open the set tells
// that a restore was undone, or finished (settleCutOffReplace).
// `afterStep`, when set, is called after each step with its number (1 the statements written
// from the dump, 2 the schema marked, 3 the dump loaded, then the steps of putting the settings
// files in place, the commit among them): a test stops the restore there.
DbResult restoreServerStore(const std::string& folder, const std::string& file,
                            const ProgramRunner& run,
                            const std::function<std::optional<std::string>(Database&)>& accept,
                            const StagedSettings& settings,
                            const std::function<void(int step)>& afterStep = {});

} // namespace ptl
