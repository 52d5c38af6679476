#pragma once
// The browse window's tools over its columns and keys: "Hide columns" and "Reset column width" of
// the Tools menu, the sort-key button, "Build keys", and the column rule that makes columns
// read-only (in the record form and in the list) by the "DisableColumns" patterns. They are
// windows' work, built in column_tools_windows.cpp.

namespace ptl {

struct BrowseTools;
class TableBrowseWindow;

// Hides in the record form the fields of hidden columns and shows the others; makes read-only,
// in the form and in the list's edit-in-place, the columns whose names fit a "DisableColumns"
// pattern, and editable again the others. Applied when a browse window is set up and after the
// column tools; whoever changes "DisableColumns" calls it again.
void applyColumnRule(TableBrowseWindow& window);

// "Hide columns": the columns to hide, ticked in the tag list window.
void hideColumns(TableBrowseWindow& window);
// "Reset column width": every column shown again at its default width, once confirmed.
void resetColumnWidths(TableBrowseWindow& window);
// The sort-key button: the list read again in the order of the key chosen.
void chooseSortKey(TableBrowseWindow& window);
// "Build keys": every key of the table rebuilt; the list is read again afterwards.
void buildKeys(TableBrowseWindow& window);

// Registers the tools above with the browse window, and the column rule as its set-up.
void registerColumnTools(BrowseTools& tools);

} // namespace ptl
