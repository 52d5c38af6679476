/*
 * Registers the table browser's tool groups one after another: filter, data, column, other-table,
 * global-settings, find-and-replace and maintainer tools. Between the settings and
 * find-and-replace groups it points the shared column-rule hook at applyColumnRule.
 */
#include "tablebrowser/browse_tools_windows.h"

#include "tablebrowser/browse_data_tools_windows.h"
#include "tablebrowser/browse_filter_tools_windows.h"
#include "tablebrowser/browse_maintainer_windows.h"
#include "tablebrowser/browse_window.h"
#include "tablebrowser/column_tools.h"
#include "tablebrowser/find_replace_window.h"
#include "tablebrowser/global_settings_windows.h"
#include "tablebrowser/other_tables_windows.h"

namespace ptl {

void registerTableBrowseTools() {
  registerFilterTools();
  registerDataTools();
  registerColumnTools();
  registerOtherTableTools();
  registerGlobalSettingsTools();
  // Saved read-only patterns take effect in the open window at once.
  columnRuleHook() = applyColumnRule;
  registerFindReplaceTool();
  registerBrowseMaintainerTools();
}

} // namespace ptl
