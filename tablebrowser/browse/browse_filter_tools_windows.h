#pragma once
// The browse window's filters: "Set Filter" opens the typed filter's editor or shows and hides the
// query-by-example panel at the foot of the window, by the window's filter method; "Reset Filter"
// clears the filter in force. A cell dragged from the list onto the panel becomes a query row.

namespace ptl {

struct BrowseTools;
class QueryByExamplePanel;
class TableBrowseWindow;

void registerFilterTools(BrowseTools& tools);

// The window's query-by-example panel (made when the window opens; hidden until "Set Filter").
QueryByExamplePanel* queryPanelOf(TableBrowseWindow& window);

} // namespace ptl
