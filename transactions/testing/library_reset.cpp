/*
 * Clears the transactions library's shared state between tests, through the platform's test
 * helper.
 */
#include "transactions/testing/library_reset.h"

#include "platform/framework/testing/library_reset.h"
#include "transactions/library.h"

namespace ptl {

void resetTransactionsLibraryForTests() {
  test::resetLibraryState(transactionsLibraryState());
}

} // namespace ptl
