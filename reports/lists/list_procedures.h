#pragma once
// The list reports' procedures, as the menu and other libraries call them by name.

namespace ptl {

class ProcedureRegistry;
class Session;

void PRNPROCESS(Session& session);
void PRNACCOUNTS(Session& session);
void PRNLEFTHERD(Session& session);
void PRNBUYERS(Session& session);
void PRNSALESITES(Session& session);
void PRNCLIENTS(Session& session);
void PRNBREEDS(Session& session);
void PRNFEEDS(Session& session);
void PRNPURCHASES(Session& session);
void PRNSALES(Session& session);
void PRNVETTREATS(Session& session);
void PRNCAMPS(Session& session);
void PRNUNITS(Session& session);
void PRNINTRATES(Session& session);
void PRNGRADES(Session& session);
void PRNRATIONS(Session& session);

// Makes the sixteen known by their names.
void registerListReports(ProcedureRegistry& registry);

} // namespace ptl
