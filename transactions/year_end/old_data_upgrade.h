#pragma once
// Bringing a data set of the older generation to transaction lines: every animal gets one opening
// line that states its totals, so that figures built from lines start from what the old data held.

#include "data/dictionary.h"
#include "data/posting_runner.h"

#include <cstdint>
#include <functional>

namespace ptl {

class Session;

// Writes the opening lines (code 15, document number 0, as lines without a document carry; no
// document record) and marks the animals with an out date as out. All or nothing: a failure
// leaves the data set as it was; a data set that holds lines already (upgraded before, or of the
// current generation) fails that way, saying so. `progress` is told how many of how many animals
// are done. Nothing is shown: the window shows the result.
PostingResult convertOldAnimals(Session& session,
                                const std::function<void(std::int64_t, std::int64_t)>& progress = {});

} // namespace ptl
