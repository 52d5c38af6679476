#pragma once
// The figures and titles of one animal's transaction records: the debit and credit totals of its
// transaction lines, and the titles of the windows that list its lines and its shared charges.

#include "data/line_totals.h"

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

// The debit and credit totals of an animal's transaction lines, as the totals fields hold them.
using AnimalLineTotals = LineTotals;

// Adds up the debit and the credit of every line of `animal` (a blank code adds the lines without
// an animal). Nothing when reading fails part-way or a total does not fit, so the caller keeps
// what it showed before.
std::optional<AnimalLineTotals> animalLineTotals(FileManager& lines, std::string_view animal);

// The title of the lines window before translation: the language's words, two blanks, the code
// without its trailing blanks. Language 2 is Afrikaans.
std::string animalLinesCaption(std::string_view animalCode, int languageNo);
// What follows the shared-charges window's title: the code padded to its full 8 characters in
// brackets.
std::string sharedChargesTitleValue(std::string_view animalCode);

} // namespace ptl
