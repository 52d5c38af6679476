#pragma once
// For tests: the data library as if the program had just started, so the next test meets none of
// the last one's state.

namespace ptl {

// Forgets INIT and KILL, empties the hooks the program connects, resets the variables and the
// library's own error handler, and makes the library's own objects active again.
void resetForTests();

} // namespace ptl
