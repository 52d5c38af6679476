// Puts this folder's windows in uiWindows() as the program starts.

#include "ui/attribute_store_windows.h"
#include "ui/language_choice_window.h"
#include "ui/queue_viewer_window.h"
#include "ui/window_hooks.h"

#include <QApplication>

namespace ptl {

namespace {

bool installWindows() {
  UiWindows& w = uiWindows();
  w.viewQueue = [](QueueBase& q, const std::string& title, UserPort* port) {
    QueueViewer(port).VIEW(q, title);
  };
  w.editAttributes = [](PROATTRIBUTECLASS& store) {
    // The window is gone before its parent is, so the parent never deletes it a second time.
    makeEditWindow(store, QApplication::activeWindow())->exec();
  };
  w.chooseLanguage = runLanguageChoice;
  return true;
}

// The windows are in place before main() runs, in every program that links this library.
[[maybe_unused]] const bool kInstalled = installWindows();

} // namespace

} // namespace ptl

// The library's link interface names this symbol as undefined, so the linker always takes this
// file, and with it the installation above, into a program that links the window library.
extern "C" void ptl_ui_windows_linked() {}
