#pragma once
// The feeds list, edited in place: a feed's cost per ton follows its cost per unit (feeds.h).
// Called with the select request the list serves as a look-up and leaves the chosen feed in the
// buffer.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;

// `pickUnit` runs the units list as a look-up with the select request; empty, the registered
// UNITS runs.
std::unique_ptr<BrowseWindow> makeFeedsWindow(Session& session, Procedure pickUnit = {});

// The procedure: runs the window with the session's request; the response is left in the session.
void FEEDS(Session& session);

// Adds FEEDS.
void registerFeedsTableProcedures(ProcedureRegistry& registry);

} // namespace ptl
