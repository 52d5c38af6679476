/*
 * Holds the process's language number in one atomic that any thread may read or set without a
 * lock.
 */
#include "platform/base/user_language.h"

#include <atomic>

namespace ptl {

namespace {

std::atomic<int> g_language{kEnglish};

} // namespace

int userLanguage() {
  return g_language.load(std::memory_order_relaxed);
}

bool userReadsAfrikaans() {
  return userLanguage() == kAfrikaans;
}

void tellUserLanguage(int number) {
  // Any number other than kAfrikaans is stored as English.
  g_language.store(number == kAfrikaans ? kAfrikaans : kEnglish, std::memory_order_relaxed);
}

} // namespace ptl
