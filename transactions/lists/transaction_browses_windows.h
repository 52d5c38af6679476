#pragma once
// The two browses over the posted transactions: TRANSACTIONS, every document of every kind by
// date, month, type or account with the sums of the listed debits and credits, from which the
// additional debits and credits are added, changed and deleted; and ANIMTRANSACTIONS, the lines by
// date, animal, camp, tagged type or account and the lines of animals that have left, with their
// totals. ANIMTRANSACTIONS changes nothing.

#include "data/dictionary.h"
#include "platform/base/decimal.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;

// "&Edit" and "&Delete" of TRANSACTIONS: an additional document none of whose animals has left.
bool additionalDocumentEditable(const FLT01& document);
// The Delete handler's own test: an additional document that no sales group made (those go with
// their sales group). The out count is not looked at here.
bool additionalDocumentDeletable(const FLT01& document);

std::unique_ptr<BrowseWindow> makeTransactionsWindow(Session& session);
std::unique_ptr<BrowseWindow> makeAnimalTransactionsWindow(Session& session);

void TRANSACTIONS(Session& session);
void ANIMTRANSACTIONS(Session& session);

// Adds TRANSACTIONS and ANIMTRANSACTIONS.
void registerTransactionBrowseProcedures(ProcedureRegistry& registry);

} // namespace ptl
