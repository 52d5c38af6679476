#pragma once
// The related tables of a browse as its pop-up menu offers them: one item per related table in
// the order of the browser's related-table queue, "<-->>" before a table this one is the parent
// of and "<<-->" before its parents, with a separator line between the two groups.

#include "tablebrowser/catalogue/pro_browse.h"

#include <string>
#include <vector>

namespace ptl {

// The menu text: items joined by "|", "|-" (a separator line) between the last "1:MANY" item and
// the first "MANY:1" item. Separators are not numbered, so item n is row n of the queue.
std::string relatedMenuText(const std::vector<RELATEDBROWSERQTYPE>& related);

// The menu text's items in order, "-" for a separator line.
std::vector<std::string> relatedMenuItems(const std::string& menuText);

} // namespace ptl
