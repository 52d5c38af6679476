#pragma once
// The windows of the scale-file import: the import window (IMPORTRUDDSCALE), the validation
// browse of the running import's rows (VIEWIMPORTEDMASSES) and the form of one row
// (EDITIMPORTEDMASSES). The rows are read and posted by transactions/weighing/scale_import.h.

#include "masters/scale/scale_file_window.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"
#include "transactions/weighing/scale_import.h"

#include <memory>
#include <string>

namespace ptl {

class ProcedureRegistry;

// The session's slot of the mark of its running import (runningImportMark).
inline constexpr const char* kScaleImportMarkSlot = "ScaleImport.mark";

// IMPORTRUDDSCALE's window: the scale file window set up for this import, reading by the scale
// program the caller left in the FLW90 buffer.
class ScaleImportWindow : public ScaleFileWindow {
public:
  explicit ScaleImportWindow(Session& session, QWidget* parent = nullptr);
};

// VIEWIMPORTEDMASSES's window: the running import's rows.
std::unique_ptr<BrowseWindow> makeValidateMassesWindow(Session& session);
// EDITIMPORTEDMASSES's form of the row in the FLW01 buffer; it refuses a mass of 0 kg.
std::unique_ptr<UpdateForm> makeEditImportedMassForm(Session& session);

void IMPORTRUDDSCALE(Session& session);
void VIEWIMPORTEDMASSES(Session& session);
// Refuses an insert request; otherwise the form of the row in the FLW01 buffer (a delete request
// deletes it after confirmation). Leaves the response in the session.
void EDITIMPORTEDMASSES(Session& session);

// Adds IMPORTRUDDSCALE, VIEWIMPORTEDMASSES and EDITIMPORTEDMASSES.
void registerScaleImportProcedures(ProcedureRegistry& registry);

} // namespace ptl
