#pragma once
// For tests: a store left the way a lost file or a newer program would leave it.

#include "platform/records/store.h"

#include <string>

namespace ptl::test {

// Drops the table, keeping the layout the store records for it: the file is lost.
DbResult dropTable(Database& db, const std::string& table);
// Renames a column of the table, as another program converting the file would leave it: every
// read that takes the column fails until it is renamed back.
DbResult renameColumn(Database& db, const std::string& table, const std::string& from,
                      const std::string& to);
// Drops the index of one key of the table (by the key's name), as a damaged store would leave it.
DbResult dropKeyIndex(Database& db, const std::string& table, const std::string& key);
// Records `version` as the table's layout version, as a newer program would have.
DbResult recordLayoutVersion(Database& db, const std::string& table, int version);

} // namespace ptl::test
