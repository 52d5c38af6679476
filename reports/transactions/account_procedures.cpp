/*
 * Each procedure builds its account report and prints it through printReport for the session, and
 * registerAccountReports makes both callable by name.
 */
#include "reports/transactions/account_procedures.h"

#include "platform/framework/procedure_registry.h"
#include "reports/print_report.h"
#include "reports/transactions/account_detail_list.h"
#include "reports/transactions/month_account_totals.h"

namespace ptl {

void PRNMONTHS(Session& session) {
  printReport(session, *accounts::monthAccountTotals());
}

void PRNACCOUNTDETAIL(Session& session) {
  printReport(session, *accounts::accountDetailList());
}

// Each name added is spelled as its procedure is.
void registerAccountReports(ProcedureRegistry& r) {
  r.add("PRNMONTHS", PRNMONTHS);
  r.add("PRNACCOUNTDETAIL", PRNACCOUNTDETAIL);
}

} // namespace ptl
