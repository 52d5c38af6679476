#pragma once
// For tests: a library's once-only state as it was before the program first loaded it, so the
// next test meets none of the last one's INIT or KILL.

#include "platform/framework/library_state.h"
#include "platform/framework/once.h"

#include <atomic>

namespace ptl::test {

struct LibraryReset {
  // Lets the next claim succeed again.
  static void reset(OnceFlag& flag) { flag.m_claimed.store(false, std::memory_order_release); }
  // Forgets INIT and KILL and makes the library's own objects active again.
  static void reset(LibraryState& state) {
    reset(state.m_initDone);
    reset(state.m_killDone);
    state.load();
  }
};

inline void resetLibraryState(LibraryState& state) {
  LibraryReset::reset(state);
}

} // namespace ptl::test
