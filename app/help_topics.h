#pragma once
// Which help topic a window or a menu item of the main program opens. A window's section of the
// help file carries the window's procedure name as an anchor, and its help topic as well where
// that differs, so windows that share a help topic still open a section of their own.

#include "ui/help_file.h"

#include <string>
#include <vector>

namespace ptl {

struct MenuItem;
struct WindowIdentity;

// The anchors a window's help looks for, most particular first: its procedure name, then its
// help topic.
std::vector<std::string> windowTopics(const WindowIdentity& identity);

// The topic of a menu item: the window it opens, or the topic of the frame's own command.
std::string menuItemTopic(const MenuItem& item);

// The main frame's own topic.
inline constexpr const char* kMainTopic = "main";

} // namespace ptl
