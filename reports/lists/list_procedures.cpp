/*
 * Each procedure builds a new list report with its builder and prints it for the caller's session,
 * and registerListReports enters each one in the registry under its own upper-case name. The
 * dereferenced report stays alive until printReport returns, because the builder's unique_ptr is a
 * temporary destroyed only at the end of the full statement.
 */
#include "reports/lists/list_procedures.h"

#include "platform/framework/procedure_registry.h"
#include "reports/lists/group_lists.h"
#include "reports/lists/setup_lists.h"
#include "reports/lists/table_lists.h"
#include "reports/print_report.h"

namespace ptl {

// The mix list comes from treatmentMixList even though this procedure is named PRNPROCESS, and the
// report itself carries "PrnProcess".
void PRNPROCESS(Session& session) {
  printReport(session, *lists::treatmentMixList());
}
void PRNACCOUNTS(Session& session) {
  printReport(session, *lists::accountsList());
}
void PRNLEFTHERD(Session& session) {
  printReport(session, *lists::leftHerdList());
}
void PRNBUYERS(Session& session) {
  printReport(session, *lists::buyersList());
}
void PRNSALESITES(Session& session) {
  printReport(session, *lists::saleSitesList());
}
void PRNCLIENTS(Session& session) {
  printReport(session, *lists::clientsList());
}
void PRNBREEDS(Session& session) {
  printReport(session, *lists::breedsList());
}
void PRNFEEDS(Session& session) {
  printReport(session, *lists::feedsList());
}
void PRNPURCHASES(Session& session) {
  printReport(session, *lists::purchaseGroupsList());
}
void PRNSALES(Session& session) {
  printReport(session, *lists::salesGroupsList());
}
void PRNVETTREATS(Session& session) {
  printReport(session, *lists::vetTreatmentsList());
}
void PRNCAMPS(Session& session) {
  printReport(session, *lists::campsList());
}
void PRNUNITS(Session& session) {
  printReport(session, *lists::unitsList());
}
void PRNINTRATES(Session& session) {
  printReport(session, *lists::interestRatesList());
}
void PRNGRADES(Session& session) {
  printReport(session, *lists::gradesList());
}
void PRNRATIONS(Session& session) {
  printReport(session, *lists::rationsList());
}

// These strings are the names callers use. They are upper case, while the procedure name each
// builder sets on its report is mixed case, such as "PrnRations".
void registerListReports(ProcedureRegistry& r) {
  r.add("PRNPROCESS", PRNPROCESS);
  r.add("PRNACCOUNTS", PRNACCOUNTS);
  r.add("PRNLEFTHERD", PRNLEFTHERD);
  r.add("PRNBUYERS", PRNBUYERS);
  r.add("PRNSALESITES", PRNSALESITES);
  r.add("PRNCLIENTS", PRNCLIENTS);
  r.add("PRNBREEDS", PRNBREEDS);
  r.add("PRNFEEDS", PRNFEEDS);
  r.add("PRNPURCHASES", PRNPURCHASES);
  r.add("PRNSALES", PRNSALES);
  r.add("PRNVETTREATS", PRNVETTREATS);
  r.add("PRNCAMPS", PRNCAMPS);
  r.add("PRNUNITS", PRNUNITS);
  r.add("PRNINTRATES", PRNINTRATES);
  r.add("PRNGRADES", PRNGRADES);
  r.add("PRNRATIONS", PRNRATIONS);
}

} // namespace ptl
