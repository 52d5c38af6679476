#include "tablebrowser/browse_tools_windows.h"

#include "tablebrowser/browse_window.h"
#include "tablebrowser/find_replace_window.h"

namespace ptl {

void registerTableBrowseTools() {
  registerFindReplaceTool();
}

} // namespace ptl
