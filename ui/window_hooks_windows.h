#pragma once
// Puts this folder's windows in uiWindows(). The window library does so by itself when a program
// links it; a test that put stand-ins there calls it to have the real windows back.

namespace ptl {

void installUiWindows();

} // namespace ptl
