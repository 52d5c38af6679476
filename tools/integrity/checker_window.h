#pragma once
// The integrity checker's window: what was done, and whether every file is now current. When all
// is well (every file current, nothing found) it closes by itself a moment after it shows; when it
// found something it stays, with a Close button, until the user has read it.

#include <memory>
#include <string>
#include <vector>

class QMainWindow;

namespace ptl {

class IntegrityChecker;

// How long the window stays when all is well, in milliseconds.
inline constexpr int kCheckerCloseDelay = 1500;

std::unique_ptr<QMainWindow> makeCheckerWindow(const IntegrityChecker& checker, bool ok,
                                               int closeDelay = kCheckerCloseDelay);
// The same from the checker's report lines (one per finding or converted file), its own texts in
// `language` (2 is Afrikaans); `serverAway` when the data set's server could not be reached;
// `checkedSet` names the data set checked, above the report.
std::unique_ptr<QMainWindow> makeCheckerWindow(const std::vector<std::string>& report, bool ok,
                                               int closeDelay = kCheckerCloseDelay,
                                               int language = 1, bool serverAway = false,
                                               const std::string& checkedSet = {});

} // namespace ptl
