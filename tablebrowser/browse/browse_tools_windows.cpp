/*
 * Registers the browse window's tools in a fixed sequence: the filter, data, column, other-table
 * and global-settings tools first. The column-rule hook is then pointed at applyColumnRule. The
 * find/replace and maintainer tools come last.
 */
#include "tablebrowser/browse/browse_tools_windows.h"

#include "tablebrowser/browse/browse_data_tools_windows.h"
#include "tablebrowser/filter/browse_filter_tools_windows.h"
#include "tablebrowser/browse/browse_maintainer_windows.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/columns/column_tools.h"
#include "tablebrowser/edit/find_replace_window.h"
#include "tablebrowser/settings/global_settings_windows.h"
#include "tablebrowser/catalogue/other_tables_windows.h"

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
