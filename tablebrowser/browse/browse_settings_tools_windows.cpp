/*
 * Opens the global settings window on the browse window's current values and applies to that same
 * window whatever the save reports as changed. The open window's separator, filter method, edit
 * mode and edit-in-place actions are read into a state, edited, saved to the browser's attribute
 * store, and then pushed back, with a fresh read at the end. Nothing happens without a store or
 * when the window is cancelled.
 */
#include "tablebrowser/browse/browse_settings_tools_windows.h"

#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/settings/global_settings_windows.h"
#include "ui/attribute_store.h"

namespace ptl {

namespace {

std::string systemListSeparator() {
  // A browser object starts with the system's list separator.
  return PROBROWSECLASS().CSVSEPARATOR.str();
}

void globalSettings(TableBrowseWindow& w) {
  PROATTRIBUTECLASS* store = w.browser().BROWSEATTRIBUTE;
  if (!store)
    return;
  BrowseSettingsState state;
  state.separator = w.listSeparator();
  state.filterMethod = static_cast<int>(w.filters().method());
  state.askProcedure = w.editsInPlace() ? 0 : 1;
  state.actions = eipActionsOf(w);
  GlobalSettingsEdit edit(*store, state);
  {
    GlobalSettingsWindow window(edit, &w);
    if (window.exec() != QDialog::Accepted)
      return;
  }
  const std::string system = systemListSeparator();
  GlobalSettingsEdit::Saved saved = edit.save(system, w.browser().port());
  if (saved.separatorChanged) {
    w.setListSeparator(saved.separator);
    // Every browser's own separator follows a cleared setting back to the system's.
    if (edit.separator.find_first_not_of(' ') == std::string::npos && w.browser().BROWSERLISTQ)
      for (BROWSERLISTQTYPE& b : *w.browser().BROWSERLISTQ)
        if (b.BROWSER && !system.empty())
          b.BROWSER->CSVSEPARATOR = system;
  }
  // The column rule runs only if the session supplies one with a callable.
  if (saved.columnsChanged)
    if (const ColumnRule rule = w.file().session().service<ColumnRule>(); rule.apply)
      rule.apply(w);
  if (saved.filterMethodChanged)
    w.setFilterMethod(edit.filterMethod == 2 ? FilterMethod::QueryByExample : FilterMethod::Typed);
  if (saved.editModeChanged)
    w.setEditInPlace(edit.askProcedure == 0);
  // Actions are applied whether or not they changed, and the list is then read again so every
  // change shows.
  setEipActions(w, edit.actions);
  w.readAfresh();
}

} // namespace

EipActions eipActionsOf(TableBrowseWindow& window) {
  return window.eipActions();
}

void setEipActions(TableBrowseWindow& window, const EipActions& actions) {
  window.setEipActions(actions);
}

void registerGlobalSettingsTools(BrowseTools& tools) {
  tools.add("Global settings", globalSettings);
}

} // namespace ptl
