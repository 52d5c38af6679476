#pragma once
// The windows of the transaction records of one animal, the animal in the animals buffer: its
// transaction lines with their debit and credit totals (masters/figures/animal_transactions.h),
// and its share of the charges spread over several animals. Both lists are read-only.

#include "masters/figures/animal_transactions.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;

// The windows, ready to run or to open in the workspace; both show the animal in the animals
// buffer as it is when the window is made.
std::unique_ptr<BrowseWindow> makeAnimalLinesWindow(Session& session);
std::unique_ptr<BrowseWindow> makeAnimalSharedChargesWindow(Session& session);

// The procedures. Neither offers a selection: the request is cleared and the response is 1.
void ANIMTRANSFLT10(Session& session);
void ANIMTRANSFLT01(Session& session);

void registerAnimalTransactionProcedures(ProcedureRegistry& registry);

} // namespace ptl
