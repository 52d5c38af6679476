#pragma once
// The year-end windows: the list of periods (YEARCLOSING) with its close-off, recall and purge,
// and the form of one period's dates (YEARENDFORM). What they write is done by
// transactions/year_end/year_end.h.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class UpdateForm;
struct YearEndResult;

// The list of year-end periods, "Year-end closings".
std::unique_ptr<BrowseWindow> makeYearClosingWindow(Session& session);

// The form of one period. With a number it adds that period starting on `startDate` (the first
// period takes its start date from the user); without one it works on the period in the
// session's FLH01 buffer for the session's request (change, or delete without showing itself).
std::unique_ptr<UpdateForm> makeYearEndForm(Session& session, ULONG number = 0, LONG startDate = 0);

// Shows how a close-off, recall or purge ended, in one message: what it did, or why not.
void showYearEndResult(Session& session, const YearEndResult& result);

void YEARCLOSING(Session& session);
void YEARENDFORM(Session& session, ULONG number = 0, LONG startDate = 0);

// Adds YEARCLOSING and YEARENDFORM.
void registerYearEndProcedures(ProcedureRegistry& registry);

} // namespace ptl
