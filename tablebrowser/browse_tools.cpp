/*
 * Defines registerTableBrowseTools with an empty body, so calling it registers nothing.
 */
#include "tablebrowser/browse_tools.h"

#include "tablebrowser/browse_window.h"

namespace ptl {

void registerTableBrowseTools() {
}

} // namespace ptl
