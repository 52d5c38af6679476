/*
 * Opens the progress window of the old data upgrade: its work is convertOldAnimals, fed the
 * window's progress, and its result callback is the only place the outcome is shown to the user.
 */
#include "transactions/year_end/old_data_upgrade_windows.h"

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/windows/progress_window.h"
#include "transactions/year_end/old_data_upgrade.h"

namespace ptl {

void CONVERTOLD(Session& session) {
  WindowIdentity id;
  id.procedure = "ConvertOld";
  id.caption = "Upgrading old Animals to transactions";
  id.structure = "ProgressWindow";
  id.application = "PTL08";
  // The window is a local of this call and is gone once run() returns.
  ProgressWindow window(
      session, id,
      [&session](const ProgressWindow::Progress& progress) {
        return convertOldAnimals(session, progress);
      },
      [&session](const PostingResult& converted) {
        showPostingResult(session.userPort(), converted);
      });
  window.run();
}

void registerOldDataUpgradeProcedures(ProcedureRegistry& registry) {
  registry.add("CONVERTOLD", CONVERTOLD);
}

} // namespace ptl
