#pragma once
// For tests: the reports library as if the program had just started: its INIT and KILL forgotten and
// its own error handler and settings active again.

namespace ptl {

void resetReportsLibraryForTests();

} // namespace ptl
