#pragma once
// The windows the rules of this folder open: the queue viewer, the attribute store's editor and
// the language choice. The rules link no window: the window library puts its windows here as a
// program that links it starts (window_hooks_windows.cpp); a hook that is not set does nothing.

#include <functional>
#include <string>

namespace ptl {

class PROATTRIBUTECLASS;
class QueueBase;
class UserPort;

struct UiWindows {
  // Shows a queue in the window "Queue", modal, titled; `port` shows the viewer's messages.
  std::function<void(QueueBase& q, const std::string& title, UserPort* port)> viewQueue;
  // The attribute store's window "Attributes", modal, on the pairs as the file holds them.
  std::function<void(PROATTRIBUTECLASS& store)> editAttributes;
  // The language-choice window, modal on the calling (GUI) thread.
  std::function<void()> chooseLanguage;
};

// The process's one set of these windows.
UiWindows& uiWindows();

} // namespace ptl
