#include "masters/testing/library_reset.h"

#include "masters/library.h"
#include "platform/framework/testing/library_reset.h"

namespace ptl {

void resetMastersLibraryForTests() {
  test::resetLibraryState(mastersLibraryState());
  // The transactions library registers itself again when it loads.
  setTransactionsLibrary(nullptr, nullptr);
}

} // namespace ptl
