#pragma once
// A report run the way every report of the reports library runs: the progress window while the
// run reads, until its first page is made; then the preview, which shows the pages as the run
// makes them and from which they are printed or saved once it has ended. When the view held no
// record, the "No Records" notification; when the user cancelled, nothing.

#include "platform/base/types.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "platform/reporting/windows/report_progress_window.h"

#include <string>

class QWidget;

namespace ptl::reporting {

// Runs `job` for the report procedure `procedureName` ("PrnProcess": the progress window's place
// in the INI file, the translator's and the error handler's procedure name, the stem of the
// documents' default names). Returns the response, also left in the session's GLOBALRESPONSE:
// completed (1) when the preview was shown, cancelled (2) when the user cancelled or there was
// nothing to show.
BYTE runReportFrame(Session& session, const std::string& procedureName, ReportJob job,
                    PreviewHooks preview = {}, QWidget* parent = nullptr);

} // namespace ptl::reporting
