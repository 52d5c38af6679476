#pragma once
// Lays a band model out on pages: the page header at the top of every page (its page number
// counted page by page), the page footer at its place, and the printed bands down the report
// area in order, narrow ones side by side in rows. A band (or a row of them) that does not fit
// the rest of a page starts the next page: no band is split. Printed lines are numbered over the
// whole document (Item::line), so that Excel and Word rows follow them.

#include "platform/reporting/document.h"
#include "platform/reporting/paper.h"
#include "platform/reporting/report_model.h"

namespace ptl::reporting {

// On `paper`, turned for a landscape report.
Document paginate(const ReportModel& model, Paper paper = kLetter);

// The size a control takes when its declaration gives none: the height of a line of its font,
// and the width of its picture's characters (or its text's).
Mils lineHeight(int points);
Mils characterWidth(int points);

} // namespace ptl::reporting
