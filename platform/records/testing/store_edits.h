#pragma once
// For tests: a store left the way a lost file, a newer program or a hand that changed it behind
// the program's back would leave it.

#include "platform/records/store.h"

#include <cstdint>
#include <string>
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
// Writes `text` into one column of the record at `position`, whatever the column's kind.
DbResult writeText(Database& db, const std::string& table, const std::string& column,
                   std::int64_t position, const std::string& text);
// Records `version` as the table's layout version, as a newer program would have.
DbResult recordLayoutVersion(Database& db, const std::string& table, int version);

} // namespace ptl::test
