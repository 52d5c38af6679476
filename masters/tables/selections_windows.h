#pragma once
// Look-ups another window picks one record from: a grade, a sale site or a purchase group. The
// caller sets the select request, runs the procedure on its own session and, when the response is
// completed, finds the chosen record in the file's buffer. Called with any other request the same
// window only lists the records.

#include "platform/framework/session.h"
#include "platform/windows/select_browse.h"

#include <memory>

namespace ptl {

class ProcedureRegistry;

std::unique_ptr<BrowseWindow> makeSelectGradeWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectSaleSiteWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectPurchaseGroupWindow(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void SELECTFLG01(Session& session);
void SELECTFLS01(Session& session);
void SELECTFLB10(Session& session);

void registerSelectionProcedures(ProcedureRegistry& registry);

} // namespace ptl
