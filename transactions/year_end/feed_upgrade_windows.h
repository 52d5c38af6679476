#pragma once
// The window of the feed data upgrade: a small progress window that runs the upgrade
// (transactions/year_end/feed_upgrade.h) as soon as it shows and then closes by itself.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class ProcedureWindow;

std::unique_ptr<ProcedureWindow> makeConvertFeedsWindow(Session& session);

void CONVFEEDS(Session& session);

// Adds CONVFEEDS.
void registerFeedUpgradeProcedures(ProcedureRegistry& registry);

} // namespace ptl
