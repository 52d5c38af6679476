/*
 * Looks at a store before anything writes to it and tells, for each data file, whether its table
 * is current, older, newer, lost or new. checkStore finds the store file, or the schema when the
 * folder's data is kept on a server. A missing store makes every table new. A store that is no
 * plain file, is empty, is damaged or is foreign is reported as damage, and its tables are not
 * compared. Otherwise compareTables sets each table's state from the layouts and columns the
 * inspection saw. problems turns damage, an unreachable server and newer or lost tables into
 * report lines.
 */
#include "tools/integrity/store_check.h"

#include "data/dictionary.h"
#include "platform/framework/file_names.h"
#include "platform/base/message_texts.h"
#include "platform/records/inspect.h"
#include "platform/records/server_store.h"
#include "platform/records/store.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace ptl {

namespace fs = std::filesystem;

namespace {

// The record position every table carries besides its fields.
constexpr const char* kPositionColumn = "_pos";

// A column belongs to the file when it is the position column or names one of its fields, with
// case ignored either way.
bool known(const FileDesc& desc, const std::string& column) {
  if (compareNoCase(column, kPositionColumn) == 0)
    return true;
  return std::any_of(desc.fields.begin(), desc.fields.end(),
                     [&](const FieldDesc& f) { return compareNoCase(f.name, column) == 0; });
}

// Each data file's state in the store seen.
void compareTables(StoreCheck& check, const StoreInspection& seen,
                   const std::vector<StoreTable>& tables) {
  for (const StoreTable& t : tables) {
    // Starts as Current, with stored version 0 and no unknown columns; each path below sets the
    // state.
    TableCheck c{t, TableState::Current, 0, {}};
    const auto layout = seen.layouts.find(t.table);
    if (layout != seen.layouts.end())
      c.storedVersion = layout->second.version;
    const auto columns = seen.tables.find(t.table);
    if (columns == seen.tables.end()) {
      // A table gone while its layout is still recorded was made once and has been lost; with no
      // record at all it was never made, so it is New.
      c.state = layout != seen.layouts.end() ? TableState::Lost : TableState::New;
      check.tables.push_back(std::move(c));
      continue;
    }
    for (const std::string& column : columns->second)
      if (!known(*t.desc, column))
        c.unknownColumns.push_back(column);
    const int ours = t.desc->layoutVersion;
    // Example: ours 3, stored 4 gives Newer whatever the columns; stored 3 with another signature
    // and an unknown column gives Newer, but stored 2 gives Older, to be converted. A table with
    // no recorded layout is Newer with unknown columns and Older without them.
    const bool ourLayout =
        layout != seen.layouts.end() && layout->second.signature == t.desc->signature();
    if (layout != seen.layouts.end() && layout->second.version > ours)
      c.state = TableState::Newer;
    // Fields we do not know, in a layout not older than ours: a later program added them, and
    // converting would throw their values away. Under our own recorded layout they are damage,
    // which the comparison of the table with its description finds.
    else if (!c.unknownColumns.empty() && !ourLayout &&
             (layout == seen.layouts.end() || layout->second.version >= ours))
      c.state = TableState::Newer;
    else if (ourLayout)
      c.state = TableState::Current;
    else
      c.state = TableState::Older;
    check.tables.push_back(std::move(c));
  }
}

// The check of a schema on a server, as `seen` found it.
void fromServer(StoreCheck& check, const StoreInspection& seen,
                const std::vector<StoreTable>& tables) {
  // Kept apart from damage, so the caller can tell a server out of reach from a schema it cannot
  // read.
  if (seen.result.status == DbStatus::Unreachable) {
    check.unreachable = seen.result.text;
    return;
  }
  if (!seen.result) {
    check.damage.push_back(textIn(check.language, "The data set's %1 cannot be read: %2",
                                  {check.store, seen.result.text}));
    return;
  }
  compareTables(check, seen, tables);
}

} // namespace

std::string fileHeading(const std::string& label, int language) {
  const std::string name = shownFileName(label, language == 2);
  // The shown name is given alone when it equals the label; otherwise it is followed by the label
  // in brackets.
  return name == label ? label : name + " (" + label + ")";
}

std::vector<StoreTable> dataSetTables() {
  std::vector<StoreTable> tables;
  std::set<std::string> seen;
  for (const FileDesc* d : dictionaryFiles()) {
    // Files of the text driver have no table in the store, and files kept elsewhere belong to the
    // other folder's list.
    if (d->driver == Driver::Text || d->home != FileHome::DataSet)
      continue;
    // A second declaration of a file is the same table.
    if (seen.insert(d->diskName).second)
      tables.push_back({d, d->diskName});
  }
  return tables;
}

std::vector<StoreTable> programDirTables() {
  std::vector<StoreTable> tables;
  for (const FileDesc* d : dictionaryFiles()) {
    if (d->driver == Driver::Text || d->home != FileHome::ProgramDir)
      continue;
    // The code files exist once per language.
    if (d == &FLA90::desc() || d == &FLT90::desc()) {
      // The same description backs two tables: its disk name with "e" appended and with "a"
      // appended.
      tables.push_back({d, d->diskName + "e"});
      tables.push_back({d, d->diskName + "a"});
    } else {
      tables.push_back({d, d->diskName});
    }
  }
  return tables;
}

bool StoreCheck::any(TableState state) const {
  return std::any_of(tables.begin(), tables.end(),
                     [&](const TableCheck& t) { return t.state == state; });
}

std::vector<std::string> StoreCheck::problems() const {
  std::vector<std::string> lines = damage;
  if (unreachable)
    lines.push_back(*unreachable);
  for (const TableCheck& t : tables) {
    const std::string label = fileHeading(t.file.desc->label, language);
    if (t.state == TableState::Newer) {
      std::string why = t.storedVersion > t.file.desc->layoutVersion
                            ? textIn(language, "layout %1; this program knows layout %2",
                                     {std::to_string(t.storedVersion),
                                      std::to_string(t.file.desc->layoutVersion)})
                            : textIn(language, "fields this program does not know:");
      // A newer layout version is reason enough. Only when the version is not newer are the
      // unknown columns listed, the first after a space and the rest after ", ".
      if (t.storedVersion <= t.file.desc->layoutVersion)
        for (std::size_t i = 0; i < t.unknownColumns.size(); ++i)
          why += (i ? ", " : " ") + t.unknownColumns[i];
      lines.push_back(label + textIn(language, ": written by a newer version of the program (") +
                      why + ")");
    } else if (t.state == TableState::Lost) {
      lines.push_back(label + textIn(language, ": the file is missing from the store"));
    }
  }
  return lines;
}

StoreCheck checkStore(const std::string& directory, const std::vector<StoreTable>& tables,
                      const std::string& shownAs, int language) {
  StoreCheck check;
  check.language = language;
  // An empty directory means the current one.
  check.store = (fs::path(directory.empty() ? "." : directory) / kStoreFileName).string();
  const std::string name = shownAs.empty() ? check.store : shownAs;
  StoreInspection seen;
  // A server store always counts as existing, since there is no file in the folder that could be
  // missing.
  if (const std::optional<ServerStore> server = serverStoreOf(directory)) {
    // Kept on a server: the schema is read instead of a file.
    check.store = describeServerStore(*server);
    check.exists = true;
    fromServer(check, inspectServerStore(directory), tables);
    return check;
  }
  std::error_code ec;
  // symlink_status makes a link count as existing even when its target is gone; it is then no
  // regular file and is reported below.
  check.exists = fs::exists(fs::symlink_status(check.store, ec));
  // With no store, every table is New and nothing is inspected, so the caller may create the
  // store.
  if (!check.exists) {
    for (const StoreTable& t : tables)
      check.tables.push_back({t, TableState::New, 0, {}});
    return check;
  }
  if (!fs::is_regular_file(fs::symlink_status(check.store, ec))) {
    check.damage.push_back(textIn(language, "The store %1 is not a plain file", {name}));
    return check;
  }
  // Every store this program makes records its layouts at once: an empty file has lost its
  // contents.
  if (fs::file_size(check.store, ec) == 0) {
    check.damage.push_back(
        textIn(language, "The store %1 is empty: its contents are lost", {name}));
    return check;
  }
  seen = inspectStore(check.store);
  for (const std::string& finding : seen.damage)
    check.damage.push_back(textIn(language, "The store %1 is damaged: %2", {name, finding}));
  // When the inspection found damage, those findings stand alone; the driver's text is added only
  // when there are none.
  if (!seen.result && seen.damage.empty())
    check.damage.push_back(
        textIn(language, "The store %1 cannot be read: %2", {name, seen.result.text}));
  // A damaged store's tables are never compared, so check.tables stays empty.
  if (check.damaged())
    return check;
  // A readable file that records no layouts cannot be a store this program made.
  if (!seen.recordsLayouts) {
    check.damage.push_back(textIn(language, "The file %1 is not a store of this program", {name}));
    return check;
  }

  compareTables(check, seen, tables);
  return check;
}

// Works on a database already open; the store is shown by the caller's name, and it always counts
// as existing.
StoreCheck checkServerStore(Database& db, const std::vector<StoreTable>& tables,
                            const std::string& shownAs, int language) {
  StoreCheck check;
  check.language = language;
  check.store = shownAs;
  check.exists = true;
  fromServer(check, inspectServerStore(db), tables);
  return check;
}

} // namespace ptl
