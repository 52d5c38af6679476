#pragma once
// The tools of the browse window, each registered under its control's name or its Tools menu
// entry (see TableBrowseWindow::registerTool).

namespace ptl {

// Registers every tool of the browse window; harmless to call more than once.
void registerTableBrowseTools();

} // namespace ptl
