#pragma once
// The dictionary: every data file of the system, its managers' set-up (disk names that follow the
// settings, new-record defaults, field checks).

#include "data/files_animals.h"
#include "data/files_codes.h"
#include "data/files_control.h"
#include "data/files_feeds_history.h"
#include "data/files_groups.h"
#include "data/files_transactions.h"

#include <vector>

namespace ptl {

// The 39 data files, in the order of the file list.
const std::vector<const FileDesc*>& dictionaryFiles();

// Registers the typed managers and the set-up of every file; done once, when the data library is
// loaded (safe to call again).
void registerDictionary();

// The type name the description gives a field ("STRING", "DECIMAL", "LONG", ...).
const char* fieldTypeName(FieldType type);

} // namespace ptl
