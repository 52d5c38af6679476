#pragma once
// The account reports' procedures, as the menu calls them by name.

namespace ptl {

class ProcedureRegistry;
class Session;

void PRNMONTHS(Session& session);
void PRNACCOUNTDETAIL(Session& session);

// Makes both known by their names.
void registerAccountReports(ProcedureRegistry& registry);

} // namespace ptl
