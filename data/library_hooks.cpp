/*
 * Holds the program's start-up hooks in one mutex-guarded set; the setters replace them, and
 * libraryHooks returns a copy taken under the lock so callers run them without holding it.
 */
#include "data/library_hooks.h"

#include <mutex>
#include <utility>

namespace ptl {
namespace {

struct Hooks {
  std::mutex mutex;
  LibraryHooks set;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

} // namespace

void setPointFileManagersAt(std::function<void(ErrorHandler&)> hook) {
  Hooks& f = hooks();
  std::lock_guard lock(f.mutex);
  f.set.pointFileManagersAt = std::move(hook);
}

void setTranslatorHooks(std::function<void()> join, std::function<void()> end) {
  Hooks& f = hooks();
  std::lock_guard lock(f.mutex);
  f.set.joinTranslator = std::move(join);
  f.set.endTranslator = std::move(end);
}

LibraryHooks libraryHooks() {
  Hooks& f = hooks();
  std::lock_guard lock(f.mutex);
  return f.set;
}

} // namespace ptl
