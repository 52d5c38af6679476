#pragma once
// Reading one animal's transaction lines (FLT10) by a key its code leads: every line in the key's
// order, or from a date on, forwards or back.

#include "data/files_transactions.h"
#include "platform/base/types.h"
#include "platform/records/cursor.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ptl {

// Calls `line` with the position and record of every line of an animal, in the order of `key`
// (FLT10::AnimKey: as they were written; FLT10::AnimDateKey: by date, then as written); returns
// the error when they could not be read (an animal without lines is no error). `fields`, when
// given, are the only fields read.
DbResult
forEachAnimalLine(Table& lines, std::string_view animal, int key,
                  const std::function<void(std::int64_t position, const FLT10& line)>& line,
                  const std::vector<int>& fields = {});

// For a reading that may stop before the animal's last line: places `c` (a cursor in the order of
// a key the animal's code leads) on the animal's lines, so that next() reads them from the first.
// `fields`, when given, are the only fields read.
void placeOnAnimal(Cursor& c, std::string_view animal, const std::vector<int>& fields = {});
// The same for the animal's lines of one document: `c` is in FLT10::AnimDocKey order.
void placeOnAnimalDocument(Cursor& c, std::string_view animal, ULONG document,
                           const std::vector<int>& fields = {});
// Places `c` (in FLT10::AnimDateKey order) on the animal's lines at `date`: next() reads them from
// that day on, previous() back from it (the lines dated on or before it, the latest first).
void placeAtAnimalDate(Cursor& c, std::string_view animal, LONG date,
                       const std::vector<int>& fields = {});

} // namespace ptl
