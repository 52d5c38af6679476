#include "masters/figures/animal_query.h"

#include "platform/base/fixed_string.h"

#include <string_view>

namespace ptl {

bool animalEditComplete(const FLA01& animal) {
  std::string_view sex = clipped(animal.Sex.view());
  return !clipped(animal.AnimalCode.view()).empty() && (sex == "1" || sex == "2");
}

bool animalLinesLeft(const FLA01& animal) {
  return !clipped(animal.AnimalCode.view()).empty() &&
         !(animal.Status == 2 && animal.YearEndNumber != 0);
}

} // namespace ptl
