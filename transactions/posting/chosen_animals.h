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

// Each of the animals `codes` as a fetch by its code finds it (the first of its code in the key's
// order), with its position, or not found; read together, so that on a server many animals cost a
// round trip or two rather than one each.
struct FetchedAnimal {
  FLA01 record{};
  std::int64_t position = 0;
  bool found = false;
};
DbResult fetchAnimals(Table& animals, const std::vector<std::string>& codes,
                      std::vector<FetchedAnimal>& out);

// The codes of the animals a group posting takes, in animal-code order: every animal in the herd,
// or only the tagged ones in the herd. A file that cannot be read gives its error and no codes.
DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes);
// The same animals whole with their positions, read in one pass (on a server, without a round
// trip for each).
DbResult chosenAnimals(Session& session, bool allAnimals,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals);

} // namespace ptl
