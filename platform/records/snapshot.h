#pragma once
// A copy of a folder's store as it stood at one moment: what a back-up packs, never the live file
// another window may be writing.

#include "platform/records/store.h"

#include <string>

namespace ptl {

// Copies the committed contents of the store in `directory` into the new file `file` (replaced
// when it exists) in one read transaction, so writes in progress elsewhere are either wholly in the
// copy or not at all. The copy is a single file with no journal beside it. A folder without a
// store answers Missing and creates nothing.
DbResult snapshotStore(const std::string& directory, const std::string& file);

} // namespace ptl
