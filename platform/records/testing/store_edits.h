#pragma once
// For tests: a store left the way a lost file, a newer program or a hand that changed it behind
// the program's back would leave it.

#include "platform/records/store.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ptl::test {

// Drops the table, keeping the layout the store records for it: the file is lost.
DbResult dropTable(Database& db, const std::string& table);
// Renames a column of the table, as another program converting the file would leave it: every
// read that takes the column fails until it is renamed back.
DbResult renameColumn(Database& db, const std::string& table, const std::string& from,
                      const std::string& to);
// Drops the index of one key of the table (by the key's name), as a damaged store would leave it.
DbResult dropKeyIndex(Database& db, const std::string& table, const std::string& key);
// Drops a column of the table, with its values.
DbResult dropColumn(Database& db, const std::string& table, const std::string& column);
// Renames the table; the layout the store records stays under the old name.
DbResult renameTable(Database& db, const std::string& from, const std::string& to);
// Makes the index of one key of the table again over `columns` (compared exactly), unique or not.
DbResult remakeKeyIndex(Database& db, const std::string& table, const std::string& key, bool unique,
                        const std::vector<std::string>& columns);
// On a server: makes the index of one key of the table again as earlier versions of the program
// made it, the columns marked folded (second) folded with translate() alone, the record position
// at its end unless it is unique.
DbResult remakeKeyIndexFoldedBefore(Database& db, const std::string& table, const std::string& key,
                                    bool unique,
                                    const std::vector<std::pair<std::string, bool>>& columns);
// On a server: the statement that makes the index `index`, as the catalogue writes it.
std::string indexDefinition(Database& db, const std::string& index);
// On a server: the plan for the first records of `table` in the order of `columns` (those marked
// folded as keys that ignore case fold them) from the first not before `from` in the first
// column, sorting ruled out where the server can do without it.
std::string serverOrderPlan(Database& db, const std::string& table,
                            const std::vector<std::pair<std::string, bool>>& columns,
                            const std::string& from);
// Writes `text` into one column of the record at `position`, whatever the column's kind.
DbResult writeText(Database& db, const std::string& table, const std::string& column,
                   std::int64_t position, const std::string& text);
// Records `version` as the table's layout version, as a newer program would have.
DbResult recordLayoutVersion(Database& db, const std::string& table, int version);

} // namespace ptl::test
