#pragma once
// Opens every data file of a data set once and brings a file stored in an older record layout to
// the current one, keeping its records. A file already current is left untouched. A store that is
// damaged, or written by a newer version of the program, is left as it is and reported: the
// checker never converts a newer layout down to its own.

#include "platform/records/store.h"
#include "tools/integrity/store_check.h"

#include <string>
#include <vector>

namespace ptl {

struct FileCheck {
  std::string label;    // the file's label
  std::string location; // folder and table
  bool converted = false;
  bool recreated = false; // the store had lost the file: it was made again, empty
  DbResult result;
};

class IntegrityChecker {
public:
  // The data set's folder, and the program directory that holds the code files and the register of
  // data sets.
  IntegrityChecker(std::string dataDir, std::string programDir);

  // Checks both stores; true when each file is now in its current layout and nothing was found
  // damaged or lost.
  bool run();
  const std::vector<FileCheck>& files() const { return m_files; }
  // One line per finding in a store left as it is, and per file that was converted, made again or
  // failed.
  std::vector<std::string> report() const;

private:
  bool checkStoreOf(const std::string& dir, const std::vector<StoreTable>& tables);

  std::string m_dataDir;
  std::string m_programDir;
  std::vector<std::string> m_problems;
  std::vector<FileCheck> m_files;
};

// The folders the checker works on, as the main program leaves them: the data set's settings file
// in the current directory names the program directory ("Path" of "Specs"), whose settings file
// names the data directory ("Datadrive" of "USER", the current directory by default).
struct CheckerFolders {
  std::string dataDir;
  std::string programDir;
};
CheckerFolders checkerFolders(const std::string& currentDir);

} // namespace ptl
