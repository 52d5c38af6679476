#pragma once
// The main program's help: one viewer (ui/help_viewer_window.h) on the language's help file,
// reached from every window's Help button and F1 key, and from the frame's Help menu and F1 on a
// menu item.

#include "app/help_topics.h"
#include "ui/help_viewer_window.h"

#include <functional>
#include <string>
#include <vector>

namespace ptl {

// One viewer for the whole program, made on demand as a window of the hooks' owner; null before
// the hooks are installed.
HelpViewer* helpViewer();
void showHelp(const std::string& topic);
void showHelp(const std::vector<std::string>& topics);

// Connects every procedure window's Help button and F1 key to the viewer at the window's topic,
// and F1 on a menu item of the frame to the item's topic. The viewer belongs to `owner` (the
// frame); `helpFile` names the help file of the moment (it follows the language).
void installHelpHooks(QWidget* owner, std::function<std::string()> helpFile);

} // namespace ptl
