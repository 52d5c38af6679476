#pragma once
// The yearly interest rates the yard may charge on what its animals cost, each with the account
// the interest is booked to, kept in a list edited in place. Rates are numbered by the file. Called
// with the select request the list serves as the interest posting's picker of a rate.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;

// `pickAccount` runs the accounts list as a look-up with the select request; empty, the registered
// ACCOUNTS runs.
std::unique_ptr<BrowseWindow> makeInterestRatesWindow(Session& session, Procedure pickAccount = {});

// The procedure: runs the window with the session's request; the response is left in the session.
void INTERESTRATES(Session& session);

// Adds INTERESTRATES.
void registerInterestRateProcedures(ProcedureRegistry& registry);

} // namespace ptl
