#pragma once
// The lists of the veterinary treatments (a package's price, its units and the cost of one unit,
// masters/tables/treatments.h) and of the processing records (a treatment mix with its account and
// cost per animal), each edited in place. Called with the select request the treatments list
// serves as a look-up and leaves the chosen treatment in the file's buffer.

#include "masters/tables/treatments.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/cell_edit_browse.h"

#include <memory>

namespace ptl {

std::unique_ptr<BrowseWindow> makeTreatmentsWindow(Session& session);
// `pickAccount` runs the accounts list as a look-up with the select request; empty, the
// registered ACCOUNTS runs.
std::unique_ptr<BrowseWindow> makeProcessWindow(Session& session, Procedure pickAccount = {});

// The procedures: run the window with the session's request; the response is left in the session.
void TREATMENTS(Session& session);
void PROCESS(Session& session);

// Adds TREATMENTS and PROCESS.
void registerTreatmentProcedures(ProcedureRegistry& registry);

} // namespace ptl
