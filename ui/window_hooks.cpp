/*
 * Keeps the process's one UiWindows, which the window library fills before main() runs.
 */
#include "ui/window_hooks.h"

namespace ptl {

UiWindows& uiWindows() {
  // Built on first call, so installers in other files' static initialization find it ready.
  static UiWindows windows;
  return windows;
}

} // namespace ptl
