#pragma once
// The window of the old data upgrade: it writes the opening lines
// (transactions/year_end/old_data_upgrade.h) as soon as it shows, with its progress.

namespace ptl {

class ProcedureRegistry;
class Session;

// The window "Upgrading old Animals to transactions" that does the whole pass when it opens; its
// response is completed only when the upgrade was written.
void CONVERTOLD(Session& session);

void registerOldDataUpgradeProcedures(ProcedureRegistry& registry);

} // namespace ptl
