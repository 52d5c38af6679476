#pragma once
// The list of sales groups (ANIMALSOUTTRANS): Insert and Edit set the add-or-change flag and run
// the group's form (animals_out_form_window.h); Delete and Move back for grading act on the group.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;

std::unique_ptr<BrowseWindow> makeAnimalsOutWindow(Session& session);

void ANIMALSOUTTRANS(Session& session);

// Adds ANIMALSOUTTRANS and EDITANIMALSOUT (OUTPRICEFORM and DELPREVTRANS take arguments and are
// called directly).
void registerAnimalsOutProcedures(ProcedureRegistry& registry);

} // namespace ptl
