#pragma once
// A store read without changing it: what the integrity checker and a restore look at before a
// store is used, converted or put in place of another.

#include "platform/records/store.h"

#include <map>
#include <string>
#include <vector>

namespace ptl {

struct StoredLayout {
  std::string signature;
  int version = 0;
};

struct StoreInspection {
  DbResult result;                 // whether the store could be read at all
  std::vector<std::string> damage; // what SQLite's integrity check found; empty when sound
  bool recordsLayouts = false;     // the store keeps its tables' layouts, as every store of ours
  std::map<std::string, std::vector<std::string>> tables; // each table's columns, in table order
  std::map<std::string, StoredLayout> layouts;            // the layout recorded for each table
};

// Reads the store file `file` read-only: its integrity check, its tables with their columns and
// the layouts it records. A file that is not there answers Missing; one that is no store, or
// cannot be read, answers Error with SQLite's reason.
StoreInspection inspectStore(const std::string& file);

// How a connection reads a table: each read of `table` it keeps prepared, with the steps of the
// plan the driver chose for it ("SEARCH TLINE USING INDEX ..." seeks, "SCAN ..." reads from
// the start), so that a check can tell a seek from a walk of the whole file.
struct ReadPlan {
  std::string statement;
  std::vector<std::string> steps;
};
// The file store's only; a server's store gives none.
std::vector<ReadPlan> readPlans(Database& db, const std::string& table);

// The same for the data set in `folder` when its settings keep it on a server: the tables of its
// schema with their columns and the layouts it records (the schema is made, empty, when it is
// not there yet). The server keeps its pages sound by itself: no damage is looked for. A server
// that cannot be reached answers Error with its reason.
StoreInspection inspectServerStore(const std::string& folder);
// The same through a connection already open on it.
StoreInspection inspectServerStore(Database& db);

} // namespace ptl
