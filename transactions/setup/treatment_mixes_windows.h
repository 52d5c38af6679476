#pragma once
// The treatment mixes' list, the composition of one mix and the form of its lines. What they
// compute and write is in treatment_mixes.h.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class UpdateForm;

// `pickAccount` runs the accounts list with the select request; empty, the registered ACCOUNTS.
std::unique_ptr<BrowseWindow> makeVetMixWindow(Session& session, Procedure pickAccount = {});
// The composition of the mix in the session's FLP01 buffer. `pickTreatment`: the treatments list
// for its form; empty, the registered TREATMENTS.
std::unique_ptr<BrowseWindow> makeVetMixCompositionWindow(Session& session,
                                                          Procedure pickTreatment = {});
std::unique_ptr<UpdateForm> makeVetMixCompForm(Session& session, Procedure pickTreatment = {});

void VETMIX(Session& session);
void VETMIXCOMPOSITION(Session& session);
void VETMIXCOMPFORM(Session& session);

// Adds VETMIX, VETMIXCOMPOSITION and VETMIXCOMPFORM.
void registerTreatmentMixProcedures(ProcedureRegistry& registry);

} // namespace ptl
