/*
 * Starts and ends the master-files library and makes its procedures and windows known by name. A
 * function-local LibraryState on "./PTL05.INI" holds its error handler and settings, and its init
 * and kill refuse a repeat call. The transactions library's init and kill are held as atomic
 * function pointers set by setTransactionsLibrary. PTL05_INIT and PTL05_KILL call them after their
 * own state and before the data library's PTL01 calls.
 */
#include "masters/library.h"

#include "data/library_start_stop.h"
#include "masters/figures/animal_query_window.h"
#include "masters/figures/animal_transactions_windows.h"
#include "masters/scale/old_scale_import_window.h"
#include "masters/tables/accounts_windows.h"
#include "masters/tables/animals_windows.h"
#include "masters/tables/buyers_clients_windows.h"
#include "masters/tables/code_tables_windows.h"
#include "masters/tables/rations_windows.h"
#include "masters/tables/sales_groups_windows.h"
#include "masters/tables/selections_windows.h"
#include "masters/tables/treatments_windows.h"
#include "platform/framework/library_state.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/services.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/window_registry.h"

#include <atomic>

namespace ptl {

namespace {

// Built on the first call; C++ makes that construction happen once even across threads.
LibraryState& state() {
  static LibraryState s("./PTL05.INI");
  return s;
}

// Null until setTransactionsLibrary is called, and INIT and KILL then skip the transactions
// library. As atomics, a store and a load from different threads are well defined.
std::atomic<void (*)(ErrorHandler*, IniManager*)> g_ptl08Init{nullptr};
std::atomic<void (*)()> g_ptl08Kill{nullptr};

} // namespace

LibraryState& mastersLibraryState() {
  return state();
}

void loadMastersLibrary(Services& services) {
  state().load();
  ProcedureRegistry& r = services.procedures();
  r.add("CAMPS", CAMPS);
  r.add("GRADES", GRADES);
  r.add("LEFTHERDREASONS", LEFTHERDREASONS);
  r.add("SALESITES", SALESITES);
  registerAccountsProcedures(r);
  registerBuyersClientsProcedures(r);
  registerSelectionProcedures(r);
  registerSalesGroupProcedures(r);
  registerTreatmentProcedures(r);
  registerRationProcedures(r);
  registerAnimalTransactionProcedures(r);
  registerAnimalsProcedures(r);
  registerAnimalQueryProcedures(r);
  registerOldScaleImportProcedures(r);
  // From the menu these windows open beside the others.
  WindowRegistry& w = windowRegistry(services);
  // A menu name can differ from the procedure names above; the animal query window is VIEWANIMALS.
  w.add("CAMPS", makeCampsWindow);
  w.add("GRADES", makeGradesWindow);
  w.add("LEFTHERDREASONS", makeLeftHerdReasonsWindow);
  w.add("SALESITES", makeSaleSitesWindow);
  w.add("ACCOUNTS", makeAccountsWindow);
  w.add("BUYERS", makeBuyersWindow);
  w.add("OUTCLIENTS", makeOutClientsWindow);
  w.add("TREATMENTS", makeTreatmentsWindow);
  w.add("VIEWANIMALS", makeAnimalQueryWindow);
}

ErrorHandler* mastersErrorHandler() {
  return state().errors();
}
IniManager* mastersIniManager() {
  return state().ini();
}

// Each call replaces the earlier pointers, and null is accepted.
void setTransactionsLibrary(void (*init)(ErrorHandler*, IniManager*), void (*kill)()) {
  g_ptl08Init = init;
  g_ptl08Kill = kill;
}

void PTL05_INIT(ErrorHandler* errors, IniManager* ini) {
  // When the state refuses to start again, neither the transactions nor the data library is
  // started a second time.
  if (!state().init(errors, ini))
    return;
  // File managers take the active error handler when a window's session makes them.
  if (auto init = g_ptl08Init.load())
    init(errors, ini);
  // The data library starts last, after the transactions library.
  PTL01_INIT(errors, ini);
}

void PTL05_KILL() {
  // The same guard keeps a second KILL from ending the other libraries again.
  if (!state().kill())
    return;
  // Ends in the same order as INIT: the transactions library, then the data library.
  if (auto kill = g_ptl08Kill.load())
    kill();
  PTL01_KILL();
}

} // namespace ptl
