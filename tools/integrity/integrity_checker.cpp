#include "tools/integrity/integrity_checker.h"

#include "data/data_set_folder.h"
#include "data/dictionary.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/framework/ini_manager.h"
#include "platform/records/server_store.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

namespace ptl {

IntegrityChecker::IntegrityChecker(std::string dataDir, std::string programDir, int language,
                                   FolderProbe probe)
    : m_dataDir(std::move(dataDir)), m_programDir(std::move(programDir)), m_language(language),
      m_probe(std::move(probe)) {}

namespace {

// A table of the store, none of its data files', whose columns are exactly the fields of `desc`:
// where a file's records went when the file was renamed. Empty when there is none.
std::string tableHolding(Database& db, const FileDesc& desc,
                         const std::vector<StoreTable>& tables) {
  const TableShape wanted = expectedTableShape(desc, "");
  for (const std::string& name : db.tableNames()) {
    if (std::any_of(tables.begin(), tables.end(),
                    [&](const StoreTable& t) { return compareNoCase(t.table, name) == 0; }))
      continue;
    const std::optional<TableShape> shape = readTableShape(db, name);
    if (!shape || shape->columns.size() != wanted.columns.size())
      continue;
    if (std::all_of(wanted.columns.begin(), wanted.columns.end(),
                    [&](const ColumnShape& c) { return shape->column(c.name) != nullptr; }))
      return name;
  }
  return "";
}

} // namespace

void IntegrityChecker::addProblemLines(const std::string& message) {
  // A message's "|" starts a new line, as in a message box.
  for (std::size_t at = 0, bar; at <= message.size(); at = bar + 1) {
    bar = std::min(message.find('|', at), message.size());
    m_problems.push_back(message.substr(at, bar - at));
  }
}

bool IntegrityChecker::checkStoreOf(const std::string& dir, const std::vector<StoreTable>& tables,
                                    bool dataSet) {
  // A store file on a network file system is not opened at all: the message says why, line by
  // line. A data set kept on a server keeps no store file in its folder.
  if (const FolderPlace place = folderPlace(m_probe, dir); place.network && !serverStoreOf(dir)) {
    addProblemLines(networkFolderMessage(dir, place, m_language));
    return false;
  }
  // Looked at before anything is written: a damaged store or one of a newer version stays as it
  // is, for a backup or the newer program to deal with.
  const StoreCheck found = checkStore(dir, tables, "", m_language);
  if (found.away()) {
    // Only away: the data is as it was, and is checked once the server is back.
    m_serverAway = true;
    m_problems.push_back(textIn(m_language, "The data set's server cannot be reached:"));
    m_problems.push_back(*found.unreachable);
    // The main program ran the checker on choosing the set and records the set's version only
    // after a check that succeeded: it runs it again when the set is next chosen, and it connects
    // to the server again by itself, without a restart.
    m_problems.push_back(textIn(m_language, "Nothing has been checked or changed."));
    m_problems.push_back(textIn(
        m_language,
        "The main program need not be started again: it connects to the server again by itself "
        "once the server can be reached, and runs this check again when the data set is next "
        "chosen there."));
    return false;
  }
  if (found.damaged() || found.newer()) {
    for (const std::string& line : found.problems())
      addProblemLines(line);
    m_problems.push_back(
        found.damaged()
            ? textIn(m_language,
                     "Nothing in it has been changed: restore a backup of the data set.")
            : textIn(
                  m_language,
                  "It is left as it is: open the data set with the newer version of the program."));
    return false;
  }
  // A data set that has lost its store gets no empty one beside its backups.
  if (!found.exists && dataSet && holdsDataSet(dir)) {
    addProblemLines(lostStoreMessage(dir, m_language));
    return false;
  }
  DbResult opened;
  // A store found a moment ago is never made again should it go meanwhile.
  auto db =
      Database::open(dir, &opened, {}, found.exists ? MissingStore::Refuse : MissingStore::Create);
  if (!db) {
    addProblemLines(found.store + ": " + opened.text);
    return false;
  }
  bool ok = true;
  const auto firstOfStore = m_files.size();
  for (const TableCheck& t : found.tables) {
    FileCheck c;
    c.label = t.file.desc->label;
    c.location = dir + "/" + t.file.table;
    c.desc = t.file.desc;
    if (t.state == TableState::Lost)
      c.foundAs = tableHolding(*db, *t.file.desc, tables);
    if (!c.foundAs.empty()) {
      // Made empty in its place, the file would hide where its records are.
      c.foundRecords = Table(db, *t.file.desc, c.foundAs).count();
    } else if (t.state != TableState::Current) {
      Table table(db, *t.file.desc, t.file.table);
      c.result = table.upgrade(&c.converted);
      // Made again, its records are gone: that is damage, even though the file can be used.
      c.recreated = t.state == TableState::Lost;
    }
    // A table just made from its description needs no comparison with it.
    if (c.result && (t.state == TableState::Current || c.converted)) {
      ShapeCheck shape = checkFileShape(*db, t.file, true);
      c.result = shape.result;
      c.findings = std::move(shape.findings);
    }
    m_files.push_back(std::move(c));
  }
  keepLosses(dir, firstOfStore);
  for (auto i = firstOfStore; i < m_files.size(); ++i)
    ok = ok && m_files[i].sound();
  return ok;
}

namespace {

// Where the files a check made again, empty, are recorded: the folder's settings file.
constexpr const char* kLossSection = "CHECKER";
constexpr const char* kLossKey = "LostFiles";

} // namespace

void IntegrityChecker::keepLosses(const std::string& dir,
                                  std::vector<FileCheck>::size_type firstOfStore) {
  const std::string settings = settingsFileIn(dir);
  std::vector<std::string> lost;
  std::istringstream recorded(IniFile(settings).get(kLossSection, kLossKey, ""));
  for (std::string label; std::getline(recorded, label, ',');)
    if (!label.empty())
      lost.push_back(label);
  bool added = false;
  for (auto i = firstOfStore; i < m_files.size(); ++i) {
    FileCheck& f = m_files[i];
    const bool known = std::find(lost.begin(), lost.end(), f.label) != lost.end();
    if (f.recreated && !known) {
      lost.push_back(f.label);
      added = true;
    } else if (!f.recreated && known) {
      f.lostBefore = true;
    }
  }
  if (!added)
    return;
  std::string list;
  for (const std::string& label : lost)
    list += (list.empty() ? "" : ",") + label;
  IniManager(settings).update(kLossSection, kLossKey, list);
}

bool IntegrityChecker::run() {
  m_files.clear();
  m_problems.clear();
  m_serverAway = false;
  std::error_code ec;
  // A data set kept in the program's own folder shares its store: checked once, for the files of
  // both, so that what is found is told once.
  if (std::filesystem::equivalent(m_dataDir, m_programDir, ec)) {
    std::vector<StoreTable> tables = dataSetTables();
    for (const StoreTable& t : programDirTables())
      if (std::none_of(tables.begin(), tables.end(),
                       [&](const StoreTable& d) { return compareNoCase(d.table, t.table) == 0; }))
        tables.push_back(t);
    return checkStoreOf(m_dataDir, tables, true);
  }
  const bool data = checkStoreOf(m_dataDir, dataSetTables(), true);
  const bool program = checkStoreOf(m_programDir, programDirTables(), false);
  return data && program;
}

bool IntegrityChecker::refuse(const std::string& why) {
  m_files.clear();
  m_problems = {why, textIn(m_language, "Nothing has been checked or made.")};
  m_serverAway = false;
  return false;
}

std::vector<std::string> IntegrityChecker::report() const {
  std::vector<std::string> lines = m_problems;
  bool left = false; // something found is still there
  for (const auto& f : m_files) {
    if (!f.result) {
      lines.push_back(fileHeading(f.label, m_language) + ": " + f.result.text);
      left = true;
    } else if (!f.foundAs.empty()) {
      lines.push_back(
          textIn(m_language,
                 "%1: the file is missing under its own name; the table %2 holds its "
                 "fields (%3 records): it may be the file under another name. Nothing "
                 "has been made or changed.",
                 {fileHeading(f.label, m_language), f.foundAs, std::to_string(f.foundRecords)}));
      left = true;
    } else if (f.recreated) {
      lines.push_back(fileHeading(f.label, m_language) +
                      textIn(m_language,
                             ": the file was missing; it has been made again, empty: its "
                             "records are lost"));
      left = true;
    } else if (f.lostBefore) {
      lines.push_back(fileHeading(f.label, m_language) +
                      textIn(m_language,
                             ": the file went missing before and was made again, empty: "
                             "its records are still lost"));
      left = true;
    } else if (f.converted) {
      lines.push_back(fileHeading(f.label, m_language) +
                      textIn(m_language, ": brought to the current layout"));
    }
    for (const ShapeFinding& finding : f.findings) {
      lines.push_back(describe(finding, *f.desc, m_language));
      left = left || !finding.mended;
    }
  }
  if (left)
    lines.push_back(textIn(m_language,
                           "Restore a backup of the data set, or have the files named above put "
                           "right, before working in it."));
  return lines;
}

std::string IntegrityChecker::checkedSet() const {
  const std::string name = IniFile(settingsFileIn(m_dataDir)).get("SPECS", "User", "");
  return name.empty() ? textIn(m_language, "Data set checked: %1", {m_dataDir})
                      : textIn(m_language, "Data set checked: %1, in %2", {name, m_dataDir});
}

CheckerFolders checkerFolders(const std::string& currentDir) {
  CheckerFolders f;
  const IniFile here(settingsFileIn(currentDir));
  if (std::optional<std::string> why = settingsUnreadable(here.path())) {
    f.dataDir = f.programDir = currentDir;
    f.unreadable = *why;
    return f;
  }
  const std::string path = here.get("Specs", "Path", "");
  f.programDir = path.empty() ? currentDir : path;
  // Started in a data set's folder (by the main program, or by hand), it checks that set, not
  // the one the main program chose last.
  f.dataDir = !path.empty()
                  ? currentDir
                  : IniFile(settingsFileIn(f.programDir)).get("USER", "Datadrive", currentDir);
  return f;
}

} // namespace ptl
