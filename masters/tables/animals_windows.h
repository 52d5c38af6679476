#pragma once
// The animals file edited directly: a list of every animal and the form of one animal's stored
// purchase, mass, sales and slaughter fields, which checks the animal's codes
// (masters/tables/animals.h). No posting runs here.

#include "masters/tables/animals.h"
#include "platform/framework/session.h"
#include "platform/windows/update_form.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;

// The windows, ready to run or to open in the workspace.
std::unique_ptr<BrowseWindow> makeAnimalsWindow(Session& session);
// The form of the animal in the animals buffer (insert, change, delete or view, by the request).
std::unique_ptr<UpdateForm> makeEditAnimalsForm(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void ANIMALS(Session& session);
void EDITANIMALS(Session& session);

void registerAnimalsProcedures(ProcedureRegistry& registry);

} // namespace ptl
