#pragma once
// What a maintainer uses on the browse window:
//  - Ctrl+Shift+F2 shows the window's record-field queue and column queue in the queue viewer
//    ("RecordFieldQ", "ColumnNameQ");
//  - with the browser's DEBUGON set, the window's queues are shown as it is set up, and a message
//    when it closes; the browser object shows its field queue at INIT and at each FIELDTYPE;
//  - the hidden "PgDn" button runs the paging test (browse_paging.h).

#include <string>

namespace ptl {

struct BrowseTools;
class Services;
class TableBrowseWindow;

// Registers the key and the paging test with every browse window, and the views of a browser's
// queues in `services`; harmless to call more than once.
void registerBrowseMaintainerTools(BrowseTools& tools, Services& services);

// The queues of a browse window the views show.
enum class BrowseQueue { RecordField, FieldRef, FieldDef, FieldDefRef, ColumnName };
// Shows one of them in the queue viewer under `title`, modal.
void showBrowseQueue(TableBrowseWindow& window, BrowseQueue queue, const std::string& title);

} // namespace ptl
