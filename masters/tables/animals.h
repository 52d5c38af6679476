#pragma once
// The animals file edited directly: a list of every animal and the form of one animal's stored
// purchase, mass, sales and slaughter fields. No posting runs here.

#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/windows/update_form.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;

// The form's check of one field of the animal in `animals`' buffer (numbered from 1): the camp,
// grade, left-herd reason, sale site, purchase group and sales group must each be blank (0 for a
// group) or found in their own file. A missing code is reported with the framework's message
// when `handleErrors`; the level is returned either way.
Level checkAnimalField(FileManager& animals, int field, bool handleErrors = true);

// The windows, ready to run or to open in the workspace.
std::unique_ptr<BrowseWindow> makeAnimalsWindow(Session& session);
// The form of the animal in the animals buffer (insert, change, delete or view, by the request).
std::unique_ptr<UpdateForm> makeEditAnimalsForm(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void ANIMALS(Session& session);
void EDITANIMALS(Session& session);

void registerAnimalsProcedures(ProcedureRegistry& registry);

} // namespace ptl
