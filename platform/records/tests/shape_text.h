#pragma once
// A table shape's indexes as one text, for tests comparing what a store holds with what the
// descriptors ask for.

#include "platform/records/table_shape.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ptl::test {

inline std::string indexesText(const TableShape& shape) {
  // A store lists its indexes in an order of its own.
  std::vector<IndexShape> indexes = shape.indexes;
  std::sort(indexes.begin(), indexes.end(),
            [](const IndexShape& a, const IndexShape& b) { return a.name < b.name; });
  std::string out;
  for (const IndexShape& i : indexes) {
    out += i.name + (i.unique ? " unique(" : "(");
    for (const IndexColumn& c : i.columns)
      out += c.column + "/" + std::to_string(int(c.order)) + (c.descending ? " desc," : ",");
    out += ")";
  }
  return out;
}

} // namespace ptl::test
