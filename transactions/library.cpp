/*
 * Ties the transactions library into the program, with one LibraryState on "./PTL08.INI" behind
 * loading, the error-handler lookup and the INIT/KILL pair. Loading first loads that state and
 * hands PTL08_INIT and PTL08_KILL to setTransactionsLibrary. It then adds this library's
 * procedures to the services' registry, stores the animals-out posting calls, and pairs each menu
 * name with a factory that builds its window from a session. INIT and KILL go on to the two
 * libraries below only when the state's own init or kill returns true.
 */
#include "transactions/library.h"

#include "data/library_start_stop.h"
#include "masters/library.h"
#include "platform/framework/library_state.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/services.h"
#include "platform/windows/window_registry.h"
#include "transactions/camps/camp_changes_windows.h"
#include "transactions/charges/additional_windows.h"
#include "transactions/charges/interest_windows.h"
#include "transactions/feeding/feeding_windows.h"
#include "transactions/lists/animal_tags_windows.h"
#include "transactions/lists/transaction_browses_windows.h"
#include "transactions/lists/type_pickers_windows.h"
#include "transactions/out/animals_out_browse_window.h"
#include "transactions/out/animals_out_form_window.h"
#include "transactions/out/grading_windows.h"
#include "transactions/purchases/purchase_windows.h"
#include "transactions/setup/breeds_units_windows.h"
#include "transactions/setup/feeds_windows.h"
#include "transactions/setup/interest_rates_windows.h"
#include "transactions/setup/ration_setup_windows.h"
#include "transactions/setup/treatment_mixes_windows.h"
#include "transactions/treatments/mix_posting_windows.h"
#include "transactions/treatments/single_treatments_windows.h"
#include "transactions/weighing/group_weighing_windows.h"
#include "transactions/weighing/weighings_windows.h"
#include "transactions/year_end/feed_upgrade_windows.h"
#include "transactions/year_end/old_data_upgrade_windows.h"
#include "transactions/year_end/year_end_windows.h"

namespace ptl {

namespace {

// Built on its first call and shared by every function here, including transactionsLibraryState,
// so tests reset the same object that INIT and KILL use.
LibraryState& state() {
  static LibraryState s("./PTL08.INI");
  return s;
}

} // namespace

LibraryState& transactionsLibraryState() {
  return state();
}

void loadTransactionsLibrary(Services& services) {
  state().load();
  setTransactionsLibrary(PTL08_INIT, PTL08_KILL);
  ProcedureRegistry& r = services.procedures();
  registerOldDataUpgradeProcedures(r);
  registerRationMixProcedures(r);
  // Adds the transaction-type tag list and pickers besides SELECTANIMALS.
  registerTagListProcedures(r);
  registerAnimalWeighingProcedures(r);
  registerSingleTreatmentProcedures(r);
  registerFeedingProcedures(r);
  registerCampInterestProcedures(r);
  registerPurchaseProcedures(r);
  registerSetupTableProcedures(r);
  registerFeedUpgradeProcedures(r);
  registerYearEndProcedures(r);
  registerGroupWeighingScaleProcedures(r);
  registerGradingProcedures(r);
  registerAdditionalProcedures(r);
  registerTransactionBrowseProcedures(r);
  registerMixPostingProcedures(r);
  registerAnimalsOutProcedures(r);
  // The animals-out form posts the interest, additional transactions and weighing of its sales
  // group through these.
  AnimalsOutCalls calls;
  // The sales group and date go on to ADDITTRANS; the group weighing takes the date alone.
  calls.additional = [](Session& s, LONG group, LONG date) { ADDITTRANS(s, group, date); };
  calls.groupWeighing = [](Session& s, LONG date) { GROUPWEIGHING(s, date); };
  services.set(calls);
  // From the menu these windows open beside the others.
  WindowRegistry& w = windowRegistry(services);
  // Each name is paired with a factory that builds its window from the calling session.
  w.add("RATIONS", [](Session& s) { return makeRationSetupWindow(s); });
  w.add("VETMIX", [](Session& s) { return makeVetMixWindow(s); });
  w.add("SELECTANIMALS", makeSelectAnimalsWindow);
  w.add("TRTYPES", makeTrTypesWindow);
  w.add("ANIMALWEIGHING", makeAnimalWeighingWindow);
  w.add("ANIMTREATTRANSACTIONS", makeAnimalTreatmentWindow);
  w.add("FEEDING", makeFeedingWindow);
  w.add("CHANGECAMPS", makeChangeCampsWindow);
  w.add("INTEREST", makeInterestWindow);
  w.add("PURCHASE", makePurchaseWindow);
  w.add("BREEDS", makeBreedsWindow);
  w.add("UNITS", makeUnitsWindow);
  w.add("FEEDS", [](Session& s) { return makeFeedsWindow(s); });
  w.add("INTERESTRATES", [](Session& s) { return makeInterestRatesWindow(s); });
  w.add("YEARCLOSING", makeYearClosingWindow);
  w.add("GRADING", [](Session& s) { return makeGradingWindow(s); });
  w.add("TRANSACTIONS", makeTransactionsWindow);
  w.add("ANIMTRANSACTIONS", makeAnimalTransactionsWindow);
  w.add("VETMIXTRANSACTIONS", [](Session& s) { return makeMixTransactionsWindow(s); });
  w.add("ANIMALSOUTTRANS", makeAnimalsOutWindow);
}

// Whatever handler the state holds now, which is its own or the caller's once PTL08_INIT adopted
// one.
ErrorHandler* transactionsErrorHandler() {
  return state().errors();
}

void PTL08_INIT(ErrorHandler* errors, IniManager* ini) {
  // When the state declines, the libraries below are left unstarted as well.
  if (!state().init(errors, ini))
    return;
  // File managers take the active error handler when a window's session makes them.
  PTL05_INIT(errors, ini);
  // Both get the same error handler and settings.
  PTL01_INIT(errors, ini);
}

void PTL08_KILL() {
  // When the state declines, neither library below is ended; otherwise they end in the same order
  // they were started, not the reverse.
  if (!state().kill())
    return;
  PTL05_KILL();
  PTL01_KILL();
}

} // namespace ptl
