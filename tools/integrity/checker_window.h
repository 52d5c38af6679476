#pragma once
// The integrity checker's window: what was done, and whether every file is now current.

#include <memory>

class QMainWindow;

namespace ptl {

class IntegrityChecker;

std::unique_ptr<QMainWindow> makeCheckerWindow(const IntegrityChecker& checker, bool ok);

} // namespace ptl
