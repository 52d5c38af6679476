#pragma once

#include "platform/base/types.h"

#include <string>
#include <vector>

namespace ptl {

// An animal no longer on file whose lines a delete took without it: its code, its lines'
// document and how many of them.
struct GoneAnimal {
  std::string code;
  ULONG document = 0;
  int lines = 0;
};
// Notes `lines` more lines of `document` gone without their animal `code`.
void noteGone(std::vector<GoneAnimal>& gone, const std::string& code, ULONG document,
              int lines = 1);
// One warning per animal gone, in the user's language, for once the delete landed: "Animal A2 is
// not on file: its 2 lines of transaction 50 were deleted without it.".
std::vector<std::string> goneWarnings(const std::vector<GoneAnimal>& gone);

} // namespace ptl
