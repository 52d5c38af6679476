#pragma once
// The set title: the chosen data set's name and folder, shown in the frame's title. Written on
// the frame's thread and read by windows as they open.

#include <string>

namespace ptl {

std::string setTitle();
void setSetTitle(std::string title);

} // namespace ptl
