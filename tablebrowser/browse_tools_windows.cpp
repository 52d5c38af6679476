#include "tablebrowser/browse_tools_windows.h"

#include "tablebrowser/browse_data_tools_windows.h"
#include "tablebrowser/browse_filter_tools_windows.h"
#include "tablebrowser/browse_window.h"
#include "tablebrowser/column_tools.h"

namespace ptl {

void registerTableBrowseTools() {
  registerFilterTools();
  registerDataTools();
  registerColumnTools();
}

} // namespace ptl
