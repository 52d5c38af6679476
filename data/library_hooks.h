#pragma once
// Hooks the program connects at start-up; each does nothing until set. The translator's: INIT
// joins the translation state the program set up, KILL ends it (the translator lives above the
// data files, so it is handed in rather than called).

#include <functional>

namespace ptl {

class ErrorHandler;

void setPointFileManagersAt(std::function<void(ErrorHandler&)> hook);
void setTranslatorHooks(std::function<void()> join, std::function<void()> end);

// The hooks as set now, for the library's start and stop.
struct LibraryHooks {
  std::function<void(ErrorHandler&)> pointFileManagersAt;
  std::function<void()> joinTranslator;
  std::function<void()> endTranslator;
};
LibraryHooks libraryHooks();

} // namespace ptl
