/*
 * Returns the reports library's state to that of a fresh start.
 */
#include "reports/testing/library_reset.h"

#include "platform/framework/testing/library_reset.h"
#include "reports/library.h"

namespace ptl {

void resetReportsLibraryForTests() {
  test::resetLibraryState(reportsLibraryState());
}

} // namespace ptl
