#include "tablebrowser/library.h"

#include "tablebrowser/browse/browse_data_tools_windows.h"
#include "tablebrowser/browse/browse_maintainer_windows.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/catalogue/other_tables_windows.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/columns/column_tools.h"
#include "tablebrowser/edit/find_replace_window.h"
#include "tablebrowser/edit/record_editor_window.h"
#include "tablebrowser/filter/browse_filter_tools_windows.h"
#include "tablebrowser/guard/password_window.h"
#include "tablebrowser/settings/global_settings_windows.h"

#include <QApplication>

namespace ptl {

namespace {

// Every tool of the browse window, each under its control's name or its Tools menu entry.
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

} // namespace

void loadTableBrowserLibrary(ProcedureRegistry& registry) {
  registerTableBrowserProcedures(registry);
  // The one place the chooser is connected to the browse window, which opens the chosen table.
  setOpenTableHook(openTableBrowse);
  installRecordEditWindow();
  PROBROWSECLASS::setRunner([](PROBROWSECLASS& browser, const BrowseArguments& arguments) {
    TableBrowseWindow w(browser, arguments, QApplication::activeWindow());
    browser.DEBUGOUTPUT("Browse", "Before ThisWindow.Run");
    w.exec();
  });
  registerTableBrowseTools();
}

} // namespace ptl
