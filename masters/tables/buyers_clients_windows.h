#pragma once
// The parties the yard deals with: the buyers named on purchase groups and the out clients to whom
// animals are sold. Each has a list with the highlighted party's details beside it, and a form.
// Called with the select request a list serves as a look-up and leaves the chosen party in the
// file's buffer.

#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class ProcedureRegistry;
class UpdateForm;

// The windows, ready to run or to open in the workspace.
std::unique_ptr<BrowseWindow> makeBuyersWindow(Session& session);
std::unique_ptr<BrowseWindow> makeOutClientsWindow(Session& session);
// The forms of the party in the file's buffer (insert, change or view, by the request).
std::unique_ptr<UpdateForm> makeBuyerForm(Session& session);
std::unique_ptr<UpdateForm> makeOutClientForm(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void BUYERS(Session& session);
void BUYERSEDIT(Session& session);
void OUTCLIENTS(Session& session);
void OUTCLIENTEDIT(Session& session);

void registerBuyersClientsProcedures(ProcedureRegistry& registry);

} // namespace ptl
