#include "tools/integrity/integrity_checker.h"

#include "data/dictionary.h"
#include "platform/base/ini_file.h"

#include <set>

namespace ptl {

IntegrityChecker::IntegrityChecker(std::string dataDir, std::string programDir)
    : m_dataDir(std::move(dataDir)), m_programDir(std::move(programDir)) {}

void IntegrityChecker::check(const FileDesc& desc, const std::string& dir,
                             const std::string& table) {
  FileCheck c;
  c.label = desc.label;
  c.location = dir + "/" + table;
  auto db = Database::open(dir, &c.result);
  if (db) {
    Table t(db, desc, table);
    c.result = t.upgrade(&c.converted);
  }
  m_files.push_back(std::move(c));
}

bool IntegrityChecker::run() {
  m_files.clear();
  std::set<std::string> done;
  for (const FileDesc* d : dictionaryFiles()) {
    if (d->driver == Driver::Text)
      continue;
    if (d->home == FileHome::ProgramDir) {
      // The code files exist once per language.
      std::vector<std::string> tables{d->diskName};
      if (d == &FLA90::desc())
        tables = {"FLA90e", "FLA90a"};
      else if (d == &FLT90::desc())
        tables = {"FLT90e", "FLT90a"};
      for (const auto& t : tables)
        check(*d, m_programDir, t);
      continue;
    }
    // A second declaration of a file is the same table: it is checked with the first.
    if (!done.insert(d->diskName).second)
      continue;
    check(*d, m_dataDir, d->diskName);
  }
  bool ok = true;
  for (const auto& f : m_files)
    ok = ok && static_cast<bool>(f.result);
  return ok;
}

std::vector<std::string> IntegrityChecker::report() const {
  std::vector<std::string> lines;
  for (const auto& f : m_files) {
    if (!f.result)
      lines.push_back(f.label + ": " + f.result.text);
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
