#pragma once
// The grading windows: the slaughtered sales groups still to be graded with the animals of the
// highlighted group below, graded one by one in the list (GRADING), and the group grading that
// gives one grade, date and price to the group's ungraded animals at once (GRADEGROUPEDIT). What
// they write goes through the posting logic of transactions/out/grading.h.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;

// "Sales Group Gradings". `pickGrade` runs the grades list with the select request (leaving the
// choice in the FLG01 buffer); empty, the registered GRADES runs.
std::unique_ptr<BrowseWindow> makeGradingWindow(Session& session, Procedure pickGrade = {});

// "Group grading" of one sales group. `groupEdit` of the grading window runs it.
std::unique_ptr<BrowseWindow> makeGradeGroupEditWindow(Session& session, LONG salesGroup,
                                                       Procedure pickGrade = {});

// The procedures. GRADEGROUPEDIT grades the sales group in the session's FLS10 buffer.
void GRADING(Session& session);
void GRADEGROUPEDIT(Session& session, LONG salesGroup);

// Adds GRADING and GRADEGROUPEDIT.
void registerGradingProcedures(ProcedureRegistry& registry);

} // namespace ptl
