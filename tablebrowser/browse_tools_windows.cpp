#include "tablebrowser/browse_tools_windows.h"

#include "tablebrowser/browse_window.h"
#include "tablebrowser/column_tools.h"

namespace ptl {

void registerTableBrowseTools() {
  registerColumnTools();
}

} // namespace ptl
