#pragma once
// Veterinary treatments (a package's price, its units and the cost of one unit) and the processing
// records (a treatment mix with its account and cost per animal), each kept in a list edited in
// place. Called with the select request the treatments list serves as a look-up and leaves the
// chosen treatment in the file's buffer.

#include "platform/base/decimal.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/cell_edit_browse.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

struct FLV01;

// ---- what the treatments list computes ----

// The cost of one unit of a package: price / units in double precision, brought to the unit
// cost's 2 places. Nothing when the units are 0, or the quotient is no number or does not fit.
std::optional<Number> treatmentUnitCost(double cost, float units);
// Sets V01:UnitCost from the record's cost and units (0 when there is no quotient).
void computeUnitCost(FLV01& treatment);
// A treatment row may be written: code, description, cost and units are all given.
bool treatmentComplete(const FLV01& treatment);

// ---- the windows ----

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
