#pragma once
// The additional-transaction windows: the "Additional transactions" form (ADDITTRANS), the
// "Enter cost" dialog that asks one animal's amount (ASKAMOUNT) and the delete of a document
// (DELANIMADDITTRANS). The posting itself is transactions/charges/additional.h.

#include "platform/base/decimal.h"
#include "platform/base/types.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "transactions/charges/additional.h"
#include "transactions/posting/posting_mode.h"

#include <memory>
#include <string>

namespace ptl {

class ProcedureWindow;

// The "Additional transactions" form. Add or change is the add-or-change flag as it stands when
// the form opens; a sales group other than 0 fixes the group and the date of the posting.
void ADDITTRANS(Session& session, LONG salesGroup = 0, LONG date = 0, ULONG documentNumber = 0);
std::unique_ptr<ProcedureWindow> makeAdditionalForm(Session& session, PostingMode mode,
                                                    LONG salesGroup = 0, LONG date = 0,
                                                    ULONG documentNumber = 0);

// The "Enter cost" dialog: the amount entered for one animal, 0 when cancelled.
Number ASKAMOUNT(Session& session, const std::string& animalCode, const Number& preset = Number());

// Deletes an additional document (deleteAdditional) and tells how it went.
void DELANIMADDITTRANS(Session& session, ULONG documentNumber);

// Adds ADDITTRANS, DELANIMADDITTRANS (the document in the FLT01 buffer) and the transaction
// browses TRANSACTIONS and ANIMTRANSACTIONS.
void registerAdditionalProcedures(ProcedureRegistry& registry);

} // namespace ptl
