#pragma once
// Opens every data file of a data set once and brings a file stored in an older record layout to
// the current one, keeping its records. A file already current is left untouched. A data set that
// has lost its store file gets no new, empty one: it is told to be restored from its backups. A
// store that is damaged, or written by a newer version of the program, is left as it is and
// reported: the checker never converts a newer layout down to its own. Then each file's table is
// compared with the file's description as the store really holds it (fields, keys' indexes, numeric
// values): what differs is reported by file and field, and what can be put right without touching a
// record is put right.

#include "platform/base/folder_place.h"
#include "platform/records/store.h"
#include "tools/integrity/file_shape.h"
#include "tools/integrity/store_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ptl {

struct FileCheck {
  std::string label;    // the file's label
  std::string location; // folder and table
  bool converted = false;
  bool recreated = false; // the store had lost the file: it was made again, empty
  // Made again, empty, by an earlier check: its records are still lost, until a backup of the set
  // is restored (the record of the loss is kept in the folder's settings, which a restore
  // replaces with the backup's).
  bool lostBefore = false;
  // The store had lost the file under its name, but another table holds its fields: most likely
  // the file renamed. Nothing is made in its place.
  std::string foundAs;
  std::int64_t foundRecords = 0;
  std::vector<ShapeFinding> findings; // how its table differs from its description
  const FileDesc* desc = nullptr;
  DbResult result;

  // Whether the file can be used as it is and nothing was found wrong with it that is still
  // there: an index built again from its key's description, or one removed that belonged to no
  // key, leaves the file as sound as if it had never been found.
  bool sound() const {
    return result && !recreated && !lostBefore && foundAs.empty() &&
           std::all_of(findings.begin(), findings.end(),
                       [](const ShapeFinding& f) { return f.mended; });
  }
};

class IntegrityChecker {
public:
  // The data set's folder, and the program directory that holds the code files and the register of
  // data sets; the report is in the texts of `language` (2 Afrikaans, else English). A folder on
  // a network file system is neither checked nor changed (`probe` tells where a folder lies;
  // unset, the file system is asked).
  IntegrityChecker(std::string dataDir, std::string programDir, int language = 1,
                   FolderProbe probe = {});

  // Checks both stores; true when each file is now in its current layout and nothing was found
  // damaged, lost or different from its description but what has been put right without touching
  // a record (the report names it).
  bool run();
  // Checks and makes nothing, and reports `why` (the folders to check could not be told) with
  // the words that nothing was checked; false, as a run that found something wrong.
  bool refuse(const std::string& why);
  const std::vector<FileCheck>& files() const { return m_files; }
  int language() const { return m_language; }
  // Whether the last run found the data set's server out of reach (and so checked nothing).
  bool serverAway() const { return m_serverAway; }
  // The data set checked, by its name (as the main program last recorded it in its folder) and
  // its folder.
  std::string checkedSet() const;
  // One line per finding in a store left as it is, and per file that was converted, made again or
  // failed.
  std::vector<std::string> report() const;

private:
  // Adds a message to the problems, a line for each of its "|"-separated lines.
  void addProblemLines(const std::string& message);
  // `dataSet`: the data set's folder, where a lost store is never made again.
  bool checkStoreOf(const std::string& dir, const std::vector<StoreTable>& tables, bool dataSet);
  // Records the files of the store in `dir` made again, empty, this run, and marks those an
  // earlier run made again.
  void keepLosses(const std::string& dir, std::vector<FileCheck>::size_type firstOfStore);

  std::string m_dataDir;
  std::string m_programDir;
  int m_language = 1;
  FolderProbe m_probe;
  std::vector<std::string> m_problems;
  std::vector<FileCheck> m_files;
  bool m_serverAway = false;
};

// The folders the checker works on, as the main program leaves them: the data set's settings file
// in the current directory names the program directory ("Path" of "Specs"), and the data set is
// the one in the current directory. Started in a folder that is no data set's (the program's own),
// the program directory's settings file names the data directory ("Datadrive" of "USER", the
// current directory by default).
// When the settings file of the current directory cannot be read, nothing tells whether it is a
// data set's folder or the program's: `unreadable` says so, naming the file, and nothing is
// checked or made.
struct CheckerFolders {
  std::string dataDir;
  std::string programDir;
  std::string unreadable;
};
CheckerFolders checkerFolders(const std::string& currentDir);

} // namespace ptl
