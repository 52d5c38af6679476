#include "tools/integrity/integrity_checker.h"

#include "data/dictionary.h"
#include "platform/base/ini_file.h"

namespace ptl {

IntegrityChecker::IntegrityChecker(std::string dataDir, std::string programDir)
    : m_dataDir(std::move(dataDir)), m_programDir(std::move(programDir)) {}

bool IntegrityChecker::checkStoreOf(const std::string& dir, const std::vector<StoreTable>& tables) {
  // Looked at before anything is written: a damaged store or one of a newer version stays as it
  // is, for a backup or the newer program to deal with.
  const StoreCheck found = checkStore(dir, tables);
  if (found.damaged() || found.newer()) {
    for (const std::string& line : found.problems())
      m_problems.push_back(line);
    m_problems.push_back(found.damaged()
                             ? "Nothing in it has been changed: restore a backup of the data set."
                             : "It is left as it is: open the data set with the newer version of "
                               "the program.");
    return false;
  }
  DbResult opened;
  auto db = Database::open(dir, &opened);
  if (!db) {
    m_problems.push_back(found.store + ": " + opened.text);
    return false;
  }
  bool ok = true;
  for (const TableCheck& t : found.tables) {
    FileCheck c;
    c.label = t.file.desc->label;
    c.location = dir + "/" + t.file.table;
    if (t.state != TableState::Current) {
      Table table(db, *t.file.desc, t.file.table);
      c.result = table.upgrade(&c.converted);
      // Made again, its records are gone: that is damage, even though the file can be used.
      c.recreated = t.state == TableState::Lost;
    }
    ok = ok && c.result && !c.recreated;
    m_files.push_back(std::move(c));
  }
  return ok;
}

bool IntegrityChecker::run() {
  m_files.clear();
  m_problems.clear();
  const bool data = checkStoreOf(m_dataDir, dataSetTables());
  const bool program = checkStoreOf(m_programDir, programDirTables());
  return data && program;
}

std::vector<std::string> IntegrityChecker::report() const {
  std::vector<std::string> lines = m_problems;
  for (const auto& f : m_files) {
    if (!f.result)
      lines.push_back(f.label + ": " + f.result.text);
    else if (f.recreated)
      lines.push_back(f.label + ": the file was missing; it has been made again, empty");
    else if (f.converted)
      lines.push_back(f.label + ": brought to the current layout");
  }
  return lines;
}

CheckerFolders checkerFolders(const std::string& currentDir) {
  CheckerFolders f;
  f.programDir = IniFile(settingsFileIn(currentDir)).get("Specs", "Path", currentDir);
  f.dataDir = IniFile(settingsFileIn(f.programDir)).get("USER", "Datadrive", currentDir);
  return f;
}

} // namespace ptl
