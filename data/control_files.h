#pragma once
// The paths of the control files, the help file and the access-control settings.

namespace ptl {

// Sets the control file names, the help file and the access-control settings from PROGRAMDIR
// and the user's language (userReadsAfrikaans()). Reports nothing.
void SETCONTROLFILES();

} // namespace ptl
