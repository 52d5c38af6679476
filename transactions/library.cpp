#include "transactions/library.h"

#include "data/library_frame.h"
#include "masters/library.h"
#include "platform/framework/library_state.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/window_registry.h"
#include "transactions/old_data_upgrade.h"

namespace ptl {

namespace {

LibraryState& state() {
  static LibraryState s("./PTL08.INI");
  return s;
}

} // namespace

void loadTransactionsLibrary() {
  state().load();
  setTransactionsLibrary(PTL08_INIT, PTL08_KILL);
  ProcedureRegistry& r = ProcedureRegistry::instance();
  registerOldDataUpgradeProcedures(r);
  [[maybe_unused]] WindowRegistry& w = WindowRegistry::instance();
}

ErrorHandler* transactionsErrorHandler() {
  return state().errors();
}
IniManager* transactionsIniManager() {
  return state().ini();
}

void PTL08_INIT(ErrorHandler* errors, IniManager* ini) {
  if (!state().init(errors, ini))
    return;
  // File managers take the active error handler when a window's session makes them.
  PTL05_INIT(errors, ini);
  PTL01_INIT(errors, ini);
}

void PTL08_KILL() {
  if (!state().kill())
    return;
  PTL05_KILL();
  PTL01_KILL();
}

void resetTransactionsLibraryForTests() {
  state().resetForTests();
}

} // namespace ptl
