#pragma once
// What a store's connection tells of the records it changed, for whoever shows them.

#include "platform/records/store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ptl {

// A record written, added or deleted in a table of a store (all of the table's records: position 0).
struct RecordChange {
  enum class Kind { Written, Added, Deleted };
  std::string table;
  Kind kind = Kind::Written;
  std::int64_t position = 0;
};

// Who is told of the records `db` changes: once the outermost transaction holding them commits,
// all of them in one call, or right after a write made outside a transaction. A transaction (or an
// inner one) that is rolled back tells no one of its changes.
void setChangeListener(Database& db,
                       std::function<void(const std::vector<RecordChange>&)> listener);

} // namespace ptl
