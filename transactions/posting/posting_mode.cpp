/*
 * Keeps the process-wide add-or-change mode in an atomic byte, so setting and reading it never
 * race.
 */
#include "transactions/posting/posting_mode.h"

#include <atomic>

namespace ptl {

namespace {

std::atomic<BYTE> g_addOrChange{static_cast<BYTE>(PostingMode::Add)};

} // namespace

void setAddOrChange(PostingMode mode) {
  g_addOrChange = static_cast<BYTE>(mode);
}

PostingMode addOrChange() {
  return static_cast<PostingMode>(g_addOrChange.load());
}

} // namespace ptl
