#pragma once
// The animal query's rules: what an animal corrected in the list must hold, and which animals
// still have transaction lines to show.

#include "data/dictionary.h"
#include "masters/figures/animal_figures.h"

#include <map>
#include <string>

namespace ptl {

// The message shown when an edited row has no code or a sex other than 1 or 2.
inline constexpr const char* kAnimalEditRefused =
    "No valid code/sex (1-F 2-M) inserted. Action cancelled!";

// An animal corrected in the list may be written: it has a code and its sex is 1 (female) or 2
// (male).
bool animalEditComplete(const FLA01& animal);

// The animal has transaction lines to show: it has a code, and no year-end closing has put it
// away (status 2 with a year-end number), which takes its lines with it.
bool animalLinesLeft(const FLA01& animal);

// The totals panel's texts of a set of totals, by the panel's variable names (LOC:TOTALPURCHASES,
// ...), written through the figures' display pictures. A figure that cannot be computed is blank.
std::map<std::string, std::string> animalTotalsTexts(const AnimalTotals& totals);

} // namespace ptl
