#pragma once
// The tool "Global settings" of the browse window's Tools menu: the settings window opened on the
// window's own values, and what "Save" changed applied to the open window at once (its list
// separator, the read-only columns, the filter method, the edit mode and the edit-in-place
// actions). The windows and their logic are settings/global_settings_windows.h.

#include "tablebrowser/settings/global_settings.h"

#include <functional>

namespace ptl {

struct BrowseTools;
class TableBrowseWindow;

// Makes the columns named by the "DisableColumns" patterns read-only (the Tools menu's column
// rule); run when "Save" changed the patterns. A service of the program, found through the
// window's session (the library connects the column tools' rule).
struct ColumnRule {
  std::function<void(TableBrowseWindow&)> apply;
};

// The edit-in-place actions in force on a browse window (the stored ones until "Save" changes
// them).
EipActions eipActionsOf(TableBrowseWindow& window);
void setEipActions(TableBrowseWindow& window, const EipActions& actions);

// The tool "Global settings".
void registerGlobalSettingsTools(BrowseTools& tools);

} // namespace ptl
