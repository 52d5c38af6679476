#pragma once
// The rations window: the rations on the left, the feed lines of the current ration in the middle
// and the figures of both on the right; and the form of one feed line. What they compute and
// write is in ration_setup.h.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class UpdateForm;

// `pickFeed` runs the feeds list with the select request; empty, the registered FEEDS runs.
std::unique_ptr<BrowseWindow> makeRationSetupWindow(Session& session, Procedure pickFeed = {});
std::unique_ptr<UpdateForm> makeRationCompForm(Session& session, Procedure pickFeed = {});

// The procedures: run the window with the session's request; the response is left in it.
void RATIONS(Session& session);
void RATIONCOMPFORM(Session& session);

// Adds RATIONS and RATIONCOMPFORM, and the treatment mixes' procedures.
void registerRationMixProcedures(ProcedureRegistry& registry);

} // namespace ptl
