#pragma once
// The paths of the control files, the help file and the access-control settings.

namespace ptl {

// Sets the control file names, the help file and the access-control settings from PROGRAMDIR
// and LANGUAGENO (2 = Afrikaans, anything else English). Reports nothing.
void SETCONTROLFILES();

} // namespace ptl
