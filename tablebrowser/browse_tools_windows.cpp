#include "tablebrowser/browse_tools_windows.h"

#include "tablebrowser/browse_maintainer_windows.h"
#include "tablebrowser/browse_window.h"

namespace ptl {

void registerTableBrowseTools() {
  registerBrowseMaintainerTools();
}

} // namespace ptl
