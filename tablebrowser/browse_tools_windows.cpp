#include "tablebrowser/browse_tools_windows.h"

#include "tablebrowser/browse_window.h"
#include "tablebrowser/global_settings_windows.h"
#include "tablebrowser/other_tables_windows.h"

namespace ptl {

void registerTableBrowseTools() {
  registerOtherTableTools();
  registerGlobalSettingsTools();
}

} // namespace ptl
