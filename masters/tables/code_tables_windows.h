#pragma once
// The yard's small code tables, each kept in a list edited in place: camps, grades, left-herd
// reasons and sale sites. Called with the select request they serve as look-ups and leave the
// chosen record in the file's buffer. What a row needs is in masters/tables/code_tables.h.

#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;

// The window of one code table, ready to run or to open in the workspace.
std::unique_ptr<BrowseWindow> makeCampsWindow(Session& session);
std::unique_ptr<BrowseWindow> makeGradesWindow(Session& session);
std::unique_ptr<BrowseWindow> makeLeftHerdReasonsWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSaleSitesWindow(Session& session);

// The procedures: run the window with the session's request; the response is left in the session.
void CAMPS(Session& session);
void GRADES(Session& session);
void LEFTHERDREASONS(Session& session);
void SALESITES(Session& session);

} // namespace ptl
