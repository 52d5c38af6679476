#pragma once
// The window in which the treatments of one animal at a time are entered in the list itself
// (ANIMTREATTRANSACTIONS), posted through transactions/treatments/single_treatments.h.

#include "transactions/treatments/single_treatments.h"
#include "transactions/weighing/weighings_windows.h"

#include <memory>

namespace ptl {

// ANIMTREATTRANSACTIONS's window, ready to run or to open in the workspace.
std::unique_ptr<AnimalLinesBrowse> makeAnimalTreatmentWindow(Session& session);
void ANIMTREATTRANSACTIONS(Session& session);

void registerSingleTreatmentProcedures(ProcedureRegistry& registry);

} // namespace ptl
