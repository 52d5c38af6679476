#pragma once
// The animals a posting takes: one by its code, or those a group posting chooses.

#include "data/dictionary.h"
#include "platform/records/store.h"

#include <cstdint>
#include <optional>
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

// The animals a form listed for its posting, in animal-code order: the posting takes exactly those
// (each still in the herd), whatever another window or computer tags meanwhile. Unset: the posting
// reads the tagged animals itself, as a caller without a form does.
using ListedCodes = std::optional<std::vector<std::string>>;

// The animals a group posting takes: every animal in the herd; else the listed ones that are still
// in the herd (read together, in the order listed); else the tagged ones in the herd.
DbResult chosenAnimals(Session& session, bool allAnimals, const ListedCodes& listed,
                       std::vector<std::string>& codes);
DbResult chosenAnimals(Session& session, bool allAnimals, const ListedCodes& listed,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals);

// The tagged animals in the herd as they stand now, for a form to keep as its list; unset when
// they could not be read (the posting then reads the tags itself, and tells).
ListedCodes taggedNow(Session& session);

// The tagged animals whatever their status, in animal-code order (a sales group's animals may be
// out already).
DbResult taggedAnimals(Session& session, std::vector<std::string>& codes);

// The animals that have lines in the document, in animal-code order, once each: a change of the
// document posts those again (the ones still in the herd), whatever is tagged when it posts.
DbResult documentAnimals(Session& session, ULONG documentNumber, std::vector<std::string>& codes);

} // namespace ptl
