#pragma once
// Opens every data file of a data set once and brings a file stored in an older record layout to
// the current one, keeping its records. A file already current is left untouched.

#include "platform/records/store.h"

#include <string>
#include <vector>

namespace ptl {

struct FileCheck {
  std::string label;    // the file's label
  std::string location; // folder and table
  bool converted = false;
  DbResult result;
};

class IntegrityChecker {
public:
  // The data set's folder, and the program directory that holds the code files and the register of
  // data sets.
  IntegrityChecker(std::string dataDir, std::string programDir);

  // Checks every file; true when each is now in its current layout.
  bool run();
  const std::vector<FileCheck>& files() const { return m_files; }
  // One line per file that was converted or failed.
  std::vector<std::string> report() const;

private:
  void check(const FileDesc& desc, const std::string& dir, const std::string& table);

  std::string m_dataDir;
  std::string m_programDir;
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
