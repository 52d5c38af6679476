#pragma once
// The transaction records of one animal, the animal in the animals buffer: its transaction lines
// with their debit and credit totals, and its share of the charges spread over several animals.
// Both lists are read-only.

#include "data/dictionary.h"
#include "platform/framework/session.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "masters/figures/line_totals.h"

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;

// The debit and credit totals of an animal's transaction lines, as the totals fields hold them.
using AnimalLineTotals = LineTotals;

// Adds up the debit and the credit of every line of `animal` (a blank code adds the lines without
// an animal). Nothing when reading fails part-way or a total does not fit, so the caller keeps
// what it showed before.
std::optional<AnimalLineTotals> animalLineTotals(FileManager& lines, std::string_view animal);

// The title of the lines window before translation: the language's words, two blanks, the code
// without its trailing blanks. Language 2 is Afrikaans.
std::string animalLinesCaption(std::string_view animalCode, int languageNo);
// The title of the shared-charges window: the designed title, then the code padded to its full
// 8 characters in brackets.
std::string sharedChargesCaption(std::string_view designed, std::string_view animalCode);

// The windows, ready to run or to open in the workspace; both show the animal in the animals
// buffer as it is when the window is made.
std::unique_ptr<BrowseWindow> makeAnimalLinesWindow(Session& session);
std::unique_ptr<BrowseWindow> makeAnimalSharedChargesWindow(Session& session);

// The procedures. Neither offers a selection: the request is cleared and the response is 1.
void ANIMTRANSFLT10(Session& session);
void ANIMTRANSFLT01(Session& session);

void registerAnimalTransactionProcedures(ProcedureRegistry& registry);

} // namespace ptl
