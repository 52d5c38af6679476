/*
 * Holds one process-wide string behind a mutex: each read returns a copy made under the lock, and
 * each write replaces it under that lock.
 */
#include "app/set_title.h"

#include <mutex>
#include <utility>

namespace ptl {

namespace {

std::mutex& titleMutex() {
  static std::mutex m;
  return m;
}

std::string& titleValue() {
  static std::string t;
  return t;
}

} // namespace

std::string setTitle() {
  std::lock_guard lock(titleMutex());
  return titleValue();
}

void setSetTitle(std::string title) {
  std::lock_guard lock(titleMutex());
  titleValue() = std::move(title);
}

} // namespace ptl
