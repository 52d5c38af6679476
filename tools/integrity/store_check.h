#pragma once
// The one check of a store against the dictionary, shared by the integrity checker (before it
// converts anything) and the restore (before an unpacked store replaces the data set's): SQLite's
// own integrity check, whether the store is one of ours at all, and each data file's layout
// (current, older, newer than this program, never made, or lost).

#include "platform/records/descriptor.h"
#include "platform/records/store.h"

#include <optional>
#include <string>
#include <vector>

namespace ptl {

// One data file of a store: its description and its table there.
struct StoreTable {
  const FileDesc* desc = nullptr;
  std::string table;
};

// The data files of a data set's store, each table once.
std::vector<StoreTable> dataSetTables();
// The data files of the program directory's store (the code files once per language).
std::vector<StoreTable> programDirTables();

enum class TableState {
  Current, // the layout of this program
  Older,   // an older layout, which the integrity checker converts
  Newer,   // written by a newer program: a later layout, or columns this program does not know
  New,     // never made in this store (a new data set, or a file added by this version)
  Lost,    // the store recorded the file, but its table is gone
};

struct TableCheck {
  StoreTable file;
  TableState state = TableState::Current;
  int storedVersion = 0;                   // the layout version the store recorded
  std::vector<std::string> unknownColumns; // columns the description does not have
};

// A data file as a finding names it: as the clerk knows it, with the label the table browser
// lists it by ("Camps (FLC10)"); a file the clerk never meets by name, by its label alone.
std::string fileHeading(const std::string& label, int language);

struct StoreCheck {
  std::string store; // the store file checked
  int language = 1;  // of the findings' texts
  bool exists = false;
  std::vector<std::string> damage; // why the store cannot be used as it is; empty when sound
  // Why the server the data set is kept on cannot be reached now; nothing when it can, or when the
  // set is kept in a file. Nothing is known of the data then, and nothing is wrong with it.
  std::optional<std::string> unreachable;
  std::vector<TableCheck> tables; // in the order given; empty when damaged

  bool damaged() const { return !damage.empty(); }
  bool away() const { return unreachable.has_value(); }
  bool newer() const { return any(TableState::Newer); }
  bool lost() const { return any(TableState::Lost); }
  bool any(TableState state) const;
  // One line for each finding that keeps the store from being used as it is: damage, newer and
  // lost files, a server that cannot be reached.
  std::vector<std::string> problems() const;
};

// Checks the store of `directory` without changing it. A folder without a store is not damaged:
// it is a new one (every file New). The findings name the store `shownAs`, or its path, in the
// texts of `language`.
StoreCheck checkStore(const std::string& directory, const std::vector<StoreTable>& tables,
                      const std::string& shownAs = "", int language = 1);

// The same for a data set kept on a server, through a connection already open on it (a restore
// looks at the schema it loaded this way).
StoreCheck checkServerStore(Database& db, const std::vector<StoreTable>& tables,
                            const std::string& shownAs, int language = 1);

} // namespace ptl
