#pragma once
// The browse window's tools that work on the records of its view: the export to CSV, XML and
// JSON, and the two mass updates of the Tools menu.

namespace ptl {

struct BrowseTools;

void registerDataTools(BrowseTools& tools);

} // namespace ptl
