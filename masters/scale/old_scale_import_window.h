#pragma once
// The windows of the old scale import: the import window (OLDIMPORTRUDDSCALE), the validation
// browse of the imported rows (OLDVIEWIMPORTEDMASSES) and the form of one row
// (OLDEDITIMPORTEDMASSES). The import's mark is kept in the session, so the browse and the form
// see only the rows this session's import wrote.

#include "masters/scale/old_scale_import.h"
#include "masters/scale/scale_file_window.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"

#include <memory>
#include <string>

namespace ptl {

class ProcedureRegistry;

// The session's slot of the mark of its current import (runningImportMark).
inline constexpr const char* kOldScaleImportMarkSlot = "OldScaleImport.mark";

// OLDIMPORTRUDDSCALE's window: the scale file window set up for the old import, reading by the
// scale program the caller left in the FLW90 buffer.
class OldScaleImportWindow : public ScaleFileWindow {
public:
  explicit OldScaleImportWindow(Session& session, QWidget* parent = nullptr);
};

std::unique_ptr<BrowseWindow> makeImportedMassesWindow(Session& session);
std::unique_ptr<UpdateForm> makeImportedMassForm(Session& session);

void OLDIMPORTRUDDSCALE(Session& session);
void OLDVIEWIMPORTEDMASSES(Session& session);
// Refuses an insert request; otherwise the form of the row in the FLW01 buffer (a delete request
// deletes it after confirmation). Returns through GLOBALRESPONSE.
void OLDEDITIMPORTEDMASSES(Session& session);

void registerOldScaleImportProcedures(ProcedureRegistry& registry);

} // namespace ptl
