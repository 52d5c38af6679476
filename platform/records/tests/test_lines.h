#pragma once
// For the store's tests: a line of TLINE added to a data set's store, the file made first where
// it is not there yet.

#include "platform/records/store.h"
#include "platform/records/tests/test_records.h"

#include <memory>

namespace ptltest {

inline ptl::DbResult addLine(const std::shared_ptr<ptl::Database>& db, const char* animal) {
  ptl::Table lines(db, TLINE::desc(), "TLINE");
  if (lines.check().status == ptl::DbStatus::Missing)
    if (ptl::DbResult made = lines.create(); !made)
      return made;
  TLINE line;
  line.clear();
  line.AnimalCode = animal;
  return lines.insert(&line);
}

} // namespace ptltest
