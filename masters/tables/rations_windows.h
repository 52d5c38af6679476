#pragma once
// The windows of the feeding rations: the rations list, and the composition of one ration, whose
// lines give each feed's percentage of a ton of ration and what that share costs. What the
// composition computes and stores is in masters/tables/rations.h.

#include "masters/tables/rations.h"
#include "platform/framework/procedure_registry.h"

#include <memory>

namespace ptl {

class BrowseWindow;

// `pickFeed` runs the feeds list as a look-up with the select request; empty, the registered
// FEEDS runs.
std::unique_ptr<BrowseWindow> makeOldRationsWindow(Session& session, Procedure pickFeed = {});
// The composition of the ration in the session's FLF02 buffer.
std::unique_ptr<BrowseWindow> makeRationCompositionWindow(Session& session,
                                                          Procedure pickFeed = {});

// The procedures: run the window with the session's request; the response is left in the session.
void OLDRATIONS(Session& session);
void RATIONCOMPOSITION(Session& session);

// Adds OLDRATIONS and RATIONCOMPOSITION.
void registerRationProcedures(ProcedureRegistry& registry);

} // namespace ptl
