#include "tablebrowser/library.h"

#include "platform/framework/services.h"
#include "platform/windows/window_registry.h"
#include "tablebrowser/browse/browse_data_tools_windows.h"
#include "tablebrowser/browse/browse_filter_tools_windows.h"
#include "tablebrowser/browse/browse_maintainer_windows.h"
#include "tablebrowser/browse/browse_settings_tools_windows.h"
#include "tablebrowser/browse/column_tools.h"
#include "tablebrowser/browse/find_replace_window.h"
#include "tablebrowser/browse/other_tables_windows.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/catalogue/password_window.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/edit/record_editor_window.h"

#include <QApplication>

namespace ptl {

namespace {

// Every tool of the browse window, each under its control's name or its Tools menu entry.
void registerTableBrowseTools(Services& services) {
  BrowseTools tools;
  registerFilterTools(tools);
  registerDataTools(tools);
  registerColumnTools(tools);
  registerOtherTableTools(tools);
  registerGlobalSettingsTools(tools);
  // Saved read-only patterns take effect in the open window at once.
  services.set(ColumnRule{applyColumnRule});
  registerFindReplaceTool(tools);
  registerBrowseMaintainerTools(tools, services);
  services.set(std::move(tools));
}

} // namespace

void loadTableBrowserLibrary(ProcedureRegistry& registry, Services& services) {
  registerTableBrowserProcedures(registry, windowRegistry(services));
  // The one place the chooser is connected to the browse window, which opens the chosen table.
  services.set(TableOpener{openTableBrowse});
  installRecordEditWindow(services);
  services.set(BrowseRunner{[](PROBROWSECLASS& browser, const BrowseArguments& arguments) {
    TableBrowseWindow::browse(browser, arguments, QApplication::activeWindow());
  }});
  registerTableBrowseTools(services);
}

} // namespace ptl
