#pragma once
// The animals a posting takes: one by its code, or those a group posting chooses.

#include "data/dictionary.h"
#include "platform/records/store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl {

class Session;

// Reads the animal `code` into `a` (cleared first) and its position into `position` (when given).
DbResult fetchAnimal(Table& animals, std::string_view code, FLA01& a,
                     std::int64_t* position = nullptr);

// The codes of the animals a group posting takes, in animal-code order: every animal in the herd,
// or only the tagged ones in the herd. A file that cannot be read gives its error and no codes.
DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes);
// The same animals whole with their positions, read in one pass (on a server, without a round
// trip for each).
DbResult chosenAnimals(Session& session, bool allAnimals,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals);

} // namespace ptl
