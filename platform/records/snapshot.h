#pragma once
// A copy of a folder's store as it stood at one moment: what a back-up packs, never the live file
// another window may be writing.

#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ptl {

// Copies the committed contents of the store in `directory` into the new file `file` (replaced
// when it exists) in one read transaction, so writes in progress elsewhere are either wholly in the
// copy or not at all. The copy is a single file with no journal beside it. A folder without a
// store answers Missing and creates nothing.
DbResult snapshotStore(const std::string& directory, const std::string& file);

// As above, and `count` is the number of records of the table `table` in the copy (0 when the
// copy has no such table): a figure of the same moment as the copy, whatever was written to the
// live store meanwhile.
DbResult snapshotStore(const std::string& directory, const std::string& file,
                       const std::string& table, std::int64_t& count);

// As above, and then `amend` writes into the copy what it is to hold besides the live store's
// contents, given the copy opened as the store of its folder (so `file` is named as a store file
// is). The live store is never touched; the copy travels alone again afterwards. The copy is
// removed when `amend` fails.
DbResult snapshotStore(const std::string& directory, const std::string& file,
                       const std::string& table, std::int64_t& count,
                       const std::function<DbResult(Database& copy)>& amend);

} // namespace ptl
